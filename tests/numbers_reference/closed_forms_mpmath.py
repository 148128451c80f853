#!/usr/bin/env python3
"""The typed library's closed forms against mpmath at 50 digits.

Loads libZelkoraFinanceNumbers with ctypes (typed_library.py) and shares
nothing else with it: the equations below are numpy-financial's, written
again from its documentation and evaluated exactly (to 50 digits) on the
very doubles the library was given. For each function it reports the cases, how many results
are the double nearest the exact value, and the largest error in ulps, for
well-conditioned cases and, apart, for ill-conditioned ones.

Condition number: each function but nper is linear in the amounts (pv, fv,
pmt) and is the sum of one part for each amount (fv: pv t + pmt f; pv: fv +
pmt f; pmt: fv + pv t; ipmt and ppmt: their value for pv alone plus their
value for fv alone); where the parts cancel, a relative change in an amount
changes the result by that much more, kappa = (|a| + |b|) / |a + b|, from
the exact parts. For nper, kappa is that of z + pv and fv + pv times the
condition of its logarithm, |q / ((1 + q) log(1 + q))| with
1 + q = (z - fv) / (z + pv). The library's error is at most about
1/2 + kappa/2 ulps (the final rounding, and the power's own rounding of t,
which the cancelling parts magnify), so a case with kappa > --kappa
(default 3: 2 ulps) is reported as ill-conditioned; the bound
--bound (default 2 ulps; --nper-bound, 3, for nper) is checked on the
others, and the program exits 1 if any exceeds it, or if a result that
should be infinite or NaN is not.

  closed_forms_mpmath.py LIBRARY [--cases N] [--seed S] [--jobs J]

N cases per function (default 10000), seeded (the same cases for the same
seed), spread over J processes (default: every core).
"""
import argparse
import math
import multiprocessing
import random
import sys

import mpmath
from mpmath import mpf

import typed_library

mpmath.mp.dps = 50

FUNCTIONS = ["fv", "pv", "pmt", "nper", "ipmt", "ppmt"]
DBL_MAX = mpf(sys.float_info.max)
# Below 2^-969 the low half of a double-double is subnormal or zero: results
# there, and rates below 2^-900 (whose products come near there), are counted
# apart, as "tiny".
TINY = mpmath.ldexp(1, -969)
TINY_RATE = 2.0 ** -900
OVERFLOW = DBL_MAX + mpmath.ldexp(1, 1023 - 53)  # from here on a double rounds to infinity

_library = None


def library(path):
    global _library
    if _library is None:
        _library = typed_library.load(path)
    return _library


# ---- The exact values: numpy-financial's equations, to 50 digits ----------


class NoValue(Exception):
    """The equation has no real value (a logarithm of a negative number)."""


def kappa(a, b):
    s = a + b
    if s == 0:
        return mpmath.inf if (a != 0 or b != 0) else mpf(1)
    return (abs(a) + abs(b)) / abs(s)


def growth(rate, nper):
    """rate, t = (1 + rate) ^ nper and t - 1, each to 50 digits relative
    (1 + rate itself would drop a tiny rate's digits)."""
    r, n = mpf(rate), mpf(nper)
    if n == 0:
        return r, mpf(1), mpf(0)
    if r == -1:
        return r, (mpf(0) if n > 0 else mpmath.inf), mpf(-1)
    y = n * mpmath.log1p(r)
    return r, mpmath.exp(y), mpmath.expm1(y)


def factor(r, g, when):
    return (1 + r * when) * g[2] / r


def exact_fv(rate, nper, pmt, pv, when):
    if rate == 0:
        a, b = mpf(pv), mpf(pmt) * mpf(nper)
    else:
        g = growth(rate, nper)
        a, b = mpf(pv) * g[1], mpf(pmt) * factor(g[0], g, when)
    return -(a + b), kappa(a, b)


def exact_pv(rate, nper, pmt, fv, when):
    if rate == 0:
        a, b = mpf(fv), mpf(pmt) * mpf(nper)
        return -(a + b), kappa(a, b)
    g = growth(rate, nper)
    a, b = mpf(fv), mpf(pmt) * factor(g[0], g, when)
    return -(a + b) / g[1], kappa(a, b)


def exact_pmt(rate, nper, pv, fv, when):
    if rate == 0:
        a, b = mpf(fv), mpf(pv)
        return -(a + b) / mpf(nper), kappa(a, b)
    g = growth(rate, nper)
    a, b = mpf(fv), mpf(pv) * g[1]
    return -(a + b) / factor(g[0], g, when), kappa(a, b)


def exact_nper(rate, pmt, pv, fv, when):
    pmt, pv, fv = mpf(pmt), mpf(pv), mpf(fv)
    if rate == 0:
        return -(fv + pv) / pmt, kappa(fv, pv)
    r = mpf(rate)
    z = pmt * (1 + r * when) / r
    k = kappa(fv, pv) + kappa(z, pv)
    if z + pv == 0:
        raise ZeroDivisionError()
    q = -(fv + pv) / (z + pv)  # x - 1 with all its digits, for x near 1
    x = (z - fv) / (z + pv)
    if x < 0:
        raise NoValue(k)
    if x == 0:  # log 0 = -inf, as numpy-financial's
        return -mpmath.inf / mpmath.log1p(r), k
    log_x = mpmath.log1p(q) if abs(q) < 0.5 else mpmath.log(x)
    magnify = mpf(1) if q == 0 else abs(q / (x * log_x))
    return log_x / mpmath.log1p(r), k * magnify


def exact_parts(rate, per, nper, pv, fv, when):
    """pmt and ipmt by numpy-financial's definition: the balance after per - 1
    periods is a sum that cancels (to hundreds of digits late in a long loan),
    so it is worked out again with as many more digits as it lost."""
    dps = 50
    while True:
        with mpmath.workdps(dps):
            p, _ = exact_pmt(rate, nper, pv, fv, when)
            if per == 1 and when == 1:
                return p, mpf(0), p
            done = per - 1
            if rate == 0:
                a, b = mpf(pv), p * mpf(done)
            else:
                g = growth(rate, done)
                a, b = mpf(pv) * g[1], p * factor(g[0], g, when)
            i = -(a + b) * mpf(rate)
            if when == 1:
                i = i / (1 + mpf(rate))
            lost = kappa(a, b) * kappa(p, -i)  # the balance, then ppmt = p - i
            if lost < mpmath.ldexp(1, int(3.3 * (dps - 45))) or dps > 2000:
                return +p, +i, +(p - i)
        dps += int(mpmath.log10(lost)) + 10 if mpmath.isfinite(lost) else 200


def amounts_kappa(function, rate, per, nper, pv, fv, when):
    """ipmt and ppmt are linear in pv and fv: their condition with respect to
    the amounts is that of the sum of the pv part and the fv part."""
    return kappa(function(rate, per, nper, pv, 0.0, when), function(rate, per, nper, 0.0, fv, when))


def exact_ipmt(rate, per, nper, pv, fv, when):
    part = lambda *a: exact_parts(*a)[1]
    return part(rate, per, nper, pv, fv, when), amounts_kappa(part, rate, per, nper, pv, fv, when)


def exact_ppmt(rate, per, nper, pv, fv, when):
    part = lambda *a: exact_parts(*a)[2]
    return part(rate, per, nper, pv, fv, when), amounts_kappa(part, rate, per, nper, pv, fv, when)


EXACT = {"fv": exact_fv, "pv": exact_pv, "pmt": exact_pmt, "nper": exact_nper, "ipmt": exact_ipmt,
         "ppmt": exact_ppmt}


def rounded(x):
    """The double nearest x, with overflow to infinity."""
    if abs(x) >= OVERFLOW:
        return math.copysign(math.inf, float(mpmath.sign(x)))
    return float(x)


def ulps(got, exact):
    """|got - exact| in ulps of exact (subnormal ulps below 2^-1022)."""
    if exact == 0:
        return 0.0 if got == 0 else math.inf
    _, e = mpmath.frexp(exact)
    ulp = mpmath.ldexp(1, max(int(e) - 1, -1022) - 52)
    return float(abs(mpf(got) - exact) / ulp)


# ---- The cases: the finance range, and edges ------------------------------


def amount(rng, zero_share=0.0):
    if rng.random() < zero_share:
        return 0.0
    magnitude = 10.0 ** rng.uniform(-2, 12)
    if rng.random() < 0.5:
        magnitude = round(magnitude, 2)  # whole cents, as most amounts are
    return magnitude if rng.random() < 0.5 else -magnitude


def rate(rng):
    u = rng.random()
    if u < 0.45:
        return rng.uniform(-0.99, 1.0)
    if u < 0.9:  # small rates per period, as monthly or daily ones are
        r = 10.0 ** rng.uniform(-12, -1)
        return r if rng.random() < 0.8 else -r
    if u < 0.95:
        return rng.choice([0.0, -1.0, 1.0, -0.99, 1e-300, -1e-300, 2.0 ** -60])
    return rng.choice([0.05, 0.06, 0.075, 0.0824, 0.1, 0.12]) / rng.choice([1, 4, 12, 52, 365])


def periods(rng):
    u = rng.random()
    if u < 0.8:
        return float(rng.randint(1, 1000))
    if u < 0.97:
        return rng.uniform(0.0, 1000.0)
    return rng.choice([0.0, 1.0, 0.5, 1000.0])


def case(name, rng):
    when = rng.randint(0, 1)
    if name in ("fv", "pv"):
        return (rate(rng), periods(rng), amount(rng), amount(rng, 0.3), when)
    if name == "pmt":
        return (rate(rng), periods(rng), amount(rng), amount(rng, 0.5), when)
    if name == "nper":
        # Mostly loans that are repaid: pv, then a payment that covers the
        # interest; other signs and sizes as they come.
        r = rate(rng)
        pv = amount(rng)
        if rng.random() < 0.7:
            n = periods(rng) or 1.0
            try:
                pmt = float(exact_pmt(r, n, pv, 0.0, when)[0])
            except (ZeroDivisionError, OverflowError, ValueError):
                pmt = -pv
            if not math.isfinite(pmt):
                pmt = amount(rng)
            return (r, pmt, pv, amount(rng, 0.7) * 1e-3, when)
        return (r, amount(rng), pv, amount(rng, 0.5), when)
    n = float(rng.randint(1, 1000)) if rng.random() < 0.9 else rng.uniform(1.0, 1000.0)
    per = float(rng.randint(1, int(n)))
    return (rate(rng), per, n, amount(rng), amount(rng, 0.6), when)


# ---- Running ---------------------------------------------------------------


def new_stats():
    # well and ill: [cases, nearest, largest ulps, worst case]
    return {"well": [0, 0, 0.0, None], "ill": [0, 0, 0.0, None], "none": 0, "special": 0, "tiny": 0,
            "special_bad": []}


def run_chunk(job):
    path, name, seed, start, count = job
    lib = library(path)
    function = getattr(lib, "zf_" + name)
    rng = random.Random(f"{seed}/{name}/{start}")
    stats = new_stats()
    for _ in range(count):
        args = case(name, rng)
        got = function(*args)
        try:
            exact, k = EXACT[name](*args)
        except NoValue as no_value:
            stats["none"] += 1
            if not math.isnan(got) and no_value.args[0] <= KAPPA:
                stats["special_bad"].append((args, got, "nan"))
            continue
        except ZeroDivisionError:
            stats["special"] += 1
            continue
        if not mpmath.isfinite(exact) or abs(exact) >= OVERFLOW:
            stats["special"] += 1
            expected = rounded(exact) if mpmath.isfinite(exact) else float(exact)
            if not (got == expected or (math.isnan(got) and math.isnan(expected))):
                if not math.isnan(expected):
                    stats["special_bad"].append((args, got, expected))
            continue
        if (exact != 0 and abs(exact) < TINY) or 0 < abs(args[0]) < TINY_RATE:
            stats["tiny"] += 1
            continue
        nearest = rounded(exact)
        error = ulps(got, exact) if math.isfinite(got) else math.inf
        part = stats["well"] if k <= KAPPA else stats["ill"]
        part[0] += 1
        part[1] += got == nearest
        if error > part[2] or part[3] is None:
            part[2] = max(part[2], error)
            if error == part[2]:
                part[3] = (args, got, nearest, float(k))
    return name, stats


def merge(total, s):
    for key in ("well", "ill"):
        t, p = total[key], s[key]
        t[0] += p[0]
        t[1] += p[1]
        if p[3] is not None and (t[3] is None or p[2] > t[2]):
            t[2], t[3] = p[2], p[3]
    total["none"] += s["none"]
    total["special"] += s["special"]
    total["tiny"] += s["tiny"]
    total["special_bad"] += s["special_bad"]


KAPPA = 3.0


def main():
    global KAPPA
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("library")
    parser.add_argument("--cases", type=int, default=10000, help="cases per function")
    parser.add_argument("--seed", default="20261218")
    parser.add_argument("--jobs", type=int, default=multiprocessing.cpu_count())
    parser.add_argument("--bound", type=float, default=2.0, help="largest error allowed, in ulps")
    parser.add_argument("--nper-bound", type=float, default=3.0,
                        help="the same for nper, the quotient of two logarithms each rounded once")
    parser.add_argument("--kappa", type=float, default=3.0, help="condition number above which a case is apart")
    parser.add_argument("--functions", default=",".join(FUNCTIONS))
    options = parser.parse_args()
    KAPPA = options.kappa
    names = options.functions.split(",")
    chunk = 2000
    jobs = [(options.library, name, options.seed, start, min(chunk, options.cases - start))
            for name in names for start in range(0, options.cases, chunk)]
    totals = {name: new_stats() for name in names}
    with multiprocessing.Pool(options.jobs, initializer=set_kappa, initargs=(KAPPA,)) as pool:
        for name, stats in pool.imap_unordered(run_chunk, jobs):
            merge(totals[name], stats)
    failed = False
    print(f"{'function':8} {'cases':>9} {'nearest':>9} {'max ulps':>9}   "
          f"{'ill-cond.':>9} {'nearest':>9} {'max ulps':>9}   {'no value':>8} {'inf/nan':>7} {'tiny':>6}")
    for name in names:
        t = totals[name]
        w, i = t["well"], t["ill"]
        print(f"{name:8} {w[0]:9d} {w[1]:9d} {w[2]:9.3f}   {i[0]:9d} {i[1]:9d} {i[2]:9.3g}   "
              f"{t['none']:8d} {t['special']:7d} {t['tiny']:6d}")
        if w[2] > (options.nper_bound if name == "nper" else options.bound):
            failed = True
            print(f"  worst well-conditioned case: args={w[3][0]} got={w[3][1]!r} nearest={w[3][2]!r} "
                  f"kappa={w[3][3]:.3g}")
        if t["special_bad"]:
            failed = True
            for args, got, expected in t["special_bad"][:5]:
                print(f"  wrong special value: args={args} got={got!r} expected={expected!r}")
    print(f"kappa above {KAPPA:g}: ill-conditioned, reported apart; bound {options.bound:g} ulps "
          f"({options.nper_bound:g} for nper): "
          + ("EXCEEDED" if failed else "held"))
    return 1 if failed else 0


def set_kappa(value):
    global KAPPA
    KAPPA = value


if __name__ == "__main__":
    sys.exit(main())
