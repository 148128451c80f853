// A note's message (line.h's zf_note_text), written here once for every host:
// the program, the Python package and the npm package show this text. Small
// rather than fast (the WebAssembly module has a size bound, and a note is
// rare): the digits come from exact integer arithmetic, one digit at a time.
#include <ZelkoraCalculatorFinance/line.h>

#include <cstdint>
#include <cstring>

#include "number_parse.hpp"

namespace zelkora {
namespace {

// 32-bit limbs, least significant first: enough for m * 10^324 (below 2^1130)
// and 10 * 2^1074, the largest numbers the digits of a double need.
constexpr int kLimbs = 36;
using Big = std::uint32_t[kLimbs];

void multiply(Big &n, std::uint32_t factor) noexcept {
  std::uint64_t carry = 0;
  for (std::uint32_t &limb : n) {
    carry += std::uint64_t{limb} * factor;
    limb = static_cast<std::uint32_t>(carry);
    carry >>= 32;
  }
}

bool below(const Big &a, const Big &b) noexcept {
  for (int i = kLimbs - 1; i >= 0; --i) {
    if (a[i] != b[i]) {
      return a[i] < b[i];
    }
  }
  return false;
}

// a -= b, for a >= b.
void subtract(Big &a, const Big &b) noexcept {
  std::uint64_t borrow = 0;
  for (int i = 0; i < kLimbs; ++i) {
    const std::uint64_t difference = std::uint64_t{a[i]} - b[i] - borrow;
    a[i] = static_cast<std::uint32_t>(difference);
    borrow = difference >> 63;
  }
}

// The exact digits a double can need rounded: 17, and two more to round them.
constexpr int kExactDigits = 19;

// Writes n in decimal, at least `least` digits.
char *write_int(char *out, int n, int least) noexcept {
  char reversed[8];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 || count < least);
  while (count > 0) {
    *out++ = reversed[--count];
  }
  return out;
}

// Writes the shortest decimal text that reads back as value, as printf's
// "%.*e" would round it with the fewest digits that read back (17 at most),
// its decimal point then moved `shift` places (2: times 100, -2: divided by
// 100) so that no binary rounding comes in: "0.06", "600", "1e+300", "-inf",
// "nan". Fixed point while the point stays within 21 digits of the first
// and 5 zeros after it, else d.ddde+XX. Returns the end; no terminator.
char *write_shortest(double value, int shift, char *out) noexcept {
  if (value != value) {
    std::memcpy(out, "nan", 3);
    return out + 3;
  }
  if (value < 0) {
    *out++ = '-';
    value = -value;
  }
  if (value - value != 0) {
    std::memcpy(out, "inf", 3);
    return out + 3;
  }
  if (value == 0) {
    *out = '0';
    return out + 1;
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // value = a / b exactly; then b times ten until a < b: value is
  // 0.DIGITS times ten to `point`, whose digits come one by one.
  Big a = {static_cast<std::uint32_t>(mantissa), static_cast<std::uint32_t>(mantissa >> 32)};
  Big b = {1};
  for (int i = exponent; i != 0; i += exponent < 0 ? 1 : -1) {
    multiply(exponent < 0 ? b : a, 2);
  }
  int point = 0;
  while (!below(a, b)) {
    multiply(b, 10);
    ++point;
  }
  char exact[kExactDigits];
  for (int i = 0; i < kExactDigits;) {
    multiply(a, 10);
    char digit = 0;
    while (!below(a, b)) {
      subtract(a, b);
      ++digit;
    }
    if (i == 0 && digit == 0) {
      --point;  // a leading zero
    } else {
      exact[i++] = digit;
    }
  }
  const Big zero = {};
  const bool sticky = below(zero, a);
  // The first digit count whose digits, rounded to nearest with ties to
  // even, read back.
  char digits[kExactDigits];
  int count = 0;
  for (bool back = false; !back;) {
    ++count;
    bool rest = sticky;
    for (int i = count + 1; i < kExactDigits; ++i) {
      rest = rest || exact[i] != 0;
    }
    const int next = exact[count];
    int carry = next > 5 || (next == 5 && (rest || exact[count - 1] % 2 != 0)) ? 1 : 0;
    for (int i = count - 1; i >= 0; --i) {
      const int digit = exact[i] + carry;
      carry = digit / 10;
      digits[i] = static_cast<char>('0' + digit % 10);
    }
    // 9.99 rounded up is 10.0: one place more, the digits 1 and zeros.
    const int first = point + carry;
    if (carry != 0) {
      digits[0] = '1';
    }
    char text[kExactDigits + 8];
    std::memcpy(text, digits, static_cast<std::size_t>(count));
    char *end = text + count;
    *end++ = 'e';
    const int e = first - count;
    if (e < 0) {
      *end++ = '-';
    }
    end = write_int(end, e < 0 ? -e : e, 1);
    back = count == 17 || parse_number(text, end) == value;
    if (back) {
      point = first + shift;
    }
  }
  while (count > 1 && digits[count - 1] == '0') {
    --count;
  }
  if (point > 21 || point < -5) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
      out += count - 1;
    }
    *out++ = 'e';
    *out++ = point > 0 ? '+' : '-';
    return write_int(out, point > 0 ? point - 1 : 1 - point, 2);
  }
  int i = 0;
  if (point <= 0) {
    *out++ = '0';
  }
  for (; i < point; ++i) {
    *out++ = i < count ? digits[i] : '0';
  }
  if (count > point) {
    *out++ = '.';
    for (int zeros = point; zeros < 0; ++zeros) {
      *out++ = '0';
    }
    for (; i < count; ++i) {
      *out++ = digits[i];
    }
  }
  return out;
}

// The longest text write_shortest writes: a sign, "0.", five zeros and 17
// digits (d.ddde-308 is shorter).
constexpr std::size_t kShortestBytes = 1 + 2 + 5 + 17;

// The two sentences, with the places of the token (\1) and of the value
// (\2), times 100 (\3) and divided by 100 (\4).
constexpr char kNotANumber[] = "\"\1\" was read as \2";
constexpr char kRatePercent[] = "a rate of \2 means \3 %; write \4 for \2 %";

// The longest message: a token of a whole line's bytes, then both sentences.
static_assert(sizeof kNotANumber + sizeof "; " + sizeof kRatePercent + ZELKORA_FINANCE_LINE_MAX + 5 * kShortestBytes <=
                  ZF_NOTE_BYTES,
              "every message fits");

// Appends the sentence to out, its places filled in.
char *write_sentence(char *out, const char *sentence, const char *token, std::size_t length, double value) noexcept {
  for (; *sentence != '\0'; ++sentence) {
    const char c = *sentence;
    if (c == '\1') {
      std::memcpy(out, token, length);
      out += length;
    } else if (c >= '\2' && c <= '\4') {
      out = write_shortest(value, c == '\2' ? 0 : c == '\3' ? 2 : -2, out);
    } else {
      *out++ = c;
    }
  }
  return out;
}

}  // namespace
}  // namespace zelkora

extern "C" size_t zf_note_text(const char *line, const zf_token_note *note, char *text, size_t capacity) {
  char message[ZF_NOTE_BYTES];
  char *end = message;
  if (note != nullptr) {
    const std::size_t length = line != nullptr && note->length <= ZELKORA_FINANCE_LINE_MAX ? note->length : 0;
    const char *token = line != nullptr ? line + note->offset : "";
    if ((note->flags & ZF_NOTE_NOT_A_NUMBER) != 0) {
      end = zelkora::write_sentence(end, zelkora::kNotANumber, token, length, note->value);
    }
    if ((note->flags & ZF_NOTE_RATE_PERCENT) != 0) {
      if (end != message) {
        *end++ = ';';
        *end++ = ' ';
      }
      end = zelkora::write_sentence(end, zelkora::kRatePercent, token, length, note->value);
    }
  }
  const auto n = static_cast<std::size_t>(end - message);
  if (capacity > 0) {
    const std::size_t written = n < capacity ? n : capacity - 1;
    std::memcpy(text, message, written);
    text[written] = '\0';
  }
  return n;
}
