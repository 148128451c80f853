"""numpy-financial 2.0's contract beyond its closed forms: the solvers'
exceptions, irr's arguments and choice of root, the shapes of nper, npv and
mirr, and every spelling of when."""

import math
from decimal import Decimal as D

import numpy as np
import pytest

import zelkora_finance as npf

# numpy-financial's issue 39: 27 flows, the last 25 falling by 7336.84 from 108466.80 to -67617.36.
ISSUE_39 = [-217500.0, -217500.0] + [round(108466.80 - k * 7336.84, 2) for k in range(25)]
# numpy-financial's issue 44: a last flow of -1 adds a root near -1.
ISSUE_44 = [-1678.87, 771.96, 1814.05, 3520.30, 3552.95, 3584.99, 4789.91, -1]


@pytest.mark.parametrize("flows, expected, decimals", [
    (ISSUE_39, 0.12, 2),            # roots -0.0181 and 0.1200
    (ISSUE_44, 1.00426985, 8),      # roots -0.99979 and 1.00427, as spreadsheets give
    ([-100, 39, 59, 55, 20], 0.28095, 5),
    ([-5, 10.5, 1, -8, 1], 0.0886, 4),  # roots -0.87, 0.0886, 0.7096: the smallest non-negative
    ([100, -230, 132], 0.1, 12),
    ([-100, 50], -0.5, 12),          # no non-negative root: the negative one
])
def test_irr_prefers_the_smallest_non_negative_root(flows, expected, decimals):
    assert round(float(npf.irr(flows)), decimals) == expected


def test_irr_selection_logic_and_guess_choose_among_the_roots():
    roots = npf.irr_all([-5, 10.5, 1, -8, 1])
    assert npf.irr([-5, 10.5, 1, -8, 1], selection_logic=np.max) == roots[-1]
    assert npf.irr([-5, 10.5, 1, -8, 1], selection_logic=lambda r: r[0]) == roots[0]
    assert npf.irr([-5, 10.5, 1, -8, 1], guess=0.6) == roots[2]
    assert npf.irr(ISSUE_39, guess=-0.05) == npf.irr_all(ISSUE_39)[0]
    np.testing.assert_array_equal(npf.irr(np.array([ISSUE_44, ISSUE_44]), selection_logic=np.min),
                                  [npf.irr_all(ISSUE_44)[0]] * 2)
    with pytest.raises(TypeError):
        npf.irr(ISSUE_44, selection_logic=0.1)


# -3000, then 35 inflows falling from 2.4e-7 by a factor of 1e9 each to 2.4e-313 (a
# subnormal): the root sits 1.07e-9 above -1 (-0.99999999892673516981..., mpmath
# bisection at 60 digits).
TINY_FLOWS = [-3000.0] + [2.4e-7 * 1e-9 ** k for k in range(35)]


@pytest.mark.parametrize("sign", [1, -1])
def test_irr_of_flows_spanning_3000_to_1e_313_is_finite(sign):
    r = npf.irr([sign * v for v in TINY_FLOWS])
    assert abs(r - -0.99999999892673516981) <= 2e-16


@pytest.mark.parametrize("call, error", [
    (lambda: npf.irr([100, 100], raise_exceptions=True), npf.NoRealSolutionError),
    (lambda: npf.irr([1, -1, 1], raise_exceptions=True), npf.NoRealSolutionError),
    (lambda: npf.irr([5], raise_exceptions=True), npf.NoRealSolutionError),
    (lambda: npf.mirr([100, 100], 0.1, 0.1, raise_exceptions=True), npf.NoRealSolutionError),
    (lambda: npf.mirr([D(100), D(100)], D("0.1"), D("0.1"), raise_exceptions=True), npf.NoRealSolutionError),
    (lambda: npf.mirr([], 0.1, 0.1, raise_exceptions=True), npf.NoRealSolutionError),
    (lambda: npf.rate(10, 0, 1000, 1000, raise_exceptions=True), npf.IterationsExceededError),
    (lambda: npf.rate(12, -100, -1000, -100, raise_exceptions=True), npf.IterationsExceededError),
])
def test_solvers_raise_numpy_financial_s_exceptions_when_asked(call, error):
    with pytest.raises(error):
        call()


@pytest.mark.parametrize("call", [
    lambda: npf.irr([100, 100]), lambda: npf.irr([1, -1, 1]), lambda: npf.mirr([100, 100], 0.1, 0.1),
    lambda: npf.mirr([], 0.1, 0.1), lambda: npf.rate(10, 0, 1000, 1000), lambda: npf.rate(12, -100, -1000, -100),
])
def test_solvers_answer_nan_otherwise(call):
    assert math.isnan(call())


def test_exceptions_are_value_errors_exported_by_the_package():
    assert {"NoRealSolutionError", "IterationsExceededError"} <= set(npf.__all__)
    assert issubclass(npf.NoRealSolutionError, ValueError) and issubclass(npf.IterationsExceededError, ValueError)


@pytest.mark.parametrize("args, shape", [
    (([0.05, 0.06, 0.07], [-100, -200], 1000), (3, 2)),       # lengths that would not broadcast
    (([0.05, 0.06], [-100, -200], 1000), (2, 2)),             # every combination, not pairs
    ((0.05, [-100, -200], [1000, 2000, 3000], 0, ["end", "begin"]), (2, 3, 2)),
    (([0.05], -100, 1000), (1,)),
    ((0.05, -100, 1000), ()),
    ((np.array([[0.05], [0.06]]), [-100, -200, -300], 1000), (2, 3)),  # 2-d: broadcasting
])
def test_nper_combines_1d_arguments_as_an_outer_product(args, shape):
    out = npf.nper(*args)
    assert np.shape(out) == shape
    if shape == (3, 2):
        assert out[2, 1] == npf.nper(0.07, -200, 1000)


def test_npv_gives_one_row_per_rate_and_refuses_more_axes():
    rows = [[-4_000, 500, 800], [-5_000, 600, 900]]
    out = npf.npv([0.00, 0.05, 0.10], rows)
    assert out.shape == (3, 2) and out[1, 1] == npf.npv(0.05, rows[1])
    with pytest.raises(ValueError, match="rate"):
        npf.npv([[0.05, 0.1]], rows)
    with pytest.raises(ValueError, match="values"):
        npf.npv(0.05, [rows, rows])


def test_mirr_broadcasts_arrays_of_rates():
    flows = [-4500, -800, 800, 800, 600, 600, 800, 800, 700, 3000]
    finance, reinvest = [0.08, 0.10], [0.055, 0.12]
    out = npf.mirr(flows, finance, reinvest)
    assert out.shape == (2,)
    assert out[1] == npf.mirr(flows, 0.10, 0.12)
    table = npf.mirr([flows, flows[::-1]], finance, reinvest)
    assert table.shape == (2, 2) and table[0, 1] == npf.mirr(flows[::-1], 0.08, 0.055)
    with pytest.raises(ValueError, match="same shape"):
        npf.mirr(flows, [0.08, 0.1], 0.055)
    assert npf.mirr(np.empty((0, 4)), 0.1, 0.1).shape == (0,)
    assert math.isnan(npf.mirr([], 0.1, 0.1))


BEGIN = npf.fv(0.05, 10, -100, 0, "begin")
END = npf.fv(0.05, 10, -100, 0, "end")


@pytest.mark.parametrize("when, expected", [
    ("b", [BEGIN]), ("beginning", [BEGIN]), ("start", [BEGIN]), (1, [BEGIN]), (True, [BEGIN]), (D(1), [BEGIN]),
    ("e", [END]), ("finish", [END]), (0, [END]), (0.0, [END]), (D(0), [END]),
    (["end", 1, "b", "start", 0, "finish"], [END, BEGIN, BEGIN, BEGIN, END, END]),
    (np.array([0, 1], dtype=">f8"), [END, BEGIN]),
    (np.array([1, 0], dtype="<i2"), [BEGIN, END]),
    (np.array(["begin", "e"]), [BEGIN, END]),
    (np.array([1, "end"], dtype=object), [BEGIN, END]),
])
def test_when_is_read_as_numpy_financial_spells_it(when, expected):
    np.testing.assert_array_equal(np.ravel(npf.fv(0.05, 10, -100, 0, when)), expected)


@pytest.mark.parametrize("when", ["middle", 2, 0.5, ["end", "soon"], ["end", 2], D("0.5")])
def test_other_whens_are_value_errors(when):
    with pytest.raises(ValueError, match="when"):
        npf.pmt(0.05, 10, 1000, 0, when)


def test_big_endian_operands_give_the_same_bits():
    rates = np.array([0.01, 0.05, 0.1])
    np.testing.assert_array_equal(npf.pmt(rates.astype(">f8"), 10, 1000), npf.pmt(rates, 10, 1000))
    np.testing.assert_array_equal(npf.npv(rates.astype(">f8"), np.array([-100.0, 60, 60], dtype=">f8")),
                                  npf.npv(rates, [-100, 60, 60]))
