"""Time value of money and cash flows, as numpy-financial's functions, over
the ZelkoraFinanceNumbers library.

``import zelkora_finance as npf`` runs code written for numpy-financial:
the same functions, argument names, order and defaults, the same signs
(money paid out is negative), NumPy broadcasting, and NaN where
numpy-financial answers NaN. The element-wise functions are NumPy ufuncs
(``_core.pv`` and the like), so ``out=``, ``where=``, casting, 0-d arrays and
masked arrays behave as NumPy's own; a call on plain Python numbers takes a
path that builds no array. Every loop runs in C++ with the GIL released;
``threads=`` splits a large array over several threads.

Beside numpy-financial's ten: xnpv and xirr (dated flows, as spreadsheets
define them), irr_all (every root), amortization_schedule, and the
calculator's own interface: calc_finance, calc_lines, help_banner and the
seventeen commands as numbers in zelkora_finance.commands.

As in numpy-financial 2.0: given decimal.Decimal values, fv, pv, pmt, ipmt,
ppmt, rate, npv and mirr compute in Decimal (_decimal.py), each result the
exact value correctly rounded to the current decimal context; the solvers
raise NoRealSolutionError and IterationsExceededError with
raise_exceptions=True; irr takes a selection_logic (_roots.py); nper
combines 1-d arguments as an outer product (_shapes.py); when takes every
spelling numpy-financial takes (_when.py).
"""

from __future__ import annotations

import datetime as _datetime
import math as _math
import numbers as _numbers
from decimal import Decimal as _Decimal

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
    if isinstance(status, bool) or not isinstance(status, _numbers.Integral):
        raise TypeError(f"status must be an int, not {type(status).__name__}")
    return _core.status_text(int(status))


def _int_as_float(value):
    """An int as the double it rounds to: beyond the doubles, an infinity of its sign."""
    try:
        return float(value)
    except OverflowError:
        return _math.inf if value > 0 else -_math.inf


def _real(value, name):
    """A number that is not an array (a rate, a guess, an amount) as a float."""
    if isinstance(value, np.ndarray) and value.size == 1 and value.dtype.kind in "biuf":
        value = value.reshape(())[()]
    if isinstance(value, (bool, np.bool_)):
        return float(value)
    if isinstance(value, _numbers.Integral):
        return _int_as_float(value)
    if isinstance(value, (_numbers.Real, _Decimal)):
        return float(value)
    raise TypeError(f"{name} must be a number, not {type(value).__name__}")


def _numbers_of(array, name):
    """An object array of numbers as float64; TypeError naming the argument for anything else."""
    def one(x):
        if isinstance(x, (str, bytes)) or not isinstance(x, (_numbers.Real, np.bool_)):
            raise TypeError(f"{name} must be a number or an array of numbers, not one holding a "
                            f"{type(x).__name__}")
        return _int_as_float(x) if isinstance(x, _numbers.Integral) else float(x)
    return np.array([one(x) for x in array.flat], dtype=np.float64).reshape(array.shape)


def _operand(value, name):
    """value as a ufunc operand: NumPy arrays (masked ones too) and numbers as they are,
    a longdouble array as float64, anything else as an array; a str, None, complex or
    object that is no number raises TypeError naming the argument."""
    if isinstance(value, np.ndarray):
        kind = value.dtype.kind
        if kind in "biu" or (kind == "f" and value.dtype.itemsize <= 8):
            return value
        if kind == "f":
            return value.astype(np.float64)
        if kind == "O":
            return _numbers_of(value, name)
        raise TypeError(f"{name} must be a number or an array of numbers, not an array of {value.dtype}")
    if isinstance(value, int) and not isinstance(value, bool) and not -2 ** 63 <= value < 2 ** 64:
        return _int_as_float(value)
    if isinstance(value, (float, int)):
        return value
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError(f"{name} must be a number or an array of numbers, not {type(value).__name__}")
    # Lists, NumPy scalars, pandas objects (whose ufunc protocol takes no more
    # than one Series among scalars) and other array-likes, as arrays.
    try:
        array = np.asarray(value)
    except Exception as error:  # ragged lists and the like
        raise ValueError(f"{name}: {error}") from None
    return _operand(array, name)


def _float_array(value, name):
    """value as a float64 array for the functions over rows of flows, which
    are no ufuncs: a masked array is refused rather than its mask dropped."""
    if isinstance(value, np.ma.MaskedArray):
        raise TypeError(f"{name}: a masked array has no meaning here; pass values.filled(...) or "
                        "values.compressed()")
    return np.asarray(_operand(value, name), dtype=np.float64)


# when as float64: 0.0 (end) or 1.0 (begin), as numpy-financial spells it (_when.py).
_when_operand = _when.operand


def _threads(threads):
    """threads as the loops take it: an int of at least 1; more than the
    extension's most (_core.MAX_THREADS) counts as that many."""
    if isinstance(threads, bool) or not isinstance(threads, _numbers.Integral):
        raise TypeError(f"threads must be an int, not {type(threads).__name__}")
    if threads < 1:
        raise ValueError(f"threads must be at least 1, not {threads}")
    return min(int(threads), _core.MAX_THREADS)


def _result(out):
    """A 0-d result as a NumPy float64, as numpy-financial gives a scalar."""
    return out[()] if out.ndim == 0 else out


def _elementwise(function, names, values, threads, out=None, where=True):
    """The ufunc _core.<function> over values (named names, in order): the
    fast path for plain numbers, else NumPy's ufunc call, on several threads
    for a large input with threads > 1."""
    ufunc = getattr(_core, function)
    value = _core.fast(ufunc, threads, out, where, *values)
    if value is not None:
        return value
    operands = tuple(_when_operand(v) if n == "when" else _operand(v, n) for n, v in zip(names, values))
    threads = _threads(threads)
    try:
        if threads > 1 and where is True:
            return _core.threaded(ufunc, operands, out, threads)
        return ufunc(*operands, where=where) if out is None else ufunc(*operands, out=out, where=where)
    except ValueError:
        shapes = [np.shape(o) for o in operands]
        try:
            np.broadcast_shapes(*shapes)
        except ValueError:
            named = ", ".join(f"{n} {s}" for n, s in zip(names, shapes))
            raise ValueError(f"operands could not be broadcast together: {named}") from None
        raise


def _check(function, statuses, raise_on_error, error=ValueError):
    if raise_on_error:
        bad = np.flatnonzero(np.ravel(statuses))
        if bad.size:
            raise error(f"{function}: {status_text(np.ravel(statuses)[bad[0]])}")


def fv(rate, nper, pmt, pv, when="end", *, threads=1, out=None, where=True):
    """Future value.

    The value after ``nper`` periods at ``rate`` per period of a present value
    ``pv`` and a payment ``pmt`` each period (money paid out is negative):

        rate == 0:  fv = -(pv + pmt * nper)
        otherwise:  fv = -pv * (1 + rate) ** nper
                         - pmt * (1 + rate * when) / rate * ((1 + rate) ** nper - 1)

    ``when`` is ``'end'`` (0, the default) or ``'begin'`` (1). Arguments
    broadcast as NumPy arrays do; a NumPy float64 comes back for scalars.
    ``out=`` and ``where=`` are a NumPy ufunc's (so are those of pv, pmt,
    nper, ipmt and ppmt).

    >>> import zelkora_finance as npf
    >>> float(npf.fv(0.05 / 12, 10 * 12, -100, -100))
    15692.92889433582
    """
    value = _core.fast(_core.fv, threads, out, where, rate, nper, pmt, pv, when)
    if value is not None:
        return value
    if _decimal.wanted(rate, nper, pmt, pv):
        return _decimal.fv(rate, nper, pmt, pv, when, out, where)
    return _elementwise("fv", ("rate", "nper", "pmt", "pv", "when"),
                        (rate, nper, pmt, pv, when), threads, out=out, where=where)


def pv(rate, nper, pmt, fv=0, when="end", *, threads=1, out=None, where=True):
    """Present value.

    What a series of ``nper`` payments ``pmt`` and a final value ``fv`` are
    worth now at ``rate`` per period:

        f  = nper if rate == 0 else (1 + rate * when) * ((1 + rate) ** nper - 1) / rate
        pv = -(fv + pmt * f) / (1 + rate) ** nper

    >>> import zelkora_finance as npf
    >>> float(npf.pv(0.05 / 12, 10 * 12, -100, 15692.93))
    -100.00067131621329
    """
    value = _core.fast(_core.pv, threads, out, where, rate, nper, pmt, fv, when)
    if value is not None:
        return value
    if _decimal.wanted(rate, nper, pmt, fv):
        return _decimal.pv(rate, nper, pmt, fv, when, out, where)
    return _elementwise("pv", ("rate", "nper", "pmt", "fv", "when"),
                        (rate, nper, pmt, fv, when), threads, out=out, where=where)


def pmt(rate, nper, pv, fv=0, when="end", *, threads=1, out=None, where=True):
    """Payment per period that repays ``pv`` (and reaches ``fv``) in ``nper`` periods.

        f   = nper if rate == 0 else (1 + rate * when) * ((1 + rate) ** nper - 1) / rate
        pmt = -(fv + pv * (1 + rate) ** nper) / f

    >>> import zelkora_finance as npf
    >>> float(npf.pmt(0.075 / 12, 12 * 15, 200000))
    -1854.0247200054762
    """
    value = _core.fast(_core.pmt, threads, out, where, rate, nper, pv, fv, when)
    if value is not None:
        return value
    if _decimal.wanted(rate, nper, pv, fv):
        return _decimal.pmt(rate, nper, pv, fv, when, out, where)
    return _elementwise("pmt", ("rate", "nper", "pv", "fv", "when"),
                        (rate, nper, pv, fv, when), threads, out=out, where=where)


def nper(rate, pmt, pv, fv=0, when="end", *, threads=1, out=None, where=True):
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
    # numpy-financial computes nper in float64 whatever it is given: Decimals are read as doubles.
    values = tuple(_decimal.as_floats(v) for v in values[:4]) + values[4:]
    value = _core.fast(_core.nper, threads, out, where, *values)
    if value is not None:
        return value
    # Two 1-d arguments or more: an outer product (a lone 1-d one, a masked one too, broadcasts as it is).
    if sum(np.ndim(v) == 1 for v in values) > 1:
        values = _shapes.outer([_when_operand(v) if n == "when" else _operand(v, n) for n, v in zip(names, values)])
    return _elementwise("nper", names, values, threads, out=out, where=where)


def ipmt(rate, per, nper, pv, fv=0, when="end", *, threads=1, out=None, where=True):
    """Interest part of the payment in period ``per`` (1 .. nper).

        ipmt = fv(rate, per - 1, pmt(rate, nper, pv, fv, when), pv, when) * rate
               (divided by 1 + rate when payments fall at the beginning; 0 in
               the first period then)

    NaN for a ``per`` outside 1 .. nper.

    >>> import zelkora_finance as npf
    >>> round(float(npf.ipmt(0.0824 / 12, 1, 12, 2500)), 2)
    -17.17
    """
    value = _core.fast(_core.ipmt, threads, out, where, rate, per, nper, pv, fv, when)
    if value is not None:
        return value
    if _decimal.wanted(rate, per, nper, pv, fv):
        return _decimal.ipmt(rate, per, nper, pv, fv, when, out, where)
    return _elementwise("ipmt", ("rate", "per", "nper", "pv", "fv", "when"),
                        (rate, per, nper, pv, fv, when), threads, out=out, where=where)


def ppmt(rate, per, nper, pv, fv=0, when="end", *, threads=1, out=None, where=True):
    """Principal part of the payment in period ``per``: ``pmt - ipmt``.

        ppmt = pmt(rate, nper, pv, fv, when) - ipmt(rate, per, nper, pv, fv, when)

    >>> import zelkora_finance as npf
    >>> round(float(npf.ppmt(0.0824 / 12, 1, 12, 2500)), 2)
    -200.58
    """
    value = _core.fast(_core.ppmt, threads, out, where, rate, per, nper, pv, fv, when)
    if value is not None:
        return value
    if _decimal.wanted(rate, per, nper, pv, fv):
        return _decimal.ppmt(rate, per, nper, pv, fv, when, out, where)
    return _elementwise("ppmt", ("rate", "per", "nper", "pv", "fv", "when"),
                        (rate, per, nper, pv, fv, when), threads, out=out, where=where)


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
    guess = 0.1 if guess is None else _decimal.as_floats(guess)
    error = _roots.IterationsExceededError
    value = _core.fast(_core.rate, threads, None, True, nper, pmt, pv, fv, when, guess)
    if value is not None:
        out, statuses = value
        _check("rate", statuses, raise_on_error or raise_exceptions, error)
        return out
    decimal = _decimal.wanted(nper, pmt, pv, fv)
    floats = [_decimal.floats(v) if decimal else v for v in (nper, pmt, pv, fv)]
    out, statuses = _elementwise("rate", ("nper", "pmt", "pv", "fv", "when", "guess"),
                                 (*floats, when, guess), threads)
    if decimal:
        # The library takes whole numbers of periods: for others, its root at
        # the nearest whole number is where Newton's method starts.
        near, _ = _elementwise("rate", ("nper", "pmt", "pv", "fv", "when", "guess"),
                               (np.round(floats[0]), *floats[1:], when, guess), threads)
        out = _decimal.rate(nper, pmt, pv, fv, when, np.where(np.isnan(out), near, out), float(guess))
        if raise_on_error or raise_exceptions:
            _check("rate", np.vectorize(lambda r: r is None, otypes=[np.uint8])(out), True, error)
        out[np.equal(out, None)] = np.nan
        return out[()] if out.ndim == 0 else out
    _check("rate", statuses, raise_on_error or raise_exceptions, error)
    return out


def _flows(values, name="values"):
    """values as a C-contiguous float64 array of rows of flows, and the rows' shape."""
    array = _float_array(values, name)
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
    value = _core.npv_flows(rate, values, threads)  # a list of plain numbers: no array made
    if value is not None:
        return value
    _shapes.check_npv(np.ndim(rate), np.ndim(values))
    if _decimal.wanted(rate, values):
        return _decimal.npv(rate, values)
    rates = _float_array(rate, "rate")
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
    # A list of plain numbers, the default's choice or the root nearest a guess: no array made.
    if selection_logic is _roots.default_selection:
        value = _core.irr_flows(values, guess, threads)
        if value is not None:
            _check("irr", value[1], raise_on_error or raise_exceptions, _roots.NoRealSolutionError)
            return value[0]
    values = _decimal.as_floats(values)  # irr is not computed in Decimal, as in numpy-financial
    flows, rows = _flows(values)
    if selection_logic is _roots.default_selection:
        # The default's choice, or the root nearest a guess, made in the loop over rows.
        out, statuses = _core.irr_chosen(flows, _threads(threads), np.nan if guess is None else _real(guess, "guess"))
        _check("irr", statuses, raise_on_error or raise_exceptions, _roots.NoRealSolutionError)
        return _result(out.reshape(rows))
    out, statuses = _core.irr(flows, _threads(threads))
    _check("irr", statuses, raise_on_error or raise_exceptions, _roots.NoRealSolutionError)
    # A selection_logic of the caller's chooses among each row's roots.
    for m in np.flatnonzero(statuses == _OK):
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
    finance, reinvest = _float_array(finance_rate, "finance_rate"), _float_array(reinvest_rate, "reinvest_rate")
    out = np.empty(finance.shape + rows)
    view = out.reshape(finance.size, -1)
    workers = _threads(threads)
    for k, (f, r) in enumerate(zip(finance.flat, reinvest.flat)):
        view[k], statuses = _core.mirr(flows, float(f), float(r), workers)
        _check("mirr", statuses, raise_on_error or raise_exceptions, error)
    return _result(out)


def _days(dates, shape):
    """dates (datetime.date, numpy.datetime64 or day numbers) as int64 rows of
    days counted from each row's first day."""
    array = np.asarray(dates)
    if array.size == 0 and array.dtype.kind in "fiub":  # [] is a float64 array
        array = array.astype(np.int64)
    if array.dtype.kind == "O":
        if not all(isinstance(d, _datetime.date) for d in array.flat):
            raise TypeError("dates must be datetime.date, numpy.datetime64 or whole day numbers")
        array = array.astype("datetime64[D]")
    if array.dtype.kind == "M":
        if np.isnat(array).any():
            raise ValueError("dates must not hold NaT")
        days = array.astype("datetime64[D]").astype(np.int64)
    elif array.dtype.kind in "iu":
        days = array
    else:
        raise TypeError(f"dates must be datetime.date, numpy.datetime64 or whole day numbers, not {array.dtype}")
    if days.ndim > len(shape) or days.shape != shape[len(shape) - days.ndim:]:
        raise ValueError(f"dates {days.shape} must have the shape of values {shape} (or of one row of them)")
    days = np.broadcast_to(days, shape).reshape(_math.prod(shape[:-1]), shape[-1])
    return np.ascontiguousarray(_from_first(days))


def _from_first(days):
    """Rows of int or uint days, each counted from the row's first day without
    wrapping: int64 and uint64 alike are mapped in order onto uint64, and a
    difference beyond 2**62 days is held at 2**62 (the library refuses any
    beyond 10**9 days)."""
    if days.dtype.kind == "i":
        days = days.astype(np.int64).view(np.uint64) ^ np.uint64(1 << 63)
    else:
        days = days.astype(np.uint64)
    first = days[:, :1]
    later = days >= first
    limit = np.uint64(1 << 62)
    ahead = np.minimum(np.where(later, days - first, 0), limit).astype(np.int64)
    behind = np.minimum(np.where(later, 0, first - days), limit).astype(np.int64)
    return ahead - behind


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
    rates = _float_array(rate, "rate")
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
    value = _core.xirr_flows(values, dates, guess, threads)  # lists of plain numbers and dates: no array made
    if value is None:
        flows, rows = _flows(values)
        days = _days(dates, rows + flows.shape[-1:])
        out, statuses = _core.xirr(flows, days, _real(guess, "guess"), _threads(threads))
        value = _result(out.reshape(rows)), statuses
    out, statuses = value
    _check("xirr", statuses, raise_on_error)
    return out


def irr_all(values, *, raise_on_error=False):
    """Every rate in (-1, inf) that makes ``npv(rate, values)`` zero, in increasing order.

    An empty array when there is none (or for fewer than two flows, flows of
    one sign, NaN or inf among them; a ValueError with ``raise_on_error``).

    >>> import zelkora_finance as npf
    >>> [round(float(r), 6) for r in npf.irr_all([-100, 230, -132])]
    [0.1, 0.2]
    """
    array = _float_array(values, "values")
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
    if not nper >= 0:
        raise ValueError(f"nper must be a whole number of periods, not {nper}")
    # Refused before any row is made: the library takes at most MAX_FLOWS periods.
    if nper > _core.MAX_FLOWS:
        raise ValueError(f"amortization_schedule: nper {nper} is more than the {_core.MAX_FLOWS:,} periods "
                         "a schedule may have")
    if nper != int(nper):
        raise ValueError(f"nper must be a whole number of periods, not {nper}")
    if not isinstance(cents, (bool, np.bool_)):
        raise TypeError(f"cents must be True or False, not {type(cents).__name__}")
    when_value = int(_when_operand(when))
    payment, interest, principal, balance, status = _core.amortization_schedule(
        _real(rate, "rate"), int(nper), _real(pv, "pv"), when_value, bool(cents))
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
