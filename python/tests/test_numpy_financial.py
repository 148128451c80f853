"""numpy-financial's documented examples and the spreadsheets' help-page
examples as literal rows, then the contract around them: broadcasting,
scalars and 0-d arrays, dtypes, NaN and inf, empty arrays, wrong types."""

import datetime
import math

import numpy as np
import pytest

import zelkora_finance as npf


# numpy-financial prints its results with 8 decimals (arrays) or in full
# (scalars). A scalar printed in full is numpy's own double, which rounds
# 1 + rate before raising it to nper and then cancels terms in plain double;
# ours is the exact value rounded. So rows printed in full agree to 1e-12
# relative or 1e-12 absolute, not to the bit: pv(0.05 / 12, 120, -100,
# 15692.93) is -100.00067131621329, numpy prints -100.00067131625819;
# npv(0.281, ...) is -0.008478591638430656, numpy prints -0.0084785916384548798.
DOCUMENTED = [
    # function, arguments, printed result, decimals printed (None: in full)
    ("fv", (0.05 / 12, 10 * 12, -100, -100), 15692.928894335748, None),
    ("fv", (np.array((0.05, 0.06, 0.07)) / 12, 10 * 12, -100, -100),
     [15692.92889434, 16569.87435405, 17509.44688102], 8),
    ("pv", (0.05 / 12, 10 * 12, -100, 15692.93), -100.00067131625819, None),
    ("pv", (np.array((0.05, 0.04, 0.03)) / 12, 10 * 12, -100, 15692.93),
     [-100.00067132, -649.26771385, -1273.78633713], 8),
    ("pmt", (0.075 / 12, 12 * 15, 200000), -1854.0247200054619, None),
    ("nper", (0.07 / 12, -150, 8000), 64.07334877066185, None),
    ("nper", tuple(np.ogrid[0.07 / 12: 0.08 / 12: 0.01 / 12, -150: -99: 50, 8000: 9001: 1000]),
     [[[64.07334877, 74.06368256], [108.07548412, 127.99022654]],
      [[66.12443902, 76.87897353], [114.70165583, 137.90124779]]], 8),
    ("ipmt", (0.0824 / 12, np.arange(1, 13), 12, 2500),
     [-17.17, -15.79, -14.40, -13.01, -11.60, -10.18, -8.76, -7.32, -5.88, -4.42, -2.96, -1.49], 2),
    ("ppmt", (0.0824 / 12, np.arange(1, 13), 12, 2500),
     [-200.58, -201.96, -203.35, -204.74, -206.15, -207.56, -208.99, -210.42, -211.87, -213.32, -214.79,
      -216.26], 2),
    ("npv", (0.281, [-100, 39, 59, 55, 20]), -0.0084785916384548798, None),
    ("npv", (0.08, [-40_000, 5_000, 8_000, 12_000, 30_000]), 3065.22267, 5),
    ("npv", ([0.00, 0.05, 0.10], [[-4_000, 500, 800], [-5_000, 600, 900]]),
     [[-2700.0, -3500.0], [-2798.19, -3612.24], [-2884.3, -3710.74]], 2),
    ("irr", ([-100, 39, 59, 55, 20],), 0.28095, 5),
    ("irr", ([-100, 0, 0, 74],), -0.0955, 5),
    ("irr", ([-100, 100, 0, -7],), -0.0833, 5),
    ("irr", ([-100, 100, 0, 7],), 0.06206, 5),
    ("irr", ([-5, 10.5, 1, -8, 1],), 0.0886, 5),
    # numpy-financial's Newton stops near the root: 0.1106908537142689; the
    # root is 0.11069085371075281 (10000 / 3500) ** 0.1 - 1.
    ("rate", (10, 0, -3500, 10000), 0.1106908537, 10),
    # Spreadsheets' help pages (PMT, NPER, RATE, IRR, MIRR, XNPV, XIRR).
    ("pmt", (0.08 / 12, 10, 10000), -1037.03, 2),
    ("nper", (0.12 / 12, -100, -1000, 10000, 1), 59.6738657, 7),
    ("nper", (0.12 / 12, -100, -1000, 10000), 60.0821229, 7),
    ("nper", (0.12 / 12, -100, -1000), -9.57859404, 8),
    ("rate", (4 * 12, -200, 8000, 0), 0.00770147, 8),
    ("irr", ([-70000, 12000, 15000, 18000, 21000, 26000],), 0.086630948, 9),
    ("irr", ([-70000, 12000, 15000, 18000, 21000],), -0.021244848, 9),
    ("irr", ([-70000, 12000, 15000],), -0.443506941, 9),
    ("mirr", ([-120000, 39000, 30000, 21000, 37000, 46000], 0.10, 0.12), 0.126094, 6),
    ("mirr", ([-120000, 39000, 30000, 21000], 0.10, 0.12), -0.048045, 6),
    ("mirr", ([-120000, 39000, 30000, 21000, 37000, 46000], 0.10, 0.14), 0.134759, 6),
]
SPREADSHEET_DATES = [datetime.date(2008, 1, 1), datetime.date(2008, 3, 1), datetime.date(2008, 10, 30),
                     datetime.date(2009, 2, 15), datetime.date(2009, 4, 1)]
SPREADSHEET_FLOWS = [-10000, 2750, 4250, 3250, 2750]


def expect_documented(function, args, printed, decimals):
    result = getattr(npf, function)(*args)
    if decimals is None:
        assert isinstance(result, np.float64)
        np.testing.assert_allclose(result, printed, rtol=1e-12, atol=1e-12)
    else:
        np.testing.assert_array_equal(np.round(result, decimals), np.round(printed, decimals))


@pytest.mark.parametrize("function, args, printed, decimals", DOCUMENTED,
                         ids=[f"{row[0]}-{i}" for i, row in enumerate(DOCUMENTED)])
def test_documented_example(function, args, printed, decimals):
    expect_documented(function, args, printed, decimals)


def test_ipmt_total_interest_as_documented():
    assert np.round(np.sum(npf.ipmt(0.0824 / 12, np.arange(1, 13), 12, 2500)), 2) == -112.98


@pytest.mark.parametrize("dates", [SPREADSHEET_DATES, np.array(SPREADSHEET_DATES, dtype="datetime64[D]"),
                                   np.array(SPREADSHEET_DATES, dtype="datetime64[D]").astype(np.int64)])
def test_dated_flows_as_spreadsheets_document(dates):
    assert round(float(npf.xnpv(0.09, SPREADSHEET_FLOWS, dates)), 6) == 2086.647602
    # Spreadsheets print their iterate 0.373362535; the root is 0.3733625335188.
    assert round(float(npf.xirr(SPREADSHEET_FLOWS, dates)), 8) == 0.37336253


def test_irr_all_lists_every_root_in_order():
    np.testing.assert_allclose(npf.irr_all([-100, 230, -132]), [0.1, 0.2], rtol=1e-15)
    assert npf.irr_all([-100, 50]).tolist() == [-0.5]
    assert npf.irr_all([100, 100]).size == 0


@pytest.mark.parametrize("when", ["begin", 1, "b", "start", np.array(1)])
def test_when_begin_spelled_any_way(when):
    assert npf.fv(0.05, 10, -100, 0, when) == npf.fv(0.05, 10, -100, 0, "begin")
    assert npf.fv(0.05, 10, -100, 0, when) != npf.fv(0.05, 10, -100, 0)


@pytest.mark.parametrize("when", ["middle", 2, 0.5, -1, ["end", "soon"]])
def test_when_neither_end_nor_begin_is_a_value_error(when):
    with pytest.raises(ValueError, match="when"):
        npf.pmt(0.05, 10, 1000, 0, when)


def test_when_broadcasts_as_an_array():
    out = npf.fv(0.05, 10, -100, 0, [[0], [1]])
    assert out.shape == (2, 1)
    assert out[0, 0] == npf.fv(0.05, 10, -100, 0, "end") and out[1, 0] == npf.fv(0.05, 10, -100, 0, "begin")


BROADCAST_SHAPES = [((), (), ()), ((3,), (), (3,)), ((4, 1), (3,), (4, 3)), ((2, 1, 5), (3, 1), (2, 3, 5)),
                    ((0,), (), (0,)), ((0, 3), (1, 3), (0, 3))]


@pytest.mark.parametrize("a, b, shape", BROADCAST_SHAPES)
@pytest.mark.parametrize("function", ["fv", "pv", "pmt", "nper"])
def test_results_broadcast_like_numpy(function, a, b, shape):
    rng = np.random.default_rng(7)
    rate = rng.uniform(0.001, 0.1, a)
    other = rng.uniform(1, 100, b)
    if function == "nper":
        out = npf.nper(rate, -other, 1000)
        each = [npf.nper(r, -o, 1000) for r, o in zip(*(x.ravel() for x in np.broadcast_arrays(rate, other)))]
    else:
        out = getattr(npf, function)(rate, other, -100, 1000)
        each = [getattr(npf, function)(r, o, -100, 1000)
                for r, o in zip(*(x.ravel() for x in np.broadcast_arrays(rate, other)))]
    assert np.shape(out) == shape
    assert isinstance(out, np.float64) if shape == () else out.dtype == np.float64
    np.testing.assert_array_equal(np.ravel(out), np.array(each, dtype=np.float64))


def test_mismatched_shapes_are_a_value_error_naming_them():
    with pytest.raises(ValueError, match=r"rate \(3,\), nper \(2,\)"):
        npf.pv([0.1, 0.2, 0.3], [1, 2], 100)


@pytest.mark.parametrize("bad", ["0.05", b"1", None, {"rate": 1}, 1 + 2j, [1, "a"], object()])
def test_wrong_types_are_a_type_error(bad):
    with pytest.raises(TypeError):
        npf.pmt(bad, 10, 1000)


def test_threads_must_be_a_positive_int():
    with pytest.raises(ValueError):
        npf.pmt(0.05, 10, 1000, threads=0)
    with pytest.raises(TypeError):
        npf.pmt(0.05, 10, 1000, threads=2.0)


def test_int_float32_bool_and_0d_inputs_give_float64_as_float64_would():
    expected = npf.pmt(np.float64(np.float32(0.05)), 10.0, 1000.0)
    for args in [(np.float32(0.05), 10, 1000), (np.array(np.float32(0.05)), np.int8(10), np.array(1000)),
                 (np.float32(0.05), np.uint16(10), 1000.0)]:
        out = npf.pmt(*args)
        assert isinstance(out, np.float64) and out == expected
    assert npf.pmt(0.0, True, 1000) == -1000.0


def test_strided_and_reversed_views_give_the_same_bits():
    rng = np.random.default_rng(11)
    rate = rng.uniform(-0.5, 0.5, (6, 8))
    nper = rng.uniform(0, 400, (6, 8))
    fortran = np.asfortranarray(rng.uniform(1, 100, (3, 4, 5)))
    for function in (npf.fv, npf.pv, npf.pmt):
        view = function(rate[::-2, 1::3], nper.T[1::3, ::-2].T, 100, -5)
        copy = function(rate[::-2, 1::3].copy(), nper.T[1::3, ::-2].T.copy(), 100, -5)
        np.testing.assert_array_equal(view, copy)
        np.testing.assert_array_equal(function(0.01, fortran, rate[:4, :5], 7),
                                      function(0.01, fortran.copy(order="C"), rate[:4, :5].copy(), 7))


@pytest.mark.parametrize("threads", [2, 3, 8])
def test_threads_give_the_same_bits(threads):
    rng = np.random.default_rng(3)
    rate = rng.uniform(-0.9, 1, 100_003)
    nper = rng.integers(1, 1000, 100_003)
    for function, args in [(npf.fv, (rate, nper, -100, 1000)), (npf.pv, (rate, nper, -100, 1000)),
                           (npf.pmt, (rate, nper, 1000)), (npf.nper, (rate, -100, 1000)),
                           (npf.ipmt, (rate, 1, nper, 1000)), (npf.ppmt, (rate, 1, nper, 1000))]:
        np.testing.assert_array_equal(function(*args, threads=threads), function(*args))


def test_nan_and_inf_pass_through_as_nan_or_inf():
    assert math.isnan(npf.fv(np.nan, 10, -100, 0))
    assert math.isnan(npf.pmt(0.05, np.nan, 1000))
    assert math.isnan(npf.ipmt(0.05, 0, 10, 1000))  # per outside 1 .. nper
    assert math.isnan(npf.ipmt(0.05, 11, 10, 1000))
    assert np.isinf(npf.fv(0.05, np.inf, -100, -100))


def test_solvers_answer_nan_or_raise_naming_the_status():
    for flows in ([100, 100], [1], [], [-100, np.nan, 50]):
        assert math.isnan(npf.irr(flows))
        with pytest.raises(ValueError, match="irr: "):
            npf.irr(flows, raise_on_error=True)
    with pytest.raises(ValueError, match="irr: "):
        npf.irr([100, 100], raise_exceptions=True)
    assert math.isnan(npf.rate(10, 0, 1000, 1000))
    with pytest.raises(ValueError, match="rate: "):
        npf.rate(10, 0, 1000, 1000, raise_on_error=True)


def test_irr_of_rows_is_the_irr_of_each_row():
    rows = np.array([[-100, 39, 59, 55, 20], [-100, 0, 0, 74, 0], [100, 100, 1, 1, 1]], dtype=float)
    out = npf.irr(rows, threads=2)
    np.testing.assert_array_equal(out[:2], [npf.irr(rows[0]), npf.irr(rows[1])])
    assert math.isnan(out[2])


def test_schedule_has_its_fields():
    s = npf.amortization_schedule(0.01, 12, 1000)
    assert s.dtype.names == ("period", "payment", "interest", "principal", "balance")
    assert s["period"].tolist() == list(range(1, 13))
    assert npf.amortization_schedule(0.01, 0, 1000).size == 0
    with pytest.raises(TypeError):
        npf.amortization_schedule(0.01, "12", 1000)
    with pytest.raises(ValueError):
        npf.amortization_schedule(0.01, 12.5, 1000)


def test_cents_schedule_is_whole_cents_and_ends_at_zero():
    s = npf.amortization_schedule(0.0824 / 12, 12, 2500, cents=True)
    for field in ("payment", "interest", "principal", "balance"):
        np.testing.assert_array_equal(s[field], np.round(s[field], 2))
    assert s["balance"][-1] == 0.0
    assert s["payment"][0] == round(float(npf.pmt(0.0824 / 12, 12, 2500)), 2)
    assert round(sum(s["principal"]), 2) == -2500.0


def test_dates_of_wrong_type_or_shape_are_refused():
    with pytest.raises(TypeError):
        npf.xnpv(0.1, [1, 2], ["2020-01-01", "2021-01-01"])
    with pytest.raises(ValueError):
        npf.xnpv(0.1, [1, 2, 3], [0, 1])


@pytest.mark.parametrize("function, args", [
    (npf.fv, (0.05, 10, -100, -100, "begin")), (npf.pv, (0.05, 10, -100, 1000)), (npf.pmt, (0.0, 10, 1000)),
    (npf.nper, (0.07 / 12, -150, 8000)), (npf.ipmt, (0.01, 3, 12, 1000)), (npf.ppmt, (0.01, 3, 12, 1000, 0, 1)),
    (npf.rate, (10, 0, -3500, 10000)), (npf.commands.bond_price, (1000, 0.05, 0.06, 10))])
def test_plain_numbers_and_0d_arrays_give_the_same_bits(function, args):
    plain = function(*args)
    arrays = function(*(np.asarray(a) for a in args))
    assert isinstance(plain, np.float64) and isinstance(arrays, np.float64)
    assert np.asarray(plain).tobytes() == np.asarray(arrays).tobytes()


def test_rows_of_dated_flows_share_one_row_of_dates():
    rows = np.array([SPREADSHEET_FLOWS, [-5000, 1000, 2000, 1000, 2000]], dtype=float)
    np.testing.assert_array_equal(npf.xirr(rows, SPREADSHEET_DATES),
                                  [npf.xirr(rows[0], SPREADSHEET_DATES), npf.xirr(rows[1], SPREADSHEET_DATES)])
    assert npf.xnpv([0.05, 0.09], rows, SPREADSHEET_DATES).shape == (2, 2)
