"""zelkora_finance.sheet: the table of cases every surface answers
(tests/sheet/cases.txt, dates given as datetime.date), and what Python adds:
broadcasting, date types, SheetError, signatures."""
import datetime
import inspect
import math
import pathlib
import re

import numpy as np
import pytest

from zelkora_finance import sheet

CASES = pathlib.Path(__file__).resolve().parents[2] / "tests" / "sheet" / "cases.txt"


def parse_value(text):
    text = text.strip()
    m = re.fullmatch(r"DATE\((\d+),\s*(\d+),\s*(\d+)\)", text)
    if m:
        return datetime.date(*map(int, m.groups()))
    if text in ("TRUE", "FALSE"):
        return text == "TRUE"
    if text.startswith("{"):
        return [parse_value(t) for t in text[1:-1].split(";")]
    return float(text)


def split_arguments(text):
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "({":
            depth += 1
        elif ch in ")}":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current)
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current)
    return [parse_value(p) for p in parts]


def rows():
    for number, line in enumerate(CASES.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        call, expected = line.rsplit("=", 1)
        name, arguments = call.strip().split("(", 1)
        yield pytest.param(name, split_arguments(arguments.rstrip().rstrip(")")), expected.strip(),
                           id=f"{name}-line{number}")


@pytest.mark.parametrize("name,args,expected", rows())
def test_table(name, args, expected):
    f = getattr(sheet, name)
    if expected.startswith("#"):
        with pytest.raises(sheet.SheetError) as e:
            f(*args)
        assert e.value.code == expected
        return
    got = f(*args)
    assert isinstance(got, float)
    digits = expected.split(".")[1] if "." in expected else ""
    if len(expected.replace("-", "").replace(".", "").lstrip("0")) >= 17:
        assert got == float(expected)
    else:
        assert abs(got - float(expected)) <= 0.5 * 10 ** -len(digits) * (1 + 1e-9)


def test_arrays_broadcast_and_match_scalars():
    rates = np.array([0.05, 0.0575, 0.06])
    bases = np.array([[0], [1], [4]])
    got = sheet.PRICE(39493, 43054, rates, 0.065, 100, 2, bases)
    assert got.shape == (3, 3)
    for i in range(3):
        for j in range(3):
            assert got[i, j] == sheet.PRICE(39493, 43054, float(rates[j]), 0.065, 100, 2, int(bases[i, 0]))


def test_date_types_agree_and_times_of_day_are_dropped():
    d = sheet.COUPNCD(datetime.date(2011, 1, 25), datetime.date(2011, 11, 15), 2, 1)
    assert d == 40678.0
    assert sheet.COUPNCD(40568.9, np.datetime64("2011-11-15"), 2, 1) == d
    assert sheet.COUPNCD(datetime.datetime(2011, 1, 25, 23, 59), 40862, 2.7, 1.2) == d
    dates = np.array(["2011-01-25", "2011-02-25"], dtype="datetime64[D]")
    assert list(sheet.COUPDAYBS(dates, 40862, 2, 1)) == [71.0, 102.0]


def test_errors_are_value_errors_with_the_code():
    with pytest.raises(ValueError):
        sheet.PRICE(43054, 39493, 0.0575, 0.065, 100, 2)
    with pytest.raises(sheet.SheetError) as e:
        sheet.PRICE("2008-02-15", 43054, 0.0575, 0.065, 100, 2)
    assert e.value.code == "#VALUE!"
    with pytest.raises(sheet.SheetError) as e:
        sheet.PRICE(39493, 43054, np.array([0.05, -1.0]), 0.065, 100, 2)
    assert e.value.code == "#NUM!"
    with pytest.raises(sheet.SheetError) as e:
        sheet.XIRR([-100, 110], [40000])
    assert e.value.code == "#NUM!"
    with pytest.raises(sheet.SheetError) as e:
        sheet.NPV(0.1, [1, "x"])
    assert e.value.code == "#VALUE!"


def test_signatures_are_the_spreadsheets():
    assert str(inspect.signature(sheet.PRICE)) == "(settlement, maturity, rate, yld, redemption, frequency, basis=0)"
    assert str(inspect.signature(sheet.ACCRINT)) == (
        "(issue, first_interest, settlement, rate, par, frequency, basis=0, calc_method=True)")
    assert str(inspect.signature(sheet.RATE)) == "(nper, pmt, pv, fv=0, type=0, guess=0.1)"
    assert str(inspect.signature(sheet.XIRR)) == "(values, dates, guess=0.1)"
    assert sheet.NPV(0.1, -100, 50, 60) == sheet.NPV(0.1, [-100, 50, 60])
    assert math.isclose(sheet.NPV(0.1, [-100, 50, 60]), -100 / 1.1 + 50 / 1.1**2 + 60 / 1.1**3)
