#include "number_format.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zelkora {
namespace {

// "00" to "99", two characters each: one division by 100 writes two digits.
struct DigitPairs {
  char text[200];
};

constexpr DigitPairs kDigitPairs = [] {
  DigitPairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[2 * i] = static_cast<char>('0' + i / 10);
    pairs.text[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

char *write_pair(char *out, std::uint32_t pair) noexcept {
  std::memcpy(out, kDigitPairs.text + 2 * pair, 2);
  return out + 2;
}

constexpr std::uint64_t kPowersOfTen[] = {1u,
                                          10u,
                                          100u,
                                          1000u,
                                          10000u,
                                          100000u,
                                          1000000u,
                                          10000000u,
                                          100000000u,
                                          1000000000u,
                                          10000000000u,
                                          100000000000u,
                                          1000000000000u,
                                          10000000000000u,
                                          100000000000000u,
                                          1000000000000000u,
                                          10000000000000000u,
                                          100000000000000000u,
                                          1000000000000000000u,
                                          10000000000000000000u};

// Digit count of n: 1 for 0 to 9, up to 20. From its bit length, whose
// times log10(2) (1233 / 4096) is the digit count or one more, with no loop
// whose end a processor must guess.
int decimal_length(std::uint64_t n) noexcept {
  const int bits = 64 - std::countl_zero(n | 1u);
  const int guess = (bits * 1233) >> 12;
  return guess + (n >= kPowersOfTen[guess] ? 1 : 0) + (n == 0 ? 1 : 0);
}

// Writes n in decimal, no leading zeros ("0" for zero); returns the end.
char *write_unsigned(char *out, std::uint64_t n) noexcept {
  char *const end = out + decimal_length(n);
  char *p = end;
  // 64-bit divisions only while needed: they are library calls on 32-bit targets.
  while (n > UINT32_MAX) {
    p -= 2;
    write_pair(p, static_cast<std::uint32_t>(n % 100));
    n /= 100;
  }
  auto small = static_cast<std::uint32_t>(n);
  while (small >= 100) {
    p -= 2;
    write_pair(p, small % 100);
    small /= 100;
  }
  if (small >= 10) {
    write_pair(p - 2, small);
  } else {
    p[-1] = static_cast<char>('0' + small);
  }
  return end;
}

// Writes n as exactly nine digits, leading zeros kept.
char *write_nine_digits(char *out, std::uint32_t n) noexcept {
  out[0] = static_cast<char>('0' + n / 100000000);
  n %= 100000000;
  write_pair(out + 1, n / 1000000);
  write_pair(out + 3, n / 10000 % 100);
  write_pair(out + 5, n / 100 % 100);
  write_pair(out + 7, n % 100);
  return out + 9;
}

// Writes the integer mantissa * 2^exponent, too large for 64 bits (at most
// 2^1024, 309 digits), in decimal: the value in 32-bit limbs, least
// significant first, divided by 10^9 until nothing is left.
char *write_big_integer(char *out, std::uint64_t mantissa, int exponent) noexcept {
  constexpr int kLimbCount = 1024 / 32 + 1;
  constexpr int kChunkCount = (309 + 8) / 9;
  constexpr std::uint32_t kChunk = 1000000000;
  std::uint32_t limbs[kLimbCount] = {};
  const int word = exponent / 32;
  const int bit = exponent % 32;
  const std::uint64_t low = (mantissa & UINT32_MAX) << bit;
  const std::uint64_t high = ((mantissa >> 32) << bit) + (low >> 32);
  limbs[word] = static_cast<std::uint32_t>(low);
  limbs[word + 1] = static_cast<std::uint32_t>(high);
  if (word + 2 < kLimbCount) {
    limbs[word + 2] = static_cast<std::uint32_t>(high >> 32);
  }
  int top = kLimbCount;
  while (top > 0 && limbs[top - 1] == 0) {
    --top;
  }
  std::uint32_t chunks[kChunkCount];
  int count = 0;
  while (top > 0 && count < kChunkCount) {
    std::uint64_t remainder = 0;
    for (int i = top - 1; i >= 0; --i) {
      const std::uint64_t current = (remainder << 32) | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / kChunk);
      remainder = current % kChunk;
    }
    chunks[count++] = static_cast<std::uint32_t>(remainder);
    while (top > 0 && limbs[top - 1] == 0) {
      --top;
    }
  }
  out = write_unsigned(out, chunks[count - 1]);
  for (int i = count - 2; i >= 0; --i) {
    out = write_nine_digits(out, chunks[i]);
  }
  return out;
}

}  // namespace

std::size_t format_fixed2(double value, char *out) noexcept {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  char *p = out;
  if (biased_exponent == 0x7ff) {
    // Written the same on every target, whatever sign the processor gave a NaN.
    if (mantissa != 0) {
      std::memcpy(p, "nan", 3);
      return 3;
    }
    if (negative) {
      *p++ = '-';
    }
    std::memcpy(p, "inf", 3);
    return static_cast<std::size_t>(p + 3 - out);
  }
  if (negative) {
    *p++ = '-';
  }
  // value = mantissa * 2^exponent exactly.
  int exponent = -1074;
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  std::uint64_t integer = 0;
  std::uint32_t cents = 0;
  if (exponent >= 0) {
    if (exponent > 11) {
      p = write_big_integer(p, mantissa, exponent);
      std::memcpy(p, ".00", 3);
      return static_cast<std::size_t>(p + 3 - out);
    }
    integer = mantissa << exponent;
  } else {
    // value * 100 = mantissa * 100 / 2^shift, with mantissa * 100 below 2^60:
    // the hundredths are its quotient, rounded to nearest, ties to even, on
    // the exact remainder.
    const int shift = -exponent;
    std::uint64_t hundredths = 0;
    if (shift <= 60) {
      const std::uint64_t scaled = mantissa * 100;
      hundredths = scaled >> shift;
      const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      if (remainder > half || (remainder == half && (hundredths & 1) != 0)) {
        ++hundredths;
      }
    }  // else value * 100 is below 2^60 / 2^61: it rounds to zero.
    integer = hundredths / 100;
    cents = static_cast<std::uint32_t>(hundredths % 100);
  }
  p = write_unsigned(p, integer);
  *p++ = '.';
  p = write_pair(p, cents);
  return static_cast<std::size_t>(p - out);
}

}  // namespace zelkora
