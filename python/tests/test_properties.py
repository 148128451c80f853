"""Properties over the finance range (hypothesis): payments and present
values undo each other, fv and pv are inverse, irr's rate zeroes npv, a
schedule's principal adds up to the loan."""

import math
import os
import sys

import numpy as np
from hypothesis import assume, given, settings
from hypothesis import strategies as st

import zelkora_finance as npf


EPS = 2.0 ** -52
rates = st.floats(-0.9, 1.0).filter(lambda r: abs(r) > 1e-9)
periods = st.integers(1, 1000)
amounts = st.floats(1.0, 1e12) | st.floats(-1e12, -1.0)
when = st.sampled_from(["end", "begin"])
settings.register_profile("ci", max_examples=300, deadline=None, database=None, derandomize=True)
settings.register_profile("long", max_examples=20000, deadline=None, database=None)
settings.load_profile(os.environ.get("ZELKORA_HYPOTHESIS_PROFILE", "ci"))


def ulps(a, b):
    """How many units in the last place of b lie between a and b."""
    return abs(a - b) / math.ulp(b)


@given(rates, periods, amounts, when)
def test_present_value_of_the_payment_is_the_loan(r, n, p, w):
    # Money received (p) is repaid by payments paid out: pmt is -p's annuity,
    # and pv of those payments is p again.
    payment = npf.pmt(r, n, p, 0, w)
    # A subnormal payment has lost its low bits already.
    if math.isfinite(payment) and abs(payment) >= sys.float_info.min:
        # Each is the exact value rounded: one rounding each way, 2 ulps at most.
        assert ulps(npf.pv(r, n, payment, 0, w), p) <= 2


@given(rates, periods, amounts)
def test_fv_and_pv_are_inverse(r, n, p):
    future = npf.fv(r, n, 0, p)
    if math.isfinite(future) and abs(future) >= sys.float_info.min:
        assert ulps(npf.pv(r, n, 0, future), p) <= 2


@given(st.lists(st.floats(-1e6, 1e6), min_size=2, max_size=30), st.floats(-1e6, -1))
def test_irr_makes_npv_zero(flows, first):
    values = [first, *flows]
    r = npf.irr(values)
    if math.isnan(r):
        return
    # The root is a double next to the exact one: npv there is within one
    # ulp of r times its slope, plus the rounding of the sum itself.
    scale = sum(abs(v) / (1 + r) ** t for t, v in enumerate(values))
    slope = sum(abs(t * v) / (1 + r) ** (t + 1) for t, v in enumerate(values))
    # A root so near -1 that the terms overflow a double: npv there is not a number.
    assume(math.isfinite(scale) and math.isfinite(slope))
    assert abs(npf.npv(r, values)) <= 2 * slope * math.ulp(r) + 64 * len(values) * EPS * scale


@given(st.floats(0.0, 0.05), st.integers(1, 480), st.floats(100, 1e7), st.booleans())
def test_schedule_principal_adds_up_to_the_loan(r, n, loan, cents):
    s = npf.amortization_schedule(r, n, loan, cents=cents)
    if cents:
        assert s["balance"][-1] == 0.0
        assert round(math.fsum(s["principal"]), 2) == -round(loan, 2)
    else:
        assert abs(math.fsum(s["principal"]) + loan) <= 1e-9 * loan
        np.testing.assert_allclose(s["payment"], npf.pmt(r, n, loan), rtol=1e-15)
