"""The calculator's seventeen commands as vectorised numbers.

Each function takes the numbers in its usage line's order (``pv
future_value rate periods`` is ``commands.pv(future_value, rate,
periods)``), broadcasts them as NumPy does, and gives the very double the
calculator's reply shows with two decimals: ``calc_finance("pv 1000 0.05
10")`` shows ``commands.pv(1000, 0.05, 10)``. These follow the commands'
own conventions, not numpy-financial's: no signs are flipped, rates are
fractions per period, nothing is rounded. x ** y is the library's correctly
rounded power.
"""

from __future__ import annotations

import inspect as _inspect

from . import _elementwise

__all__ = [
    "pv", "fv", "pmt", "ci", "si", "mortgage", "eff_rate", "annuity_pv", "annuity_fv", "loan_balance",
    "depreciation_sl", "depreciation_db", "break_even", "roe", "roi", "debt_equity", "bond_price",
]

# name, arguments (the usage line's), what it is, the equation as computed,
# an example and its value to two decimals (the calculator's reply).
_TABLE = [
    ("pv", ("future_value", "rate", "periods"), "Present value of a single future amount.",
     "future_value / (1 + rate) ** periods", (1000, 0.05, 10), "613.91"),
    ("fv", ("present_value", "rate", "periods"), "Future value of a single present amount.",
     "(1 + rate) ** periods * present_value", (100, 0.05, 10), "162.89"),
    ("pmt", ("principal", "rate", "periods"), "Regular payment that repays principal over periods.",
     "rate == 0: principal / periods; otherwise A = (1 + rate) ** periods, A * principal * rate / (A - 1)",
     (500, 0.01, 12), "44.42"),
    ("ci", ("principal", "rate", "time", "compounding_periods"),
     "Total amount (principal included) with compound interest.",
     "(1 + rate / compounding_periods) ** (time * compounding_periods) * principal", (100, 0.05, 10, 12), "164.70"),
    ("si", ("principal", "rate", "time"), "Total amount (principal included) with simple interest.",
     "(1 + rate * time) * principal", (100, 0.05, 10), "150.00"),
    ("mortgage", ("principal", "annual_rate", "years"), "Monthly payment of a mortgage: pmt on monthly terms.",
     "pmt(principal, annual_rate * (1.0 / 12.0), years * 12)", (500, 0.06, 1), "43.03"),
    ("eff_rate", ("nominal_rate", "compounding_periods"), "Effective annual rate, as a fraction.",
     "(1 + nominal_rate / compounding_periods) ** compounding_periods - 1", (0.12, 12), "0.13"),
    ("annuity_pv", ("payment", "rate", "periods"), "Present value of an ordinary annuity.",
     "rate == 0: payment * periods; otherwise (1 - (1 + rate) ** -periods) / rate * payment",
     (100, 0.05, 10), "772.17"),
    ("annuity_fv", ("payment", "rate", "periods"), "Future value of an ordinary annuity.",
     "rate == 0: payment * periods; otherwise ((1 + rate) ** periods - 1) / rate * payment",
     (10, 0.05, 10), "125.78"),
    ("loan_balance", ("principal", "rate", "periods", "payments_made"),
     "Balance still owed after payments_made regular payments.",
     "annuity_pv(pmt(principal, rate, periods), rate, periods - payments_made)", (500, 0.01, 12, 6), "257.46"),
    ("depreciation_sl", ("cost", "salvage_value", "life_years"), "Straight-line depreciation per year.",
     "(cost - salvage_value) / life_years", (500, 50, 5), "90.00"),
    ("depreciation_db", ("cost", "rate", "year"), "Declining-balance depreciation charged in the given year.",
     "(1 - rate) ** (year - 1) * cost * rate", (500, 0.2, 3), "64.00"),
    ("break_even", ("fixed_costs", "price_per_unit", "variable_cost_per_unit"),
     "Units needed to break even, not rounded up.", "fixed_costs / (price_per_unit - variable_cost_per_unit)",
     (500, 25, 15), "50.00"),
    ("roe", ("net_income", "shareholders_equity"), "Return on equity, as a percentage.",
     "net_income / shareholders_equity * 100", (50, 250), "20.00"),
    ("roi", ("gain", "cost"), "Return on investment, as a percentage; gain is the whole amount returned.",
     "(gain - cost) / cost * 100", (150, 100), "50.00"),
    ("debt_equity", ("total_debt", "total_equity"), "Debt to equity, as a plain ratio.",
     "total_debt / total_equity", (300, 200), "1.50"),
    ("bond_price", ("face_value", "coupon_rate", "market_rate", "periods"),
     "Price of a bond paying face_value * coupon_rate each period (both rates per period).",
     "pv(face_value, market_rate, periods) + annuity_pv(face_value * coupon_rate, market_rate, periods)",
     (1000, 0.05, 0.06, 10), "926.40"),
]


def _make(name, arguments, summary, equation, example, shown):
    function_name = "command_" + name

    def command(*args, threads=1, **kwargs):
        if len(args) > len(arguments):
            raise TypeError(f"{name}() takes {len(arguments)} arguments ({', '.join(arguments)})")
        values = dict(zip(arguments, args))
        for key, value in kwargs.items():
            if key not in arguments or key in values:
                raise TypeError(f"{name}() got an unexpected or repeated argument {key!r}")
            values[key] = value
        missing = [a for a in arguments if a not in values]
        if missing:
            raise TypeError(f"{name}() missing {', '.join(missing)}")
        return _elementwise(function_name, arguments, [values[a] for a in arguments], threads)

    call = f"{name}({', '.join(str(x) for x in example)})"
    line = f"{name} {' '.join(str(x) for x in example)}"
    command.__name__ = command.__qualname__ = name
    command.__signature__ = _inspect.Signature(
        [_inspect.Parameter(a, _inspect.Parameter.POSITIONAL_OR_KEYWORD) for a in arguments]
        + [_inspect.Parameter("threads", _inspect.Parameter.KEYWORD_ONLY, default=1)])
    command.__doc__ = (f"{summary}\n\n    {name}({', '.join(arguments)}):\n\n        {equation}\n\n"
                       f"    The calculator's ``{line}`` shows this value with two decimals.\n\n"
                       f"    >>> from zelkora_finance import commands\n"
                       f"    >>> f\"{{commands.{call}:.2f}}\"\n    '{shown}'\n")
    return command


for _row in _TABLE:
    globals()[_row[0]] = _make(*_row)
del _row
