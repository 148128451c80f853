"""What a type checker must accept with the package's stubs (mypy --strict
in the CI job); never run, only checked."""

import datetime
from decimal import Decimal

import numpy as np
import numpy.typing as npt

import zelkora_finance as npf
from zelkora_finance import commands

payment: np.float64 = npf.pmt(0.05 / 12, 360, 200000)
values: npt.NDArray[np.float64] | np.float64 = npf.fv(np.array([0.01, 0.02]), 12, -100, 0, when="begin", threads=2)
rate = npf.irr([-100, 39, 59, 55, 20], raise_on_error=True)
dated = npf.xirr([-100, 110], [datetime.date(2020, 1, 1), datetime.date(2021, 1, 1)])
roots: npt.NDArray[np.float64] = npf.irr_all([-100, 230, -132])
schedule = npf.amortization_schedule(0.01, 12, 1000, cents=True)
reply: str = npf.calc_finance("pv 1000 0.05 10")
replies: list[str] = npf.calc_lines(["pv 1000 0.05 10"], threads=2)
banner: str = npf.help_banner()
value = commands.bond_price(1000, 0.05, 0.06, 10)
into = np.empty(2)
npf.pv(np.array([0.01, 0.02]), 12, -100, out=into, where=np.array([True, False]))
exact: Decimal = npf.fv(Decimal("0.075"), 20, Decimal("-2000"), 0, Decimal(0))
exact_rate = npf.rate(Decimal(10), 0, Decimal(-3500), Decimal(10000))
exact_rows = npf.npv([Decimal("0.05"), Decimal("0.1")], [[Decimal(-100), Decimal(60), Decimal(60)]])
chosen = npf.irr([-100, 230, -132], selection_logic=lambda roots: roots.max(), raise_exceptions=True)
try:
    npf.mirr([-100, 50, 60], [0.1, 0.2], [0.1, 0.3], raise_exceptions=True)
except (npf.NoRealSolutionError, npf.IterationsExceededError):
    pass
