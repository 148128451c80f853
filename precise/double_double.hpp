// Double-double arithmetic: a value is the unevaluated sum hi + lo of two
// doubles with |lo| <= ulp(hi) / 2, about 106 significant bits. Built from
// IEEE additions and multiplications, and, where a caller asks for it
// (kFused), the fused multiply-add in the one place where it gives the same
// bits: the error of a product, which is a double and so rounded exactly.
// Either way the same bits on every target. The error bounds quoted are
// relative, for results away from underflow and overflow (Dekker 1971;
// Joldes, Muller and Popescu 2017, "Tight and rigorous error bounds for basic
// building blocks of double-word arithmetic").
//
// Every function is inline and always inlined, so that a caller compiled for
// a processor with the fused multiply-add (power/power_fma.cpp's
// target("fma")) gets the instruction, and no out-of-line copy compiled
// without it is ever called.
#pragma once

#define ZELKORA_DD_INLINE [[gnu::always_inline]] constexpr

namespace zelkora::dd {

struct Value {
  double hi;
  double lo;
};

// a + b = s + e exactly, when a == 0 or |a| >= |b| (Dekker's Fast2Sum).
ZELKORA_DD_INLINE Value fast_two_sum(double a, double b) {
  const double s = a + b;
  const double z = s - a;
  return {s, b - z};
}

// a + b = s + e exactly (Knuth's 2Sum).
ZELKORA_DD_INLINE Value two_sum(double a, double b) {
  const double s = a + b;
  const double a1 = s - b;
  const double b1 = s - a1;
  return {s, (a - a1) + (b - b1)};
}

// a = hi + lo with at most 26 significant bits each, for |a| <= 2^995
// (Veltkamp's splitting; above, (2^27 + 1) a could overflow).
ZELKORA_DD_INLINE Value split_in_range(double a) {
  const double c = 0x1.0000002p+27 * a;  // (2^27 + 1) a
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a = hi + lo as split_in_range, for every finite a: above 2^995 a is split
// scaled by 2^-28 (exact both ways), so products of values up to DBL_MAX
// stay exact.
ZELKORA_DD_INLINE Value split(double a) {
  if (a > 0x1p995 || a < -0x1p995) {
    const Value s = split_in_range(a * 0x1p-28);
    return {s.hi * 0x1p28, s.lo * 0x1p28};
  }
  return split_in_range(a);
}

// a b = p + e exactly, barring underflow of e, for |a|, |b| <= 2^995: with
// kFused by one fused multiply-add (e = a b - p is a double, the error of a
// rounded product, so it is rounded exactly), otherwise by Dekker's product.
// The two give the same (p, e).
template <bool kFused>
ZELKORA_DD_INLINE Value two_prod_in_range(double a, double b) {
  const double p = a * b;
  if constexpr (kFused) {
    return {p, __builtin_fma(a, b, -p)};
  } else {
    const Value as = split_in_range(a);
    const Value bs = split_in_range(b);
    const double e = (((as.hi * bs.hi) - p) + (as.hi * bs.lo) + (as.lo * bs.hi)) + (as.lo * bs.lo);
    return {p, e};
  }
}

// a b = p + e exactly, barring underflow of e, for every finite a and b:
// the same (p, e) as two_prod_in_range, with or without kFused.
template <bool kFused = false>
ZELKORA_DD_INLINE Value two_prod(double a, double b) {
  if constexpr (kFused) {
    return two_prod_in_range<true>(a, b);
  } else {
    const double p = a * b;
    const Value as = split(a);
    const Value bs = split(b);
    const double e = (((as.hi * bs.hi) - p) + (as.hi * bs.lo) + (as.lo * bs.hi)) + (as.lo * bs.lo);
    return {p, e};
  }
}

// x + y, within 3 u^2 + 13 u^3 of it (u = 2^-53): the accurate sum (the
// bound as Muller and Rideau 2022 corrected it).
ZELKORA_DD_INLINE Value add(Value x, Value y) {
  const Value s = two_sum(x.hi, y.hi);
  const Value t = two_sum(x.lo, y.lo);
  const Value v = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(v.hi, t.lo + v.lo);
}

// x + b, within 2 u^2 of it.
ZELKORA_DD_INLINE Value add(Value x, double b) {
  const Value s = two_sum(x.hi, b);
  return fast_two_sum(s.hi, x.lo + s.lo);
}

// x b, within 2 u^2 of it. (kFused, here and below: the exact products by
// the fused multiply-add, the same bits.)
template <bool kFused = false>
ZELKORA_DD_INLINE Value mul(Value x, double b) {
  const Value c = two_prod<kFused>(x.hi, b);
  return fast_two_sum(c.hi, c.lo + (x.lo * b));
}

// x y, within 7 u^2 of it.
template <bool kFused = false>
ZELKORA_DD_INLINE Value mul(Value x, Value y) {
  const Value c = two_prod<kFused>(x.hi, y.hi);
  const double t = (x.hi * y.lo) + (x.lo * y.hi);
  return fast_two_sum(c.hi, c.lo + t);
}

// x / b, within 3.5 u^2 of it.
template <bool kFused = false>
ZELKORA_DD_INLINE Value div(Value x, double b) {
  const double q = x.hi / b;
  const Value p = two_prod<kFused>(q, b);
  const double r = ((x.hi - p.hi) - p.lo) + x.lo;
  return fast_two_sum(q, r / b);
}

// x / y, within 15 u^2 of it.
template <bool kFused = false>
ZELKORA_DD_INLINE Value div(Value x, Value y) {
  const double q = x.hi / y.hi;
  const Value r = add(x, mul<kFused>(y, -q));
  return fast_two_sum(q, r.hi / y.hi);
}

ZELKORA_DD_INLINE Value negate(Value x) { return {-x.hi, -x.lo}; }

}  // namespace zelkora::dd

#undef ZELKORA_DD_INLINE
