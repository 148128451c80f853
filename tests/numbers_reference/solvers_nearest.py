#!/usr/bin/env python3
"""Every root the solvers return is the double nearest an exact root, and
none is missed: exact rational arithmetic (Sturm sequences) and mpmath;
npv and xnpv the double nearest the exact sum, mirr the double nearest its
exact value.

    solvers_nearest.py LIBRARY [--cases N] [--seed S]

Seeded cases in classes counted apart: ordinary, near zero (|r| below
2^-52), close roots (down to 2^-50 apart), double and triple roots, near -1
(1 + r down to 1e-300, where the nearest double is -1), huge dynamic range
(flows 2^1000 and more apart, subnormal flows; rate's pmt more than 2^600
below pv), long flows (66 to 130 periods) with close roots, fractional and
huge nper, dated flows with two that cancel exactly on one day (days out of
order), dated flows of several signs more than 2^600 apart in size, and
two large flows (1e8 to 1e10) that nearly cancel among small ones of both
signs, at whole periods and dated (xirr from guesses anywhere: no root
nearer the guess than the answer, on a grid between).

Flows at whole periods (irr, irr_all, rate with a whole nper up to 64) are
a polynomial with rational coefficients: the script takes its square-free
part, counts its real roots between any two doubles exactly with a Sturm
sequence (in Python's integers, each remainder made primitive), and so knows, for every root in (-1, 2^1000],
the double nearest it (a root below -1 + 2^-54 rounds to -1): irr_all must
list exactly those, irr the one nearest zero. Dated flows and other nper
(xirr, rate) are checked with mpmath at 3,000 bits: the exact function must
change sign between the midpoints on either side of the returned double,
and a case built around a root must not give ZF_NO_ROOT.

The library is called through ctypes; nothing here shares code or flags
with it. Exits 1 on one root that is not the nearest double, one root
missed or one spurious.
"""
import argparse
import ctypes
import math
import random
import struct
import sys
from fractions import Fraction

from mpmath import mp, mpf

import typed_library

OK, NO_ROOT = 0, 1

# ---- doubles ------------------------------------------------------------------


def ordered(x):
    i = struct.unpack("<q", struct.pack("<d", x))[0]
    return -(i & 0x7FFFFFFFFFFFFFFF) if i < 0 else i


def from_ordered(i):
    bits = (-i) | (1 << 63) if i < 0 else i
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def up(x):
    return from_ordered(ordered(x) + 1)


def down(x):
    return from_ordered(ordered(x) - 1)


def even(x):
    return ordered(x) % 2 == 0


LOWEST = -1.0 + 2.0**-53  # the least double above -1
TOP = 2.0**1000  # roots above are not reported

# ---- polynomials over the rationals ---------------------------------------------
# Coefficient lists, lowest power first.


def trim(p):
    while p and p[-1] == 0:
        p = p[:-1]
    return p


def evaluate(p, x):
    total = Fraction(0)
    for c in reversed(p):
        total = total * x + c
    return total


def derivative(p):
    return trim([k * c for k, c in enumerate(p)][1:])


def remainder(a, b):
    a = list(a)
    while len(a) >= len(b) and a:
        factor = a[-1] / b[-1]
        shift = len(a) - len(b)
        for i, c in enumerate(b):
            a[shift + i] -= factor * c
        a = trim(a)
    return a


def quotient(a, b):
    a = list(a)
    q = [Fraction(0)] * max(len(a) - len(b) + 1, 1)
    while len(a) >= len(b) and a:
        factor = a[-1] / b[-1]
        shift = len(a) - len(b)
        q[shift] = factor
        for i, c in enumerate(b):
            a[shift + i] -= factor * c
        a = trim(a)
    return trim(q)


def gcd(a, b):
    while b:
        a, b = b, remainder(a, b)
    return [c / a[-1] for c in a]


def shift_by_one(p):
    """p(1 + r) as a polynomial in r."""
    q = list(p)
    n = len(q)
    for i in range(n):
        for k in range(n - 2, i - 1, -1):
            q[k] += q[k + 1]
    return q


def integral(p):
    """p times a positive integer, with integer coefficients of gcd 1."""
    d = 1
    for c in p:
        d = d * Fraction(c).denominator // math.gcd(d, Fraction(c).denominator)
    q = [int(Fraction(c) * d) for c in p]
    g = 0
    for c in q:
        g = math.gcd(g, c)
    return [c // g for c in q] if g > 1 else q


def pseudo_remainder(a, b):
    """A positive multiple of a mod b, integer coefficients (b's leading
    coefficient raised to make every step exact, its sign kept positive)."""
    a = list(a)
    lead = b[-1]
    while len(a) >= len(b) and a:
        shift = len(a) - len(b)
        top = a[-1]
        # a <- |lead| a - sign(lead) top x^shift b: the leading term cancels.
        a = [abs(lead) * c for c in a]
        sign = 1 if lead > 0 else -1
        for i, c in enumerate(b):
            a[shift + i] -= sign * top * c
        a = trim(a)
    return a


def integer_gcd(a, b):
    a, b = integral(a), integral(b)
    while b:
        r = pseudo_remainder(a, b)
        a, b = b, integral(r) if r else []
    return a


def sign_at(p, x):
    """The sign of the integer polynomial p at the fraction x."""
    # sum c_k n^k d^(deg - k): p(x) times d^deg > 0.
    n, d = x.numerator, x.denominator
    total = 0
    deg = len(p) - 1
    num_pow = 1
    den_pows = [1] * (deg + 1)
    for k in range(1, deg + 1):
        den_pows[k] = den_pows[k - 1] * d
    for k, c in enumerate(p):
        total += c * num_pow * den_pows[deg - k]
        num_pow *= n
    return (total > 0) - (total < 0)


class Sturm:
    """Distinct real roots of p in (a, b], exactly: a Sturm sequence of p's
    square-free part in integers (each remainder a positive multiple of the
    rational one, made primitive), evaluated exactly at fractions."""

    def __init__(self, p):
        p = integral(p)
        g = integer_gcd(p, derivative(p))
        q = integral(quotient([Fraction(c) for c in p], [Fraction(c) for c in g])) if len(g) > 1 else p
        self.square_free = q
        chain = [q, integral(derivative(q))]
        while len(chain[-1]) > 1:
            r = pseudo_remainder(chain[-2], chain[-1])
            if not r:
                break
            chain.append([-c for c in integral(r)])
        self.chain = chain

    def variations(self, x):
        signs = [s for s in (sign_at(p, x) for p in self.chain) if s]
        return sum(1 for a, b in zip(signs, signs[1:]) if a != b)

    def count(self, a, b):
        return self.variations(a) - self.variations(b)


def nearest_doubles(p_in_r):
    """The doubles nearest the distinct roots in (-1, TOP] of p (in r), in
    increasing order, each once."""
    sturm = Sturm(p_in_r)
    found = []
    # (-1, LOWEST]: roots round to -1 or LOWEST, by the midpoint.
    mid = Fraction(-1) + Fraction(1, 2**54)
    low = Fraction(-1)
    if sturm.count(low, mid) > 0:
        found.append(-1.0)
    if sturm.count(mid, Fraction(LOWEST)) > 0:
        found.append(LOWEST)

    def search(a, b, k):
        # k roots in (a, b], a < b doubles.
        if k == 0:
            return
        ia, ib = ordered(a), ordered(b)
        if ib - ia == 1:
            m = (Fraction(a) + Fraction(b)) / 2
            left = sturm.count(Fraction(a), m)
            right = k - left
            at_mid = evaluate(sturm.square_free, m) == 0
            if at_mid:
                left -= 1
            if left > 0:
                found.append(a)
            if at_mid:
                found.append(a if even(a) else b)
            if right > 0:
                found.append(b)
            return
        c = from_ordered(ia + (ib - ia) // 2)
        kl = sturm.count(Fraction(a), Fraction(c))
        search(a, c, kl)
        search(c, b, k - kl)

    search(LOWEST, TOP, sturm.count(Fraction(LOWEST), Fraction(TOP)))
    out = []
    for r in found:
        if not out or r != out[-1]:
            out.append(r)
    return out


def flows_polynomial(flows):
    """sum v_k (1 + r)^(d - k), a positive multiple of npv, in r."""
    coefficients = [Fraction(v) for v in reversed(flows)]  # power of y: d - k
    return trim(shift_by_one(trim(coefficients)))


def annuity_polynomial(nper, pmt, pv, fv, when):
    flows = [pv + (pmt if when else 0)] + [pmt] * (nper - 1) + [fv + (0 if when else pmt)]
    flows = [Fraction(pv) + (Fraction(pmt) if when else 0)] + [Fraction(pmt)] * (nper - 1)
    flows.append(Fraction(fv) + (0 if when else Fraction(pmt)))
    return trim(shift_by_one(trim(list(reversed(flows)))))


# ---- mpmath, for dated flows and other nper --------------------------------------

mp.prec = 3000


def mp_sign(x):
    return (x > 0) - (x < 0)


def dated_value(r, flows, days):
    y = 1 + r
    return sum(mpf(v) * y ** (-(mpf(d - days[0]) / 365)) for v, d in zip(flows, days))


def annuity_value(r, nper, pmt, pv, fv, when):
    if r == 0:
        return mpf(fv) + pv + mpf(pmt) * mpf(nper)
    y = 1 + r
    t = y ** mpf(nper)
    return mpf(fv) + pv * t + pmt * (1 + r * when) * (t - 1) / r


def is_nearest_mp(f, x):
    """f changes sign between the midpoints around x (or is zero there)."""
    lo = (mpf(x) + mpf(down(x))) / 2 if x > -1 else mpf(-1)
    hi = (mpf(x) + mpf(up(x))) / 2
    if x == -1.0:
        lo = mpf(-1) + mpf(2) ** -4000
    s_lo, s_hi = mp_sign(f(lo)), mp_sign(f(hi))
    return s_lo * s_hi <= 0


# ---- the library -------------------------------------------------------------------

lib = None


def load(path):
    global lib
    lib = typed_library.load(path)


def call_irr(flows):
    arr = (ctypes.c_double * len(flows))(*flows)
    r = ctypes.c_double()
    s = lib.zf_irr(arr, len(flows), ctypes.byref(r))
    return s, r.value


def call_irr_all(flows):
    arr = (ctypes.c_double * len(flows))(*flows)
    out = (ctypes.c_double * 64)()
    count = ctypes.c_size_t()
    s = lib.zf_irr_all(arr, len(flows), out, 64, ctypes.byref(count))
    return s, [out[i] for i in range(count.value)]


def call_rate(nper, pmt, pv, fv, when, guess):
    r = ctypes.c_double()
    s = lib.zf_rate(nper, pmt, pv, fv, when, guess, ctypes.byref(r))
    return s, r.value


def call_xirr(flows, days, guess):
    arr = (ctypes.c_double * len(flows))(*flows)
    ds = (ctypes.c_longlong * len(days))(*days)
    r = ctypes.c_double()
    s = lib.zf_xirr(arr, ds, len(flows), guess, ctypes.byref(r))
    return s, r.value


# ---- cases ---------------------------------------------------------------------------


def rounded_integer(rng, top):
    return float(rng.randint(1, top))


def balancing_first(r, rest):
    """-sum rest_k / (1 + r)^k, rounded: the flows then have a root near r."""
    y = mpf(1) + mpf(r)
    with mp.workprec(200):
        return float(-sum(mpf(v) / y ** (k + 1) for k, v in enumerate(rest)))


def case_polynomial(rng, kind):
    """Flows at whole periods for a class."""
    if kind == "ordinary":
        n = rng.randint(2, 9)
        rest = [rounded_integer(rng, 10**6) * rng.choice([1, 1, 1, -1]) for _ in range(n - 1)]
        return [balancing_first(rng.uniform(-0.9, 1.0), rest)] + rest
    if kind == "near zero":
        n = rng.randint(3, 12)
        a = float(rng.randint(1, 2**40))
        k = rng.randint(1, 4) * rng.choice([1, -1])
        last = a + k * (math.ulp(a) if k > 0 else math.ulp(a) / 2)
        flows = [-a] + [0.0] * (n - 2) + [last]
        if rng.random() < 0.5:
            m = float(rng.randint(1, 1000))
            j = rng.randint(1, n - 2)
            flows[j] += m
            flows[j + 1] -= m
        return flows
    if kind == "close":
        e = 2.0 ** -rng.randint(20, 50)
        u = rng.choice([1.0, 0.5, 0.75, 1.25, 2.0])
        # (1 - u x)(1 - u (1 + e) x): roots 1 / u - 1 and about e / u apart
        base = [1.0, -u * (2.0 + e), u * u * (1.0 + e)]
        if rng.random() < 0.3:
            return [1e6, -1.64e7, 1.1195e8, -4.0714e8, 8.319924e8, -9.0577296e8, 4.1041728e8]
        return base
    if kind == "double":
        u = rng.randint(1, 255) / 128.0
        if rng.random() < 0.5:
            return [1.0, -2 * u, u * u]  # (1 - u x)^2
        if rng.random() < 0.5:
            return [1.0, -3 * u, 3 * u * u, -u * u * u]  # (1 - u x)^3
        a = float(rng.randint(1, 64))
        b = float(rng.randint(1, 64))
        # (1 - u x)^2 (a - b x)
        return [a, -(2 * u * a + b), u * u * a + 2 * u * b, -u * u * b]
    if kind == "near -1":
        tiny = rng.choice([1e-30, 1e-300, 2.0**-54 * 1.3, 2.0**-53 * 1.7, 1e-17, 2.0**-60])
        n = rng.randint(2, 6)
        flows = [rounded_integer(rng, 1000) * rng.choice([1, -1]) for _ in range(n - 1)]
        flows[-1] = -abs(flows[-1])
        return flows + [tiny * abs(flows[-1]) * rng.choice([1, 3])]
    if kind == "long, close":
        # (1 - u x)(1 - u (1 + e) x)(1 + c x^(m - 3)): more than 65 periods,
        # two roots about e / u apart, a third when c < 0.
        m = rng.randint(66, 130)
        e = 2.0 ** -rng.randint(20, 50)
        u = rng.choice([1.0, 0.5, 0.75, 1.25, 2.0])
        c = rng.choice([1.0, 0.5, 3.0, -1.0, -0.5, -3.0])
        base = [1.0, -u * (2.0 + e), u * u * (1.0 + e)]
        flows = base + [0.0] * (m - 6) + [c * v for v in base]
        if rng.random() < 0.5:
            flows[rng.randint(3, m - 4)] = float(rng.randint(-5, 5)) / 64
        return flows
    if kind == "near cancelling":
        # Two large flows that nearly cancel among small ones of both signs
        # (the first balancing the rest at a rate near zero).
        n = rng.randint(4, 14)
        rest = [rounded_integer(rng, 10**5) * rng.choice([1, -1]) for _ in range(n - 1)]
        big = float(rng.randint(10**8, 10**10)) + rng.randint(0, 99) / 100
        rest[rng.randint(0, n - 2)] = -big * rng.choice([1, -1])
        return [balancing_first(rng.uniform(-0.02, 0.02), rest)] + rest
    if kind == "huge range":
        n = rng.randint(2, 6)
        big = rng.choice([1e300, 3000.0, 1e200, 1.0])
        small = rng.choice([1.3e-313, 1e-300, 5e-324, 1e-200, 2.0**-1000])
        middle = [rng.choice([0.0, big * 1e-3, -small]) for _ in range(n - 2)]
        return [-big] + middle + [small]
    raise ValueError(kind)


def check_irr(flows, stats, failures, what):
    p = flows_polynomial(flows)
    expected = nearest_doubles(p) if len(p) > 1 else []
    s_all, got_all = call_irr_all(flows)
    s, r = call_irr(flows)
    stats["cases"] += 1
    # irr_all
    want = expected
    if s_all == OK or s_all == NO_ROOT:
        missed = [x for x in want if x not in got_all]
        spurious = [x for x in got_all if x not in want]
        stats["roots"] += len(got_all)
        stats["nearest"] += len(got_all) - len(spurious)
        stats["missed"] += len(missed)
        if missed or spurious:
            failures.append(f"irr_all {what} {flows}: got {got_all}, exact nearest {want}")
    else:
        failures.append(f"irr_all {what} {flows}: status {s_all}, exact nearest {want}")
    # irr: the one nearest zero (the lower of two as near)
    if want:
        best = min(want, key=lambda x: (abs(x), x))
        stats["irr_roots"] += 1
        if s == OK and r == best:
            stats["irr_nearest"] += 1
        else:
            failures.append(f"irr {what} {flows}: got {s} {r!r}, exact nearest {best!r}")
    elif s != NO_ROOT and s != 3:
        failures.append(f"irr {what} {flows}: got {s} {r!r}, no root")


def case_rate(rng, kind):
    when = rng.randint(0, 1)
    if kind == "fractional nper":
        nper = rng.randint(1, 600) + rng.choice([0.5, 0.25, 0.1, 1 / 3])
        if rng.random() < 0.3:
            nper = rng.choice([1e9, 1e12, 1e15, 3.6e6]) * rng.uniform(1, 2)
    else:
        nper = rng.randint(1, 64)
    r0 = rng.uniform(0.0001, 0.05) if nper < 1e6 else rng.uniform(1e-16, 1e-9)
    if kind == "near zero":
        r0 = rng.choice([1e-12, 1e-20, 1e-100, 1e-300]) * rng.choice([1, -1])
    if kind == "huge range":
        # pmt more than 2^600 below pv: a root where pv (1 + r)^nper is that
        # small (or none, or one that rounds to -1).
        pmt = rng.choice([1.66e-316, 1e-300, 5e-324 * rng.randint(1, 1000), 1e-200]) * rng.choice([1, -1])
        pv = rng.choice([0.503, 3000.0, 1e6, 1e100]) * (-1 if pmt > 0 else 1)
        fv = rng.choice([0.0, 0.0, pmt * rng.randint(1, 5), -pmt])
        if rng.random() < 0.4:
            # Any nper, fv 0: one sign change, so one root (mpmath's check;
            # below one period payments at the end, or pv alone is left).
            nper = rng.choice([rng.randint(1, 600) + 0.5, 1e6 + 0.25, 3.6e6, 0.75, 1e12])
            fv = 0.0
            when = 0 if nper < 1 else when
        elif rng.random() < 0.4:
            # fv the large amount instead: a root where fv (1 + r)^-nper is
            # as small as pv.
            fv, pv = pv, -pmt * rng.randint(1, 9)
        return nper, pmt, pv, fv, when
    pv = rounded_integer(rng, 10**6)
    pmt = -float(rng.randint(1, 10**4))
    with mp.workprec(300):
        fv = float(-(annuity_value(mpf(r0), nper, pmt, pv, 0, when) - 0))
    if not math.isfinite(fv):
        return case_rate(rng, kind)
    return nper, pmt, pv, fv, when


def check_rate(case, stats, failures, what):
    nper, pmt, pv, fv, when = case
    s, r = call_rate(nper, pmt, pv, fv, when, 0.1)
    stats["cases"] += 1
    if nper == int(nper) and nper <= 64:
        want = nearest_doubles(annuity_polynomial(int(nper), pmt, pv, fv, when))
        if not want:
            if s == OK:
                failures.append(f"rate {what} {case}: got {r!r}, no root")
            return
        best = min(want, key=lambda x: (abs(x - 0.1), x))
        stats["roots"] += 1
        if s == OK and r == best:
            stats["nearest"] += 1
        else:
            stats["missed"] += s != OK
            failures.append(f"rate {what} {case}: got {s} {r!r}, exact nearest {best!r}")
        return
    stats["roots"] += 1
    if s != OK:
        stats["missed"] += 1
        failures.append(f"rate {what} {case}: status {s}")
        return
    if is_nearest_mp(lambda x: annuity_value(x, nper, pmt, pv, fv, when), r):
        stats["nearest"] += 1
    else:
        failures.append(f"rate {what} {case}: {r!r} is not the nearest double")


def case_xirr(rng, kind):
    n = rng.randint(2, 12)
    days = [0]
    for _ in range(n - 1):
        days.append(days[-1] + rng.randint(1, 800))
    rest = [rounded_integer(rng, 10**5) for _ in range(n - 1)]
    r0 = rng.uniform(-0.5, 1.0)
    if kind == "near zero":
        r0 = 0.0
    y = mpf(1) + mpf(r0)
    with mp.workprec(200):
        first = float(-sum(mpf(v) * y ** (-(mpf(d) / 365)) for v, d in zip(rest, days[1:])))
    if kind == "near zero":
        first = -sum(rest)  # a root at or next to zero
        rest[-1] += math.ulp(rest[-1]) * rng.choice([1, -1, 0])
    flows = [first] + rest
    if kind == "huge range":
        # Flows of several signs more than 2^600 apart in size (subnormal
        # ones too), the first balancing them at r0.
        for k in range(1, n):
            flows[k] = rng.choice([1.0, -1.0]) * rng.choice([1e300, 1e200, 3e-300, 5e-324 * rng.randint(1, 99),
                                                              1e-200, flows[k]])
        if len(set(math.copysign(1, v) for v in flows[1:])) < 2:
            flows[1] = -flows[1]
        with mp.workprec(200):
            flows[0] = float(-sum(mpf(v) * y ** (-(mpf(d) / 365)) for v, d in zip(flows[1:], days[1:])))
    if kind == "near cancelling":
        # Two large flows that nearly cancel among small ones of both signs:
        # the first, large, balances the rest at a rate near zero.
        big = float(rng.randint(10**8, 10**10)) + rng.randint(0, 99) / 100
        for k in range(1, n):
            flows[k] = rng.choice([1, -1]) * rounded_integer(rng, 10**5) + rng.randint(0, 99) / 100
        flows[rng.randint(1, n - 1)] = -big * rng.choice([1, -1])
        y = mpf(1) + mpf(rng.uniform(-0.02, 0.02))
        with mp.workprec(200):
            flows[0] = float(-sum(mpf(v) * y ** (-(mpf(d) / 365)) for v, d in zip(flows[1:], days[1:])))
    if kind == "cancel same day":
        # Flows of several signs, two of one day that cancel exactly, the
        # days at times out of order.
        for k in range(1, n):
            if rng.random() < 0.4:
                flows[k] = -flows[k]
        with mp.workprec(200):
            flows[0] = float(-sum(mpf(v) * y ** (-(mpf(d) / 365)) for v, d in zip(flows[1:], days[1:])))
        big = rng.choice([1e7, 1e12, 3.5e3, 2.0**60])
        at = rng.randint(1, n - 1)
        flows += [big, -big]
        days += [days[at], days[at]]
        if rng.random() < 0.5:
            order = [0] + rng.sample(range(1, len(flows)), len(flows) - 1)
            flows = [flows[i] for i in order]
            days = [days[i] for i in order]
    return flows, days


def check_xirr(case, stats, failures, what):
    flows, days = case
    s, r = call_xirr(flows, days, 0.1)
    stats["cases"] += 1
    stats["roots"] += 1
    if s != OK:
        stats["missed"] += 1
        failures.append(f"xirr {what} {flows} {days}: status {s}")
        return
    if is_nearest_mp(lambda x: dated_value(x, flows, days), r):
        stats["nearest"] += 1
    else:
        failures.append(f"xirr {what} {flows} {days}: {r!r} is not the nearest double")


def sign_changes_nearer(flows, days, guess, r):
    """Rates x with |x - guess| < |r - guess| where f, sampled in doubles on
    a grid of 2,000 points (in ln(1 + x)) over that range, changes sign
    between two points at which it is well away from zero."""
    d = abs(r - guess)
    lo, hi = max(guess - d, -1.0 + 1e-12), guess + d
    a, b = math.log1p(lo), math.log1p(hi)

    def value(x):
        y = 1.0 + x
        terms = [v * y ** (-((t - days[0]) / 365)) for v, t in zip(flows, days)]
        total = math.fsum(terms)
        size = math.fsum(abs(t) for t in terms)
        return total if abs(total) > 1e-9 * size else 0.0

    found = []
    last_x, last_f = None, 0.0
    for k in range(2001):
        x = math.expm1(a + (b - a) * k / 2000)
        if abs(x - guess) >= d * (1 - 1e-9) or abs(x - r) <= 1e-9 * (1 + abs(r)):
            last_x, last_f = None, 0.0
            continue
        f = value(x)
        if f != 0.0 and last_f != 0.0 and (f > 0) != (last_f > 0):
            found.append((last_x, x))
        if f != 0.0:
            last_x, last_f = x, f
    return found


def check_xirr_nearest(case, stats, failures, what, rng):
    """xirr from a guess between or beyond several roots: the answer is a
    root's nearest double and no root lies nearer the guess (none seen on a
    grid between)."""
    flows, days = case
    guess = rng.choice([0.1, -0.3, -0.5, 0.5, 2.0, rng.uniform(-0.9, 1.0)])
    s, r = call_xirr(flows, days, guess)
    stats["cases"] += 1
    stats["roots"] += 1
    if s != OK:
        stats["missed"] += 1
        failures.append(f"xirr {what} {flows} {days} guess {guess!r}: status {s}")
        return
    nearer = sign_changes_nearer(flows, days, guess, r)
    if nearer:
        stats["missed"] += 1
        failures.append(f"xirr {what} {flows} {days} guess {guess!r}: {r!r}, a root nearer in {nearer[0]}")
    elif is_nearest_mp(lambda x: dated_value(x, flows, days), r):
        stats["nearest"] += 1
    else:
        failures.append(f"xirr {what} {flows} {days} guess {guess!r}: {r!r} is not the nearest double")


def check_present_values(rng, stats_npv, stats_xnpv, failures):
    """npv (exactly, in fractions) and xnpv (mpmath at 3,000 bits) against
    the library on random flows, a third of them built to cancel."""
    k = rng.randint(1, 10)
    v = [float(rng.randint(-10**6, 10**6)) * 10.0 ** rng.randint(-3, 3) for _ in range(k)]
    days = sorted(rng.randint(0, 20000) for _ in range(k))
    days[0] = 0
    rate = rng.choice([rng.uniform(-0.9, 2), rng.uniform(-1e-9, 1e-9), 10 ** rng.uniform(-300, -20)])
    if rng.random() < 0.3 and k > 1:
        with mp.workprec(300):
            v[0] = -float(sum(mpf(a) * (1 + mpf(rate)) ** (-(mpf(t) / 365)) for a, t in zip(v[1:], days[1:])))
    arr = (ctypes.c_double * k)(*v)
    ds = (ctypes.c_longlong * k)(*days)
    y = 1 + Fraction(rate)
    want = float(sum(Fraction(a) / y**t for t, a in enumerate(v)))
    got = lib.zf_npv(rate, arr, k)
    stats_npv["cases"] += 1
    stats_npv["nearest"] += got == want
    if got != want:
        failures.append(f"npv {rate!r} {v}: got {got!r}, exact nearest {want!r}")
    want = float(dated_value(mpf(rate), v, days))
    got = lib.zf_xnpv(rate, arr, ds, k)
    stats_xnpv["cases"] += 1
    stats_xnpv["nearest"] += got == want
    if got != want:
        failures.append(f"xnpv {rate!r} {v} {days}: got {got!r}, nearest {want!r}")


def nearest_of(x):
    """The double nearest the mpf x, ties to even (through a Fraction)."""
    sign, man, exp, _ = x._mpf_
    return float((-1) ** sign * Fraction(int(man)) * Fraction(2) ** int(exp))


# Two flows make mirr rational, (v1 + v0) / -v0: exact ties between doubles.
MIRR_TIES = [[-1.0, 2.0**53 + 2], [-1.0, 2.0**53 + 6], [-3.0, 3 * 2.0**53 + 12]]


def exact_mirr(flows, finance_rate, reinvest_rate):
    """The double nearest mirr: in fractions for two flows, else mpmath at
    3,000 bits (no algebraic mirr of these flows lies that near a tie)."""
    n = len(flows)
    g, f = 1 + Fraction(reinvest_rate), 1 + Fraction(finance_rate)
    gained = sum(Fraction(v) * g ** (n - 1 - t) for t, v in enumerate(flows) if v > 0)
    paid = -sum(Fraction(v) / f**t for t, v in enumerate(flows) if v < 0)
    if n == 2:
        return float(gained / paid - 1)
    with mp.workprec(3000):
        ratio = mpf(gained.numerator) / gained.denominator / (mpf(paid.numerator) / paid.denominator)
        return nearest_of(mp.expm1(mp.log(ratio) / (n - 1)))


def check_mirr(rng, stats, failures):
    """mirr on random flows of both signs, a third of them built so that
    the result is near zero (where the growth factor's rounding would show)."""
    k = rng.randint(2, 12)
    v = [float(rng.randint(1, 10**6)) * 10.0 ** rng.randint(-3, 3) * rng.choice([-1, 1]) for _ in range(k)]
    v[0], v[-1] = -abs(v[0]), abs(v[-1])
    fr = rng.choice([rng.uniform(-0.9, 1), rng.uniform(-1e-9, 1e-9), 0.0])
    rr = rng.choice([rng.uniform(-0.9, 1), rng.uniform(-1e-9, 1e-9), fr])
    if rng.random() < 0.3:
        # the last flow set so that gained ~ paid: mirr near 0
        n = len(v)
        g, f = 1 + Fraction(rr), 1 + Fraction(fr)
        rest = sum(Fraction(a) * g ** (n - 1 - t) for t, a in enumerate(v[:-1]) if a > 0)
        paid = -sum(Fraction(a) / f**t for t, a in enumerate(v) if a < 0)
        last = float(paid * (1 + Fraction(rng.uniform(-1e-12, 1e-12))) - rest)
        if last > 0:
            v[-1] = last
    want = exact_mirr(v, fr, rr)
    got = lib.zf_mirr((ctypes.c_double * k)(*v), k, fr, rr)
    stats["cases"] += 1
    stats["nearest"] += got == want
    if got != want:
        failures.append(f"mirr {v} {fr!r} {rr!r}: got {got!r}, nearest {want!r}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("library")
    parser.add_argument("--cases", type=int, default=40, help="cases per class and solver")
    parser.add_argument("--seed", type=int, default=20270104)
    args = parser.parse_args()
    load(args.library)
    rng = random.Random(args.seed)
    failures = []
    rows = []
    poly_classes = ["ordinary", "near zero", "close", "double", "near -1", "huge range", "long, close", "near cancelling"]
    for kind in poly_classes:
        stats = dict(cases=0, roots=0, nearest=0, missed=0, irr_roots=0, irr_nearest=0)
        for _ in range(args.cases):
            check_irr(case_polynomial(rng, kind), stats, failures, kind)
        rows.append(("irr_all", kind, stats["cases"], stats["roots"], stats["nearest"], stats["missed"]))
        rows.append(("irr", kind, stats["cases"], stats["irr_roots"], stats["irr_nearest"], 0))
    for kind in ["ordinary", "near zero", "fractional nper", "huge range"]:
        stats = dict(cases=0, roots=0, nearest=0, missed=0)
        for _ in range(args.cases):
            check_rate(case_rate(rng, kind), stats, failures, kind)
        rows.append(("rate", kind, stats["cases"], stats["roots"], stats["nearest"], stats["missed"]))
    for kind in ["ordinary", "near zero", "cancel same day", "huge range"]:
        stats = dict(cases=0, roots=0, nearest=0, missed=0)
        for _ in range(args.cases):
            check_xirr(case_xirr(rng, kind), stats, failures, kind)
        rows.append(("xirr", kind, stats["cases"], stats["roots"], stats["nearest"], stats["missed"]))
    # Several roots, guesses anywhere: the root nearest the guess.
    stats = dict(cases=0, roots=0, nearest=0, missed=0)
    for _ in range(args.cases):
        check_xirr_nearest(case_xirr(rng, "near cancelling"), stats, failures, "near cancelling", rng)
    rows.append(("xirr", "near cancelling", stats["cases"], stats["roots"], stats["nearest"], stats["missed"]))
    stats_npv = dict(cases=0, nearest=0)
    stats_xnpv = dict(cases=0, nearest=0)
    for _ in range(10 * args.cases):
        check_present_values(rng, stats_npv, stats_xnpv, failures)
    stats_mirr = dict(cases=0, nearest=0)
    for flows in MIRR_TIES:
        want = exact_mirr(flows, 0.0, 0.0)
        got = lib.zf_mirr((ctypes.c_double * len(flows))(*flows), len(flows), 0.0, 0.0)
        stats_mirr["cases"] += 1
        stats_mirr["nearest"] += got == want
        if got != want:
            failures.append(f"mirr {flows} (a tie): got {got!r}, nearest {want!r}")
    for _ in range(10 * args.cases):
        check_mirr(rng, stats_mirr, failures)
    rows.append(("npv", "mixed", stats_npv["cases"], stats_npv["cases"], stats_npv["nearest"], 0))
    rows.append(("mirr", "mixed", stats_mirr["cases"], stats_mirr["cases"], stats_mirr["nearest"], 0))
    rows.append(("xnpv", "mixed", stats_xnpv["cases"], stats_xnpv["cases"], stats_xnpv["nearest"], 0))
    print(f"{'solver':8} {'class':16} {'cases':>6} {'roots':>6} {'nearest':>8} {'missed':>6}")
    for row in rows:
        print(f"{row[0]:8} {row[1]:16} {row[2]:6} {row[3]:6} {row[4]:8} {row[5]:6}")
    for f in failures[:40]:
        print("FAIL", f)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
