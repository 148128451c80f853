"""The solvers' errors as numpy-financial names them, and irr's choice among roots."""

from __future__ import annotations

import numpy as np


class NoRealSolutionError(ValueError):
    """No real rate solves the equation (irr, mirr): flows of one sign, too few
    flows, or no root in (-1, inf). Raised with ``raise_exceptions=True``."""


class IterationsExceededError(ValueError):
    """rate found no rate that solves its equation (numpy-financial's Newton runs
    out of iterations there). Raised with ``raise_exceptions=True``."""


def default_selection(roots):
    """numpy-financial 2.0's choice among several real roots: the smallest
    non-negative one, a negative one (the nearest zero) only when none is
    non-negative. roots: a 1-d float64 array of at least one root."""
    roots = np.asarray(roots, dtype=np.float64)
    positive = roots[roots >= 0]
    return positive.min() if positive.size else roots.max()


def nearest(guess):
    """The selection that takes the root nearest guess (the smaller one of a tie)."""
    def select(roots):
        roots = np.asarray(roots, dtype=np.float64)
        return roots[np.argmin(np.abs(roots - guess))]
    return select


def selected(selection_logic, roots):
    """selection_logic's choice among roots as a float (NaN for none)."""
    if roots.size == 0:
        return np.nan
    choice = np.asarray(selection_logic(roots), dtype=np.float64)
    if choice.size != 1:
        raise ValueError(f"irr: selection_logic must give one rate, not an array of shape {choice.shape}")
    return float(choice.reshape(()))
