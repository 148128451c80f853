"""The element-wise functions are NumPy ufuncs: out=, where=, casting, 0-d
arrays, masked arrays and threads behave as NumPy defines them, and every
path (plain numbers, the ufunc, the threads) gives the same bits."""

import datetime

import numpy as np
import pytest

import zelkora_finance as npf

RNG = np.random.default_rng(23)
RATE = RNG.uniform(-0.05, 0.2, 40_000)
NPER = RNG.integers(1, 400, 40_000).astype(np.float64)
CASES = [  # function, its operands (when last), and the ufunc itself
    (npf.fv, (RATE, NPER, -100.0, 1000.0, 0), npf._core.fv),
    (npf.pv, (RATE, NPER, -100.0, 1000.0, 1), npf._core.pv),
    (npf.pmt, (RATE, NPER, 1000.0, 0.0, 0), npf._core.pmt),
    (npf.nper, (RATE, -100.0, 1000.0, 0.0, 0), npf._core.nper),
    (npf.ipmt, (RATE, 3.0, NPER, 1000.0, 0.0, 1), npf._core.ipmt),
    (npf.ppmt, (RATE, 3.0, NPER, 1000.0, 0.0, 0), npf._core.ppmt),
]
IDS = [c[0].__name__ for c in CASES]


@pytest.mark.parametrize("function, args, ufunc", CASES, ids=IDS)
def test_the_function_is_its_ufunc_on_every_path(function, args, ufunc):
    assert isinstance(ufunc, np.ufunc) and ufunc.nin == len(args)
    expected = ufunc(*args)
    np.testing.assert_array_equal(function(*args), expected)
    np.testing.assert_array_equal(function(*args, threads=4), expected)
    # Plain numbers take the path that builds no array: same bits.
    for i in (0, 7, 39_999):
        plain = [float(a[i]) if isinstance(a, np.ndarray) else a for a in args]
        assert np.asarray(function(*plain)).tobytes() == expected[i].tobytes()


@pytest.mark.parametrize("threads", [1, 3])
@pytest.mark.parametrize("function, args, ufunc", CASES, ids=IDS)
def test_out_and_where_are_numpys(function, args, ufunc, threads):
    expected = ufunc(*args)
    out = np.full(RATE.size, -7.0)
    assert function(*args, out=out, threads=threads) is out
    np.testing.assert_array_equal(out, expected)
    out = np.full(RATE.size, -7.0)
    where = RATE > 0.1
    function(*args, out=out, where=where, threads=threads)
    np.testing.assert_array_equal(out, np.where(where, expected, -7.0))
    # A strided float32 view as out: cast as NumPy casts it.
    wide = np.zeros((RATE.size, 2), np.float32)
    function(*args, out=wide[:, 1], threads=threads)
    np.testing.assert_array_equal(wide[:, 1], expected.astype(np.float32))
    assert not wide[:, 0].any()


@pytest.mark.parametrize("threads", [1, 2])
def test_masked_arrays_keep_their_mask(threads):
    rate = np.ma.array(RATE[:6], mask=[0, 1, 0, 0, 1, 0])
    out = npf.pmt(rate, 12, 1000, threads=threads)
    assert isinstance(out, np.ma.MaskedArray)
    np.testing.assert_array_equal(out.mask, rate.mask)
    np.testing.assert_array_equal(out.compressed(), npf.pmt(rate.compressed(), 12, 1000))


@pytest.mark.parametrize("dtype", [np.float32, np.float16, np.int32, np.uint64, np.bool_, ">f8", np.longdouble])
def test_other_dtypes_are_cast_to_float64(dtype):
    nper = np.array([1, 12, 60]).astype(dtype)
    expected = npf.fv(0.01, nper.astype(np.float64), -100, 0)
    out = npf.fv(0.01, nper, -100, 0)
    assert out.dtype == np.float64
    np.testing.assert_array_equal(out, expected)


def test_0d_arrays_and_numpy_scalars_give_numpy_float64():
    for args in [(np.array(0.05), 10, -100), (np.float32(0.05), np.int64(10), -100), (0.05, 10, np.array(-100))]:
        out = npf.pv(*args)
        assert type(out) is np.float64
        assert out == npf.pv(float(args[0]), 10, -100.0)
    value, status = npf._core.rate(10, 0, -3500, 10000, 0, 0.1)
    assert type(value) is np.float64 and status == 0


def test_threads_split_any_layout_to_the_same_bits():
    rate = RATE.reshape(200, 200)
    expected = npf.fv(rate, NPER.reshape(200, 200), -100, 1000)
    np.testing.assert_array_equal(npf.fv(rate.T, NPER.reshape(200, 200).T, -100, 1000, threads=5), expected.T)
    np.testing.assert_array_equal(npf.fv(rate[:, :1], NPER[:200], -100, 1000, threads=5),
                                  npf.fv(rate[:, :1], NPER[:200], -100, 1000))
    values, statuses = npf._core.threaded(npf._core.rate, (NPER, -10.0, 1000.0, 0.0, 0.0, 0.1), None, 4)
    np.testing.assert_array_equal(values, npf.rate(NPER, -10, 1000, 0))
    assert statuses.dtype == np.uint8


@pytest.mark.parametrize("flows, dates", [
    ([-100.0, 39, 59, 55, 20], None), ([-100, 100, 0, -7], None), ([1.0, -1, 1], None),
    ([-100, 230, -132], None),
    ([-10000, 2750, 4250, 3250, 2750], [datetime.date(2008, 1, 1), datetime.date(2008, 3, 1),
                                         datetime.date(2008, 10, 30), datetime.date(2009, 2, 15),
                                         datetime.date(2009, 4, 1)]),
    ([-100, 60, 60], [datetime.date(1, 1, 1), datetime.date(1600, 2, 29), datetime.date(9999, 12, 31)]),
    ([-100, 60, 60], [10 ** 6, 10 ** 6 + 365, 10 ** 6 + 700])])
def test_lists_give_the_bits_of_arrays(flows, dates):
    """npv, irr and xirr on lists of plain numbers (and dates) take a path that
    builds no array: the same answers as arrays give."""
    if dates is None:
        assert np.asarray(npf.npv(0.05, flows)).tobytes() == np.asarray(npf.npv(0.05, np.array(flows))).tobytes()
        for guess in (None, -0.6, 0.5):
            assert (np.asarray(npf.irr(flows, guess)).tobytes() ==
                    np.asarray(npf.irr(np.array(flows), guess)).tobytes())
    else:
        array_dates = np.array(dates, dtype="datetime64[D]") if isinstance(dates[0], datetime.date) else dates
        expected = npf.xirr(np.array(flows, dtype=float), np.array(array_dates))
        assert np.asarray(npf.xirr(flows, dates)).tobytes() == np.asarray(expected).tobytes()
