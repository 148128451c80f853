"""Shared helpers: which of the typed library's functions are in place yet,
and where the native program is."""

import math
import os
import shutil
from pathlib import Path

import numpy as np
import pytest

import zelkora_finance as npf

ROOT = Path(__file__).resolve().parents[2]


def _answers(probe):
    value = np.ravel(probe())
    return value.size > 0 and not math.isnan(float(value[0]))


# A function whose body is still the library's placeholder answers NaN to
# every input; its tests are skipped until it answers this one.
_PROBES = {
    "fv": lambda: npf.fv(0.05 / 12, 120, -100, -100),
    "pv": lambda: npf.pv(0.05 / 12, 120, -100, 15692.93),
    "pmt": lambda: npf.pmt(0.075 / 12, 180, 200000),
    "nper": lambda: npf.nper(0.07 / 12, -150, 8000),
    "ipmt": lambda: npf.ipmt(0.0824 / 12, 1, 12, 2500),
    "ppmt": lambda: npf.ppmt(0.0824 / 12, 1, 12, 2500),
    "rate": lambda: npf.rate(10, 0, -3500, 10000),
    "npv": lambda: npf.npv(0.08, [-40000, 5000, 8000, 12000, 30000]),
    "irr": lambda: npf.irr([-100, 39, 59, 55, 20]),
    "irr_all": lambda: npf.irr_all([-100, 230, -132]),
    "mirr": lambda: npf.mirr([-4500, -800, 800, 800, 600], 0.08, 0.055),
    "xnpv": lambda: npf.xnpv(0.09, [-10000, 2750], [0, 59]),
    "xirr": lambda: npf.xirr([-10000, 2750, 8000], [0, 59, 400]),
    "amortization_schedule": lambda: npf.amortization_schedule(0.01, 12, 1000)["payment"],
    "help_banner": lambda: 0.0 if npf.help_banner() else math.nan,
    "calc_line": lambda: 0.0 if npf.calc_finance("pv 1000 0.05 10") != "ERROR!" else math.nan,
}
LANDED = {name: _answers(probe) for name, probe in _PROBES.items()}


def needs(*names):
    """Skips a test until every function named answers (is no longer a placeholder)."""
    missing = [n for n in names if not LANDED[n]]
    return pytest.mark.skipif(bool(missing), reason=f"not in the typed library yet: {', '.join(missing)}")


def native_program():
    """The zelkora-finance program of this tree, or None."""
    candidates = [os.environ.get("ZELKORA_FINANCE_PROGRAM", ""), str(ROOT / "build/release/cli/zelkora-finance"),
                  shutil.which("zelkora-finance") or ""]
    return next((c for c in candidates if c and os.access(c, os.X_OK)), None)
