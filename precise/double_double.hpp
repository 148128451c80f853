// Double-double arithmetic: a value is the unevaluated sum hi + lo of two
// doubles with |lo| <= ulp(hi) / 2, about 106 significant bits. Built from
// IEEE additions and multiplications only (no fused multiply-add), so the
// same bits on every target. The error bounds quoted are relative, for
// results away from underflow and overflow (Dekker 1971; Joldes, Muller and
// Popescu 2017, "Tight and rigorous error bounds for basic building blocks of
// double-word arithmetic").
#pragma once

namespace zelkora::dd {

struct Value {
  double hi;
  double lo;
};

// a + b = s + e exactly, when a == 0 or |a| >= |b| (Dekker's Fast2Sum).
constexpr Value fast_two_sum(double a, double b) {
  const double s = a + b;
  const double z = s - a;
  return {s, b - z};
}

// a + b = s + e exactly (Knuth's 2Sum).
constexpr Value two_sum(double a, double b) {
  const double s = a + b;
  const double a1 = s - b;
  const double b1 = s - a1;
  return {s, (a - a1) + (b - b1)};
}

// a = hi + lo with at most 26 significant bits each (Veltkamp's splitting);
// above 2^995, where (2^27 + 1) a would overflow, a is split scaled by
// 2^-28 (exact both ways), so products of values up to DBL_MAX stay exact.
constexpr Value split(double a) {
  if (a > 0x1p995 || a < -0x1p995) {
    const double b = a * 0x1p-28;
    const double c = 0x1.0000002p+27 * b;
    const double hi = c - (c - b);
    return {hi * 0x1p28, (b - hi) * 0x1p28};
  }
  const double c = 0x1.0000002p+27 * a;  // (2^27 + 1) a
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a b = p + e exactly, barring underflow of e (Dekker's product).
constexpr Value two_prod(double a, double b) {
  const double p = a * b;
  const Value as = split(a);
  const Value bs = split(b);
  const double e = (((as.hi * bs.hi) - p) + (as.hi * bs.lo) + (as.lo * bs.hi)) + (as.lo * bs.lo);
  return {p, e};
}

// x + y, within 3 u^2 of it (u = 2^-53): the accurate sum.
constexpr Value add(Value x, Value y) {
  const Value s = two_sum(x.hi, y.hi);
  const Value t = two_sum(x.lo, y.lo);
  const Value v = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(v.hi, t.lo + v.lo);
}

// x + b, within 2 u^2 of it.
constexpr Value add(Value x, double b) {
  const Value s = two_sum(x.hi, b);
  return fast_two_sum(s.hi, x.lo + s.lo);
}

// x b, within 2 u^2 of it.
constexpr Value mul(Value x, double b) {
  const Value c = two_prod(x.hi, b);
  return fast_two_sum(c.hi, c.lo + (x.lo * b));
}

// x y, within 7 u^2 of it.
constexpr Value mul(Value x, Value y) {
  const Value c = two_prod(x.hi, y.hi);
  const double t = (x.hi * y.lo) + (x.lo * y.hi);
  return fast_two_sum(c.hi, c.lo + t);
}

// x / b, within 3.5 u^2 of it.
constexpr Value div(Value x, double b) {
  const double q = x.hi / b;
  const Value p = two_prod(q, b);
  const double r = ((x.hi - p.hi) - p.lo) + x.lo;
  return fast_two_sum(q, r / b);
}

// x / y, within 15 u^2 of it.
constexpr Value div(Value x, Value y) {
  const double q = x.hi / y.hi;
  const Value r = add(x, mul(y, -q));
  return fast_two_sum(q, r.hi / y.hi);
}

constexpr Value negate(Value x) { return {-x.hi, -x.lo}; }

}  // namespace zelkora::dd
