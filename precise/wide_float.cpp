// Wide binary floating point in ball arithmetic: see wide_float.hpp.
#include "wide_float.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zelkora::wide {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i64 = std::int64_t;

// Scratch integers: a sum of two aligned operands, or a full product.
constexpr int kBuffer = 2 * kMaxLimbs + 4;

// ---- Upper bounds -------------------------------------------------------
// Each double operation below rounds to nearest (relative error at most
// 2^-53); multiplying its result by 1 + 2^-40 makes it an upper bound with
// room to spare, and by 1 - 2^-40 a lower bound.
constexpr double kUp = 1.0 + 0x1p-40;
constexpr double kDown = 1.0 - 0x1p-40;

Mag mag_make(double x, i64 e) {
  if (x == 0.0) {
    return {0.0, 0};
  }
  int k = 0;
  const double m = std::frexp(x, &k);
  return {m, e + k};
}

Mag mag_up(double x, i64 e) { return mag_make(x * kUp, e); }

Mag mag_add(Mag a, Mag b) {
  if (a.m == 0.0) {
    return b;
  }
  if (b.m == 0.0) {
    return a;
  }
  if (a.e < b.e) {
    const Mag t = a;
    a = b;
    b = t;
  }
  const i64 d = b.e - a.e;
  if (d < -60) {
    return mag_up(a.m * kUp, a.e);  // b below 2^-61 a: the inflation covers it
  }
  return mag_up(a.m + std::ldexp(b.m, static_cast<int>(d)), a.e);
}

Mag mag_mul(Mag a, Mag b) {
  if (a.m == 0.0 || b.m == 0.0) {
    return {0.0, 0};
  }
  return mag_up(a.m * b.m, a.e + b.e);
}

// a / b for an upper bound a and a lower bound b > 0.
Mag mag_div(Mag a, Mag b) {
  if (a.m == 0.0) {
    return {0.0, 0};
  }
  return mag_up(a.m / b.m, a.e - b.e);
}

// a < b, for a and b exact as stored.
bool mag_less(Mag a, Mag b) {
  if (b.m == 0.0) {
    return false;
  }
  if (a.m == 0.0) {
    return true;
  }
  return a.e < b.e || (a.e == b.e && a.m < b.m);
}

// A lower bound on a - b, or zero where it may not be positive.
Mag mag_sub_low(Mag a, Mag b) {
  if (b.m == 0.0) {
    return a;
  }
  if (!mag_less(b, a)) {
    return {0.0, 0};
  }
  const i64 d = b.e - a.e;
  const double bs = d < -60 ? 0.0 : std::ldexp(b.m, static_cast<int>(d));
  const double r = (a.m * kDown) - (bs * kUp);
  return r > 0.0 ? mag_make(r * kDown, a.e) : Mag{0.0, 0};
}

// ---- Floats -------------------------------------------------------------

// The 64 most significant bits of x's magnitude.
u64 top64(const Float &x) {
  const int n = x.limbs;
  return (static_cast<u64>(x.limb[n - 1]) << 32U) | x.limb[n - 2];
}

// Upper and lower bounds on |x|.
Mag mag_of(const Float &x) {
  if (x.zero) {
    return {0.0, 0};
  }
  return mag_up((static_cast<double>(top64(x)) + 2.0) * 0x1p-64, x.exponent);
}

Mag mag_low(const Float &x) {
  if (x.zero) {
    return {0.0, 0};
  }
  return mag_make(static_cast<double>(top64(x)) * 0x1p-64 * kDown, x.exponent);
}

// One unit in the last place of x: 2^(exponent - 32 limbs).
Mag mag_ulp(const Float &x) { return {0.5, x.exponent - (32 * static_cast<i64>(x.limbs)) + 1}; }

Float zero_float(int limbs) {
  Float f;
  f.limbs = limbs;
  f.negative = false;
  f.zero = true;
  f.exponent = 0;
  std::memset(f.limb, 0, sizeof f.limb);
  return f;
}

// 32 bits of the integer x[0 .. w-1] (little endian) from bit p upward,
// zeros outside it.
u32 bits_at(const u32 *x, int w, i64 p) {
  u64 v = 0;
  const i64 q = p >= 0 ? p / 32 : -((-p + 31) / 32);
  const int s = static_cast<int>(p - (q * 32));
  for (int j = 1; j >= 0; --j) {
    const i64 idx = q + j;
    v <<= 32U;
    if (idx >= 0 && idx < w) {
      v |= x[idx];
    }
  }
  return static_cast<u32>(v >> static_cast<unsigned>(s));
}

// The integer x[0 .. w-1] times 2^base_exponent, truncated to `limbs` limbs
// into *out; true where nonzero bits were cut off.
bool from_integer(const u32 *x, int w, i64 base_exponent, bool negative, int limbs, Float *out) {
  int top = w - 1;
  while (top >= 0 && x[top] == 0) {
    --top;
  }
  *out = zero_float(limbs);
  if (top < 0) {
    return false;
  }
  int length = 32 * top;
  for (u32 v = x[top]; v != 0; v >>= 1U) {
    ++length;
  }
  const i64 low = static_cast<i64>(length) - (32 * static_cast<i64>(limbs));
  for (int j = 0; j < limbs; ++j) {
    out->limb[j] = bits_at(x, w, low + (32 * j));
  }
  out->zero = false;
  out->negative = negative;
  out->exponent = base_exponent + length;
  if (low <= 0) {
    return false;
  }
  const i64 whole = low / 32;
  for (i64 j = 0; j < whole && j < w; ++j) {
    if (x[j] != 0) {
      return true;
    }
  }
  const int rest = static_cast<int>(low - (whole * 32));
  return rest != 0 && whole < w && (x[whole] & ((1U << static_cast<unsigned>(rest)) - 1U)) != 0;
}

// |a| >= |b|
bool magnitude_at_least(const Float &a, const Float &b) {
  if (b.zero) {
    return true;
  }
  if (a.zero) {
    return false;
  }
  if (a.exponent != b.exponent) {
    return a.exponent > b.exponent;
  }
  for (int j = a.limbs - 1; j >= 0; --j) {
    if (a.limb[j] != b.limb[j]) {
      return a.limb[j] > b.limb[j];
    }
  }
  return true;
}

// x[...] += y << bit (bit >= 0), over w limbs.
void place(u32 *x, int w, const u32 *y, int n, i64 bit) {
  const i64 q = bit / 32;
  const unsigned s = static_cast<unsigned>(bit - (q * 32));
  for (int j = 0; j < n; ++j) {
    const u64 v = static_cast<u64>(y[j]) << s;
    const i64 at = q + j;
    if (at < w) {
      x[at] |= static_cast<u32>(v);
    }
    if (at + 1 < w) {
      x[at + 1] |= static_cast<u32>(v >> 32U);
    }
  }
}

// a + b truncated, *cut the error bound.
Float float_add(const Float &a0, const Float &b0, bool negate_b, Mag *cut) {
  *cut = {0.0, 0};
  const bool swap = !magnitude_at_least(a0, b0);
  const Float &a = swap ? b0 : a0;
  const Float &b = swap ? a0 : b0;
  const bool a_negative = swap ? (negate_b != a.negative) : a.negative;
  const bool b_negative = swap ? b.negative : (negate_b != b.negative);
  if (b.zero) {
    Float r = a;
    r.negative = a.zero ? false : a_negative;
    return r;
  }
  const int n = a.limbs;
  const i64 d = a.exponent - b.exponent;
  if (d > 32 * static_cast<i64>(n + 1)) {
    *cut = mag_of(b);
    Float r = a;
    r.negative = a_negative;
    return r;
  }
  const int w = (2 * n) + 3;
  u32 x[kBuffer];
  u32 y[kBuffer];
  std::memset(x, 0, sizeof(u32) * static_cast<std::size_t>(w));
  std::memset(y, 0, sizeof(u32) * static_cast<std::size_t>(w));
  place(x, w, a.limb, n, 32 * static_cast<i64>(n + 2));
  place(y, w, b.limb, n, (32 * static_cast<i64>(n + 2)) - d);
  if (a_negative == b_negative) {
    u64 carry = 0;
    for (int j = 0; j < w; ++j) {
      const u64 s = static_cast<u64>(x[j]) + y[j] + carry;
      x[j] = static_cast<u32>(s);
      carry = s >> 32U;
    }
  } else {
    u64 borrow = 0;
    for (int j = 0; j < w; ++j) {
      const u64 s = static_cast<u64>(x[j]) - y[j] - borrow;
      x[j] = static_cast<u32>(s);
      borrow = (s >> 32U) != 0 ? 1 : 0;
    }
  }
  Float r;
  const i64 base = a.exponent - (32 * static_cast<i64>(n)) - (32 * static_cast<i64>(n + 2));
  if (from_integer(x, w, base, a_negative, n, &r)) {
    *cut = mag_ulp(r);
  }
  return r;
}

Float float_mul(const Float &a, const Float &b, Mag *cut) {
  *cut = {0.0, 0};
  const int n = a.limbs;
  if (a.zero || b.zero) {
    return zero_float(n);
  }
  u32 p[kBuffer];
  std::memset(p, 0, sizeof(u32) * static_cast<std::size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    u64 carry = 0;
    const u64 ai = a.limb[i];
    if (ai == 0) {
      continue;
    }
    for (int j = 0; j < n; ++j) {
      const u64 t = (ai * b.limb[j]) + p[i + j] + carry;
      p[i + j] = static_cast<u32>(t);
      carry = t >> 32U;
    }
    p[i + n] = static_cast<u32>(carry);
  }
  Float r;
  const i64 base = a.exponent + b.exponent - (64 * static_cast<i64>(n));
  if (from_integer(p, 2 * n, base, a.negative != b.negative, n, &r)) {
    *cut = mag_ulp(r);
  }
  return r;
}

Float float_div_small(const Float &a, u32 d, Mag *cut) {
  *cut = {0.0, 0};
  const int n = a.limbs;
  if (a.zero) {
    return a;
  }
  u32 x[kBuffer];
  x[0] = 0;
  x[1] = 0;
  for (int j = 0; j < n; ++j) {
    x[j + 2] = a.limb[j];
  }
  u64 rem = 0;
  for (int j = n + 1; j >= 0; --j) {
    const u64 cur = (rem << 32U) | x[j];
    x[j] = static_cast<u32>(cur / d);
    rem = cur % d;
  }
  Float r;
  const i64 base = a.exponent - (32 * static_cast<i64>(n)) - 64;
  if (from_integer(x, n + 2, base, a.negative, n, &r) || rem != 0) {
    *cut = mag_ulp(r);
  }
  return r;
}

Float float_from_double(double v, int limbs) {
  Float f = zero_float(limbs);
  if (v == 0.0) {
    return f;
  }
  int e = 0;
  const double m = std::frexp(std::fabs(v), &e);
  const u64 bits = static_cast<u64>(std::ldexp(m, 64));  // exact: 53 bits
  f.limb[limbs - 1] = static_cast<u32>(bits >> 32U);
  f.limb[limbs - 2] = static_cast<u32>(bits);
  f.zero = false;
  f.negative = v < 0.0;
  f.exponent = e;
  return f;
}

// x as m * 2^e, m in [1/2, 1) with x's sign, to about 2^-53.
double approximate(const Float &x, i64 *e) {
  if (x.zero) {
    *e = 0;
    return 0.0;
  }
  *e = x.exponent;
  const double m = static_cast<double>(top64(x)) * 0x1p-64;
  return x.negative ? -m : m;
}

Ball exact(const Float &f) { return {f, {0.0, 0}, true}; }

Ball invalid(int limbs) { return {zero_float(limbs), {0.0, 0}, false}; }

Mag upper(const Ball &x) { return mag_add(mag_of(x.mid), x.rad); }

// x approximately as a double, clamped to +-2^60 (enough to choose the
// reduction of an exponential).
double approximate_clamped(const Float &x) {
  i64 e = 0;
  const double m = approximate(x, &e);
  if (e > 60) {
    return m < 0.0 ? -0x1p60 : 0x1p60;
  }
  if (e < -1000) {
    return 0.0;
  }
  return std::ldexp(m, static_cast<int>(e));
}

// ln 2 = 2 atanh(1/3) = sum of 2 / ((2k + 1) 3^(2k + 1)), each term below a
// ninth of the one before, so the rest after a term is below that term
// (computed, not tabled: a table's 512 bytes would weigh on a WebAssembly
// module more than these lines).
Ball ln2(int limbs) {
  Ball power = div_small(from_int(2, limbs), 3);  // 2 / 3^(2k + 1)
  Ball sum = from_int(0, limbs);
  const int bits = (32 * limbs) + 8;
  for (std::uint32_t k = 0; 3 * k < static_cast<std::uint32_t>(bits) + 3; ++k) {
    sum = add(sum, div_small(power, (2 * k) + 1));
    power = div_small(power, 9);
  }
  sum.rad = mag_add(sum.rad, upper(power));
  return sum;
}

// floor(log2 j) for j >= 1.
double floor_log2(int j) {
  int k = -1;
  for (; j != 0; j >>= 1) {
    ++k;
  }
  return static_cast<double>(k);
}

// ln x for a positive finite double, to about 2^-40: x = m 2^e with m in
// [1/sqrt 2, sqrt 2), ln m = 2 atanh(z), z = (m - 1) / (m + 1), |z| <= 0.172,
// the series to z^13 (the rest below 2^-41). A starting point for Newton's
// iteration only.
double rough_log(double x) {
  int e = 0;
  double m = std::frexp(x, &e);
  if (m < 0.7071067811865476) {
    m *= 2.0;
    --e;
  }
  const double z = (m - 1.0) / (m + 1.0);
  const double z2 = z * z;
  double p = 1.0 / 13.0;
  for (int k = 11; k >= 1; k -= 2) {
    p = (p * z2) + (1.0 / k);
  }
  return (static_cast<double>(e) * 0.6931471805599453) + (2.0 * z * p);
}

// e^x - 1 for |x| <= 1: x / 2^h, Taylor's series to x^J / J! with its tail
// bounded by 2 |x / 2^h|^(J+1) / (J+1)!, then h times e(2s) = e(s)(e(s)+2),
// which keeps the relative accuracy (nothing cancels).
Ball expm1_small(const Ball &x) {
  const int limbs = x.mid.limbs;
  const double bits = 32.0 * limbs;
  const int h = static_cast<int>(std::sqrt(bits) * 0.5) + 1;
  const Ball s = scale(x, -h);
  const Mag size = upper(s);
  // Counted in whole powers of two, from above for |s| (|s| < 2^size.e) and
  // from below for the factorials (log2 j >= floor(log2 j)), so that the
  // tail's bound below is an upper bound: no call of the C library's
  // logarithms (whose tables would weigh on a WebAssembly module).
  const double log_size = static_cast<double>(size.e);
  const double target = log_size - bits - 16.0;
  int terms = 2;
  double log_factorial = 1.0;  // a lower bound on log2 of 2!
  while (((terms + 1) * log_size) - (log_factorial + floor_log2(terms + 1)) > target && terms < 4000) {
    ++terms;
    log_factorial += floor_log2(terms);
  }
  const Ball one = from_int(1, limbs);
  Ball p = one;
  for (int j = terms; j >= 2; --j) {
    p = add(one, div_small(mul(s, p), static_cast<u32>(j)));
  }
  Ball e = mul(s, p);
  if (size.m == 0.0) {
    return e;
  }
  // 2 |s|^(J+1) / (J+1)! <= 2^ceil(1 + (J + 1) size.e - log2 (J+1)!)
  const double log_tail = 1.0 + ((terms + 1) * log_size) - (log_factorial + floor_log2(terms + 1));
  e.rad = mag_add(e.rad, Mag{0.5, static_cast<i64>(std::ceil(log_tail)) + 1});
  const Ball two = from_int(2, limbs);
  for (int k = 0; k < h; ++k) {
    e = mul(e, add(e, two));
  }
  return e;
}

// log(1 + q) - L for log(1 + q) near L, as d = (1 + q) e^-L - 1, written so
// that it keeps its accuracy: for small q, e^-L - 1 + q (1 + (e^-L - 1)).
Ball log_residual(const Ball &q, const Ball &l, bool small) {
  if (small) {
    const Ball m = expm1(negate(l));
    return add(add(m, q), mul(q, m));
  }
  return sub(mul(add(q, from_int(1, q.mid.limbs)), exp(negate(l))), from_int(1, q.mid.limbs));
}

}  // namespace

Ball from_double(double x, int limbs) { return exact(float_from_double(x, limbs)); }

Ball from_int(std::int64_t k, int limbs) {
  const u64 m = k < 0 ? 0 - static_cast<u64>(k) : static_cast<u64>(k);
  const u32 x[2] = {static_cast<u32>(m), static_cast<u32>(m >> 32U)};
  Float f;
  from_integer(x, 2, 0, k < 0, limbs, &f);
  return exact(f);
}

Ball add(const Ball &a, const Ball &b) {
  if (!a.valid || !b.valid) {
    return invalid(a.mid.limbs);
  }
  Mag cut;
  Ball r{float_add(a.mid, b.mid, false, &cut), {}, true};
  r.rad = mag_add(mag_add(a.rad, b.rad), cut);
  return r;
}

Ball sub(const Ball &a, const Ball &b) { return add(a, negate(b)); }

Ball mul(const Ball &a, const Ball &b) {
  if (!a.valid || !b.valid) {
    return invalid(a.mid.limbs);
  }
  Mag cut;
  Ball r{float_mul(a.mid, b.mid, &cut), {}, true};
  // |a'b' - ab| <= |a| rb + |b| ra + ra rb
  const Mag spread =
      mag_add(mag_add(mag_mul(mag_of(a.mid), b.rad), mag_mul(mag_of(b.mid), a.rad)), mag_mul(a.rad, b.rad));
  r.rad = mag_add(spread, cut);
  return r;
}

Ball div_small(const Ball &a, std::uint32_t d) {
  if (!a.valid) {
    return a;
  }
  Mag cut;
  Ball r{float_div_small(a.mid, d, &cut), {}, true};
  r.rad = mag_add(mag_div(a.rad, mag_make(static_cast<double>(d) * kDown, 0)), cut);
  return r;
}

Ball scale(const Ball &a, std::int64_t k) {
  Ball r = a;
  if (!r.mid.zero) {
    r.mid.exponent += k;
  }
  if (r.rad.m != 0.0) {
    r.rad.e += k;
  }
  return r;
}

Ball negate(const Ball &a) {
  Ball r = a;
  if (!r.mid.zero) {
    r.mid.negative = !r.mid.negative;
  }
  return r;
}

// q = a / b: Newton's iteration for 1 / b's midpoint (unchecked), then the
// rigorous residual a - q b bounds q's own error, and
// |a'/b' - a/b| <= (ra + |a/b| rb) / (|b| - rb) the spread of the balls.
Ball div(const Ball &a, const Ball &b) {
  const int limbs = a.mid.limbs;
  if (!a.valid || !b.valid || b.mid.zero) {
    return invalid(limbs);
  }
  const Mag b_low = mag_sub_low(mag_low(b.mid), b.rad);
  if (b_low.m == 0.0) {
    return invalid(limbs);
  }
  i64 e = 0;
  const double m = approximate(b.mid, &e);
  Ball x = scale(from_double(1.0 / m, limbs), -e);
  const Ball bm = exact(b.mid);
  const Ball one = from_int(1, limbs);
  for (int good = 50; good < (32 * limbs) + 8; good *= 2) {
    const Ball r = sub(one, mul(bm, x));
    x = exact(add(x, mul(x, r)).mid);
  }
  Ball q = exact(mul(exact(a.mid), x).mid);
  if (a.mid.zero) {
    Ball r = q;
    r.rad = mag_div(a.rad, b_low);
    return r;
  }
  // One correction, q + (a - q b) x; truncation leaves it at most an ulp or
  // two short of an exact quotient, so that q and the next float up are
  // tried for a residual of exactly zero (an exact quotient stays exact).
  Ball residual = sub(exact(a.mid), mul(q, bm));
  q = exact(add(q, mul(residual, x)).mid);
  residual = sub(exact(a.mid), mul(q, bm));
  if (!is_exact_zero(residual) && !q.mid.zero) {
    const Ball step = scale(from_int(q.mid.negative ? -1 : 1, limbs), q.mid.exponent - (32 * static_cast<i64>(limbs)));
    const Ball next = exact(add(q, step).mid);
    const Ball next_residual = sub(exact(a.mid), mul(next, bm));
    if (is_exact_zero(next_residual)) {
      q = next;
      residual = next_residual;
    }
  }
  const Mag own = mag_div(upper(residual), mag_low(b.mid));
  const Mag quotient = mag_add(mag_of(q.mid), own);
  const Mag spread = mag_div(mag_add(a.rad, mag_mul(quotient, b.rad)), b_low);
  Ball r = q;
  r.rad = mag_add(own, spread);
  return r;
}

Ball exp(const Ball &y) {
  const int limbs = y.mid.limbs;
  if (!y.valid) {
    return y;
  }
  const Mag size = upper(y);
  if (size.m != 0.0 && size.e > 51) {
    // |y| may exceed 2^50: only a y wholly below -2^50 has an answer here.
    if (y.mid.negative && !mag_less(mag_sub_low(mag_low(y.mid), y.rad), Mag{0.5, 51})) {
      Ball r = from_int(0, limbs);
      r.rad = {0.5, -(static_cast<i64>(1) << 50) + 1};
      return r;
    }
    return invalid(limbs);
  }
  const double approx = approximate_clamped(y.mid);
  if (std::fabs(approx) <= 0.5 && size.e <= 0) {
    return add(from_int(1, limbs), expm1_small(y));
  }
  const i64 k = static_cast<i64>(std::nearbyint(approx / 0.6931471805599453));
  const Ball s = sub(y, mul(from_int(k, limbs), ln2(limbs)));
  return scale(add(from_int(1, limbs), expm1_small(s)), k);
}

Ball expm1(const Ball &y) {
  if (!y.valid) {
    return y;
  }
  if (is_exact_zero(y)) {
    return y;
  }
  const Mag size = upper(y);
  if (size.e <= 0) {  // |y| < 1
    return expm1_small(y);
  }
  return sub(exp(y), from_int(1, y.mid.limbs));
}

// log(1 + q): Newton's iteration L <- L + d(L) from a double estimate
// (unchecked), then with d = d(L) for the whole ball of q,
// log(1 + q) = L + log(1 + d), and |log(1 + d) - d| <= d^2 for |d| <= 1/2.
Ball log1p(const Ball &q) {
  const int limbs = q.mid.limbs;
  if (!q.valid) {
    return q;
  }
  if (is_exact_zero(q)) {
    return q;
  }
  // 1 + q must be positive throughout the ball.
  const Ball base = add(q, from_int(1, limbs));
  if (sign(base) != 1) {
    return invalid(limbs);
  }
  i64 e = 0;
  const double m = approximate(q.mid, &e);
  if (e > (static_cast<i64>(1) << 40)) {
    return invalid(limbs);
  }
  Ball l;
  const double qd = e < -1000 || e > 1000 ? 0.0 : std::ldexp(m, static_cast<int>(e));
  if (e < -1000) {
    l = exact(q.mid);
  } else if (e > 1000) {
    l = from_double((static_cast<double>(e) * 0.6931471805599453) + rough_log(std::fabs(m)), limbs);
  } else if (std::fabs(qd) < 0x1p-20) {
    l = from_double(qd - (qd * qd * 0.5), limbs);
  } else {
    l = from_double(rough_log(1.0 + qd), limbs);  // within 2^-32 of log1p(q)
  }
  // Within (-1/2, 1): e^-L - 1 + q (1 + e^-L - 1) keeps the digits of a
  // small q; elsewhere (1 + q) e^-L - 1 loses none that matter.
  const bool small = e <= 0 && !(q.mid.negative && e == 0);
  const Ball qm = exact(q.mid);
  for (int good = 30; good < (32 * limbs) + 8; good *= 2) {
    l = exact(add(l, log_residual(qm, l, small)).mid);
  }
  const Ball d = log_residual(q, l, small);
  const Mag dm = upper(d);
  if (!d.valid || !mag_less(dm, Mag{0.5, 0})) {
    return invalid(limbs);
  }
  Ball r = add(l, d);
  r.rad = mag_add(r.rad, mag_mul(dm, dm));
  return r;
}

int sign(const Ball &x) {
  if (!x.valid) {
    return 2;
  }
  if (x.mid.zero) {
    return x.rad.m == 0.0 ? 0 : 2;
  }
  if (!mag_less(x.rad, mag_low(x.mid))) {
    return 2;
  }
  return x.mid.negative ? -1 : 1;
}

bool is_exact_zero(const Ball &x) { return x.valid && x.mid.zero && x.rad.m == 0.0; }

namespace {

// |x| rounded to the nearest double, ties to even, from x's bits.
double nearest_magnitude(const Float &x) {
  if (x.zero) {
    return 0.0;
  }
  if (x.exponent > 1025) {
    return HUGE_VAL;
  }
  if (x.exponent < -1100) {
    return 0.0;
  }
  const int e = static_cast<int>(x.exponent);
  const int q = e - 53 > -1074 ? e - 53 : -1074;  // the exponent of one ulp
  const int s = e - q;                            // bits above the ulp, <= 53
  const int n = x.limbs;
  u64 kept = 0;
  bool round_bit = false;
  bool sticky = false;
  if (s >= 1) {
    kept = top64(x) >> static_cast<unsigned>(64 - s);
    round_bit = ((top64(x) >> static_cast<unsigned>(63 - s)) & 1U) != 0;
    const u64 below = s == 63 ? 0 : (top64(x) & ((static_cast<u64>(1) << static_cast<unsigned>(63 - s)) - 1U));
    sticky = below != 0;
  } else if (s == 0) {
    round_bit = true;
    sticky = (top64(x) << 1U) != 0;
  } else {
    sticky = true;
  }
  for (int j = n - 3; j >= 0 && !sticky; --j) {
    sticky = x.limb[j] != 0;
  }
  if (round_bit && (sticky || (kept & 1U) != 0)) {
    ++kept;
  }
  return std::ldexp(static_cast<double>(kept), q);
}

Ball magnitude(const Ball &x) {
  Ball r = x;
  r.mid.negative = false;
  return r;
}

// (a + b) / 2 for doubles a, b, exactly.
Ball midpoint(double a, double b, int limbs) { return scale(add(from_double(a, limbs), from_double(b, limbs)), -1); }

}  // namespace

Rounded round_to_double(const Ball &x, int zero_sign) {
  const int limbs = x.mid.limbs;
  if (!x.valid) {
    return {false, 0.0};
  }
  const int s = sign(x);
  if (s == 0) {
    return {true, 0.0};
  }
  if (s == 2) {
    // Around zero: a zero only if all of it lies below 2^-1075.
    if (zero_sign != 0 && mag_less(upper(x), Mag{0.5, -1074})) {
      return {true, zero_sign < 0 ? -0.0 : 0.0};
    }
    return {false, 0.0};
  }
  const double c = nearest_magnitude(x.mid);
  const double signed_c = s < 0 ? -c : c;
  if (x.rad.m == 0.0) {
    return {true, signed_c};
  }
  const Ball a = magnitude(x);
  // a must lie strictly between the midpoints from c to its neighbours
  // (above DBL_MAX that midpoint is DBL_MAX + 2^970, where overflow begins).
  constexpr double kMax = 0x1.fffffffffffffp1023;
  const Ball overflow = add(from_double(kMax, limbs), from_double(0x1p970, limbs));
  if (c != 0.0) {
    const Ball low = c == HUGE_VAL ? overflow : midpoint(c, std::nextafter(c, 0.0), limbs);
    if (sign(sub(a, low)) != 1) {
      return {false, 0.0};
    }
  }
  if (c != HUGE_VAL) {
    const Ball high = c == kMax ? overflow : midpoint(c, std::nextafter(c, HUGE_VAL), limbs);
    if (sign(sub(high, a)) != 1) {
      return {false, 0.0};
    }
  }
  return {true, signed_c};
}

double midpoint_to_double(const Ball &x) {
  const double c = nearest_magnitude(x.mid);
  return x.mid.negative ? -c : c;
}

}  // namespace zelkora::wide

namespace zelkora::wide {

Rounded round_tie_to_double(const Ball &main, int direction) {
  const int limbs = main.mid.limbs;
  if (!main.valid || main.rad.m != 0.0 || main.mid.zero || (direction != 1 && direction != -1)) {
    return {false, 0.0};
  }
  // main a tie: |main| the midpoint of two adjacent doubles (finite ones).
  const Ball a = {main.mid, {0.0, 0}, true};
  Ball m = a;
  m.mid.negative = false;
  const double c = nearest_magnitude(m.mid);
  if (c == 0.0 || c == HUGE_VAL) {
    return {false, 0.0};
  }
  const double down = std::nextafter(c, 0.0);
  const double up = std::nextafter(c, HUGE_VAL);
  double lower = 0.0;
  if (is_exact_zero(sub(m, midpoint(c, down, limbs)))) {
    lower = down;
  } else if (up != HUGE_VAL && is_exact_zero(sub(m, midpoint(c, up, limbs)))) {
    lower = c;
  } else {
    return {false, 0.0};
  }
  const double upper = std::nextafter(lower, HUGE_VAL);
  // Toward the tail's side: away from zero where it has main's sign.
  const bool away = (direction < 0) == main.mid.negative;
  const double magnitude = away ? upper : lower;
  return {true, main.mid.negative ? -magnitude : magnitude};
}

}  // namespace zelkora::wide
