"""The spreadsheet's financial functions: ``from zelkora_finance import sheet``.

    >>> from zelkora_finance import sheet
    >>> import datetime
    >>> round(sheet.PRICE(datetime.date(2008, 2, 15), datetime.date(2017, 11, 15), 0.0575, 0.065, 100, 2), 5)
    94.63436
    >>> sheet.NPV(0.1, [-10000, 3000, 4200, 6800])
    1188.4434123352207

Each function has the spreadsheet's name in capitals, its arguments in its
order with their names in snake_case, and its defaults. Dates are
spreadsheet serial numbers (days since 1899-12-30: 45292 is 2024-01-01),
``datetime.date``/``datetime.datetime`` or NumPy ``datetime64``; a fraction
of a day is dropped, and so are the fractions of basis, frequency and the
other whole-number arguments. Scalars give a float; NumPy arrays (and
sequences, outside the list arguments) broadcast and give an array.

Where the spreadsheet gives an error value the call raises ``SheetError``
(a ``ValueError``) whose ``.code`` is its text: ``"#NUM!"`` for a number
outside the function's domain or a solver without a root, ``"#VALUE!"`` for
what is not a number or a date, ``"#DIV/0!"`` where the definition divides by
zero. Over arrays, the first element in order with an error decides.

The computation is the C library's (``<ZelkoraCalculatorFinance/sheet.h>``);
docs/sheet.md states each function's formula, errors and accuracy.
"""
import datetime as _datetime
import numbers as _numbers

import numpy as _np

from . import _sheet

__all__ = ["SheetError"]

_EPOCH_DATE = _datetime.date(1899, 12, 30)
_EPOCH_DATETIME = _datetime.datetime(1899, 12, 30)
_EPOCH64 = _np.datetime64("1899-12-30", "D")


class SheetError(ValueError):
    """A spreadsheet error value: ``.code`` is "#NUM!", "#VALUE!" or "#DIV/0!"."""

    def __init__(self, code, function=None):
        super().__init__(code if function is None else f"{function}: {code}")
        self.code = code


def _value_error(name):
    return SheetError("#VALUE!", name)


def _serial(x, name):
    """A date (or an array of them) as float serials."""
    if isinstance(x, _datetime.datetime):
        return (x.replace(tzinfo=None) - _EPOCH_DATETIME).total_seconds() / 86400.0
    if isinstance(x, _datetime.date):
        return float((x - _EPOCH_DATE).days)
    if isinstance(x, _np.datetime64) or (isinstance(x, _np.ndarray) and x.dtype.kind == "M"):
        return (_np.asarray(x).astype("datetime64[D]") - _EPOCH64).astype(_np.float64)
    if isinstance(x, (list, tuple)) and any(isinstance(e, _datetime.date) for e in x):
        return _np.array([_serial(e, name) for e in x], dtype=_np.float64)
    return _number(x, name)


def _number(x, name):
    if isinstance(x, (bool, _np.bool_)):
        return float(x)
    if isinstance(x, _numbers.Real):
        return float(x)
    if isinstance(x, (str, bytes)) or x is None:
        raise _value_error(name)
    try:
        a = _np.asarray(x)
    except (TypeError, ValueError):
        raise _value_error(name) from None
    if a.dtype.kind not in "biuf":
        raise _value_error(name)
    return a.astype(_np.float64)


def _raise_for(code, name):
    raise SheetError(_sheet.error_text(int(code)), name)


def _scalar(name, params, values):
    args = []
    for (pname, kind, _), v in zip(params, values):
        args.append(_serial(v, name) if kind == "date" else _number(v, name))
    if all(isinstance(a, float) for a in args):
        out, errors = _sheet.call(name, [_np.array([a]) for a in args])
        if errors[0]:
            _raise_for(errors[0], name)
        return float(out[0])
    arrays = _np.broadcast_arrays(*[_np.asarray(a, dtype=_np.float64) for a in args])
    shape = arrays[0].shape
    out, errors = _sheet.call(name, [_np.ascontiguousarray(a).ravel() for a in arrays])
    bad = _np.flatnonzero(errors)
    if bad.size:
        _raise_for(errors[bad[0]], name)
    return out.reshape(shape)


def _flows(values, name):
    """A list argument as a contiguous float64 array (nested sequences flattened)."""
    if isinstance(values, (str, bytes)):
        raise _value_error(name)
    try:
        a = _np.asarray(values)
    except (TypeError, ValueError):
        raise _value_error(name) from None
    if a.dtype == object:
        try:
            a = _np.array([_number(v, name) for v in _np.ravel(a)], dtype=_np.float64)
        except (TypeError, ValueError):
            raise _value_error(name) from None
    if a.dtype.kind not in "biuf":
        raise _value_error(name)
    return _np.ascontiguousarray(a, dtype=_np.float64).ravel()


def _dates(dates, name):
    if isinstance(dates, _np.ndarray) and dates.dtype.kind == "M":
        serials = _serial(dates, name)
    else:
        serials = _np.array([_serial(d, name) for d in dates], dtype=_np.float64)
    serials = _np.asarray(serials, dtype=_np.float64).ravel()
    if not _np.all(_np.isfinite(serials)):
        raise _value_error(name)
    # Spreadsheets drop a time of day; a serial outside the dates is #NUM!.
    serials = _np.trunc(serials)
    if serials.size and (serials.min() < 0 or serials.max() > 2958465):
        raise SheetError("#NUM!", name)
    return serials.astype(_np.int64)


def _answer(pair, name):
    value, code = pair
    if code:
        _raise_for(code, name)
    return value


def NPV(rate, *values):
    """sum of values[i] / (1 + rate)^(i + 1): NPV(0.1, [-100, 50, 60]) or NPV(0.1, -100, 50, 60)."""
    flows = _np.concatenate([_flows(v, "NPV") for v in values]) if values else _np.zeros(0)
    return _answer(_sheet.NPV(_number(rate, "NPV"), flows), "NPV")


def IRR(values, guess=0.1):
    """The rate where the flows at periods 0, 1, ... balance, the root nearest guess."""
    return _answer(_sheet.IRR(_flows(values, "IRR"), _number(guess, "IRR")), "IRR")


def MIRR(values, finance_rate, reinvest_rate):
    """The modified internal rate of return."""
    return _answer(_sheet.MIRR(_flows(values, "MIRR"), _number(finance_rate, "MIRR"),
                               _number(reinvest_rate, "MIRR")), "MIRR")


def XNPV(rate, values, dates):
    """sum of values[i] / (1 + rate)^((dates[i] - dates[0]) / 365)."""
    v, d = _flows(values, "XNPV"), _dates(dates, "XNPV")
    if v.size != d.size:
        raise SheetError("#NUM!", "XNPV")
    return _answer(_sheet.XNPV(_number(rate, "XNPV"), v, d), "XNPV")


def XIRR(values, dates, guess=0.1):
    """The rate where XNPV is zero, the root nearest guess."""
    v, d = _flows(values, "XIRR"), _dates(dates, "XIRR")
    if v.size != d.size:
        raise SheetError("#NUM!", "XIRR")
    return _answer(_sheet.XIRR(v, d, _number(guess, "XIRR")), "XIRR")


def FVSCHEDULE(principal, schedule):
    """principal (1 + schedule[0]) (1 + schedule[1]) ..."""
    return _answer(_sheet.FVSCHEDULE(_number(principal, "FVSCHEDULE"), _flows(schedule, "FVSCHEDULE")), "FVSCHEDULE")


# Each scalar function: its arguments in order, (name, kind, default): kind
# "date" for a date, "number" and "flag" for numbers; a default as the
# spreadsheet's, None where the argument is required.
_FUNCTIONS = {
    'YEARFRAC': (('start_date', 'date', None), ('end_date', 'date', None), ('basis', 'number', '0'),),
    'COUPDAYBS': (('settlement', 'date', None), ('maturity', 'date', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'COUPDAYS': (('settlement', 'date', None), ('maturity', 'date', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'COUPDAYSNC': (('settlement', 'date', None), ('maturity', 'date', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'COUPNCD': (('settlement', 'date', None), ('maturity', 'date', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'COUPNUM': (('settlement', 'date', None), ('maturity', 'date', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'COUPPCD': (('settlement', 'date', None), ('maturity', 'date', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'PRICE': (('settlement', 'date', None), ('maturity', 'date', None), ('rate', 'number', None), ('yld', 'number', None), ('redemption', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'YIELD': (('settlement', 'date', None), ('maturity', 'date', None), ('rate', 'number', None), ('pr', 'number', None), ('redemption', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'DURATION': (('settlement', 'date', None), ('maturity', 'date', None), ('coupon', 'number', None), ('yld', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'MDURATION': (('settlement', 'date', None), ('maturity', 'date', None), ('coupon', 'number', None), ('yld', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'ACCRINT': (('issue', 'date', None), ('first_interest', 'date', None), ('settlement', 'date', None), ('rate', 'number', None), ('par', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'), ('calc_method', 'flag', 'True'),),
    'ACCRINTM': (('issue', 'date', None), ('settlement', 'date', None), ('rate', 'number', None), ('par', 'number', None), ('basis', 'number', '0'),),
    'ODDFPRICE': (('settlement', 'date', None), ('maturity', 'date', None), ('issue', 'date', None), ('first_coupon', 'date', None), ('rate', 'number', None), ('yld', 'number', None), ('redemption', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'ODDFYIELD': (('settlement', 'date', None), ('maturity', 'date', None), ('issue', 'date', None), ('first_coupon', 'date', None), ('rate', 'number', None), ('pr', 'number', None), ('redemption', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'ODDLPRICE': (('settlement', 'date', None), ('maturity', 'date', None), ('last_interest', 'date', None), ('rate', 'number', None), ('yld', 'number', None), ('redemption', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'ODDLYIELD': (('settlement', 'date', None), ('maturity', 'date', None), ('last_interest', 'date', None), ('rate', 'number', None), ('pr', 'number', None), ('redemption', 'number', None), ('frequency', 'number', None), ('basis', 'number', '0'),),
    'DISC': (('settlement', 'date', None), ('maturity', 'date', None), ('pr', 'number', None), ('redemption', 'number', None), ('basis', 'number', '0'),),
    'INTRATE': (('settlement', 'date', None), ('maturity', 'date', None), ('investment', 'number', None), ('redemption', 'number', None), ('basis', 'number', '0'),),
    'RECEIVED': (('settlement', 'date', None), ('maturity', 'date', None), ('investment', 'number', None), ('discount', 'number', None), ('basis', 'number', '0'),),
    'PRICEDISC': (('settlement', 'date', None), ('maturity', 'date', None), ('discount', 'number', None), ('redemption', 'number', None), ('basis', 'number', '0'),),
    'YIELDDISC': (('settlement', 'date', None), ('maturity', 'date', None), ('pr', 'number', None), ('redemption', 'number', None), ('basis', 'number', '0'),),
    'PRICEMAT': (('settlement', 'date', None), ('maturity', 'date', None), ('issue', 'date', None), ('rate', 'number', None), ('yld', 'number', None), ('basis', 'number', '0'),),
    'YIELDMAT': (('settlement', 'date', None), ('maturity', 'date', None), ('issue', 'date', None), ('rate', 'number', None), ('pr', 'number', None), ('basis', 'number', '0'),),
    'TBILLEQ': (('settlement', 'date', None), ('maturity', 'date', None), ('discount', 'number', None),),
    'TBILLPRICE': (('settlement', 'date', None), ('maturity', 'date', None), ('discount', 'number', None),),
    'TBILLYIELD': (('settlement', 'date', None), ('maturity', 'date', None), ('pr', 'number', None),),
    'SLN': (('cost', 'number', None), ('salvage', 'number', None), ('life', 'number', None),),
    'SYD': (('cost', 'number', None), ('salvage', 'number', None), ('life', 'number', None), ('per', 'number', None),),
    'DB': (('cost', 'number', None), ('salvage', 'number', None), ('life', 'number', None), ('period', 'number', None), ('month', 'number', '12'),),
    'DDB': (('cost', 'number', None), ('salvage', 'number', None), ('life', 'number', None), ('period', 'number', None), ('factor', 'number', '2'),),
    'VDB': (('cost', 'number', None), ('salvage', 'number', None), ('life', 'number', None), ('start_period', 'number', None), ('end_period', 'number', None), ('factor', 'number', '2'), ('no_switch', 'flag', 'False'),),
    'AMORLINC': (('cost', 'number', None), ('date_purchased', 'date', None), ('first_period', 'date', None), ('salvage', 'number', None), ('period', 'number', None), ('rate', 'number', None), ('basis', 'number', '0'),),
    'AMORDEGRC': (('cost', 'number', None), ('date_purchased', 'date', None), ('first_period', 'date', None), ('salvage', 'number', None), ('period', 'number', None), ('rate', 'number', None), ('basis', 'number', '0'),),
    'FV': (('rate', 'number', None), ('nper', 'number', None), ('pmt', 'number', None), ('pv', 'number', '0'), ('type', 'number', '0'),),
    'PV': (('rate', 'number', None), ('nper', 'number', None), ('pmt', 'number', None), ('fv', 'number', '0'), ('type', 'number', '0'),),
    'PMT': (('rate', 'number', None), ('nper', 'number', None), ('pv', 'number', None), ('fv', 'number', '0'), ('type', 'number', '0'),),
    'NPER': (('rate', 'number', None), ('pmt', 'number', None), ('pv', 'number', None), ('fv', 'number', '0'), ('type', 'number', '0'),),
    'IPMT': (('rate', 'number', None), ('per', 'number', None), ('nper', 'number', None), ('pv', 'number', None), ('fv', 'number', '0'), ('type', 'number', '0'),),
    'PPMT': (('rate', 'number', None), ('per', 'number', None), ('nper', 'number', None), ('pv', 'number', None), ('fv', 'number', '0'), ('type', 'number', '0'),),
    'RATE': (('nper', 'number', None), ('pmt', 'number', None), ('pv', 'number', None), ('fv', 'number', '0'), ('type', 'number', '0'), ('guess', 'number', '0.1'),),
    'CUMIPMT': (('rate', 'number', None), ('nper', 'number', None), ('pv', 'number', None), ('start_period', 'number', None), ('end_period', 'number', None), ('type', 'number', None),),
    'CUMPRINC': (('rate', 'number', None), ('nper', 'number', None), ('pv', 'number', None), ('start_period', 'number', None), ('end_period', 'number', None), ('type', 'number', None),),
    'ISPMT': (('rate', 'number', None), ('per', 'number', None), ('nper', 'number', None), ('pv', 'number', None),),
    'PDURATION': (('rate', 'number', None), ('pv', 'number', None), ('fv', 'number', None),),
    'RRI': (('nper', 'number', None), ('pv', 'number', None), ('fv', 'number', None),),
    'EFFECT': (('nominal_rate', 'number', None), ('npery', 'number', None),),
    'NOMINAL': (('effect_rate', 'number', None), ('npery', 'number', None),),
    'DOLLARDE': (('fractional_dollar', 'number', None), ('fraction', 'number', None),),
    'DOLLARFR': (('decimal_dollar', 'number', None), ('fraction', 'number', None),),
}


def _define(name, params):
    signature = ", ".join(p if d is None else f"{p}={d}" for p, _, d in params)
    names = ", ".join(p for p, _, _ in params)
    source = f"def {name}({signature}):\n    return _scalar({name!r}, _FUNCTIONS[{name!r}], ({names},))\n"
    scope = {"_scalar": _scalar, "_FUNCTIONS": _FUNCTIONS}
    exec(source, scope)  # a real signature for help() and inspect
    f = scope[name]
    f.__module__ = __name__
    f.__doc__ = f"The spreadsheet's {name}; see docs/sheet.md."
    return f


for _name, _params in _FUNCTIONS.items():
    globals()[_name] = _define(_name, _params)
    __all__.append(_name)
__all__ += ["NPV", "IRR", "MIRR", "XNPV", "XIRR", "FVSCHEDULE"]
del _name, _params
