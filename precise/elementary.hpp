// e^x, e^x - 1, ln x and ln(1 + x) of a double-double, as double-doubles,
// within proven relative error bounds (precise/proofs/check.sh runs the
// proofs and checks each figure stated here against them). Built as the rest
// of precise/ is, from additions and multiplications rounded to double (and,
// with kFused, the fused multiply-add in exact products alone): the same bits
// on every target, and with or without kFused. Each is a pure function: no
// state, no allocation, no exception, no errno, no floating-point flag read.
//
// An argument x = x.hi + x.lo is a double-double (|x.lo| <= ulp(x.hi) / 2);
// a result is one too. "Relative error below 2^-N" means |result - f(x)| <
// 2^-N |f(x)|, f(x) the exact value at the exact argument.
//
//   exp(x)    e^x, for x.hi in [-670, 709.78] (where e^x and its low part
//             are normal) within 2^-104.1 (proof dd_exp: 2^-104.1); for x.hi
//             in [-745.2, -670) within 2^-1073 (absolute: the low part,
//             then the high one, become subnormal); 0 below -745.2, +inf
//             above 709.79 and where the high part overflows; NaN for NaN.
//   expm1(x)  e^x - 1, for x.hi <= 709.78 and |x.hi| >= 2^-960 within
//             2^-101.3 (proof dd_expm1: 2^-101.3); below 2^-960, where the
//             low parts underflow, within 2^-1060 (absolute); exact at 0;
//             -1 below -745.2, +inf above 709.79; NaN for NaN.
//   log(x)    ln x, for x.hi > 0 finite (subnormal ones included) within
//             2^-101.9 (proof dd_log: 2^-101.9), where |ln x| >= 2^-960
//             (within 2^-1060, absolute, for x that near 1); exact (0) at
//             1; -inf at x.hi == 0, +inf at +inf, NaN for x.hi < 0 or NaN.
//   log1p(x)  ln(1 + x), 1 + x formed exactly, for x > -1 and x.hi finite
//             within the bound of log (where |x.hi| >= 2^-960; within
//             2^-1060, absolute, below); exact at 0; -inf at x == -1, +inf
//             at +inf, NaN for x < -1 or NaN.
//
// Each is always inlined, so that a caller built for the fused multiply-add
// (on x86-64, a function with target("fma")) gets the instruction where it
// asks for kFused, not a call to the C library's fma; a caller that calls
// one from several places wraps it once in a function of its own.
//
// The method (Tang's, with the power's tables, precise/exp_log_tables.hpp):
// e^x = 2^(k / 128) e^r, |r| <= ln 2 / 256 + 2^-40, e^r - 1 = r P(r) by
// Horner's scheme in double-double; ln x = e ln 2 - ln c + ln(1 + z), x's
// high part m 2^e, c of 12 bits near 1 / m from the table, z = x 2^-e c - 1
// (|z| <= 2^-8 + 2^-52) from exact products, ln(1 + z) = z P(z) likewise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "double_double.hpp"
#include "exp_log_tables.hpp"

namespace zelkora::dd {

namespace elementary_detail {

// The error-free transformations need every operation rounded to double: on
// 32-bit x86 that means SSE2, not the x87's extended registers.
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "double-double arithmetic needs double arithmetic rounded to double (on 32-bit x86: -msse2 -mfpmath=sse)"
#endif

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// (memcpy rather than std::bit_cast, which the C++ library of some targets,
// WebAssembly's among them, lacks.)
inline std::uint64_t to_bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline double from_bits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// 2^n for -1022 <= n <= 1023.
inline double power_of_two(int n) { return from_bits(static_cast<std::uint64_t>(n + 1023) << 52); }

// v 2^n for -1100 <= n <= 1100, exactly where the result is normal, rounded
// once where it is subnormal (the first factor leaves v normal).
inline double scaled(double v, int n) {
  if (n > 1023) return (v * 0x1p1023) * power_of_two(n - 1023);
  if (n < -1022) return (v * 0x1p-1022) * power_of_two(n + 1022);
  return v * power_of_two(n);
}

// x = k ln 2 / 128 + r: e^x's reduction, for |x.hi| <= 745.2.
// k = round(128 x.hi / ln 2), |k| < 2^18, so k A and k B are exact (35-bit
// A, B) and x.hi - k A is exact (Sterbenz); r is off by the two sums, the
// rounding of k C and ln 2 / 128's triple (proof ln2_by_128_triple:
// 2^-135.4), in all by less than 2^-112.0 (proof dd_exp_reduction: 2^-112.0),
// and |r| < 0.00271.
struct Reduced {
  int k;
  Value r;
};

template <bool kFused>
[[gnu::always_inline]] inline Reduced reduce(Value x) {
  const double shifted = (x.hi * tables::k128ByLn2) + 0x1.8p+52;
  const double kf = shifted - 0x1.8p+52;
  Value r = two_sum(x.hi - (kf * tables::kLn2By128A), -(kf * tables::kLn2By128B));
  r = add(r, x.lo);
  r = add(r, -(kf * tables::kLn2By128C));
  return {static_cast<int>(kf), r};
}

// e^r - 1 = r P(r), |r| < 0.00271: P's terms to r^5 / 720 in double-double
// by Horner's scheme, those from r^6 / 5040 to r^9 / 3628800 in double (in
// r.hi); cut after r^9, off by less than 2^-110.5 of P (proof
// dd_exp_truncation: 2^-110.5), and evaluated within 2^-102.6 of r P(r)
// (proof dd_exp_evaluation: 2^-102.6). For N arguments at once, each
// step taken for every one before the next (independent chains, which the
// processor overlaps); every lane's operations are the one-lane ones.
template <bool kFused, std::size_t N>
[[gnu::always_inline]] inline void exp_minus_1_reduced_lanes(const Value *r, Value *out) {
  Value p[N];
  for (std::size_t j = 0; j < N; ++j) {
    const double rh = r[j].hi;
    p[j] = {(((rh * (1.0 / 3628800)) + (1.0 / 362880)) * rh + (1.0 / 40320)) * rh + (1.0 / 5040), 0.0};
  }
  for (int d = 5; d >= 0; --d) {
    for (std::size_t j = 0; j < N; ++j)
      p[j] = add(mul<kFused>(p[j], r[j]), tables::kExpSeries[static_cast<std::size_t>(d)]);
  }
  for (std::size_t j = 0; j < N; ++j) out[j] = mul<kFused>(p[j], r[j]);
}
template <bool kFused>
[[gnu::always_inline]] inline Value exp_minus_1_reduced(Value r) {
  Value e;
  exp_minus_1_reduced_lanes<kFused, 1>(&r, &e);
  return e;
}

// 2^(k / 128) for -128 <= k < 128 from the table (halved, exactly, for k < 0).
inline Value exp2_by_128(int k) {
  const tables::Exp2Entry &entry = tables::kExp2[static_cast<std::size_t>(k & 127)];
  return k < 0 ? Value{entry.hi * 0.5, entry.lo * 0.5} : Value{entry.hi, entry.lo};
}

// e^x without the checks of exp() below, for |x.hi| <= 745.2: T (1 + E)
// 2^scale, T = 2^(j / 128) from the table (proof exp2_table: 2^-107.1), E =
// e^r - 1, k = 128 scale + j; N arguments at once as above.
template <bool kFused, std::size_t N>
[[gnu::always_inline]] inline void exp_in_range_lanes(const Value *x, Value *out) {
  Reduced reduced[N];
  Value r[N];
  Value e[N];
  for (std::size_t j = 0; j < N; ++j) {
    reduced[j] = reduce<kFused>(x[j]);
    r[j] = reduced[j].r;
  }
  exp_minus_1_reduced_lanes<kFused, N>(r, e);
  for (std::size_t j = 0; j < N; ++j) {
    const tables::Exp2Entry &entry = tables::kExp2[static_cast<std::size_t>(reduced[j].k & 127)];
    const Value t{entry.hi, entry.lo};
    const Value v = add(t, mul<kFused>(t, e[j]));  // T (1 + E)
    const int scale = reduced[j].k >> 7;           // k = 128 scale + j
    out[j] = {scaled(v.hi, scale), scaled(v.lo, scale)};
  }
}
template <bool kFused>
[[gnu::always_inline]] inline Value exp_in_range(Value x) {
  Value v;
  exp_in_range_lanes<kFused, 1>(&x, &v);
  return v;
}

// ln(y) for y = hi + mid + lo > 0, hi > 0 normal or subnormal, |mid| <=
// ulp(hi) / 2 and |mid| + |lo| <= 2^-52 |hi|: y 2^-e c = m c + (mid + lo)
// 2^-e c, m = hi 2^-e in [1/sqrt 2, sqrt 2). m c - 1 is exact in two parts
// (c has 12 bits, m_hi 26 and m - m_hi 27; m_hi c - 1 by Sterbenz), the
// products of mid and lo exact pairs (their scaling by 2^-e exact: up from
// any double, or down to no less than 2^-600); so z = y 2^-e c - 1 is off only by the
// two double-double sums (each within 3u^2 + 13u^3 of its result); |m c -
// 1| <= 2^-8 (proof log_table_z: 2^-8.0), so |z| <= 2^-8 + 2^-52.
template <bool kFused>
[[gnu::always_inline]] inline Value log_parts(double hi, double mid, double lo) {
  std::uint64_t bits = to_bits(hi);
  int e = static_cast<int>(bits >> 52) - 1023;
  if (e == -1023) {  // subnormal: normalise (mid and lo are 0 then)
    bits = to_bits(hi * 0x1p54);
    e = static_cast<int>(bits >> 52) - 1023 - 54;
  }
  std::uint64_t m_bits = (bits & 0x000FFFFFFFFFFFFFu) | 0x3FF0000000000000u;
  int index = static_cast<int>(256 + ((bits & 0x000FFFFFFFFFFFFFu) >> 44)) - tables::kLogFirst;
  if ((bits & 0x000FFFFFFFFFFFFFu) >= 0x6A09E667F3BCDu) {  // m >= sqrt 2: m / 2
    m_bits -= 0x0010000000000000u;
    e += 1;
    index = static_cast<int>(128 + ((bits & 0x000FFFFFFFFFFFFFu) >> 45)) - tables::kLogFirst;
  }
  const double m = from_bits(m_bits);
  const double m_hi = from_bits(m_bits & ~std::uint64_t{0x7FFFFFF});
  const tables::LogEntry &entry = tables::kLog[static_cast<std::size_t>(index)];
  Value z = two_sum((m_hi * entry.c) - 1.0, (m - m_hi) * entry.c);
  if (mid != 0.0 || lo != 0.0) {
    // 2^-e in two factors, each within the doubles' exponents.
    const int half = -e / 2;
    const double mid_scaled = (mid * power_of_two(half)) * power_of_two(-e - half);
    const double lo_scaled = (lo * power_of_two(half)) * power_of_two(-e - half);
    z = add(z, two_prod<kFused>(mid_scaled, entry.c));
    z = add(z, two_prod<kFused>(lo_scaled, entry.c));
  }

  // ln(1 + z) = z P(z): P's terms to z^6 / 7 in double-double by Horner's
  // scheme, those from z^7 / 8 to z^13 / 14 in double (in z.hi); cut after
  // z^13, off by less than 2^-115.8 of P (proof dd_log_truncation: 2^-115.8),
  // and evaluated within 2^-102.6 of z P(z) (proof dd_log_evaluation:
  // 2^-102.6).
  const double zh = z.hi;
  double tail = -1.0 / 14;
  tail = (tail * zh) + (1.0 / 13);
  tail = (tail * zh) - (1.0 / 12);
  tail = (tail * zh) + (1.0 / 11);
  tail = (tail * zh) - (1.0 / 10);
  tail = (tail * zh) + (1.0 / 9);
  tail = (tail * zh) - (1.0 / 8);
  Value p{tail, 0.0};
  for (int d = 6; d >= 0; --d) {
    p = add(mul<kFused>(p, z), tables::kLogSeries[static_cast<std::size_t>(d)]);
  }
  const Value ln_1_plus_z = mul<kFused>(p, z);

  // e ln 2 = 128 e (A + B + C): 128 e A and 128 e B exact (|128 e| < 2^18),
  // 128 e C rounded (< 2^-114); -ln c from the table (proof log_table:
  // 2^-107.1). Where e = 0 and c != 1, |ln(1 + z)| and |z| are below
  // 2^-0.9 |ln y| (proof log_ratio: 2^-0.9; proof log_z_ratio: 2^-0.9); where
  // e != 0, |ln y| >= ln 2 / 2.
  const double ef = static_cast<double>(e) * 128.0;
  Value s = two_sum(ef * tables::kLn2By128A, ef * tables::kLn2By128B);
  s = add(s, ef * tables::kLn2By128C);
  s = add(s, Value{entry.neg_ln_hi, entry.neg_ln_lo});
  return add(s, ln_1_plus_z);
}

}  // namespace elementary_detail

// e^x (see the top of this file).
template <bool kFused = false>
[[gnu::always_inline]] inline Value exp(Value x) {
  namespace d = elementary_detail;
  if (!(x.hi <= 709.79)) return x.hi != x.hi ? Value{d::kNaN, d::kNaN} : Value{d::kInfinity, 0.0};
  if (x.hi < -745.2) return {0.0, 0.0};
  const Value v = d::exp_in_range<kFused>(x);
  return v.hi == d::kInfinity ? Value{d::kInfinity, 0.0} : v;
}

// exp(x[j]) for j < N, into out[j]: the same values as exp() gives each,
// the N computed side by side (for a caller with many arguments, whose
// chains then overlap in the processor).
template <bool kFused, std::size_t N>
[[gnu::always_inline]] inline void exp_lanes(const Value *x, Value *out) {
  namespace d = elementary_detail;
  Value in[N];
  for (std::size_t j = 0; j < N; ++j) in[j] = x[j].hi <= 709.79 && x[j].hi >= -745.2 ? x[j] : Value{0.0, 0.0};
  d::exp_in_range_lanes<kFused, N>(in, out);
  for (std::size_t j = 0; j < N; ++j) {
    if (!(x[j].hi <= 709.79)) {
      out[j] = x[j].hi != x[j].hi ? Value{d::kNaN, d::kNaN} : Value{d::kInfinity, 0.0};
    } else if (x[j].hi < -745.2) {
      out[j] = {0.0, 0.0};
    } else if (out[j].hi == d::kInfinity) {
      out[j] = {d::kInfinity, 0.0};
    }
  }
}

// e^x - 1 (see the top of this file).
template <bool kFused = false>
[[gnu::always_inline]] inline Value expm1(Value x) {
  namespace d = elementary_detail;
  if (!(x.hi <= 709.79)) return x.hi != x.hi ? Value{d::kNaN, d::kNaN} : Value{d::kInfinity, 0.0};
  if (x.hi < -745.2) return {-1.0, 0.0};
  if (x.hi > 0.349 || x.hi < -0.349) {
    // e^x / |e^x - 1| < 3.4 here: e^x's error grows by that at most.
    const Value v = d::exp_in_range<kFused>(x);
    return v.hi == d::kInfinity ? Value{d::kInfinity, 0.0} : add(v, -1.0);
  }
  // |k| <= 64 (0.349 < 64.5 ln 2 / 128): e^x - 1 = (2^(k / 128) - 1) +
  // 2^(k / 128) (e^r - 1), the first term from a table of its own (proof
  // exp2_minus_1_table: 2^-107.2), so that no error of 2^(k / 128) is left
  // beside a small result.
  const d::Reduced reduced = d::reduce<kFused>(x);
  const Value e = d::exp_minus_1_reduced<kFused>(reduced.r);
  if (reduced.k == 0) return e;
  const Value minus_1 = tables::kExp2Minus1[static_cast<std::size_t>(reduced.k + 64)];
  return add(minus_1, mul<kFused>(d::exp2_by_128(reduced.k), e));
}

// ln x (see the top of this file).
template <bool kFused = false>
[[gnu::always_inline]] inline Value log(Value x) {
  namespace d = elementary_detail;
  if (!(x.hi > 0.0 && x.hi < d::kInfinity)) {
    if (x.hi == 0.0) return {-d::kInfinity, 0.0};
    return x.hi == d::kInfinity ? Value{d::kInfinity, 0.0} : Value{d::kNaN, d::kNaN};
  }
  if (x.hi == 1.0 && x.lo == 0.0) return {0.0, 0.0};
  return d::log_parts<kFused>(x.hi, x.lo, 0.0);
}

// ln(1 + x) (see the top of this file).
template <bool kFused = false>
[[gnu::always_inline]] inline Value log1p(Value x) {
  namespace d = elementary_detail;
  if (!(x.hi > -1.0 && x.hi < d::kInfinity)) {
    if (x.hi == -1.0 && x.lo > 0.0) return d::log_parts<kFused>(x.lo, 0.0, 0.0);
    if (x.hi == -1.0 && x.lo == 0.0) return {-d::kInfinity, 0.0};
    return x.hi == d::kInfinity ? Value{d::kInfinity, 0.0} : Value{d::kNaN, d::kNaN};
  }
  if (x.hi == 0.0) return {0.0, 0.0};
  // 1 + x = s + t + x.lo exactly, renormalised into hi + mid + lo.
  const Value st = two_sum(1.0, x.hi);
  const Value u = two_sum(st.lo, x.lo);
  const Value v = two_sum(st.hi, u.hi);
  return d::log_parts<kFused>(v.hi, v.lo, u.lo);
}

}  // namespace zelkora::dd
