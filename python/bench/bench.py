#!/usr/bin/env python3
"""Figures for zelkora_finance against NumPy and the native program.

On the same seeded inputs in one run:
  - pv, fv and pmt on 10 million elements: zelkora_finance on one thread,
    NumPy evaluating the same closed form itself, and zelkora_finance with
    threads=8;
  - irr on 100,000 vectors of 10 flows: zelkora_finance against
    numpy-financial's method, the roots of the polynomial with numpy.roots;
  - calc_lines on a million command lines against the program's batch mode
    (zelkora-finance - < file > /dev/null);
  - single calls on plain Python numbers and lists (pv, irr on 10 flows, rate
    at 360 periods, xirr on 100 and 10,000 dated flows and on 100 of mixed
    signs), each beside the library's own
    cost of one such item, measured over many rows or elements in one call,
    so that the difference is what the binding adds.
Each figure is the median of --repeat runs, with the fastest and slowest.
This is a report, not a test: it fails only if a result is wrong.

NumPy's eigenvalue routine runs in OpenBLAS. Where OPENBLAS_CORETYPE is set
(see the machine's notes), the figure against a current NumPy comes from
    env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE python3 python/bench/bench.py
The script prints what is set.
"""

import argparse
import ctypes
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time
import timeit

import numpy as np

import zelkora_finance as npf


def timed(function, repeat):
    """Runs function repeat times; returns (its last result, sorted seconds)."""
    seconds = []
    result = None
    for _ in range(repeat):
        start = time.perf_counter()
        result = function()
        seconds.append(time.perf_counter() - start)
    return result, sorted(seconds)


def row(table, what, seconds, baseline=None):
    median = statistics.median(seconds)
    ratio = "" if baseline is None else f"{statistics.median(baseline) / median:6.2f}x"
    table.append(f"| {what:<46} | {median * 1e3:10.1f} | {seconds[0] * 1e3:8.1f} | {seconds[-1] * 1e3:8.1f} | {ratio:>7} |")


# NumPy computing numpy-financial's closed forms itself (when = 'end').
def numpy_pv(rate, nper, pmt, fv):
    t = (1 + rate) ** nper
    return -(fv + pmt * ((t - 1) / rate)) / t


def numpy_fv(rate, nper, pmt, pv):
    t = (1 + rate) ** nper
    return -pv * t - pmt / rate * (t - 1)


def numpy_pmt(rate, nper, pv, fv):
    t = (1 + rate) ** nper
    return -(fv + pv * t) / ((t - 1) / rate)


def roots_irr(values):
    """numpy-financial's definition: the real roots x > 0 of sum values[t] * x**t
    (x = 1 / (1 + rate)), the rate nearest zero, NaN when there is none."""
    roots = np.roots(values[::-1])
    real = roots.real[(np.abs(roots.imag) < 1e-12) & (roots.real > 0)]
    if real.size == 0:
        return np.nan
    rates = 1 / real - 1
    return rates[np.argmin(np.abs(rates))]


def command_lines(count, seed):
    rng = np.random.default_rng(seed)
    names = [r[0] for r in npf.commands._TABLE]
    arity = {r[0]: len(r[1]) for r in npf.commands._TABLE}
    lines = []
    for name, a, b, c, d in zip(rng.choice(names, count), rng.uniform(1, 1e6, count), rng.uniform(0, 0.2, count),
                                rng.integers(1, 400, count), rng.integers(1, 12, count)):
        lines.append(" ".join([name, f"{a:.2f}", f"{b:.4f}", str(c), str(d)][:arity[name] + 1]))
    return lines


def library_array(name, a, b, c, d, out):
    """A call of the library's own zf_<name>_array on the four arrays (through
    ctypes; the extension has loaded the library already): what the
    ufunc's loop costs without NumPy and the binding around it."""
    function = getattr(ctypes.CDLL("libZelkoraFinanceNumbers.so.1"), f"zf_{name}_array")
    pointer, stride = ctypes.c_void_p, ctypes.c_ssize_t
    function.restype = None
    function.argtypes = [ctypes.c_size_t] + [pointer, stride] * 4 + [ctypes.c_int, pointer]
    return lambda: function(out.size, a.ctypes.data, 1, b.ctypes.data, 1, c.ctypes.data, 1, d.ctypes.data, 1, 0,
                            out.ctypes.data)


def per_call(function, repeat, seconds=0.2):
    """Sorted microseconds a call of function, over repeat runs of about `seconds` each."""
    timer = timeit.Timer(function)
    number, _ = timer.autorange()
    number = max(1, int(number * seconds / 0.2))
    return sorted(t / number * 1e6 for t in timer.repeat(repeat, number))


def calls(repeat):
    """Single calls on plain Python numbers and lists, beside the library's
    own cost of one item (one element or one row of a large call)."""
    rng = np.random.default_rng(41)
    flows10 = [-1000.0] + [float(x) for x in rng.uniform(50, 250, 9)]
    flows100 = [-100_000.0] + [float(x) for x in rng.uniform(500, 3000, 99)]
    start = datetime.date(2020, 1, 1)
    dates100 = [start + datetime.timedelta(days=int(d)) for d in np.cumsum(rng.integers(1, 60, 100)) - 1]
    flows10k = [-10_000_000.0] + [float(x) for x in rng.uniform(500, 3000, 9999)]
    dates10k = [start + datetime.timedelta(days=int(d)) for d in np.cumsum(rng.integers(1, 3, 10_000)) - 1]
    # An outlay, then returns of which about three in ten are payments out:
    # several sign changes, so the roots near the guess are isolated.
    mixed100 = [-100_000.0] + [float(x) * (-1 if rng.random() < 0.3 else 1) for x in rng.uniform(500, 6000, 99)]
    rows = 100_000
    cases = [
        ("pv on Python floats", lambda: npf.pv(0.004, 360.0, -1000.0, 0.0),
         lambda: npf.pv(np.full(rows, 0.004), 360.0, -1000.0, 0.0), rows),
        ("irr on a list of 10 flows", lambda: npf.irr(flows10),
         lambda: npf.irr(np.tile(flows10, (rows // 10, 1))), rows // 10),
        ("rate, 360 periods", lambda: npf.rate(360.0, -1000.0, 150_000.0, 0.0),
         lambda: npf.rate(np.full(200, 360.0), -1000.0, 150_000.0, 0.0), 200),
        ("xirr on 100 dated flows (datetime.date)", lambda: npf.xirr(flows100, dates100),
         lambda: npf.xirr(np.tile(flows100, (200, 1)), dates100), 200),
        ("xirr on 10,000 dated flows (datetime.date)", lambda: npf.xirr(flows10k, dates10k),
         lambda: npf.xirr(np.tile(flows10k, (20, 1)), dates10k), 20),
        ("xirr on 100 dated flows of mixed signs", lambda: npf.xirr(mixed100, dates100),
         lambda: npf.xirr(np.tile(mixed100, (200, 1)), dates100), 200),
    ]
    table = ["| call | median us | fastest | slowest | the library's own us | the binding's us |",
             "| --- | ---: | ---: | ---: | ---: | ---: |"]
    for what, one, many, count in cases:
        ours = per_call(one, repeat)
        library = [t / count for t in per_call(many, repeat, seconds=0.5)]
        median, own = statistics.median(ours), statistics.median(library)
        table.append(f"| {what:<42} | {median:9.3f} | {ours[0]:7.3f} | {ours[-1]:7.3f} | {own:9.3f} | "
                     f"{median - own:7.3f} |")
    def plain_pv(rate=0.004, nper=360.0, pmt=-1000.0, fv=0.0):
        t = (1 + rate) ** nper
        return -(fv + pmt * ((t - 1) / rate)) / t
    plain = per_call(plain_pv, repeat)
    table.append(f"| {'the pv formula in plain Python':<42} | {statistics.median(plain):9.3f} | "
                 f"{plain[0]:7.3f} | {plain[-1]:7.3f} | | |")
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--elements", type=int, default=10_000_000)
    parser.add_argument("--vectors", type=int, default=100_000)
    parser.add_argument("--lines", type=int, default=1_000_000)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--program", help="the native zelkora-finance, for batch mode")
    args = parser.parse_args()

    print(f"python {sys.version.split()[0]}, numpy {np.__version__}, zelkora_finance {npf.__version__}, "
          f"{os.cpu_count()} processors")
    for name in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE", "OPENBLAS_NUM_THREADS"):
        print(f"{name}={os.environ.get(name, '(unset)')}")
    for name, probe in [("closed forms", lambda: npf.pv(0.05, 10, -100, 0)), ("irr", lambda: npf.irr([-100, 110])),
                        ("line path", lambda: 0.0 if npf.calc_finance("pv 1 0 1") != "ERROR!" else np.nan)]:
        if np.isnan(probe()):
            print(f"note: the typed library's {name} are still placeholders: their figures mean nothing yet")
    table = ["| what | median ms | fastest | slowest | speed-up |", "| --- | ---: | ---: | ---: | ---: |"]

    rng = np.random.default_rng(2026)
    n = args.elements
    rate = rng.uniform(0.0005, 0.02, n)
    nper = rng.integers(1, 481, n).astype(np.float64)
    pmt = rng.uniform(-5000, -10, n)
    amount = rng.uniform(1e3, 1e6, n)
    for name, ours, theirs in [("pv", lambda t: npf.pv(rate, nper, pmt, amount, threads=t),
                                lambda: numpy_pv(rate, nper, pmt, amount)),
                               ("fv", lambda t: npf.fv(rate, nper, pmt, amount, threads=t),
                                lambda: numpy_fv(rate, nper, pmt, amount)),
                               ("pmt", lambda t: npf.pmt(rate, nper, amount, 0.0, threads=t),
                                lambda: numpy_pmt(rate, nper, amount, 0.0))]:
        reference, numpy_seconds = timed(theirs, args.repeat)
        operands = {"pv": (rate, nper, pmt, amount), "fv": (rate, nper, pmt, amount),
                    "pmt": (rate, nper, amount, np.zeros(n))}[name]
        _, library_seconds = timed(library_array(name, *operands, np.empty(n)), args.repeat)
        one, one_seconds = timed(lambda: ours(1), args.repeat)
        many, many_seconds = timed(lambda: ours(args.threads), args.repeat)
        if not np.array_equal(one.view(np.int64), many.view(np.int64)):
            sys.exit(f"{name}: threads={args.threads} differs from one thread")
        if not np.isnan(one).all():
            if not np.allclose(one, reference, rtol=1e-9, atol=1e-6):
                sys.exit(f"{name}: differs from NumPy's closed form beyond rounding")
        row(table, f"NumPy closed form, {name}, {n:,} elements", numpy_seconds)
        row(table, f"the library's zf_{name}_array, called directly", library_seconds, numpy_seconds)
        row(table, f"zelkora_finance.{name}, 1 thread", one_seconds, numpy_seconds)
        row(table, f"zelkora_finance.{name}, threads={args.threads}", many_seconds, numpy_seconds)

    flows = rng.uniform(5, 60, (args.vectors, 10))
    flows[:, 0] = -rng.uniform(100, 300, args.vectors)
    sample = max(1, args.vectors // 20)  # numpy.roots on a twentieth, scaled
    reference, roots_seconds = timed(lambda: np.array([roots_irr(v) for v in flows[:sample]]),
                                     max(1, args.repeat // 2))
    roots_seconds = [s * args.vectors / sample for s in roots_seconds]
    ours, ours_seconds = timed(lambda: npf.irr(flows), args.repeat)
    if not np.isnan(ours).all() and not np.allclose(ours[:sample], reference, rtol=1e-8, atol=1e-10,
                                                    equal_nan=True):
        sys.exit("irr: differs from the roots of the polynomial")
    row(table, f"numpy.roots irr, {args.vectors:,} x 10 flows (scaled)", roots_seconds)
    row(table, "zelkora_finance.irr, 1 thread", ours_seconds, roots_seconds)
    _, many_seconds = timed(lambda: npf.irr(flows, threads=args.threads), args.repeat)
    row(table, f"zelkora_finance.irr, threads={args.threads}", many_seconds, roots_seconds)

    lines = command_lines(args.lines, 7)
    replies, lines_seconds = timed(lambda: npf.calc_lines(lines), args.repeat)
    if args.program:
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
            f.write("".join(line + "\n" for line in lines))
            f.flush()
            native = subprocess.run([args.program, "-"], stdin=open(f.name, "rb"), capture_output=True,
                                    check=True).stdout.decode().split("\n")[:-1]
            if native != replies and npf.calc_finance("pv 1000 0.05 10") != "ERROR!":
                sys.exit("calc_lines: differs from the program's batch mode")

            def batch():
                with open(f.name, "rb") as stdin:
                    subprocess.run([args.program, "-"], stdin=stdin, stdout=subprocess.DEVNULL, check=True)
            _, native_seconds = timed(batch, args.repeat)
        row(table, f"zelkora-finance - (batch mode), {args.lines:,} lines", native_seconds)
        row(table, "zelkora_finance.calc_lines, 1 thread", lines_seconds, native_seconds)
    else:
        row(table, f"zelkora_finance.calc_lines, {args.lines:,} lines", lines_seconds)
    _, many_seconds = timed(lambda: npf.calc_lines(lines, threads=args.threads), args.repeat)
    row(table, f"zelkora_finance.calc_lines, threads={args.threads}", many_seconds,
            native_seconds if args.program else None)
    print("\n".join(table))
    print()
    print("\n".join(calls(args.repeat)))


if __name__ == "__main__":
    main()
