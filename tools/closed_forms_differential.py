#!/usr/bin/env python3
"""Two builds of libZelkoraFinanceNumbers against each other, bit for bit.

A change meant to make the closed forms faster without changing a single
result is checked here: the library as it was (built from the commit before,
its .so kept aside) and the library as it is are loaded side by side through
ctypes and given the same seeded cases; every result must have the same bits
(NaNs included). Run by hand, not in CI (ten million cases take minutes):

  tools/closed_forms_differential.py OLD.so NEW.so [--cases 10000000] [--seed 1] [--jobs 8]

The cases: rates over -0.99 .. 1, tiny rates of either sign (so that t is
near 1), typical loan rates, and edge values (0, +-1e-300, near -1, large,
NaN, inf); nper whole and fractional up to 1000, some up to 1e9, negative,
0; amounts up to 1e12 of either sign, some 0, some tiny; when 0 or 1, now
and then another value. Each case goes to zf_fv, zf_pv, zf_pmt, zf_ipmt and
zf_ppmt, and in blocks to zf_fv_array, zf_pv_array and zf_pmt_array.
"""
import argparse
import ctypes
import math
import multiprocessing
import random
import struct
import sys

D = ctypes.c_double
P = ctypes.POINTER(ctypes.c_double)
S = ctypes.c_ssize_t


def load(path):
    lib = ctypes.CDLL(path)
    for name in ("zf_fv", "zf_pv", "zf_pmt"):
        f = getattr(lib, name)
        f.argtypes = [D, D, D, D, ctypes.c_int]
        f.restype = D
    for name in ("zf_ipmt", "zf_ppmt"):
        f = getattr(lib, name)
        f.argtypes = [D, D, D, D, D, ctypes.c_int]
        f.restype = D
    for name in ("zf_fv_array", "zf_pv_array", "zf_pmt_array"):
        f = getattr(lib, name)
        f.argtypes = [ctypes.c_size_t, P, S, P, S, P, S, P, S, ctypes.c_int, P]
        f.restype = None
    return lib


EDGE_RATES = [0.0, -0.0, 1e-300, -1e-300, 5e-324, 1e-16, -1e-16, 2.2e-16, -0.99, -0.999999, -1.0, -1.5,
              1.0, 3.0, 1e3, 1e300, math.nan, math.inf, -math.inf]
EDGE_NPER = [0.0, 1.0, 2.0, 0.5, 1000.0, 1e6, 1e9, 2147483648.0, 4294967296.0, 1e300, -1.0, -360.0,
             math.nan, math.inf, -math.inf]
EDGE_AMOUNTS = [0.0, -0.0, 1e-310, 1e-300, 1e12, -1e12, 1e300, -1e300, math.nan, math.inf, -math.inf]


def rate(rng):
    k = rng.random()
    if k < 0.3:
        return rng.uniform(-0.99, 1.0)
    if k < 0.55:
        return rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-16.0, -1.0)
    if k < 0.9:
        return 1e-4 * 300.0 ** rng.random()
    if k < 0.97:
        return rng.choice(EDGE_RATES)
    return rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-300.0, 3.0)


def periods(rng):
    k = rng.random()
    if k < 0.6:
        return float(rng.randint(0, 1000))
    if k < 0.8:
        return rng.uniform(0.0, 1000.0)
    if k < 0.9:
        return float(rng.randint(1000, 10 ** 9))
    if k < 0.95:
        return -float(rng.randint(1, 1000))
    return rng.choice(EDGE_NPER)


def amount(rng):
    k = rng.random()
    if k < 0.5:
        return rng.choice((-1.0, 1.0)) * round(rng.uniform(0.0, 1e12) * 100.0) / 100.0
    if k < 0.8:
        return rng.choice((-1.0, 1.0)) * 10.0 ** rng.uniform(-2.0, 12.0)
    if k < 0.95:
        return 0.0
    return rng.choice(EDGE_AMOUNTS)


def when(rng):
    k = rng.random()
    if k < 0.49:
        return 0
    if k < 0.98:
        return 1
    return rng.choice((2, -1))


def bits(x):
    return struct.pack("<d", x)


def work(task):
    old_path, new_path, seed, start, count = task
    old, new = load(old_path), load(new_path)
    rng = random.Random(seed * 1000003 + start)
    diffs = []
    block = 256
    for first in range(0, count, block):
        n = min(block, count - first)
        cases = []
        for _ in range(n):
            r, nper = rate(rng), periods(rng)
            per = rng.choice((1.0, 2.0, float(rng.randint(1, 1000)), rng.uniform(0.0, 1001.0),
                              math.floor(rng.random() * (min(nper, 1e9) if nper >= 1.0 else 1.0)) + 1.0))
            cases.append((r, nper, per, amount(rng), amount(rng), amount(rng), when(rng)))
        for c in cases:
            r, nper, per, a, b, f, w = c
            for name, args in (("zf_fv", (r, nper, a, b, w)), ("zf_pv", (r, nper, a, f, w)),
                               ("zf_pmt", (r, nper, b, f, w)), ("zf_ipmt", (r, per, nper, b, f, w)),
                               ("zf_ppmt", (r, per, nper, b, f, w))):
                x, y = getattr(old, name)(*args), getattr(new, name)(*args)
                if bits(x) != bits(y):
                    diffs.append((name, args, x, y))
        w = cases[0][6]
        arrays = [(ctypes.c_double * n)(*[c[j] for c in cases]) for j in range(6)]
        for name, (i, j) in (("zf_fv_array", (3, 4)), ("zf_pv_array", (3, 5)), ("zf_pmt_array", (4, 5))):
            outs = []
            for lib in (old, new):
                out = (ctypes.c_double * n)()
                getattr(lib, name)(n, arrays[0], 1, arrays[1], 1, arrays[i], 1, arrays[j], 1, w, out)
                outs.append(out)
            for k in range(n):
                if bits(outs[0][k]) != bits(outs[1][k]):
                    diffs.append((name, (cases[k][0], cases[k][1], cases[k][i], cases[k][j], w), outs[0][k], outs[1][k]))
    return count, diffs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("old")
    ap.add_argument("new")
    ap.add_argument("--cases", type=int, default=10_000_000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=8)
    a = ap.parse_args()
    chunk = 50_000
    tasks = [(a.old, a.new, a.seed, s, min(chunk, a.cases - s)) for s in range(0, a.cases, chunk)]
    total, diffs = 0, []
    with multiprocessing.Pool(a.jobs) as pool:
        for count, d in pool.imap_unordered(work, tasks):
            total += count
            diffs.extend(d)
    for d in diffs[:20]:
        print("differs:", d)
    print(f"{total} cases, each through 5 scalar and 3 array functions: {len(diffs)} differences")
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
