// x ^ y for the formulas.
#pragma once

namespace zelkora::formulas {

// base raised to the power exponent: the C library's pow, except on Windows.
// MinGW-w64 links an x87-based pow of its own that is off by more than an ulp
// (ci 579 1.11 12 8720105.5 gives 352761109.41 against 352761108.76), so
// Windows uses musl's pow (third_party/musl_pow), glibc's algorithm in the
// form without fused multiply-adds, within 0.54 ulp. glibc itself picks a
// fused variant on processors that have it (AArch64, x86-64 with FMA), whose
// last bit differs from the plain one in about 6 of 10,000 results over the
// formulas' range, so a reply may differ by a cent between targets only where
// its value lies within an ulp of a rounding tie.
double power(double base, double exponent) noexcept;

}  // namespace zelkora::formulas
