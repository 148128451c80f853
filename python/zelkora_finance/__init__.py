"""Time value of money and cash flows, as numpy-financial's functions, over
the ZelkoraFinanceNumbers library.

``import zelkora_finance as npf`` runs code written for numpy-financial:
the same functions, argument names, order and defaults, the same signs
(money paid out is negative), NumPy broadcasting, and NaN where
numpy-financial answers NaN. Every loop runs in C++ with the GIL released;
``threads=`` splits a large array over several threads.

Beside numpy-financial's ten: xnpv and xirr (dated flows, as spreadsheets
define them), irr_all (every root), amortization_schedule, and the
calculator's own interface: calc_finance, calc_lines, help_banner and the
seventeen commands as numbers in zelkora_finance.commands.
"""

from __future__ import annotations

import datetime as _datetime
import math as _math
import numbers as _numbers

import numpy as np

from . import _core, _decimal, _roots, _shapes, _when
from ._roots import IterationsExceededError, NoRealSolutionError
from ._version import __version__

__all__ = [
    "fv", "pv", "pmt", "nper", "ipmt", "ppmt", "rate", "npv", "irr", "mirr",
    "xnpv", "xirr", "irr_all", "amortization_schedule",
    "calc_finance", "calc_lines", "help_banner", "status_text", "commands",
    "NoRealSolutionError", "IterationsExceededError",
    "__version__",
]

# zf_status: the statuses a solver can end with (numbers.h).
_OK = 0
_ONE_SIGN = 3


def status_text(status: int) -> str:
    """The library's text for a solver status, e.g. ``status_text(1) == 'no root'``."""
    return _core.status_text(int(status))


def _operand(value, name):
    """value as a float64 array (ints, bools and float32 converted exactly)."""
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError(f"{name} must be a number or an array of numbers, not {type(value).__name__}")
    try:
        array = np.asarray(value)
    except Exception as error:  # ragged lists and the like
        raise ValueError(f"{name}: {error}") from None
    if array.dtype.kind == "O":
        try:
            if any(x is None for x in array.flat):
                raise TypeError
            array = array.astype(np.float64)
        except (TypeError, ValueError):
            raise TypeError(f"{name} must be a number or an array of numbers") from None
    elif array.dtype.kind not in "biuf":
        raise TypeError(f"{name} must be a number or an array of numbers, not an array of {array.dtype}")
    return np.require(array, np.float64, "A")


# when as float64: 0.0 (end) or 1.0 (begin), as numpy-financial spells it (_when.py).
_when_operand = _when.operand


def _threads(threads):
    if isinstance(threads, bool) or not isinstance(threads, _numbers.Integral):
        raise TypeError(f"threads must be an int, not {type(threads).__name__}")
    if threads < 1:
        raise ValueError(f"threads must be at least 1, not {threads}")
    return int(threads)


def _broadcast(names, arrays):
    try:
        shape = np.broadcast_shapes(*(a.shape for a in arrays))
    except ValueError:
        shapes = ", ".join(f"{n} {a.shape}" for n, a in zip(names, arrays))
        raise ValueError(f"operands could not be broadcast together: {shapes}") from None
    return shape, [np.broadcast_to(a, shape) for a in arrays]


def _result(out):
    """A 0-d result as a NumPy float64, as numpy-financial gives a scalar."""
    return out[()] if out.ndim == 0 else out


# Plain numbers take a path without arrays: what a loop over scalars calls.
_SCALAR_TYPES = (float, int, np.float64)


def _elementwise(function, names, values, threads, status=False):
    if all(type(v) in _SCALAR_TYPES or (n == "when" and type(v) is str) for n, v in zip(names, values)):
        try:
            operands = [float(_when_operand(v)) if n == "when" else float(v) for n, v in zip(names, values)]
        except OverflowError:  # an int beyond the doubles: the array path says what it makes of it
            pass
        else:
            _threads(threads)
            value, code = _core.scalar(function, operands)
            value = np.float64(value)
            return (np.asarray(value), np.asarray(code, np.uint8)) if status else value
    arrays = [_when_operand(v) if n == "when" else _operand(v, n) for n, v in zip(names, values)]
    shape, arrays = _broadcast(names, [np.asarray(a, np.float64) for a in arrays])
    out = np.empty(shape)
    statuses = np.zeros(shape, np.uint8) if status else None
    _core.elementwise(function, arrays, out, statuses, _threads(threads))
    return (out, statuses) if status else _result(out)


def _check(function, statuses, raise_on_error, error=ValueError):
    if raise_on_error:
        bad = np.flatnonzero(np.ravel(statuses))
        if bad.size:
            raise error(f"{function}: {status_text(np.ravel(statuses)[bad[0]])}")


def fv(rate, nper, pmt, pv, when="end", *, threads=1):
    """Future value.

    The value after ``nper`` periods at ``rate`` per period of a present value
    ``pv`` and a payment ``pmt`` each period (money paid out is negative):

        rate == 0:  fv = -(pv + pmt * nper)
        otherwise:  fv = -pv * (1 + rate) ** nper
                         - pmt * (1 + rate * when) / rate * ((1 + rate) ** nper - 1)

    ``when`` is ``'end'`` (0, the default) or ``'begin'`` (1). Arguments
    broadcast as NumPy arrays do; a NumPy float64 comes back for scalars.

    >>> import zelkora_finance as npf
    >>> float(npf.fv(0.05 / 12, 10 * 12, -100, -100))
    15692.92889433582
    """
    if _decimal.wanted(rate, nper, pmt, pv):
        return _decimal.fv(rate, nper, pmt, pv, when)
    return _elementwise("fv", ("rate", "nper", "pmt", "pv", "when"), (rate, nper, pmt, pv, when), threads)


def pv(rate, nper, pmt, fv=0, when="end", *, threads=1):
    """Present value.

    What a series of ``nper`` payments ``pmt`` and a final value ``fv`` are
    worth now at ``rate`` per period:

        f  = nper if rate == 0 else (1 + rate * when) * ((1 + rate) ** nper - 1) / rate
        pv = -(fv + pmt * f) / (1 + rate) ** nper

    >>> import zelkora_finance as npf
    >>> float(npf.pv(0.05 / 12, 10 * 12, -100, 15692.93))
    -100.00067131621329
    """
    if _decimal.wanted(rate, nper, pmt, fv):
        return _decimal.pv(rate, nper, pmt, fv, when)
    return _elementwise("pv", ("rate", "nper", "pmt", "fv", "when"), (rate, nper, pmt, fv, when), threads)


def pmt(rate, nper, pv, fv=0, when="end", *, threads=1):
    """Payment per period that repays ``pv`` (and reaches ``fv``) in ``nper`` periods.

        f   = nper if rate == 0 else (1 + rate * when) * ((1 + rate) ** nper - 1) / rate
        pmt = -(fv + pv * (1 + rate) ** nper) / f

    >>> import zelkora_finance as npf
    >>> float(npf.pmt(0.075 / 12, 12 * 15, 200000))
    -1854.0247200054762
    """
    if _decimal.wanted(rate, nper, pv, fv):
        return _decimal.pmt(rate, nper, pv, fv, when)
    return _elementwise("pmt", ("rate", "nper", "pv", "fv", "when"), (rate, nper, pv, fv, when), threads)


def nper(rate, pmt, pv, fv=0, when="end", *, threads=1):
    """Number of periods for payments ``pmt`` to take ``pv`` to ``fv``.

        rate == 0:  nper = -(fv + pv) / pmt
        otherwise:  z = pmt * (1 + rate * when) / rate
                    nper = log((z - fv) / (pv + z)) / log(1 + rate)

    NaN where no number of periods reaches ``fv``. As in numpy-financial
    2.0, 1-d arguments combine as an outer product (one axis per 1-d
    argument, in their order); arrays of more axes broadcast.

    >>> import zelkora_finance as npf
    >>> round(float(npf.nper(0.07 / 12, -150, 8000)), 5)
    64.07335
    >>> npf.nper([0.05, 0.06, 0.07], [-100, -200], 1000).shape
    (3, 2)
    """
    names = ("rate", "pmt", "pv", "fv", "when")
    values = (rate, pmt, pv, fv, when)
    if any(np.ndim(v) == 1 for v in values):
        values = _shapes.outer([_when_operand(v) if n == "when" else _operand(v, n) for n, v in zip(names, values)])
    return _elementwise("nper", names, values, threads)


def ipmt(rate, per, nper, pv, fv=0, when="end", *, threads=1):
    """Interest part of the payment in period ``per`` (1 .. nper).

        ipmt = fv(rate, per - 1, pmt(rate, nper, pv, fv, when), pv, when) * rate
               (divided by 1 + rate when payments fall at the beginning; 0 in
               the first period then)

    NaN for a ``per`` outside 1 .. nper.

    >>> import zelkora_finance as npf
    >>> round(float(npf.ipmt(0.0824 / 12, 1, 12, 2500)), 2)
    -17.17
    """
    if _decimal.wanted(rate, per, nper, pv, fv):
        return _decimal.ipmt(rate, per, nper, pv, fv, when)
    return _elementwise("ipmt", ("rate", "per", "nper", "pv", "fv", "when"),
                        (rate, per, nper, pv, fv, when), threads)


def ppmt(rate, per, nper, pv, fv=0, when="end", *, threads=1):
    """Principal part of the payment in period ``per``: ``pmt - ipmt``.

        ppmt = pmt(rate, nper, pv, fv, when) - ipmt(rate, per, nper, pv, fv, when)

    >>> import zelkora_finance as npf
    >>> round(float(npf.ppmt(0.0824 / 12, 1, 12, 2500)), 2)
    -200.58
    """
    if _decimal.wanted(rate, per, nper, pv, fv):
        return _decimal.ppmt(rate, per, nper, pv, fv, when)
    return _elementwise("ppmt", ("rate", "per", "nper", "pv", "fv", "when"),
                        (rate, per, nper, pv, fv, when), threads)


def rate(nper, pmt, pv, fv, when="end", guess=None, tol=None, maxiter=100, *,
         raise_exceptions=False, raise_on_error=False, threads=1):
    """Rate per period at which ``nper`` payments ``pmt`` take ``pv`` to ``fv``.

    The root in (-1, inf) of

        fv + pv * (1 + r) ** nper + pmt * (1 + r * when) / r * ((1 + r) ** nper - 1) = 0

    nearest ``guess`` (0.1 when None). The library brackets the root and
    narrows it until it is pinned to a double, so ``tol`` and ``maxiter`` are
    accepted for numpy-financial's sake and not needed. Where there is no
    root, NaN; with ``raise_exceptions`` (or ``raise_on_error``)
    IterationsExceededError, a ValueError that names the status.

    Given Decimals, the exact root rounded to the current decimal context
    (a Decimal; NaN where there is no root).

    >>> import zelkora_finance as npf
    >>> round(float(npf.rate(10, 0, -3500, 10000)), 5)
    0.11069
    """
    del tol, maxiter
    decimal = _decimal.wanted(nper, pmt, pv, fv)
    floats = [_decimal.floats(v) if decimal else v for v in (nper, pmt, pv, fv)]
    out, statuses = _elementwise("rate", ("nper", "pmt", "pv", "fv", "when", "guess"),
                                 (*floats, when, 0.1 if guess is None else guess), threads, status=True)
    error = _roots.IterationsExceededError
    if decimal:
        out = _decimal.rate(nper, pmt, pv, fv, when, out, 0.1 if guess is None else float(guess))
        if raise_on_error or raise_exceptions:
            _check("rate", np.vectorize(lambda r: r is None, otypes=[np.uint8])(out), True, error)
        out[np.equal(out, None)] = np.nan
        return out[()] if out.ndim == 0 else out
    _check("rate", statuses, raise_on_error or raise_exceptions, error)
    return _result(out)


def _flows(values, name="values"):
    """values as a C-contiguous float64 array of rows of flows, and the rows' shape."""
    array = _operand(values, name)
    if array.ndim == 0:
        raise ValueError(f"{name} must be a sequence of cash flows, not a scalar")
    rows = array.shape[:-1]
    return np.ascontiguousarray(array.reshape(_math.prod(rows), array.shape[-1])), rows


def npv(rate, values, *, threads=1):
    """Net present value of flows at times 0, 1, 2, ... (the first not discounted).

        npv = sum over t of values[t] / (1 + rate) ** t

    ``rate`` may be an array (shape K) and ``values`` a 2-d array (M rows of
    flows): the result then has shape (K, M), as in numpy-financial. A rate
    of more axes, or values of more than two, raise ValueError. Given
    Decimals, the exact sum rounded to the current decimal context.

    >>> import zelkora_finance as npf
    >>> round(float(npf.npv(0.08, [-40_000, 5_000, 8_000, 12_000, 30_000])), 5)
    3065.22267
    """
    _shapes.check_npv(np.ndim(rate), np.ndim(values))
    if _decimal.wanted(rate, values):
        return _decimal.npv(rate, values)
    rates = _operand(rate, "rate")
    flows, rows = _flows(values)
    out = _core.npv(np.ascontiguousarray(rates.ravel()), flows, _threads(threads))
    return _result(out.reshape(rates.shape + rows))


def irr(values, guess=None, tol=1e-12, maxiter=100, raise_exceptions=False,
        selection_logic=_roots.default_selection, *, raise_on_error=False, threads=1):
    """Internal rate of return: the rate in (-1, inf) that makes ``npv`` zero.

        sum over t of values[t] / (1 + irr) ** t == 0

    With several roots, ``selection_logic`` chooses: a function given the
    real roots (a float64 array, increasing) that returns one of them. By
    default numpy-financial 2.0's choice: the smallest non-negative root, a
    negative one (the nearest zero) only when there is no other. With a
    ``guess`` (and the default selection), the root nearest it. irr_all
    gives every root. NaN when there is none, or for fewer than two flows,
    flows of one sign, NaN or inf among them; with ``raise_exceptions`` (or
    ``raise_on_error``) NoRealSolutionError, a ValueError naming the status,
    instead. Each root is the double next to the exact one, so ``tol`` and
    ``maxiter`` are accepted and not needed. A 2-d ``values`` gives one rate
    per row.

    >>> import zelkora_finance as npf
    >>> round(float(npf.irr([-100, 39, 59, 55, 20])), 5)
    0.28095
    >>> round(float(npf.irr([-1678.87, 771.96, 1814.05, 3520.30, 3552.95, 3584.99, 4789.91, -1])), 5)
    1.00427
    """
    del tol, maxiter
    if not callable(selection_logic):
        raise TypeError(f"selection_logic must be a function, not {type(selection_logic).__name__}")
    flows, rows = _flows(values)
    out, statuses = _core.irr(flows, _threads(threads))
    _check("irr", statuses, raise_on_error or raise_exceptions, _roots.NoRealSolutionError)
    if selection_logic is _roots.default_selection and guess is not None:
        selection_logic = _roots.nearest(float(guess))
    # The library's root is the one nearest zero: when it is not negative it
    # is the smallest non-negative root, the default's choice, as it is when
    # it is the only root. The other rows choose among all their roots.
    if selection_logic is _roots.default_selection:
        again = np.flatnonzero(np.less(out, 0))
    else:
        again = np.flatnonzero(statuses == _OK)
    for m in again:
        roots, _ = _core.irr_all(flows[m])
        out[m] = _roots.selected(selection_logic, roots)
    return _result(out.reshape(rows))


def mirr(values, finance_rate, reinvest_rate, *, raise_exceptions=False, raise_on_error=False, threads=1):
    """Modified internal rate of return of flows at times 0 .. n - 1.

        mirr = (|npv(reinvest_rate, positive flows)| / |npv(finance_rate, negative flows)|)
               ** (1 / (n - 1)) * (1 + reinvest_rate) - 1

    NaN when the flows are not of both signs (NoRealSolutionError, a
    ValueError, with ``raise_exceptions`` or ``raise_on_error``). A 2-d
    ``values`` gives one result per row; arrays of rates (the two of one
    shape, else ValueError) one per pair of rates, the rates' axes first.
    Given Decimals, the exact value rounded to the current decimal context.

    >>> import zelkora_finance as npf
    >>> round(float(npf.mirr([-4500, -800, 800, 800, 600, 600, 800, 800, 700, 3000], 0.08, 0.055)), 5)
    0.0666
    """
    _shapes.check_mirr_rates(np.shape(finance_rate), np.shape(reinvest_rate))
    error = _roots.NoRealSolutionError
    if _decimal.wanted(values, finance_rate, reinvest_rate):
        out = _decimal.mirr(values, finance_rate, reinvest_rate)
        missing = np.equal(out, None)
        if (raise_on_error or raise_exceptions) and missing.any():
            raise error(f"mirr: {status_text(_ONE_SIGN)}")
        out[missing] = np.nan
        return out[()] if out.ndim == 0 else out
    flows, rows = _flows(values)
    finance, reinvest = _operand(finance_rate, "finance_rate"), _operand(reinvest_rate, "reinvest_rate")
    out = np.empty(finance.shape + rows)
    view = out.reshape(finance.size, -1)
    workers = _threads(threads)
    for k, (f, r) in enumerate(zip(finance.flat, reinvest.flat)):
        view[k], statuses = _core.mirr(flows, float(f), float(r), workers)
        _check("mirr", statuses, raise_on_error or raise_exceptions, error)
    return _result(out)


def _days(dates, shape):
    """dates (datetime.date, numpy.datetime64 or day numbers) as int64 day numbers."""
    array = np.asarray(dates)
    if array.dtype.kind == "O":
        if not all(isinstance(d, _datetime.date) for d in array.flat):
            raise TypeError("dates must be datetime.date, numpy.datetime64 or whole day numbers")
        array = array.astype("datetime64[D]")
    if array.dtype.kind == "M":
        if np.isnat(array).any():
            raise ValueError("dates must not hold NaT")
        days = array.astype("datetime64[D]").astype(np.int64)
    elif array.dtype.kind in "iu":
        days = array.astype(np.int64)
    else:
        raise TypeError(f"dates must be datetime.date, numpy.datetime64 or whole day numbers, not {array.dtype}")
    if days.ndim > len(shape) or days.shape != shape[len(shape) - days.ndim:]:
        raise ValueError(f"dates {days.shape} must have the shape of values {shape} (or of one row of them)")
    days = np.broadcast_to(days, shape)
    return np.ascontiguousarray(days.reshape(_math.prod(shape[:-1]), shape[-1]))


def xnpv(rate, values, dates, *, threads=1):
    """Net present value of dated flows, as spreadsheets define XNPV (actual/365).

        xnpv = sum over i of values[i] / (1 + rate) ** ((dates[i] - dates[0]) / 365)

    ``dates`` are datetime.date, numpy.datetime64 or whole day numbers, of
    the shape of ``values`` or of one row of them (shared by every row).

    >>> import datetime, zelkora_finance as npf
    >>> d = [datetime.date(2008, 1, 1), datetime.date(2008, 3, 1), datetime.date(2008, 10, 30),
    ...      datetime.date(2009, 2, 15), datetime.date(2009, 4, 1)]
    >>> round(float(npf.xnpv(0.09, [-10000, 2750, 4250, 3250, 2750], d)), 2)
    2086.65
    """
    rates = _operand(rate, "rate")
    flows, rows = _flows(values)
    days = _days(dates, rows + flows.shape[-1:])
    out = _core.xnpv(np.ascontiguousarray(rates.ravel()), flows, days, _threads(threads))
    return _result(out.reshape(rates.shape + rows))


def xirr(values, dates, guess=0.1, *, raise_on_error=False, threads=1):
    """Internal rate of return of dated flows, as spreadsheets define XIRR.

    The rate that makes xnpv zero; with several, the one nearest ``guess``.
    NaN (or a ValueError with ``raise_on_error``) when there is none, or when
    a date comes before the first.

    >>> import datetime, zelkora_finance as npf
    >>> d = [datetime.date(2008, 1, 1), datetime.date(2008, 3, 1), datetime.date(2008, 10, 30),
    ...      datetime.date(2009, 2, 15), datetime.date(2009, 4, 1)]
    >>> round(float(npf.xirr([-10000, 2750, 4250, 3250, 2750], d)), 6)
    0.373363
    """
    flows, rows = _flows(values)
    days = _days(dates, rows + flows.shape[-1:])
    out, statuses = _core.xirr(flows, days, float(guess), _threads(threads))
    _check("xirr", statuses, raise_on_error)
    return _result(out.reshape(rows))


def irr_all(values, *, raise_on_error=False):
    """Every rate in (-1, inf) that makes ``npv(rate, values)`` zero, in increasing order.

    An empty array when there is none (or for fewer than two flows, flows of
    one sign, NaN or inf among them; a ValueError with ``raise_on_error``).

    >>> import zelkora_finance as npf
    >>> [round(float(r), 6) for r in npf.irr_all([-100, 230, -132])]
    [0.1, 0.2]
    """
    array = _operand(values, "values")
    if array.ndim != 1:
        raise ValueError(f"values must be 1-d, not of shape {array.shape}")
    roots, status = _core.irr_all(np.ascontiguousarray(array))
    if raise_on_error and status != _OK:
        raise ValueError(f"irr_all: {status_text(status)}")
    return roots


SCHEDULE_DTYPE = np.dtype([("period", np.int64), ("payment", np.float64), ("interest", np.float64),
                           ("principal", np.float64), ("balance", np.float64)])


def amortization_schedule(rate, nper, pv, when="end", cents=False, *, raise_on_error=False):
    """A loan of ``pv`` repaid in ``nper`` equal payments at ``rate`` per period.

    A structured array with one row per period and the fields ``period``
    (1 .. nper), ``payment``, ``interest``, ``principal`` and ``balance``
    (what is still owed after the period). Signs as ipmt and ppmt give them:

        payment = pmt(rate, nper, pv, 0, when)
        interest = rate * balance before the period,  principal = payment - interest

    ``cents=True`` does it as lenders do: the payment rounded to the cent,
    each interest rounded to the cent (halves away from zero), and the last
    payment adjusted so that the balance ends at exactly 0.00. With a status
    other than success (nper 0, NaN or inf), NaN rows (a ValueError with
    ``raise_on_error``).

    >>> import zelkora_finance as npf
    >>> s = npf.amortization_schedule(0.01, 12, 1000, cents=True)
    >>> float(s["payment"][0]), float(s["balance"][-1])
    (-88.85, 0.0)
    """
    if isinstance(nper, bool) or not isinstance(nper, (_numbers.Integral, float, np.floating)):
        raise TypeError(f"nper must be a whole number, not {type(nper).__name__}")
    if nper != int(nper) or nper < 0:
        raise ValueError(f"nper must be a whole number of periods, not {nper}")
    when_value = int(_when_operand(when))
    payment, interest, principal, balance, status = _core.amortization_schedule(
        float(rate), int(nper), float(pv), when_value, bool(cents))
    if raise_on_error and status != _OK:
        raise ValueError(f"amortization_schedule: {status_text(status)}")
    out = np.empty(int(nper), SCHEDULE_DTYPE)
    out["period"] = np.arange(1, int(nper) + 1)
    out["payment"], out["interest"], out["principal"], out["balance"] = payment, interest, principal, balance
    return out


# ---- The calculator's interface ----------------------------------------------

def calc_finance(line):
    """The calculator's reply to one command line, as CalcFinance gives it.

    The help banner is never printed: a line with no token gets ``'ERROR!'``.

    >>> import zelkora_finance as npf
    >>> npf.calc_finance("pv 1000 0.05 10")
    'Present Value: 613.91 (Value today of future cash flow)'
    """
    if not isinstance(line, (str, bytes)):
        raise TypeError(f"line must be a str, not {type(line).__name__}")
    return _core.calc_line(line)[2]


def calc_lines(lines, *, threads=1):
    """The replies to many command lines, in order, answered in one C++ loop.

    ``lines``: any iterable of str (or bytes), a NumPy array of str, or an open
    text file. A line ending (``\\n``, ``\\r\\n``) at the end of a line is
    dropped, as the program does in batch mode, so a file's lines give the
    replies ``zelkora-finance -`` writes. Beyond 8192 lines, ``threads``
    threads (1 by default) answer blocks of lines while the calling thread
    makes the str objects of the blocks answered.

    >>> import zelkora_finance as npf
    >>> npf.calc_lines(["pv 1000 0.05 10", "roi 150 100"])
    ['Present Value: 613.91 (Value today of future cash flow)', 'Return on Investment: 50.00 (ROI percentage)']
    """
    if isinstance(lines, (str, bytes)):
        raise TypeError("calc_lines takes an iterable of lines; use calc_finance for one line")
    # A list of our own: the lines' bytes are read with the GIL released, so
    # no other thread may drop them from the caller's list meanwhile.
    lines = lines.ravel().tolist() if isinstance(lines, np.ndarray) else list(lines)
    return _core.calc_lines(lines, _threads(threads))


def help_banner():
    """The calculator's help banner, the text the program shows for an empty line.

    >>> import zelkora_finance as npf
    >>> "pv" in npf.help_banner()
    True
    """
    return _core.help_banner()


from . import commands  # noqa: E402  (needs the helpers above)
