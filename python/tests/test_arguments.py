"""What a careless or hostile caller meets: each wrong argument gets an error
that names it (the package's own, not the binding's or the interpreter's),
and each odd but valid one a sound answer. One row per fault once met."""

import datetime

import numpy as np
import pytest

import zelkora_finance as npf

FLOWS = [-100.0, 60.0, 60.0]
DAYS = [0, 365, 730]
U63 = np.uint64(2 ** 63 - 400)  # days on both sides of 2**63

# (what, call, exception, message): the call must raise exception, its text matching message.
REFUSED = [
    ("status beyond an int", lambda: npf.status_text(2 ** 40), ValueError, "is no status"),
    ("mirr with a NaN flow", lambda: npf.mirr([-100, np.nan, 200], 0.1, 0.1, raise_on_error=True),
     ValueError, "mirr: not a finite number"),
    ("mirr with an infinite rate", lambda: npf.mirr(FLOWS, np.inf, 0.1, raise_on_error=True),
     ValueError, "mirr: not a finite number"),
    ("xirr of no flows", lambda: npf.xirr([], [], raise_on_error=True), ValueError, "xirr: too few flows"),
    ("a uint64 day 2**64 - 1 days after the first",
     lambda: npf.xirr([-100, 110], np.array([0, 2 ** 64 - 1], np.uint64), raise_on_error=True),
     ValueError, "xirr: bad argument"),
    ("a schedule of infinitely many periods", lambda: npf.amortization_schedule(0.01, np.inf, 1000),
     ValueError, "1,000,000 periods"),
    ("a schedule of 20 million periods", lambda: npf.amortization_schedule(0.01, 20_000_000, 1000),
     ValueError, "1,000,000 periods"),
    ("a schedule of 2e8 periods", lambda: npf.amortization_schedule(0.01, 2e8, 1000), ValueError, "1,000,000"),
    ("a schedule of NaN periods", lambda: npf.amortization_schedule(0.01, np.nan, 1000), ValueError, "whole"),
    ("a str in an object array", lambda: npf.pv(np.array(["0.05"], dtype=object), 10, -100), TypeError, "rate"),
    ("None in an object array", lambda: npf.fv(0.05, np.array([10, None], dtype=object), -100, 0), TypeError,
     "nper"),
    ("a schedule's rate as a str", lambda: npf.amortization_schedule("0.01", 3, 1000), TypeError, "rate"),
    ("a schedule's pv as a str", lambda: npf.amortization_schedule(0.01, 3, "1000"), TypeError, "pv"),
    ("cents as a str", lambda: npf.amortization_schedule(0.01, 3, 1000, cents="False"), TypeError, "cents"),
    ("cents as an int", lambda: npf.amortization_schedule(0.01, 3, 1000, cents=1), TypeError, "cents"),
    ("mirr's rates as str", lambda: npf.mirr(FLOWS, "0.1", "0.1"), TypeError, "finance_rate"),
    ("xirr's guess as a str", lambda: npf.xirr(FLOWS, DAYS, guess="0.1"), TypeError, "guess"),
    ("xirr's guess as a str, dates as objects",
     lambda: npf.xirr(FLOWS, [datetime.date(2020, 1, 1 + k) for k in range(3)], guess="0.1"), TypeError, "guess"),
    ("irr of a masked array", lambda: npf.irr(np.ma.array(FLOWS, mask=[0, 1, 0])), TypeError, "masked"),
    ("npv of a masked array", lambda: npf.npv(0.1, np.ma.array(FLOWS, mask=[0, 1, 0])), TypeError, "masked"),
    ("a complex rate", lambda: npf.pv(np.array([0.05 + 1j]), 10, -100), TypeError, "rate"),
]


@pytest.mark.parametrize("call, exception, message", [row[1:] for row in REFUSED], ids=[row[0] for row in REFUSED])
def test_a_wrong_argument_is_refused_by_name(call, exception, message):
    with pytest.raises(exception, match=message):
        call()


def same_bits(a, b):
    return np.asarray(a, np.float64).tobytes() == np.asarray(b, np.float64).tobytes()


def nan(x):
    return bool(np.isnan(x))


# (what, call, check): the call answers, and check(answer) holds.
ANSWERED = [
    ("threads=2**31 on an array", lambda: npf.pmt(np.full(5, 0.05), 10, 1000, threads=2 ** 31),
     lambda out: same_bits(out, npf.pmt(np.full(5, 0.05), 10, 1000))),
    ("threads=2**31 on numbers", lambda: npf.pmt(0.05, 10, 1000, threads=2 ** 31),
     lambda out: out == npf.pmt(0.05, 10, 1000)),
    ("threads=2**31 for irr", lambda: npf.irr(np.array(FLOWS), threads=2 ** 31),
     lambda out: out == npf.irr(FLOWS)),
    ("threads=2**31 for calc_lines", lambda: npf.calc_lines(["roi 150 100"], threads=2 ** 31),
     lambda out: out == ["Return on Investment: 50.00 (ROI percentage)"]),
    # uint64 days beyond 2**63 are differences like any others, not wrapped into negative ones.
    ("uint64 days across 2**63", lambda: npf.xirr(FLOWS, np.array(DAYS, np.uint64) + U63),
     lambda out: out == npf.xirr(FLOWS, DAYS)),
    ("uint64 days across 2**63 in xnpv", lambda: npf.xnpv(0.1, FLOWS, np.array(DAYS, np.uint64) + U63),
     lambda out: out == npf.xnpv(0.1, FLOWS, DAYS)),
    ("int64 days at both ends", lambda: npf.xnpv(0.1, FLOWS, np.array([-2 ** 63, 0, 2 ** 63 - 1], np.int64)),
     nan),
    ("xnpv of no flows", lambda: npf.xnpv(0.1, [], []), nan),
    ("xirr of no flows", lambda: npf.xirr([], []), nan),
    # An int beyond the doubles is the double it rounds to: an infinity of its sign.
    ("an int beyond the doubles", lambda: npf.pv(0.05, 10, 10 ** 400), lambda out: out == -np.inf),
    ("ints beyond the doubles in a list", lambda: npf.pv(0.05, 10, [10 ** 400, -10 ** 400]),
     lambda out: out.tolist() == [-np.inf, np.inf]),
    ("a lone surrogate reads as '?'", lambda: npf.calc_finance("fv 100 0.05 \ud800"),
     lambda out: out == npf.calc_finance("fv 100 0.05 ?")),
    ("a lone surrogate among lines", lambda: npf.calc_lines(["pv \udfff 1 2", "roi 150 100"]),
     lambda out: out == npf.calc_lines(["pv ? 1 2", "roi 150 100"])),
    ("a schedule of the most periods", lambda: npf.amortization_schedule(0.01, npf._core.MAX_FLOWS, 1000),
     lambda out: out.size == npf._core.MAX_FLOWS),
    ("cents as NumPy's bool", lambda: npf.amortization_schedule(0.01, 3, 1000, cents=np.True_),
     lambda out: out["payment"].tolist() == [-340.02, -340.02, -340.03]),
]


@pytest.mark.parametrize("call, check", [row[1:] for row in ANSWERED], ids=[row[0] for row in ANSWERED])
def test_an_odd_argument_gets_a_sound_answer(call, check):
    assert check(call())
