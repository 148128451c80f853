#!/usr/bin/env python3
"""The solvers of libZelkoraFinanceNumbers against mpmath at 50 digits.

    solvers_mpmath.py LIBRARY [--cases N] [--seed S] [--jobs J]

Each seeded case is a set of flows built around a chosen rate, so that it
has a root there: irr and irr_all on 2 to 100 flows, rate on 1 to 1,000
periods, xirr on 2 to 100 flows dated over 50 years; amounts up to 1e12,
rates -0.99 .. 1, and edge cases (a root at zero, roots near -1, flows of
very different sizes, leading and trailing zeros). The library is called
through ctypes; nothing here shares code with it.

For every root a solver returns, mpmath checks that the exact function
changes sign between it and one of its neighbours (or is zero there), finds
the exact root next to it by Newton's method at 50 digits, and measures the
distance in units in the last place. Where the flows change sign once there
is a single root (Descartes' rule, Laguerre's for dated flows), and the
solver must find it; with several sign changes (2 to 8 flows) mpmath's
polyroots lists every root, and irr must return the one nearest zero and
irr_all all of them. Cases are counted apart by that.

Flows whose magnitudes differ by more than 2^600, which the solvers refuse
with ZF_BAD_ARGUMENT, are counted as refused (cases near r = -0.99 over
many periods make such flows).

Exits 1 when a returned value is not next to a root, when a single-root case
is more than one ulp from its root or fails, or a several-root case gives a
wrong root or set of roots.
"""
import argparse
import ctypes
import math
import multiprocessing
import random
import struct
import sys

from mpmath import mp, mpf

import typed_library

mp.dps = 50
DIGITS = 50

OK, NO_ROOT, BAD_ARGUMENT, TOO_SMALL = 0, 1, 6, 7
FUNCTIONS = ["irr", "irr_all", "rate", "xirr"]

_lib = None


def load(path):
    global _lib
    _lib = typed_library.load(path)


# ---- doubles ------------------------------------------------------------------

def ordered(x):
    i = struct.unpack("<q", struct.pack("<d", x))[0]
    return -(i & 0x7FFFFFFFFFFFFFFF) if i < 0 else i


def from_ordered(i):
    bits = (-i) | (1 << 63) if i < 0 else i
    return struct.unpack("<d", struct.pack("<Q", bits))[0]


def neighbours(x):
    return from_ordered(ordered(x) - 1), from_ordered(ordered(x) + 1)


def ulps_from(x, exact):
    """Signed distance of the double x from the real exact, in ulps of the
    doubles around exact."""
    near = float(exact)
    lo, hi = neighbours(near)
    spacing = mpf(hi) - mpf(near) if mpf(x) >= exact else mpf(near) - mpf(lo)
    return float((mpf(x) - exact) / spacing)


# ---- the exact functions --------------------------------------------------

def npv(r, flows):
    y = 1 + r
    total = mpf(0)
    for v in reversed(flows):
        total = total / y + v
    return total


def npv_derivative(r, flows):
    y = 1 + r
    return sum(-t * mpf(v) / y ** (t + 1) for t, v in enumerate(flows) if t)


def annuity(r, nper, pmt, pv, fv, when):
    y = 1 + r
    if r == 0:
        return mpf(fv) + pv + mpf(pmt) * nper
    return mpf(fv) + pv * y ** nper + pmt * (1 + r * when) * (y ** nper - 1) / r


def dated(r, flows, days):
    y = 1 + r
    return sum(mpf(v) / y ** (mpf(d - days[0]) / 365) for v, d in zip(flows, days))


def sign(x):
    return (x > 0) - (x < 0)


def exact_sign(f, x):
    """The sign of f at the double x, at twice the digits when the first
    evaluation is near zero."""
    with mp.workdps(DIGITS):
        value = f(mpf(x))
    if value != 0 and abs(value) > mpf(10) ** (-DIGITS + 15):
        return sign(value)
    with mp.workdps(3 * DIGITS):
        return sign(f(mpf(x)))


def is_next_to_root(f, x):
    s = exact_sign(f, x)
    if s == 0:
        return True
    return any(exact_sign(f, n) == -s for n in neighbours(x))


def exact_root_near(f, x):
    """The root next to x: secant steps at 50 digits from x and its neighbour."""
    a, b = mpf(x), mpf(neighbours(x)[1])
    fa, fb = f(a), f(b)
    if fa == 0:
        return a
    for _ in range(60):
        if fb == fa:
            break
        c = b - fb * (b - a) / (fb - fa)
        a, fa = b, fb
        b, fb = c, f(c)
        if abs(b - a) < abs(b) * mpf(10) ** (-DIGITS + 5) + mpf(10) ** (-300):
            break
    return b


def changes(values):
    signs = [sign(v) for v in values if v != 0]
    return sum(1 for a, b in zip(signs, signs[1:]) if a != b)


def real_roots(flows):
    """Every root in (-1, inf) of npv: the positive real roots x of
    sum v_t x^t, r = 1 / x - 1."""
    coefficients = list(reversed(flows))
    while coefficients and coefficients[0] == 0:
        coefficients.pop(0)
    while coefficients and coefficients[-1] == 0:
        coefficients.pop()
    if len(coefficients) < 2:
        return []
    with mp.workdps(DIGITS):
        roots = mp.polyroots([mpf(c) for c in coefficients], maxsteps=400, extraprec=400)
    found = []
    for z in roots:
        z = mp.mpc(z)
        if abs(z.imag) < mpf(10) ** -25 and z.real > 0:
            found.append(1 / z.real - 1)
    return sorted(found)


# ---- cases ---------------------------------------------------------------------

def amount(rng):
    return rng.choice([1.0, -1.0]) * 10 ** rng.uniform(-2, 12)


def rounded(x, rng):
    return float(round(x, rng.choice([2, 2, 6, 17])))


def irr_case(rng):
    """Flows with a root at a chosen rate: the first flow balances the rest."""
    kind = rng.random()
    if kind < 0.7:  # an investment and its returns: one sign change
        n = rng.randint(2, 100)
        r0 = mpf(rng.uniform(-0.99, 1.0))
        later = [abs(amount(rng)) for _ in range(n - 1)]
        if rng.random() < 0.2:
            later[rng.randrange(n - 1)] = 0.0
    elif kind < 0.95:  # mixed signs: possibly several roots
        n = rng.randint(3, 8)
        r0 = mpf(rng.uniform(-0.99, 1.0))
        later = [rounded(amount(rng), rng) for _ in range(n - 1)]
    else:  # edge cases
        pick = rng.randrange(4)
        if pick == 0:  # a root at exactly zero
            later = [float(rng.randint(1, 1000)) for _ in range(rng.randint(1, 20))]
            return [-sum(later)] + later
        if pick == 1:  # a root near -1
            n = rng.randint(2, 6)
            r0 = mpf(-1) + mpf(10) ** rng.uniform(-6, -2)
            later = [abs(amount(rng)) for _ in range(n - 1)]
        elif pick == 2:  # flows of very different sizes
            n = rng.randint(3, 30)
            r0 = mpf(rng.uniform(-0.5, 1.0))
            later = [abs(amount(rng)) * 10 ** rng.choice([-6, 0, 6]) for _ in range(n - 1)]
        else:  # zeros first and last
            flows = irr_case(rng)
            return [0.0] * rng.randint(1, 3) + flows + [0.0] * rng.randint(0, 3)
    first = float(-npv(r0, [0.0] + later))
    if first == 0.0 or not math.isfinite(first):
        first = -1.0
    return [first] + later


def rate_case(rng):
    when = rng.randint(0, 1)
    r0 = mpf(rng.uniform(-0.99, 1.0))
    limit = int(min(1000, max(1, 200 / max(float(abs(mp.log(1 + r0))), 1e-9))))
    nper = rng.randint(1, limit)
    pv = amount(rng)
    pmt = amount(rng) if rng.random() < 0.9 else 0.0
    fv = float(-(annuity(r0, nper, pmt, pv, 0, when)))
    guess = rng.choice([0.1, 0.1, float(r0) + rng.uniform(-0.05, 0.05)])
    return nper, pmt, pv, fv, when, guess


def xirr_case(rng):
    n = rng.randint(2, 100)
    days = sorted(rng.randint(0, 50 * 365) for _ in range(n - 1))
    first_day = rng.randint(30000, 50000)
    days = [first_day] + [first_day + d for d in days]
    r0 = mpf(rng.uniform(-0.99, 1.0))
    mixed = rng.random() < 0.2
    later = [amount(rng) if mixed else abs(amount(rng)) for _ in range(n - 1)]
    first = float(-dated(r0, [0.0] + later, [days[0]] + days[1:]))
    if first == 0.0 or not math.isfinite(first):
        first = -1.0
    return [first] + later, days, 0.1


# ---- checks --------------------------------------------------------------------

def check(f, x, result):
    """Adds x's distance from the exact root to result; False when x is not
    next to a root."""
    if not is_next_to_root(f, x):
        return False
    u = ulps_from(x, exact_root_near(f, x))
    result["nearest"] += abs(u) <= 0.5
    result["worst"] = max(result["worst"], abs(u))
    return True


def beyond_range(values):
    """Whether the nonzero flows' magnitudes differ by more than 2^600, which
    the solvers refuse (ZF_BAD_ARGUMENT)."""
    sizes = [abs(v) for v in values if v != 0]
    return bool(sizes) and max(sizes) > min(sizes) * 2.0 ** 600


def run_case(job):
    function, seed, index = job
    rng = random.Random(seed * 1_000_003 * 8 + index * 8 + FUNCTIONS.index(function))
    out = {"single": True, "ok": 0, "nearest": 0, "worst": 0.0, "bad": None, "refused": 0}
    d, n = ctypes.c_double, ctypes.c_size_t
    if function in ("irr", "irr_all"):
        flows = irr_case(rng)
        out["single"] = changes(flows) == 1
        f = lambda r: npv(r, flows)
        array = (d * len(flows))(*flows)
        if function == "irr":
            r = d()
            status = _lib.zf_irr(array, len(flows), ctypes.byref(r))
            found = [r.value] if status == OK else []
        else:
            roots = (d * 16)()
            count = n()
            status = _lib.zf_irr_all(array, len(flows), roots, 16, ctypes.byref(count))
            found = list(roots[: count.value]) if status in (OK, TOO_SMALL) else []
        if status == BAD_ARGUMENT and beyond_range(flows):
            out["refused"] = 1
            return function, out
        expected = None if out["single"] else real_roots(flows)
        if out["single"] and status != OK:
            out["bad"] = f"status {status} for a single root: {flows!r}"
            return function, out
        for x in found:
            if not check(f, x, out):
                out["bad"] = f"{x!r} is not next to a root: {flows!r}"
                return function, out
        if expected is not None:
            # roots apart from each other by more than a few ulps only
            if function == "irr":
                want = [min(expected, key=abs)] if expected else []
            else:
                want = expected
            distinct = all(abs(a - b) > abs(a) * 1e-12 + 1e-300 for a, b in zip(want, want[1:]))
            if distinct and (len(found) != len(want) or
                             any(abs(mpf(x) - w) > abs(w) * 1e-9 + 1e-12 for x, w in zip(found, want))):
                out["bad"] = f"roots {found!r}, expected {[float(w) for w in want]!r}: {flows!r}"
                return function, out
        out["ok"] = len(found)
    elif function == "rate":
        nper, pmt, pv, fv, when, guess = rate_case(rng)
        first, last = pv + (pmt if when else 0), fv + (0 if when else pmt)
        out["single"] = changes([first] + ([pmt] if nper > 1 else []) + [last]) == 1
        r = d()
        status = _lib.zf_rate(nper, pmt, pv, fv, when, guess, ctypes.byref(r))
        f = lambda x: annuity(x, nper, pmt, pv, fv, when) / (1 + x) ** nper
        if status == BAD_ARGUMENT and beyond_range([first, pmt if nper > 1 else 0.0, last]):
            out["refused"] = 1
            return function, out
        if status != OK:
            if out["single"] and math.isfinite(fv):
                out["bad"] = f"status {status}: rate{(nper, pmt, pv, fv, when, guess)!r}"
            return function, out
        if not check(f, r.value, out):
            out["bad"] = f"{r.value!r} is not next to a root: rate{(nper, pmt, pv, fv, when, guess)!r}"
            return function, out
        out["ok"] = 1
    else:
        flows, days, guess = xirr_case(rng)
        out["single"] = changes(flows) == 1
        r = d()
        status = _lib.zf_xirr((d * len(flows))(*flows), (ctypes.c_longlong * len(days))(*days), len(flows), guess,
                              ctypes.byref(r))
        f = lambda x: dated(x, flows, days)
        if status == BAD_ARGUMENT and beyond_range(flows):
            out["refused"] = 1
            return function, out
        if status != OK:
            if out["single"]:
                out["bad"] = f"status {status} for a single root: xirr({flows!r}, {days!r})"
            return function, out
        if not check(f, r.value, out):
            out["bad"] = f"{r.value!r} is not next to a root: xirr({flows!r}, {days!r})"
            return function, out
        out["ok"] = 1
    return function, out


def print_table(functions, table, out):
    print(f"{'function':10} {'roots':8} {'cases':>9} {'refused':>8} {'roots found':>12} {'nearest':>9} "
          f"{'max ulps':>9}", file=out)
    for f in functions:
        for single in (True, False):
            row = table[(f, single)]
            if row["cases"] == 0:
                continue
            print(f"{f:10} {'single' if single else 'several':8} {row['cases']:9d} {row['refused']:8d} {row['roots']:12d} "
                  f"{row['nearest']:9d} {row['worst']:9.3f}", file=out)
    out.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("library")
    parser.add_argument("--cases", type=int, default=1000, help="cases per solver")
    parser.add_argument("--seed", type=int, default=20261218)
    parser.add_argument("--jobs", type=int, default=multiprocessing.cpu_count())
    parser.add_argument("--functions", default="irr,irr_all,rate,xirr")
    parser.add_argument("--progress", type=int, default=0, help="print the table every N cases (to stderr)")
    args = parser.parse_args()

    functions = args.functions.split(",")
    jobs = [(f, args.seed, i) for i in range(args.cases) for f in functions]  # interleaved
    table = {(f, s): {"cases": 0, "roots": 0, "nearest": 0, "worst": 0.0, "refused": 0}
             for f in functions for s in (True, False)}
    failures = []
    with multiprocessing.Pool(args.jobs, initializer=load, initargs=(args.library,)) as pool:
        for done, (function, out) in enumerate(pool.imap_unordered(run_case, jobs, chunksize=64), 1):
            if args.progress and done % args.progress == 0:
                print_table(functions, table, sys.stderr)
                print(f"{done} cases, {len(failures)} failures", file=sys.stderr, flush=True)
            row = table[(function, out["single"])]
            row["cases"] += 1
            row["roots"] += out["ok"]
            row["nearest"] += out["nearest"]
            row["worst"] = max(row["worst"], out["worst"])
            row["refused"] += out["refused"]
            if out["bad"] is not None:
                failures.append(f"{function}: {out['bad']}")
            elif out["single"] and out["worst"] > 1.0:
                failures.append(f"{function}: {out['worst']:.3f} ulps from a single root (case {out})")

    print_table(functions, table, sys.stdout)
    for failure in failures[:20]:
        print("FAIL", failure)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
