#!/usr/bin/env python3
"""The spreadsheet functions of libZelkoraFinanceNumbers against exact values.

    sheet_mpmath.py LIBRARY [--cases N] [--seed S] [--only NAME,...] [--verbose]

For every function, N seeded random cases within its domain (every basis
and frequency, month ends and February 29 among the dates, zero and
negative rates where the function takes them). The exact value of each
function's defining formula comes from Python's fractions where it is
rational and from mpmath at 60 digits where it has powers or logarithms;
dates, day counts, year fractions and coupon dates are computed here by
code of this file's own (Python's date ordinal calendar), sharing nothing
with the library, which is called through ctypes.

Each result is measured in units in the last place of the exact value. A
yield or a rate must be a double next to the exact root: the exact
function changes sign between it and a neighbour. Exits 1 when a closed form
is more than LIMIT ulps from its exact value (LIMIT per function, below),
when a solver's result is not next to its root, or when an error value
differs from the one the definition gives.
"""
import argparse
import calendar
import ctypes
import datetime
import math
import struct
import random
import sys
from fractions import Fraction as Q

from mpmath import mp, mpf

mp.dps = 60
EPOCH = datetime.date(1899, 12, 30).toordinal()
ERRORS = {0: None, 1: "#NUM!", 2: "#VALUE!", 3: "#DIV/0!"}

# ---- the library --------------------------------------------------------

LIB = None


def call(name, *args):
    """args: floats, ('a', list of floats), ('d', list of ints), ('i', int)."""
    f = getattr(LIB, "zf_sheet_" + name)
    c = []
    n = None
    for a in args:
        if isinstance(a, tuple) and a[0] == "a":
            c.append((ctypes.c_double * max(1, len(a[1])))(*a[1]))
            n = len(a[1])
        elif isinstance(a, tuple) and a[0] == "d":
            c.append((ctypes.c_longlong * max(1, len(a[1])))(*a[1]))
        elif isinstance(a, tuple) and a[0] == "i":
            c.append(ctypes.c_int(a[1]))
        else:
            c.append(ctypes.c_double(a))
    if n is not None:
        last = max(i for i, a in enumerate(args) if isinstance(a, tuple) and a[0] in "ad")
        c.insert(last + 1, ctypes.c_size_t(n))
    r = ctypes.c_double()
    f.restype = ctypes.c_int
    status = f(*c, ctypes.byref(r))
    return ERRORS[status] if status else r.value


# ---- dates and day counts, written here from their definitions ------------


def date(serial):
    return datetime.date.fromordinal(serial + EPOCH)


def serial(d):
    return d.toordinal() - EPOCH


def month_end(d):
    return d.day == calendar.monthrange(d.year, d.month)[1]


def shift_months(d, months, to_end):
    m = d.year * 12 + d.month - 1 + months
    y, mo = divmod(m, 12)
    last = calendar.monthrange(y, mo + 1)[1]
    return datetime.date(y, mo + 1, last if to_end else min(d.day, last))


def days(a, b, basis):
    """Days from serial a to serial b as the basis counts them."""
    if basis in (1, 2, 3):
        return b - a
    x, y = date(a), date(b)
    d1, d2 = x.day, y.day
    if basis == 0:
        feb1 = x.month == 2 and month_end(x)
        feb2 = y.month == 2 and month_end(y)
        if feb1 and feb2:
            d2 = 30
        if feb1:
            d1 = 30
        if d2 == 31 and d1 >= 30:
            d2 = 30
        if d1 == 31:
            d1 = 30
    else:
        d1, d2 = min(d1, 30), min(d2, 30)
    return (y.year - x.year) * 360 + (y.month - x.month) * 30 + d2 - d1


def yearfrac(a, b, basis):
    a, b = min(a, b), max(a, b)
    if basis in (0, 4):
        return Q(days(a, b, basis), 360)
    if basis == 2:
        return Q(b - a, 360)
    if basis == 3:
        return Q(b - a, 365)
    x, y = date(a), date(b)
    anniversary = shift_months(x, 12, False)
    if x.year == y.year or y <= datetime.date(x.year + 1, x.month, x.day if not (x.month == 2 and x.day == 29) else 28) or (
            y.year == x.year + 1 and (x.month, x.day) >= (y.month, y.day)):
        leap = False
        for yr in range(x.year, y.year + 1):
            if calendar.isleap(yr):
                f29 = datetime.date(yr, 2, 29)
                if x <= f29 <= y:
                    leap = True
        if x.year == y.year and calendar.isleap(x.year):
            leap = True
        return Q(b - a, 366 if leap else 365)
    del anniversary
    total = sum(366 if calendar.isleap(yr) else 365 for yr in range(x.year, y.year + 1))
    return Q(b - a) / (Q(total) / (y.year - x.year + 1))


def quasi(anchor, k, freq):
    d = date(anchor)
    return serial(shift_months(d, k * 12 // freq, month_end(d)))


def index_at(anchor, when, freq):
    """The largest k with quasi(anchor, k) <= when."""
    k = 0
    while quasi(anchor, k, freq) > when:
        k -= 1
    while quasi(anchor, k + 1, freq) <= when:
        k += 1
    return k


def length(q0, q1, freq, basis):
    if basis == 1:
        return Q(q1 - q0)
    return Q(365 if basis == 3 else 360, freq)


def coupons(s, m, freq):
    k = 0
    while quasi(m, k, freq) > s:
        k -= 1
    return quasi(m, k, freq), quasi(m, k + 1, freq), -k


def period(s, m, freq, basis):
    pcd, ncd, n = coupons(s, m, freq)
    e = length(pcd, ncd, freq, basis)
    a = Q(days(pcd, s, basis))
    dsc = e - a if basis in (0, 4) else Q(ncd - s)
    return pcd, ncd, n, e, a, dsc


def share(lo, hi, q0, q1, freq, basis):
    if lo <= q0 and hi >= q1:
        return Q(1)
    lo, hi = max(lo, q0), min(hi, q1)
    if hi <= lo:
        return Q(0)
    return Q(days(lo, hi, basis)) / length(q0, q1, freq, basis)


# ---- exact definitions ----------------------------------------------------


def mq(x):
    return mpf(x.numerator) / x.denominator if isinstance(x, Q) else mpf(x)


def exact_price(s, m, rate, y, red, freq, basis):
    _, _, n, e, a, dsc = period(s, m, freq, basis)
    c = Q(100) * Q(rate) / freq
    if n == 1:
        return (Q(red) + c) / (1 + dsc / e * Q(y) / freq) - c * a / e
    v = 1 / (1 + mpf(y) / freq)
    w = mq(dsc / e)
    return v ** w * (red * v ** (n - 1) + mq(c) * sum(v ** j for j in range(n))) - mq(c * a / e)


def exact_duration(s, m, cpn, y, freq, basis, modified):
    _, _, n, e, a, dsc = period(s, m, freq, basis)
    v = 1 / (1 + mpf(y) / freq)
    w = mq(dsc / e)
    cf = mq(Q(cpn) / freq)
    top = bottom = mpf(0)
    for k in range(1, n + 1):
        flow = cf + (1 if k == n else 0)
        t = k - 1 + w
        top += t * flow * v ** t
        bottom += flow * v ** t
    d = top / bottom / freq
    return d / (1 + mpf(y) / freq) if modified else d


def exact_accrint(i, fi, s, rate, par, freq, basis, calc):
    start = i
    if not calc and s > fi:
        start = max(start, quasi(fi, index_at(fi, s, freq), freq))
    total = Q(0)
    for k in range(index_at(fi, start, freq), index_at(fi, s, freq) + 1):
        total += share(start, s, quasi(fi, k, freq), quasi(fi, k + 1, freq), freq, basis)
    return Q(par) * Q(rate) / freq * total


def exact_oddf(s, m, i, fc, rate, y, red, freq, basis):
    c = Q(100) * Q(rate) / freq
    nc = -index_at(fc, i, freq)
    odd = acc = Q(0)
    for k in range(1, nc + 1):
        q0, q1 = quasi(fc, -k, freq), quasi(fc, -k + 1, freq)
        odd += share(i, q1, q0, q1, freq, basis)
        acc += share(i, s, q0, q1, freq, basis)
    js = -index_at(fc, s, freq)
    q0, q1 = quasi(fc, -js, freq), quasi(fc, -js + 1, freq)
    e = length(q0, q1, freq, basis)
    a = Q(days(q0, s, basis))
    dsc = e - a if basis in (0, 4) else Q(q1 - s)
    t1 = mq(dsc / e) + js - 1
    n = coupons(fc, m, freq)[2]
    v = 1 / (1 + mpf(y) / freq)
    value = mq(c * odd) * v ** t1 + sum(mq(c) * v ** (t1 + k) for k in range(1, n + 1)) + red * v ** (t1 + n)
    return value - mq(c * acc)


def oddl_sums(s, m, last, freq, basis):
    dc = a = dsc = Q(0)
    k = 1
    while True:
        q0, q1 = quasi(last, k - 1, freq), quasi(last, k, freq)
        dc += share(q0, m, q0, q1, freq, basis)
        a += share(q0, s, q0, q1, freq, basis)
        dsc += share(s, m, q0, q1, freq, basis)
        if q1 >= m:
            return dc, a, dsc
        k += 1


# ---- measuring ---------------------------------------------------------------


def nearest(x):
    """The double nearest x, ties to even (float() of an mpf need not round
    to nearest; float() of a Fraction does)."""
    if isinstance(x, Q):
        return float(x)
    x = mpf(x)
    if not mp.isfinite(x):
        return float(x)
    sign, man, exp, _ = x._mpf_
    return float((-1) ** sign * Q(int(man)) * (Q(2) ** int(exp)))


def condition(total, *terms):
    """How much a sum's terms cancel: the sum of their sizes over the sum's."""
    return max(1.0, float(sum(abs(mpf(x)) for x in terms) / max(abs(mpf(total)), mpf(10) ** -300)))


def ulps(got, exact):
    exact = mq(exact) if isinstance(exact, Q) else exact
    if exact == 0:
        return 0.0 if got == 0 else math.inf
    e = math.frexp(float(exact))[1]
    return float(abs(mpf(got) - exact) / mpf(2) ** (e - 53))


# The functions whose result must be the nearest double, ties to even, in
# every case (the others are held to their limit in ulps).
NEAREST = {"mirr", "ddb", "vdb", "pricedisc", "cumipmt", "cumprinc", "oddlyield", "oddlprice", "price", "oddfprice",
           "pricemat", "yieldmat", "accrint", "accrintm", "disc", "intrate", "yielddisc", "received", "tbilleq",
           "tbillprice", "tbillyield", "sln", "syd", "ispmt", "dollarde", "dollarfr", "effect", "nominal",
           "pduration", "rri", "fvschedule", "npv", "xnpv", "duration",
           "mduration", "db", "amorlinc"}
# The solvers whose result must lie next to a sign change of the exact function.
EXACT_SIGNS = {"yield", "oddfyield"}


class Tally:
    def __init__(self):
        self.worst = {}
        self.count = {}
        self.failures = []
        self.worst_case = {}
        self.misrounded = {}
        self.show_misrounded = False

    def closed(self, name, got, exact, limit, floor=0):
        """floor: an absolute error allowed besides limit ulps (a result that a
        cancelling sum leaves near zero keeps the sum's absolute accuracy)."""
        self.count[name] = self.count.get(name, 0) + 1
        if isinstance(exact, str) or isinstance(got, str):
            if got != exact:
                self.failures.append(f"{name}: got {got}, the definition gives {exact}")
            return
        u = ulps(got, exact)
        if got != nearest(exact):
            self.misrounded[name] = self.misrounded.get(name, 0) + 1
            if name in NEAREST:
                self.failures.append(f"{name}: {got!r} is not the double nearest {mp.nstr(mq(exact), 25)}")
            if self.show_misrounded:
                print(f"  {name}: {got!r}, nearest {nearest(exact)!r}, exact {mp.nstr(mq(exact), 25)}")
        if u > self.worst.get(name, 0.0):
            self.worst_case[name] = (got, mp.nstr(mq(exact), 20))
        self.worst[name] = max(self.worst.get(name, 0.0), u)
        if u > limit and abs(mpf(got) - mq(exact)) > floor:
            self.failures.append(f"{name}: {got!r} is {u:.2f} ulps from {mp.nstr(mq(exact), 20)}")

    context = None
    scale = 1

    def root(self, name, got, g, decreasing=True):
        """g: the exact function (mpmath) whose root got must be next to."""
        self.count[name] = self.count.get(name, 0) + 1
        if isinstance(got, str):
            self.failures.append(f"{name}: {got} for {self.context}")
            return
        here = g(mpf(got))
        up = g(mpf(math.nextafter(got, math.inf)))
        down = g(mpf(math.nextafter(got, -math.inf)))
        # g within double-double's reach of zero (2^-100 of the price or the
        # flows) counts as a root, but for the bonds' yields, whose prices'
        # signs the library decides exactly: there the exact g must change
        # sign next to the result.
        near = abs(here) < self.scale * mpf(2) ** -100 and name not in EXACT_SIGNS
        if not (here == 0 or here * up <= 0 or here * down <= 0 or near):
            self.failures.append(f"{name}: {got!r} is not next to a root (g = {mp.nstr(here, 5)})")
            return
        if name in EXACT_SIGNS and here != 0:
            # The nearest double: the root lies between the midpoints to the
            # neighbours (g of one sign at the lower, the other at the upper;
            # zero at one is a tie, which goes to the even of the two).
            lo_d, hi_d = math.nextafter(got, -math.inf), math.nextafter(got, math.inf)
            sign = 1 if decreasing else -1
            below = sign * g((mpf(got) + mpf(lo_d)) / 2)
            above = sign * g((mpf(got) + mpf(hi_d)) / 2)
            even = lambda x: struct.unpack("<q", struct.pack("<d", x))[0] % 2 == 0
            if below < 0 or above > 0 or (below == 0 and not even(got)) or (above == 0 and not even(got)):
                self.misrounded[name] = self.misrounded.get(name, 0) + 1
                self.failures.append(f"{name}: {got!r} is not the double nearest the root "
                                     f"(g at the midpoints {mp.nstr(below, 5)}, {mp.nstr(above, 5)})")
                return
        try:
            r = mp.findroot(g, mpf(got))
            u = ulps(got, r)
        except (ValueError, ZeroDivisionError):
            u = 0.5
        if u > self.worst.get(name, 0.0):
            self.worst_case[name] = (got, mp.nstr(r, 20) if u != 0.5 else "?")
        self.worst[name] = max(self.worst.get(name, 0.0), u)


# ---- cases --------------------------------------------------------------------


def pick_date(rng, low=32874, high=65745):  # 1990 .. 2080
    if rng.random() < 0.2:  # a month end or February 29
        d = date(rng.randint(low, high))
        if rng.random() < 0.3:
            y = rng.choice([1992, 1996, 2000, 2004, 2008, 2012, 2016, 2020, 2024, 2028])
            return serial(datetime.date(y, 2, 29))
        return serial(datetime.date(d.year, d.month, calendar.monthrange(d.year, d.month)[1]))
    return rng.randint(low, high)


def two_dates(rng, most_years=30):
    a = pick_date(rng)
    b = a + rng.randint(1, int(365.25 * rng.choice([1, 3, most_years])))
    if rng.random() < 0.15:
        b = serial(shift_months(date(a), 12 * rng.randint(1, 10), rng.random() < 0.5))
    return a, max(b, a + 1)


def rate_in(rng, low=0.0, high=0.2):
    r = rng.uniform(low, high)
    return round(r, rng.choice([3, 4, 6, 17]))


def mirr_typed(flows, finance_rate, reinvest_rate):
    """The typed library's zf_mirr, which must give zf_sheet_mirr's bits."""
    f = LIB.zf_mirr
    f.restype = ctypes.c_double
    return f((ctypes.c_double * len(flows))(*flows), ctypes.c_size_t(len(flows)),
             ctypes.c_double(finance_rate), ctypes.c_double(reinvest_rate))


# Two flows make mirr rational, (v1 + v0) / -v0: these are exact ties between
# doubles (2^53 + 1, 2^53 + 5), which only an exact evaluation rounds to even.
MIRR_TIES = [[-1.0, 2.0**53 + 2], [-1.0, 2.0**53 + 6], [-2.0, 2.0**54 + 4], [-1.0, 0.0, 2.0**53 + 2]]


def run(cases, seed, only, verbose):
    rng = random.Random(seed)
    t = Tally()
    t.show_misrounded = verbose
    want = (lambda n: n in only) if only else (lambda n: True)
    if want("annuity"):
        for flows in MIRR_TIES:
            pos = sum(Q(v) for v in flows if v > 0)
            neg = sum(Q(v) for v in flows if v < 0)
            nn = len(flows)
            exact = (pos / -neg) ** (mpf(1) / (nn - 1)) - 1 if nn > 2 else pos / -neg - 1
            got = call("mirr", ("a", flows), 0.0, 0.0)
            t.closed("mirr", got, exact, 0.5)
            if mirr_typed(flows, 0.0, 0.0) != got:
                t.failures.append(f"mirr: zf_mirr and zf_sheet_mirr differ on {flows}")
    L = 4  # closed forms: ulps allowed (a measured bound, see docs/sheet.md)
    for _ in range(cases):
        s, m = two_dates(rng)
        freq = rng.choice([1, 2, 4])
        basis = rng.randint(0, 4)
        rate = rate_in(rng)
        yld = rate_in(rng) if rng.random() < 0.9 else 0.0
        red = rng.choice([100, 100, 105, 97.5])
        if want("yearfrac"):
            t.closed("yearfrac", call("yearfrac", s, m, basis), yearfrac(s, m, basis), 0.5)
        if want("coupons"):
            pcd, ncd, n, e, a, dsc = period(s, m, freq, basis)
            for name, v in [("coupdaybs", a), ("coupdays", e), ("coupdaysnc", dsc), ("coupncd", ncd),
                            ("coupnum", n), ("couppcd", pcd)]:
                t.closed(name, call(name, s, m, freq, basis), Q(v), 0)
        if want("price"):
            t.closed("price", call("price", s, m, rate, yld, red, freq, basis), exact_price(s, m, rate, yld, red, freq, basis), L)
        if want("yield"):
            pr = round(float(mq(exact_price(s, m, rate, yld, red, freq, basis))) * rng.uniform(0.98, 1.02), 3)
            got = call("yield", s, m, rate, pr, red, freq, basis)
            t.context = (s, m, rate, pr, red, freq, basis)
            if coupons(s, m, freq)[2] == 1:
                _, _, _, e, a, dsc = period(s, m, freq, basis)
                c = Q(100) * Q(rate) / freq
                if dsc == 0:
                    t.closed("yield", got, "#DIV/0!", 0)
                else:
                    exact = ((Q(red) + c) - (Q(pr) + c * a / e)) / (Q(pr) + c * a / e) * freq * e / dsc
                    t.closed("yield", got, exact, L)
            else:
                t.root("yield", got, lambda y: exact_price(s, m, rate, y, red, freq, basis) - mq(Q(pr)))
        if want("duration"):
            for name, mod in [("duration", False), ("mduration", True)]:
                t.closed(name, call(name, s, m, rate, yld, freq, basis), exact_duration(s, m, rate, yld, freq, basis, mod), L)
        if want("accrint"):
            i = s - rng.randint(1, 2000)
            fi = i + rng.randint(1, 400)
            calc = rng.random() < 0.5
            t.closed("accrint", call("accrint", i, fi, s, rate or 0.05, 1000, freq, basis, ("i", int(calc))),
                     exact_accrint(i, fi, s, rate or 0.05, 1000, freq, basis, calc), L)
            t.closed("accrintm", call("accrintm", i, s, rate or 0.05, 1000, basis),
                     Q(1000) * Q(rate or 0.05) * yearfrac(i, s, basis), L)
        if want("oddf"):
            issue = s - rng.randint(1, 300)
            fc = s + rng.randint(1, 600)
            mat = serial(shift_months(date(fc), 12 // freq * rng.randint(1, 40), False))
            exact = exact_oddf(s, mat, issue, fc, rate, yld, red, freq, basis)
            t.closed("oddfprice", call("oddfprice", s, mat, issue, fc, rate, yld, red, freq, basis), exact, L)
            pr = round(float(exact), 2)
            t.scale = red + 100 * rate * 40
            t.root("oddfyield", call("oddfyield", s, mat, issue, fc, rate, pr, red, freq, basis),
                   lambda y: exact_oddf(s, mat, issue, fc, rate, y, red, freq, basis) - mq(Q(pr)))
        if want("oddl"):
            last = s - rng.randint(1, 200)
            mat = s + rng.randint(1, 400)
            dc, a, dsc = oddl_sums(s, mat, last, freq, basis)
            c = Q(100) * Q(rate) / freq
            exact = (Q(red) + c * dc) / (1 + Q(yld) / freq * dsc) - c * a
            t.closed("oddlprice", call("oddlprice", s, mat, last, rate, yld, red, freq, basis), exact, L)
            pr = Q(round(float(exact), 3))
            ey = ((Q(red) + c * dc) - (pr + c * a)) / (pr + c * a) * freq / dsc if dsc else "#DIV/0!"
            t.closed("oddlyield", call("oddlyield", s, mat, last, rate, float(pr), red, freq, basis), ey, L,
                     floor=mpf(2) ** -96)
        if want("discount"):
            y = yearfrac(s, m, basis)
            pr = round(rng.uniform(50, 99.9), 3)
            disc = rate_in(rng, 0.001, 0.1)
            if y == 0:
                t.closed("disc", call("disc", s, m, pr, red, basis), "#DIV/0!", 0)
                continue
            t.closed("disc", call("disc", s, m, pr, red, basis), (Q(red) - Q(pr)) / Q(red) / y, L)
            t.closed("intrate", call("intrate", s, m, pr, red, basis), (Q(red) - Q(pr)) / Q(pr) / y, L)
            t.closed("yielddisc", call("yielddisc", s, m, pr, red, basis), (Q(red) - Q(pr)) / Q(pr) / y, L)
            rest = 1 - Q(disc) * y
            t.closed("received", call("received", s, m, pr, disc, basis), Q(pr) / rest if rest > 0 else "#NUM!", L)
            t.closed("pricedisc", call("pricedisc", s, m, disc, red, basis), Q(red) * rest, L)
            issue = s - rng.randint(0, 800)
            yim, yis = yearfrac(issue, m, basis), yearfrac(issue, s, basis)
            r100 = 100 * Q(rate)
            t.closed("pricemat", call("pricemat", s, m, issue, rate, yld, basis),
                     (100 + r100 * yim) / (1 + Q(yld) * y) - r100 * yis, L)
            t.closed("yieldmat", call("yieldmat", s, m, issue, rate, pr, basis),
                     ((100 + r100 * yim) - (Q(pr) + r100 * yis)) / (Q(pr) + r100 * yis) / y, L)
        if want("tbill"):
            b = s + rng.randint(1, 365)
            if date(b) > shift_months(date(s), 12, False):
                b = s + 300
            dsm = b - s
            disc = rate_in(rng, 0.001, 0.2)
            pr = round(rng.uniform(80, 99.99), 2)
            t.closed("tbilleq", call("tbilleq", s, b, disc), 365 * Q(disc) / (360 - Q(disc) * dsm), L)
            t.closed("tbillprice", call("tbillprice", s, b, disc), 100 * (1 - Q(disc) * dsm / 360), L)
            t.closed("tbillyield", call("tbillyield", s, b, pr), (100 - Q(pr)) / Q(pr) * Q(360, dsm), L)
        if want("depreciation"):
            cost = round(rng.uniform(100, 1e6), 2)
            salvage = round(cost * rng.uniform(0, 0.3), 2)
            life = rng.randint(1, 30)
            per = rng.randint(1, life)
            t.closed("sln", call("sln", cost, salvage, life), (Q(cost) - Q(salvage)) / life, L)
            t.closed("syd", call("syd", cost, salvage, life, per),
                     (Q(cost) - Q(salvage)) * (life - per + 1) * 2 / (life * (life + 1)), L)
            factor = rng.choice([2, 1.5, 3])
            k = min(Q(factor) / life, Q(1))
            v = max(Q(cost) * (1 - k) ** (per - 1), Q(salvage))  # whole periods: exact fractions
            exact = max(min(v * k, v - Q(salvage)), Q(0))
            t.closed("ddb", call("ddb", cost, salvage, life, per, factor), exact, L)
            # db: the rate to three decimals, then period by period
            month = rng.randint(1, 12)
            dper = rng.randint(1, life + (1 if month < 12 else 0))
            raw = 1 - (mq(Q(salvage)) / mq(Q(cost))) ** (mpf(1) / life) if salvage > 0 else mpf(1)
            r = Q(int(mp.floor(raw * 1000 + mpf(1) / 2)), 1000)
            total = Q(0)
            for p in range(1, dper + 1):
                if p == 1:
                    amount = Q(cost) * r * month / 12
                else:
                    amount = (Q(cost) - total) * r
                    if p > life:
                        amount = amount * (12 - month) / 12
                total += amount
            t.closed("db", call("db", cost, salvage, life, dper, month), amount, L)
            # vdb: period by period, declining balance or straight line
            flife = life * rng.choice([1, 1, 12])
            start = rng.choice([0, rng.randint(0, flife), rng.uniform(0, flife)])
            end = rng.choice([flife, rng.uniform(start, flife), min(flife, math.floor(start) + 1)])
            no_switch = rng.random() < 0.3
            # in exact fractions: a total of cost - salvage can be a tie
            # between two doubles, which only exact arithmetic rounds right
            k = min(Q(factor) / flife, Q(1))
            start, end = Q(start), Q(end)
            value, total, straight, even_amount = Q(cost), Q(0), False, None
            for p in range(1, math.ceil(end) + 1):
                left = max(value - Q(salvage), Q(0))
                if straight:
                    amount = even_amount
                else:
                    amount = value * k
                    even = left / max(flife - (p - 1), 1)
                    if not no_switch and amount < even:
                        straight, even_amount, amount = True, even, even
                amount = min(amount, left)
                lo, hi = max(p - 1, start), min(p, end)
                if hi > lo:
                    total += amount * (hi - lo)
                value -= amount
            t.closed("vdb", call("vdb", cost, salvage, flife, float(start), float(end), factor, ("i", int(no_switch))), total, 16)
            # amorlinc, amordegrc
            bought = pick_date(rng)
            first = bought + rng.randint(0, 400)
            abasis = rng.choice([0, 1, 3, 4])
            arate = rng.choice([0.1, 0.15, 0.2, 0.25, 0.3, 0.125, 0.05])
            aper = rng.randint(0, 15)
            yf = yearfrac(bought, first, abasis)
            full = Q(cost) * Q(arate)
            first_amount = full * yf
            if aper == 0:
                lin = min(first_amount, Q(cost) - Q(salvage))
            else:
                lin = max(Q(0), min(full, Q(cost) - Q(salvage) - first_amount - full * (aper - 1)))
            t.closed("amorlinc", call("amorlinc", cost, bought, first, salvage, aper, arate, abasis), lin, L)
            life_a = 1 / Q(arate)
            coef = Q(3, 2) if life_a <= 4 else (Q(2) if life_a <= 6 else Q(5, 2))

            def half_up(x):
                return int(math.floor(x + Q(1, 2))) if x >= 0 else -int(math.floor(-x + Q(1, 2)))
            rr3 = Q(arate) * coef
            d0 = half_up(Q(cost) * rr3 * yf)
            value = Q(cost) - d0
            result, halved = (d0 if aper == 0 else None), None
            for p in range(1, aper + 1):
                if halved is not None:
                    result = half_up(value / 2) if p == halved + 1 else 0
                    if p > halved + 1:
                        break
                    continue
                amount = half_up(rr3 * value)
                if value - amount < Q(salvage):
                    halved = p
                    result = half_up(value / 2)
                    continue
                result = amount
                value -= amount
            t.closed("amordegrc", call("amordegrc", cost, bought, first, salvage, aper, arate, abasis), Q(result), 0)
        if want("annuity"):
            r = rate_in(rng, -0.05, 0.2)
            n = rng.randint(1, 400)
            pmt_, pv_ = -round(rng.uniform(1, 1e4), 2), round(rng.uniform(-1e5, 1e5), 2)
            typ = rng.randint(0, 1)
            g = (1 + mq(Q(r))) ** n
            if r != 0:
                f = (1 + mq(Q(r)) * typ) * (g - 1) / mq(Q(r))
                fv_exact = -(pv_ * g + pmt_ * f)
                t.closed("fv", call("fv", r, n, pmt_, pv_, typ), fv_exact, 4 * condition(fv_exact, pv_ * g, pmt_ * f))
            fvv = round(rng.uniform(-1e5, 1e5), 2)
            if r != 0:
                pv_exact = -(fvv + pmt_ * f) / g
                t.closed("pv", call("pv", r, n, pmt_, fvv, typ), pv_exact, 4 * condition(pv_exact * g, fvv, pmt_ * f))
                pmt_exact = -(fvv + pv_ * g) / f
                t.closed("pmt", call("pmt", r, n, pv_, fvv, typ), pmt_exact, 4 * condition(pmt_exact * f, fvv, pv_ * g))
                z = pmt_ * (1 + mq(Q(r)) * typ) / mq(Q(r))
                arg = (z - fvv) / (z + pv_)
                if arg > 0:
                    t.closed("nper", call("nper", r, pmt_, pv_, fvv, typ), mp.log(arg) / mp.log(1 + mq(Q(r))), 64)
            # ipmt, ppmt and their sums over periods, from the balance
            lr = rate_in(rng, 0.001, 0.02)
            ln = rng.randint(2, 360)
            lpv = round(rng.uniform(1000, 1e6), 2)
            q = 1 + mq(Q(lr))
            pay = -lpv * q ** ln * mq(Q(lr)) / ((1 + mq(Q(lr)) * typ) * (q ** ln - 1))

            def interest(k, payment=pay):
                if typ == 1 and k == 1:
                    return mpf(0)
                bal = lpv * q ** (k - 1) + payment * (1 + mq(Q(lr)) * typ) * (q ** (k - 1) - 1) / mq(Q(lr))
                return -bal * mq(Q(lr)) / (q if typ == 1 else 1)
            k0 = rng.randint(1, ln)
            k1 = rng.randint(k0, min(ln, k0 + 40))
            t.closed("ipmt", call("ipmt", lr, k0, ln, lpv, 0, typ), interest(k0), 64)
            t.closed("ppmt", call("ppmt", lr, k0, ln, lpv, 0, typ), pay - interest(k0), 64)
            ci = sum(interest(k) for k in range(k0, k1 + 1))
            t.closed("cumipmt", call("cumipmt", lr, ln, lpv, k0, k1, typ), ci, 0.5)
            t.closed("cumprinc", call("cumprinc", lr, ln, lpv, k0, k1, typ), pay * (k1 - k0 + 1) - ci, 0.5)
            rn = ln + rng.choice([0, 0, 0.5, 0.25])  # fractional counts of periods too
            got = call("rate", rn, pay_d := float(pay), lpv, 0, typ, 0.1)
            t.root("rate", got, lambda x: lpv * (1 + x) ** rn + mpf(pay_d) * (1 + x * typ) * ((1 + x) ** rn - 1) / x)
            if rn != ln:  # the sums over periods of a loan of a fractional count of periods
                fpay = -lpv * q ** rn * mq(Q(lr)) / ((1 + mq(Q(lr)) * typ) * (q ** rn - 1))
                fci = sum(interest(k, fpay) for k in range(k0, k1 + 1))
                t.closed("cumipmt", call("cumipmt", lr, rn, lpv, k0, k1, typ), fci, 0.5)
                t.closed("cumprinc", call("cumprinc", lr, rn, lpv, k0, k1, typ), fpay * (k1 - k0 + 1) - fci, 0.5)
            npy = rng.randint(1, 365)
            nom = rate_in(rng, 0.001, 0.3)
            t.closed("effect", call("effect", nom, npy), (1 + mq(Q(nom)) / npy) ** npy - 1, L)
            t.closed("nominal", call("nominal", nom, npy), npy * ((1 + mq(Q(nom))) ** (mpf(1) / npy) - 1), L)
            pv2, fv2 = round(rng.uniform(1, 1e5), 2), round(rng.uniform(1, 1e5), 2)
            rp = rate_in(rng, 0.001, 0.2)
            t.closed("pduration", call("pduration", rp, pv2, fv2), mp.log(mq(Q(fv2)) / mq(Q(pv2))) / mp.log(1 + mq(Q(rp))), L)
            t.closed("rri", call("rri", n, pv2, fv2), (mq(Q(fv2)) / mq(Q(pv2))) ** (mpf(1) / n) - 1, L)
            per = rng.randint(1, n)
            t.closed("ispmt", call("ispmt", r, per, n, pv_), Q(pv_) * Q(r) * (Q(per, n) - 1), L)
            sched = [rate_in(rng, -0.1, 0.3) for _ in range(rng.randint(0, 20))]
            prod = Q(pv2)
            for x in sched:
                prod *= 1 + Q(x)
            t.closed("fvschedule", call("fvschedule", pv2, ("a", sched)), prod, L)
            frac = rng.choice([2, 4, 8, 16, 32, 10, 100, 3, 12])
            x = round(rng.uniform(-100, 100), 2)
            digits = 1
            while digits < frac:
                digits *= 10
            whole = Q(int(x))
            part = Q(x) - whole
            t.closed("dollarde", call("dollarde", x, frac), whole + part * digits / frac, L)
            t.closed("dollarfr", call("dollarfr", x, frac), whole + part * frac / digits, L)
            flows = [round(rng.uniform(-1e4, 1e4), 2) for _ in range(rng.randint(1, 30))]
            rr = rate_in(rng, -0.5, 0.5)
            t.closed("npv", call("npv", rr, ("a", flows)),
                     sum(mq(Q(v)) / (1 + mq(Q(rr))) ** (i + 1) for i, v in enumerate(flows)), L)
            ds = sorted(rng.randint(36526, 47000) for _ in flows)
            if rng.random() < 0.3:
                ds[0], ds[-1] = ds[-1], ds[0]
            if ds[0] > min(ds):
                t.closed("xnpv", call("xnpv", rr, ("a", flows), ("d", ds)), "#NUM!", 0)
            else:
                t.closed("xnpv", call("xnpv", rr, ("a", flows), ("d", ds)),
                         sum(mq(Q(v)) / (1 + mq(Q(rr))) ** (mpf(d - ds[0]) / 365) for v, d in zip(flows, ds)), L)
            if any(v > 0 for v in flows) and any(v < 0 for v in flows) and len(flows) > 1:
                fr, rr2 = rate_in(rng, 0.0, 0.2), rate_in(rng, 0.0, 0.2)
                nn = len(flows)
                pos = sum(mq(Q(v)) / (1 + mq(Q(rr2))) ** i for i, v in enumerate(flows) if v > 0)
                neg = sum(mq(Q(v)) / (1 + mq(Q(fr))) ** i for i, v in enumerate(flows) if v < 0)
                exact = (-pos * (1 + mq(Q(rr2))) ** (nn - 1) / neg) ** (mpf(1) / (nn - 1)) - 1
                got = call("mirr", ("a", flows), fr, rr2)
                t.closed("mirr", got, exact, 0.5)
                typed = mirr_typed(flows, fr, rr2)
                if typed != got:
                    t.failures.append(f"mirr: zf_mirr gives {typed!r}, zf_sheet_mirr {got!r}")
            # irr / xirr on flows with one sign change
            inv = -round(rng.uniform(100, 1e5), 2)
            back = [round(rng.uniform(0, 1e4), 2) for _ in range(rng.randint(1, 20))]
            back[-1] = round(back[-1] - inv * rng.uniform(0.5, 1.5), 2)  # a root well above -1
            cf = [inv] + back
            if sum(back) > 0:
                got = call("irr", ("a", cf), 0.1)
                t.root("irr", got, lambda x: sum(mq(Q(v)) / (1 + x) ** i for i, v in enumerate(cf)))
                dd_ = [ds[0]] + sorted(ds[0] + rng.randint(1, 5000) for _ in back)
                got = call("xirr", ("a", cf), ("d", dd_), 0.1)
                t.context = (cf, dd_)
                t.root("xirr", got, lambda x: sum(mq(Q(v)) / (1 + x) ** (mpf(d - dd_[0]) / 365) for v, d in zip(cf, dd_)))
    for name in sorted(t.count):
        if verbose or name in t.worst:
            wrong = t.misrounded.get(name, 0)
            note = f", {wrong} not the nearest double" if wrong else ""
            print(f"{name:11s} {t.count[name]:6d} cases, worst {t.worst.get(name, 0.0):.4f} ulps{note}")
    if verbose:
        for name, case in sorted(t.worst_case.items()):
            print(f"  worst {name}: {case[0]!r}, root {case[1]}")
    for f in t.failures[:40]:
        print("FAIL", f)
    return 1 if t.failures else 0


def main():
    global LIB
    p = argparse.ArgumentParser()
    p.add_argument("library")
    p.add_argument("--cases", type=int, default=200)
    p.add_argument("--seed", type=int, default=20270104)
    p.add_argument("--only", default="")
    p.add_argument("--verbose", action="store_true")
    a = p.parse_args()
    LIB = ctypes.CDLL(a.library)
    only = set(a.only.split(",")) if a.only else None
    sys.exit(run(a.cases, a.seed, only, a.verbose))


if __name__ == "__main__":
    main()
