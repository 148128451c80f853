"""``when``, as numpy-financial reads it: when payments fall in a period.

0 or ``'end'`` (also ``'e'``, ``'finish'``): at the end of each period;
1 or ``'begin'`` (also ``'b'``, ``'beginning'``, ``'start'``): at the
beginning. A scalar, or a list or array of them (mixing names and numbers,
any numeric dtype and byte order, Decimal 0 and 1).
"""

from __future__ import annotations

import decimal as _decimal
import numbers as _numbers

import numpy as np

NAMES = {"end": 0, "finish": 0, "e": 0, "begin": 1, "beginning": 1, "start": 1, "b": 1}
_MESSAGE = "when must be 'end' or 'begin' (or 0 or 1)"


def one(w):
    """One when value as the int 0 (end) or 1 (begin); ValueError for anything else."""
    if isinstance(w, np.ndarray) and w.ndim == 0:
        w = w[()]
    if isinstance(w, (str, np.str_)):
        if w not in NAMES:
            raise ValueError(f"{_MESSAGE}, not {str(w)!r}")
        return NAMES[w]
    if isinstance(w, (bool, np.bool_)):
        return int(w)
    if isinstance(w, (_numbers.Real, _decimal.Decimal)):
        try:
            if w == 0 or w == 1:
                return int(w)
        except _decimal.InvalidOperation:  # a signalling NaN
            pass
    raise ValueError(f"{_MESSAGE}, not {w!r}")


def codes(when):
    """when as an int64 array (0-d for a scalar) of 0 (end) and 1 (begin)."""
    if isinstance(when, (str, bytes, _numbers.Number, _decimal.Decimal, np.generic)):
        if isinstance(when, bytes):
            raise TypeError(f"{_MESSAGE}, not bytes")
        return np.asarray(one(when), np.int64)
    if isinstance(when, np.ndarray) and when.dtype.kind in "biuf":
        if not np.isin(when, (0, 1)).all():
            raise ValueError(f"{_MESSAGE} in every element")
        return when.astype(np.int64)
    if isinstance(when, np.ndarray) and when.dtype.kind not in "UO":
        raise TypeError(f"when must be 'end', 'begin', 0 or 1, not an array of {when.dtype}")
    # Lists (which may mix names and numbers: NumPy would make them all str)
    # and arrays of str or objects, element by element.
    items = np.empty(np.shape(when), dtype=object) if not isinstance(when, np.ndarray) else when
    if not isinstance(when, np.ndarray):
        try:
            items[...] = when
        except ValueError as error:  # a ragged list
            raise ValueError(f"when: {error}") from None
    return np.vectorize(one, otypes=[np.int64])(items) if items.size else np.zeros(items.shape, np.int64)


def operand(when):
    """when as float64 (0.0 end, 1.0 begin): a NumPy float64 for a scalar, else an array."""
    out = codes(when).astype(np.float64)
    return out[()] if out.ndim == 0 else out
