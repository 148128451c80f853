// x ^ y for the formulas.
#pragma once

namespace zelkora::formulas {

// base raised to the power exponent, within 0.54 units in the last place and
// the same bits on every target and processor: musl's pow
// (third_party/musl_pow), which is glibc's algorithm in the form that uses no
// fused multiply-add. The C library's own pow is not used: MinGW-w64's is
// x87-based and off by more than an ulp, and glibc picks a fused
// multiply-add variant on processors that have one (AArch64, x86-64 with
// FMA), whose last bit differs from the plain variant's in 116 of 200,000
// results over the formulas' range (the inputs of tests/power_test.cpp).
double power(double base, double exponent) noexcept;

}  // namespace zelkora::formulas
