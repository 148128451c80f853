// A note's message (line.h's zf_note_text), written here once for every host:
// the program, the Python package and the npm package show this text.
#include <ZelkoraCalculatorFinance/line.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "number_parse.hpp"

namespace zelkora {
namespace {

// Enough 32-bit limbs for the exact scaled value of any double: m * 10^324
// (below 2^1130) and 10 * 2^1074.
constexpr int kLimbs = 40;

// An unsigned integer of kLimbs limbs, least significant first.
struct Big {
  std::uint32_t limb[kLimbs] = {};

  void multiply(std::uint32_t factor) noexcept {
    std::uint64_t carry = 0;
    for (std::uint32_t &l : limb) {
      const std::uint64_t product = std::uint64_t{l} * factor + carry;
      l = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }
  bool below(const Big &other) const noexcept {
    for (int i = kLimbs - 1; i >= 0; --i) {
      if (limb[i] != other.limb[i]) {
        return limb[i] < other.limb[i];
      }
    }
    return false;
  }
  void subtract(const Big &other) noexcept {
    std::uint64_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
      const std::uint64_t difference = std::uint64_t{limb[i]} - other.limb[i] - borrow;
      limb[i] = static_cast<std::uint32_t>(difference);
      borrow = (difference >> 32) & 1;
    }
  }
};

// Digits beyond the 17 that a double can need, to round them.
constexpr int kExactDigits = 19;

// The first kExactDigits decimal digits of the finite value > 0, exactly
// (0 to 9 each), whether any digit after them is not zero, and the decimal
// exponent of the first: value is d.ddd... times ten to it.
int exact_digits(double value, int (&digits)[kExactDigits], bool &sticky) noexcept {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52 & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;
  if (biased != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased - 1075;
  }
  // value = a / b, then scaled by a power of ten so that 1 <= a / b < 10.
  Big a;
  Big b;
  a.limb[0] = static_cast<std::uint32_t>(mantissa);
  a.limb[1] = static_cast<std::uint32_t>(mantissa >> 32);
  b.limb[0] = 1;
  // Doubling, not shifting: one loop less in the module, and a note is rare.
  for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) {
    (exponent < 0 ? b : a).multiply(2);
  }
  // floor(log10(value)) or one less, from the bit length (78913 / 2^18 is log10(2) from below).
  const int top_bit = exponent + 63 - std::countl_zero(mantissa);
  int decimal = (top_bit * 78913) >> 18;
  for (int i = 0; i < (decimal < 0 ? -decimal : decimal); ++i) {
    (decimal < 0 ? a : b).multiply(10);
  }
  Big ten_b = b;
  ten_b.multiply(10);
  while (!a.below(ten_b)) {
    b = ten_b;
    ten_b.multiply(10);
    ++decimal;
  }
  while (a.below(b)) {
    a.multiply(10);
    --decimal;
  }
  for (int &digit : digits) {
    digit = 0;
    while (!a.below(b)) {
      a.subtract(b);
      ++digit;
    }
    a.multiply(10);
  }
  sticky = Big{}.below(a);
  return decimal;
}

// The longest text write_shortest writes: a sign, 17 digits, a point, "e-308".
constexpr std::size_t kShortestBytes = 1 + 17 + 1 + 5;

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
  if (value == 0 || value - value != 0) {
    const char *word = value == 0 ? "0" : "inf";
    const std::size_t n = std::strlen(word);
    std::memcpy(out, word, n);
    return out + n;
  }
  int exact[kExactDigits];
  bool sticky = false;
  const int decimal = exact_digits(value, exact, sticky);
  // The first digit count whose correctly rounded digits (ties to even) read back.
  char digits[18];
  int count = 0;
  int first = decimal;  // the exponent of the rounded digits' first
  for (int precision = 1; precision <= 17; ++precision) {
    bool rest = sticky;
    for (int i = precision + 1; i < kExactDigits; ++i) {
      rest = rest || exact[i] != 0;
    }
    const int next = exact[precision];
    const bool up = next > 5 || (next == 5 && (rest || exact[precision - 1] % 2 != 0));
    for (int i = 0; i < precision; ++i) {
      digits[i] = static_cast<char>('0' + exact[i]);
    }
    first = decimal;
    if (up) {
      int i = precision - 1;
      while (i >= 0 && digits[i] == '9') {
        digits[i--] = '0';
      }
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';  // 9.99 rounds up to 10.0: one more place
        ++first;
      }
    }
    count = precision;
    char text[32];
    std::size_t n = 0;
    text[n++] = digits[0];
    text[n++] = '.';
    std::memcpy(text + n, digits + 1, static_cast<std::size_t>(precision - 1));
    n += static_cast<std::size_t>(precision - 1);
    text[n++] = 'e';
    int e = first;
    if (e < 0) {
      text[n++] = '-';
      e = -e;
    }
    for (int scale = 100; scale > 0; scale /= 10) {
      text[n++] = static_cast<char>('0' + e / scale % 10);
    }
    if (parse_number(text, text + n) == value) {
      break;
    }
  }
  while (count > 1 && digits[count - 1] == '0') {
    --count;
  }
  // value is 0.DIGITS times ten to point.
  const int point = first + 1 + shift;
  if (point > 21 || point < -5) {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
      out += count - 1;
    }
    int e = point - 1;
    *out++ = 'e';
    *out++ = e < 0 ? '-' : '+';
    e = e < 0 ? -e : e;
    if (e >= 100) {
      *out++ = static_cast<char>('0' + e / 100);
    }
    *out++ = static_cast<char>('0' + e / 10 % 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
  }
  if (point <= 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = point; i < 0; ++i) {
      *out++ = '0';
    }
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return out + count;
  }
  for (int i = 0; i < point || i < count; ++i) {
    if (i == point) {
      *out++ = '.';
    }
    *out++ = i < count ? digits[i] : '0';
  }
  return out;
}

// Appends to a message of at most ZF_NOTE_BYTES - 1 bytes.
struct Message {
  char text[ZF_NOTE_BYTES];
  std::size_t length = 0;

  void add(const char *bytes, std::size_t n) noexcept {
    std::memcpy(text + length, bytes, n);
    length += n;
  }
  void add(const char *words) noexcept { add(words, std::strlen(words)); }
  void add(double value, int shift) noexcept {
    char number[kShortestBytes];
    add(number, static_cast<std::size_t>(write_shortest(value, shift, number) - number));
  }
};

// The longest message: a token of a whole line's bytes, then both notes with
// five numbers.
static_assert(sizeof "\"\" was read as ; a rate of  means  %; write  for  %" - 1 + ZELKORA_FINANCE_LINE_MAX +
                      5 * kShortestBytes <
                  ZF_NOTE_BYTES,
              "every message fits");

}  // namespace
}  // namespace zelkora

extern "C" size_t zf_note_text(const char *line, const zf_token_note *note, char *text, size_t capacity) {
  zelkora::Message message;
  if (note != nullptr) {
    const bool not_a_number = (note->flags & ZF_NOTE_NOT_A_NUMBER) != 0;
    if (not_a_number) {
      message.add("\"");
      if (line != nullptr && note->length <= ZELKORA_FINANCE_LINE_MAX) {
        message.add(line + note->offset, note->length);
      }
      message.add("\" was read as ");
      message.add(note->value, 0);
    }
    if ((note->flags & ZF_NOTE_RATE_PERCENT) != 0) {
      message.add(not_a_number ? "; a rate of " : "a rate of ");
      message.add(note->value, 0);
      message.add(" means ");
      message.add(note->value, 2);
      message.add(" %; write ");
      message.add(note->value, -2);
      message.add(" for ");
      message.add(note->value, 0);
      message.add(" %");
    }
  }
  if (capacity > 0) {
    const std::size_t n = message.length < capacity ? message.length : capacity - 1;
    std::memcpy(text, message.text, n);
    text[n] = '\0';
  }
  return message.length;
}
