"""Decimal in, Decimal out, as numpy-financial computes with decimal.Decimal;
each result here is the exact value correctly rounded to the current context.

The oracle is mpmath at 120 digits on the equations as numpy-financial
writes them (not the forms the package evaluates), rounded to the context by
decimal's own string conversion; a case whose 120-digit value is too near a
rounding boundary to decide is skipped."""

import decimal
import math
from decimal import Decimal as D
from fractions import Fraction

import mpmath
import numpy as np
import pytest
from hypothesis import assume, given, settings
from hypothesis import strategies as st

import zelkora_finance as npf

# The profile (ZELKORA_HYPOTHESIS_PROFILE) is test_properties.py's; each case here costs more.
CASES_PER_PROPERTY = settings(max_examples=150, deadline=None)

# No other module of the suite uses mpmath.
mpmath.mp.dps = 120
WHEN = {"end": 0, "begin": 1}


def m(x):
    return mpmath.mpf(str(x))


def o_fv(r, n, pmt, pv, w):
    r, n, pmt, pv = map(m, (r, n, pmt, pv))
    if r == 0:
        return -(pv + pmt * n)
    t = mpmath.power(1 + r, n)
    return -pv * t - pmt * (1 + r * w) / r * (t - 1)


def o_pv(r, n, pmt, fv, w):
    r, n, pmt, fv = map(m, (r, n, pmt, fv))
    if r == 0:
        return -(fv + pmt * n)
    t = mpmath.power(1 + r, n)
    return -(fv + pmt * (1 + r * w) / r * (t - 1)) / t


def o_pmt(r, n, pv, fv, w):
    r, n, pv, fv = map(m, (r, n, pv, fv))
    if r == 0:
        return -(fv + pv) / n
    t = mpmath.power(1 + r, n)
    return -(fv + pv * t) / ((1 + r * w) / r * (t - 1))


def o_ipmt(r, per, n, pv, fv, w):
    if w == 1 and m(per) == 1:
        return mpmath.mpf(0)
    interest = o_fv(r, m(per) - 1, o_pmt(r, n, pv, fv, w), pv, w) * m(r)
    return interest / (1 + m(r)) if w == 1 else interest


def o_ppmt(r, per, n, pv, fv, w):
    return o_pmt(r, n, pv, fv, w) - o_ipmt(r, per, n, pv, fv, w)


def settled(oracle):
    """oracle's value at a precision that its cancellation leaves 110 digits
    of: evaluated at 120 digits and more until two evaluations agree (pv's
    terms, say, cancel to 1e-96 when (1 + r) ^ n is 1e-94)."""

    def value(*args):
        previous = None
        for dps in (120, 240, 480, 960, 1920):
            with mpmath.workdps(dps):
                current = oracle(*args)
            if previous is not None and (current == previous or
                                         abs(current - previous) <= abs(current) * mpmath.mpf(10) ** -112):
                return current
            previous = current
        return mpmath.mpf("nan")

    return value


ORACLES = {name: settled(f) for name, f in {"fv": o_fv, "pv": o_pv, "pmt": o_pmt, "ipmt": o_ipmt, "ppmt": o_ppmt}.items()}


def rounded(value, ctx):
    """value (mpf) rounded in ctx, or None when 120 digits cannot tell."""
    text = mpmath.nstr(value, 115, strip_zeros=False)
    lo = mpmath.nstr(value * (1 - mpmath.mpf(10) ** -105), 115, strip_zeros=False)
    hi = mpmath.nstr(value * (1 + mpmath.mpf(10) ** -105), 115, strip_zeros=False)
    quiet = ctx.copy()
    quiet.traps[decimal.Inexact] = False
    a, b, c = (quiet.create_decimal(s) for s in (text, lo, hi))
    return a if a == b == c else None


CONTEXTS = [decimal.Context(prec=28), decimal.Context(prec=50, rounding=decimal.ROUND_DOWN),
            decimal.Context(prec=12, rounding=decimal.ROUND_CEILING), decimal.Context(prec=7, rounding=decimal.ROUND_HALF_UP)]

# function, arguments (the last is when); numpy-financial's examples in Decimal,
# whole and fractional numbers of periods, both ends of the period, negative rates.
CASES = [
    ("fv", ("0.075", "20", "-2000", "0", "end")),
    ("fv", ("0.05", "10.5", "-100", "-100", "begin")),
    ("fv", ("-0.02", "33.25", "100", "1000", "end")),
    ("pv", ("0.004166666666666666666666666667", "120", "-100", "15692.93", "end")),
    ("pv", ("0.07", "12.75", "-250", "0", "begin")),
    ("pmt", ("0.00625", "180", "200000", "0", "end")),
    ("pmt", ("0.01", "360.5", "200000", "-5000", "begin")),
    ("pmt", ("-0.5", "3", "100", "0", "end")),
    ("ipmt", ("0.006866666666666666666666666667", "2", "12", "2500", "0", "end")),
    ("ipmt", ("0.006866666666666666666666666667", "7", "12", "2500", "0", "begin")),
    ("ipmt", ("0.03", "2.5", "10.5", "1000", "100", "end")),
    ("ppmt", ("0.006866666666666666666666666667", "12", "12", "2500", "0", "end")),
    ("ppmt", ("0.03", "1", "10", "1000", "0", "begin")),
    ("ppmt", ("0.03", "4.5", "10.25", "1000", "-50", "begin")),
]


@pytest.mark.parametrize("ctx", CONTEXTS, ids=lambda c: f"{c.prec}-{c.rounding}")
@pytest.mark.parametrize("function, args", CASES, ids=[f"{c[0]}-{i}" for i, c in enumerate(CASES)])
def test_closed_form_is_the_exact_value_rounded_to_the_context(function, args, ctx):
    *numbers, when = args
    expected = rounded(ORACLES[function](*numbers, WHEN[when]), ctx)
    assert expected is not None
    with decimal.localcontext(ctx):
        got = getattr(npf, function)(*map(D, numbers), when)
    assert type(got) is D
    assert got.compare_total(expected) == 0, (got, expected)


decimals = st.decimals(min_value=-1000000, max_value=1000000, places=2, allow_nan=False)
small_rates = st.decimals(min_value=D("-0.5"), max_value=D("0.5"), places=6, allow_nan=False).filter(bool)
periods = st.decimals(min_value=1, max_value=600, places=2, allow_nan=False)


@CASES_PER_PROPERTY
@given(st.sampled_from(["fv", "pv", "pmt"]), small_rates, periods, decimals, decimals, st.sampled_from([0, 1]))
def test_closed_forms_agree_with_the_oracle_everywhere(function, r, n, a, b, w):
    expected = rounded(ORACLES[function](r, n, a, b, w), decimal.getcontext())
    assume(expected is not None)
    got = getattr(npf, function)(r, n, a, b, w)
    assert got == expected


@CASES_PER_PROPERTY
@given(st.sampled_from(["ipmt", "ppmt"]), small_rates, periods, st.integers(1, 600), decimals, decimals,
       st.sampled_from([0, 1]))
def test_parts_of_the_payment_agree_with_the_oracle_everywhere(function, r, n, per, a, b, w):
    per = min(per, int(n))
    assume(a + b != 0)  # then ppmt is exactly 0, which the oracle's rounding cannot tell from a tiny value
    # pmt - ipmt cancels as many digits as (1 + r) ** nper has: the oracle gets them back.
    with mpmath.workdps(120 + int(2 * float(n) * abs(math.log10(1 + float(r)))) + 20):
        expected = rounded(ORACLES[function](r, per, n, a, b, w), decimal.getcontext())
    assume(expected is not None)
    assert getattr(npf, function)(r, per, n, a, b, w) == expected


@pytest.mark.parametrize("call, exact", [
    # Rational results come out exactly, without the Inexact flag.
    (lambda: npf.fv(D("0.1"), 2, 0, -100), D("121")),
    (lambda: npf.fv(D(3), D("0.5"), 0, -1), D("2")),  # (1 + 3) ** 0.5
    (lambda: npf.pmt(D("0.1"), D("2.5"), 100, -100), D("-10")),  # pv + fv == 0
    (lambda: npf.fv(D(0), 4, D("-0.25"), 0), D("1")),
    (lambda: npf.ipmt(D("0.1"), 1, D("7.5"), 1000), D("-100")),
])
def test_rational_results_are_exact(call, exact):
    with decimal.localcontext() as ctx:
        ctx.clear_flags()
        got = call()
        assert got == exact and not ctx.flags[decimal.Inexact]


def test_ties_round_as_the_context_says():
    # -(pv + pmt * nper) == 2.5 exactly: a tie at one digit.
    for rounding, expected in [(decimal.ROUND_HALF_EVEN, "2"), (decimal.ROUND_HALF_UP, "3"),
                               (decimal.ROUND_DOWN, "2"), (decimal.ROUND_CEILING, "3")]:
        with decimal.localcontext(decimal.Context(prec=1, rounding=rounding)):
            assert str(npf.fv(D(0), 3, D("-0.5"), D(-1))) == expected


def test_arrays_and_lists_of_decimals_give_object_arrays_of_decimals():
    rates = [D("0.05"), D("0.06"), D("0.07")]
    for given_rates in (rates, np.array(rates, dtype=object)):
        out = npf.fv(given_rates, 10, -100, -100, ["end", 1, "begin"])
        assert out.dtype == object and out.shape == (3,)
        assert all(type(x) is D for x in out)
        assert out[0] == npf.fv(rates[0], 10, -100, -100)
        assert out[1] == npf.fv(rates[1], 10, -100, -100, D(1))
    assert npf.pmt([[D("0.01")], [D("0.02")]], [12, 24], 1000).shape == (2, 2)


def test_division_by_zero_is_decimal_s_own_signal():
    with pytest.raises(decimal.DivisionByZero):
        npf.pmt(D(0), 0, D(100))
    with decimal.localcontext() as ctx:
        ctx.traps[decimal.DivisionByZero] = False
        assert npf.pmt(D(0), 0, D(100)) == D("-Infinity")
    with pytest.raises(decimal.InvalidOperation):
        npf.fv(D(-2), D("0.5"), 0, D(1))  # a negative base to a fractional power


def test_nan_inputs_give_nan():
    assert npf.fv(D("NaN"), 10, -100, 0).is_nan()
    assert npf.ipmt(D("0.01"), 13, 12, D(1000)).is_nan()  # per outside 1 .. nper


def npv_oracle(r, values):
    return sum(Fraction(v) / (1 + Fraction(r)) ** t for t, v in enumerate(values))


def test_npv_in_decimal_is_the_exact_sum_rounded():
    flows = [D(-100), D(39), D(59), D(55), D(20)]
    for r in (D("0.281"), D("0.08"), D("-0.5")):
        exact = npv_oracle(r, flows)
        assert npf.npv(r, flows) == decimal.getcontext().divide(D(exact.numerator), D(exact.denominator))
    out = npf.npv([D("0.05"), D("0.1")], [flows, flows[::-1]])
    assert out.shape == (2, 2) and out[1, 0] == npf.npv(D("0.1"), flows)


@pytest.mark.parametrize("values, finance, reinvest", [
    (["-4500", "-800", "800", "800", "600", "600", "800", "800", "700", "3000"], "0.08", "0.055"),
    (["-120000", "39000", "30000", "21000", "37000", "46000"], "0.10", "0.12"),
    (["-100", "0", "0", "121"], "0.1", "0.1"),  # (121 / 100) ** (1 / 3) * 1.1 - 1
])
def test_mirr_in_decimal_agrees_with_the_oracle(values, finance, reinvest):
    flows = [m(v) for v in values]
    n = len(flows)
    positive = sum(v * (1 + m(reinvest)) ** (n - 1 - t) for t, v in enumerate(flows) if v > 0)
    negative = sum(v / (1 + m(finance)) ** t for t, v in enumerate(flows) if v < 0)
    expected = rounded(mpmath.power(positive / -negative, mpmath.mpf(1) / (n - 1)) - 1, decimal.getcontext())
    assert npf.mirr([D(v) for v in values], D(finance), D(reinvest)) == expected
    assert math.isnan(npf.mirr([D(1), D(2)], D("0.1"), D("0.1")))


@pytest.mark.parametrize("ctx", CONTEXTS, ids=lambda c: f"{c.prec}-{c.rounding}")
@pytest.mark.parametrize("args, when", [
    (("10", "0", "-3500", "10000"), "end"),
    (("48", "-200", "8000", "0"), "end"),
    (("360", "-1000", "150000", "0"), "begin"),
    (("30.5", "-100", "2000", "0"), "end"),
    (("426", "-125.72", "66220.22", "-13292.55"), "end"),  # a rate of 3.7e-5: g's terms cancel
])
def test_rate_in_decimal_is_the_exact_root_rounded(args, when, ctx):
    n, pmt, pv, fv = map(m, args)
    w = WHEN[when]

    def equation(r):
        t = mpmath.power(1 + r, n)
        return fv + pv * t + pmt * (1 + r * w) / r * (t - 1)

    root = mpmath.findroot(equation, mpmath.mpf(float(npf.rate(*map(float, args), when)) if "." not in args[0]
                                                else 0.05), tol=mpmath.mpf(10) ** -110)
    expected = rounded(root, ctx)
    with decimal.localcontext(ctx):
        got = npf.rate(*map(D, args), when)
    assert type(got) is D and got.compare_total(expected) == 0, (got, expected)


def test_rate_root_on_a_rounding_boundary_is_found():
    # (1 + r) ** 2 == 1.21: the root is 0.1 exactly, a boundary when rounding down.
    with decimal.localcontext(decimal.Context(prec=5, rounding=decimal.ROUND_DOWN)):
        assert str(npf.rate(D(2), 0, D(-100), D(121))) == "0.1"
    assert npf.rate(D(10), 0, D(-100), D(100)) == 0


def test_rate_without_a_root_is_nan_or_iterations_exceeded():
    assert math.isnan(npf.rate(D(10), 0, D(1000), D(1000)))
    with pytest.raises(npf.IterationsExceededError):
        npf.rate(D(10), 0, D(1000), D(1000), raise_exceptions=True)


def test_irr_and_nper_read_decimals_as_doubles():
    # numpy-financial computes neither in Decimal.
    flows = [-100, 39, 59, 55, 20]
    assert npf.irr([D(v) for v in flows]) == npf.irr(flows)
    assert npf.nper(D("0.01"), D(-100), D(1000)) == npf.nper(0.01, -100, 1000)
    assert npf.rate(D(10), 0, D(-3500), D(10000), guess=D("0.1")) == npf.rate(D(10), 0, D(-3500), D(10000))
