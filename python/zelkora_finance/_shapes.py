"""How numpy-financial 2.0 shapes the results of nper, npv and mirr."""

from __future__ import annotations

import numpy as np


def outer(arrays):
    """nper's arguments as numpy-financial 2.0 combines them: when none has more
    than one axis, every combination of the 1-d ones (an outer product, in the
    arguments' order), so that lengths which would not broadcast still answer;
    arrays of more axes broadcast as NumPy's do."""
    arrays = [np.asarray(a) for a in arrays]
    if any(a.ndim > 1 for a in arrays):
        return arrays
    vectors = [i for i, a in enumerate(arrays) if a.ndim == 1]
    if len(vectors) < 2:
        return arrays
    out = list(arrays)
    for axis, i in enumerate(vectors):
        shape = [1] * len(vectors)
        shape[axis] = arrays[i].shape[0]
        out[i] = arrays[i].reshape(shape)
    return out


def check_npv(rates_ndim, values_ndim):
    """npv takes one rate or a 1-d array of them, and one row of flows or a 2-d array of rows."""
    if rates_ndim > 1:
        raise ValueError(f"npv: rate must be a scalar or 1-d, not {rates_ndim}-d")
    if values_ndim > 2:
        raise ValueError(f"npv: values must be 1-d or 2-d, not {values_ndim}-d")


def check_mirr_rates(finance_shape, reinvest_shape):
    """mirr pairs finance_rate[k] with reinvest_rate[k]: the two must have one shape."""
    if finance_shape != reinvest_shape:
        raise ValueError(f"mirr: finance_rate {finance_shape} and reinvest_rate {reinvest_shape} "
                         "must have the same shape")
