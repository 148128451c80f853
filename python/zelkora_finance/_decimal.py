"""numpy-financial's functions in decimal.Decimal, each result the exact value
correctly rounded to the current decimal context.

numpy-financial computes in Decimal when given Decimals, rounding every
operation to the context. Here the inputs are taken as the exact rationals
they are (fractions.Fraction), and so is everything computed from them; the
one step that is not rational, (1 + rate) ** nper for a nper that is not a
whole number (and the root in mirr), is enclosed in an interval that
narrows as the working precision grows, until both ends of the result's
interval round to the same Decimal (Ziv's method). The equations are written
so that the irrational part is multiplied by a coefficient that is exactly
zero where the result is rational, and a rational result is computed
exactly; an irrational one is never on a rounding boundary, so the loop
ends. rate's root is bracketed by two rationals that round alike, the signs
of the equation at them decided the same way.

The context's precision, rounding and exponent limits apply, and its flags
and traps as for any decimal operation: a division by zero raises
decimal.DivisionByZero where the context traps it, as numpy-financial's own
arithmetic would.
"""

from __future__ import annotations

import decimal as _d
import math as _math
from fractions import Fraction

import numpy as np

from . import _when

__all__ = ["wanted", "fv", "pv", "pmt", "ipmt", "ppmt", "rate", "npv", "mirr"]

_NAN = _d.Decimal("NaN")
# Rational powers up to this many bits are computed exactly at once (1.05 **
# 120 is about 840 bits); larger ones are enclosed like the irrational ones,
# and computed exactly only where the enclosure cannot decide the rounding.
_EXACT_BITS = 4096


def _contains_decimal(value):
    if isinstance(value, _d.Decimal):
        return True
    if isinstance(value, np.ndarray):
        return value.dtype.kind == "O" and any(isinstance(x, _d.Decimal) for x in value.flat)
    if isinstance(value, (list, tuple)):
        return any(_contains_decimal(x) for x in value)
    if getattr(getattr(value, "dtype", None), "kind", None) == "O":  # a pandas Series and the like
        return _contains_decimal(np.asarray(value))
    return False


def wanted(*values):
    """Whether any of the arguments holds a Decimal (a scalar, a list or an object array)."""
    return any(_contains_decimal(v) for v in values)


def floats(value):
    """value (Decimals among its numbers) as float64, for the double solver's start."""
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError(f"expected a number or an array of numbers, not {type(value).__name__}")
    array = np.empty(np.shape(value), dtype=object)
    array[...] = value
    return np.vectorize(float, otypes=[np.float64])(array) if array.size else array.astype(np.float64)


def as_floats(value):
    """value as it is, or as float64 where it holds Decimals (for the functions
    computed in float64 only)."""
    return floats(value)[()] if wanted(value) else value


class _NotFinite(Exception):
    """An input is a NaN or an infinity: the element's result is NaN."""


def _fraction(x, name):
    if isinstance(x, (bool, np.bool_)):
        return Fraction(int(x))
    if isinstance(x, (int, np.integer)):
        return Fraction(int(x))
    if isinstance(x, (_d.Decimal, float, np.floating)):
        if isinstance(x, _d.Decimal) and x.is_snan():
            _d.getcontext().sqrt(x)  # signals InvalidOperation as decimal arithmetic does
        try:
            return Fraction(x) if isinstance(x, _d.Decimal) else Fraction(float(x))
        except (ValueError, OverflowError):
            raise _NotFinite from None
    raise TypeError(f"{name} must be a Decimal, an int or a float, not {type(x).__name__}")


def _operand(value, name):
    """value as an object array (0-d for a scalar) of Fractions, or None where not finite."""
    if isinstance(value, (str, bytes)) or value is None:
        raise TypeError(f"{name} must be a number or an array of numbers, not {type(value).__name__}")
    array = np.empty(np.shape(value), dtype=object)
    try:
        array[...] = value
    except ValueError as error:
        raise ValueError(f"{name}: {error}") from None
    out = np.empty(array.shape, dtype=object)
    for index, x in np.ndenumerate(array):
        try:
            out[index] = _fraction(x, name)
        except _NotFinite:
            out[index] = None
    return out


def _broadcast(names, arrays):
    try:
        return np.broadcast_arrays(*arrays)
    except ValueError:
        shapes = ", ".join(f"{n} {a.shape}" for n, a in zip(names, arrays))
        raise ValueError(f"operands could not be broadcast together: {shapes}") from None


def _elementwise(function, names, values, when, out, where):
    """function(*Fractions, when_code, ctx) over the broadcast arguments."""
    if out is not None or where is not True:
        raise TypeError("out= and where= take float64 arrays; a Decimal result is a new object array")
    ctx = _d.getcontext()
    arrays = [_operand(v, n) for n, v in zip(names, values)] + [_when.codes(when).astype(object)]
    arrays = _broadcast(names + ("when",), arrays)
    out = np.empty(arrays[0].shape, dtype=object)
    for index in np.ndindex(out.shape):
        args = [a[index] for a in arrays]
        out[index] = _NAN if any(a is None for a in args[:-1]) else function(*args[:-1], int(args[-1]), ctx)
    return out[()] if out.ndim == 0 else out


# ---- Rounding and the enclosing loop ------------------------------------------

def _round(q, ctx):
    """The rational q correctly rounded in ctx (its flags and traps apply)."""
    if q == 0:
        return ctx.create_decimal(0)
    return ctx.divide(_d.Decimal(q.numerator), _d.Decimal(q.denominator))


def _quiet(ctx):
    scratch = ctx.copy()
    scratch.clear_flags()
    for signal in scratch.traps:
        scratch.traps[signal] = False
    return scratch


def _signal(ctx, numerator):
    """numerator / 0 as decimal does it: DivisionByZero (or 0 / 0: InvalidOperation), or the
    infinity or NaN the context gives when those are not trapped."""
    return ctx.divide(_d.Decimal((numerator > 0) - (numerator < 0)), _d.Decimal(0))


class _Undecided(Exception):
    """An interval still holds a pole or a sign change: more digits are needed."""


class Interval:
    """[lo, hi] with Fraction ends: the enclosure of a value not yet known exactly."""

    __slots__ = ("lo", "hi")

    def __init__(self, lo, hi=None):
        self.lo, self.hi = lo, lo if hi is None else hi

    @staticmethod
    def of(x):
        return x if isinstance(x, Interval) else Interval(Fraction(x))

    def exact(self):
        return self.lo == self.hi

    def __add__(self, other):
        o = Interval.of(other)
        return Interval(self.lo + o.lo, self.hi + o.hi)

    __radd__ = __add__

    def __neg__(self):
        return Interval(-self.hi, -self.lo)

    def __sub__(self, other):
        return self + -Interval.of(other)

    def __rsub__(self, other):
        return Interval.of(other) + -self

    def __mul__(self, other):
        o = Interval.of(other)
        products = (self.lo * o.lo, self.lo * o.hi, self.hi * o.lo, self.hi * o.hi)
        return Interval(min(products), max(products))

    __rmul__ = __mul__

    def reciprocal(self):
        if self.lo <= 0 <= self.hi:
            raise _Undecided
        return Interval(1 / self.hi, 1 / self.lo)

    def __truediv__(self, other):
        return self * Interval.of(other).reciprocal()

    def __rtruediv__(self, other):
        return Interval.of(other) * self.reciprocal()


def _ziv(evaluate, ctx):
    """The Decimal that the value enclosed by evaluate(digits) rounds to in ctx."""
    quiet = _quiet(ctx)
    digits = ctx.prec + 12
    for attempt in range(10):
        try:
            # Past the third attempt the value may be a rational on a rounding
            # boundary: computed exactly where every power in it is rational.
            value = evaluate(None if attempt == 3 else digits)
        except _Irrational:
            continue
        except _Undecided:
            digits *= 2
            continue
        if value.exact():
            return _round(value.lo, ctx)
        lo, hi = _round(value.lo, quiet), _round(value.hi, quiet)
        if lo.compare_total(hi) == 0:
            result = _round(value.lo, ctx)
            ctx.flags[_d.Inexact] = ctx.flags[_d.Rounded] = True
            return result
        digits *= 2
    # Not reached: the equations are exact where their value is rational, and
    # an irrational value is separated from every rounding boundary in time.
    raise ArithmeticError("zelkora_finance: the Decimal result could not be rounded")


# ---- Powers --------------------------------------------------------------------

def _iroot(n, k):
    """The integer k-th root of n >= 0 if n is a perfect k-th power, else None."""
    if n < 2:
        return n
    if k >= n.bit_length():
        return None
    x = 1 << -(-n.bit_length() // k)  # above the root
    while True:
        y = ((k - 1) * x + n // x ** (k - 1)) // k
        if y >= x:
            break
        x = y
    return x if x ** k == n else None


def _decimal_of(q):
    """q as an exact Decimal (q's denominator divides a power of ten), else None."""
    b = q.denominator
    twos = (b & -b).bit_length() - 1
    rest = b >> twos
    fives = 0
    while rest % 5 == 0:
        rest //= 5
        fives += 1
    if rest != 1:
        return None
    k = max(twos, fives)
    return _d.Decimal(q.numerator * (10 ** k // b)).scaleb(-k)


class _Irrational(Exception):
    """An exact evaluation was asked of a power that is not rational."""


class Power:
    """base ** exponent for rationals base > 0 and exponent: an interval at a
    given number of digits, or (digits None) the exact value where it is
    rational. Small rational powers are always given exactly."""

    def __init__(self, base, exponent):
        self.base, self.exponent = base, exponent
        self._root = self._rational_root()
        self._exact = None

    def _rational_root(self):
        """base ** (1 / q) for the exponent p / q in lowest terms, if rational, else None."""
        q = self.exponent.denominator
        if q == 1:
            return self.base
        a, b = _iroot(self.base.numerator, q), _iroot(self.base.denominator, q)
        return None if a is None or b is None else Fraction(a, b)

    def _bits(self):
        root = self._root
        return abs(self.exponent.numerator) * max(root.numerator.bit_length(), root.denominator.bit_length())

    def exact(self):
        if self._root is None:
            raise _Irrational
        if self._exact is None:
            self._exact = self._root ** self.exponent.numerator
        return self._exact

    @property
    def value(self):
        """The exact value if it is rational and small, else None."""
        return self.exact() if self._root is not None and self._bits() <= _EXACT_BITS else None

    def interval(self, digits):
        if digits is None or self.value is not None:
            return Interval(self.exact())
        with _d.localcontext() as c:
            c.prec = digits + 10
            c.Emax, c.Emin = _d.MAX_EMAX, _d.MIN_EMIN
            c.traps = {s: False for s in c.traps}
            c.clear_flags()
            base = c.divide(_d.Decimal(self.base.numerator), _d.Decimal(self.base.denominator))
            c.prec = digits
            log = base.ln()
            e = _decimal_of(self.exponent)
            t = log * e if e is not None else log * self.exponent.numerator / self.exponent.denominator
            x = t.exp()
            if not x.is_finite() or x.is_zero():
                raise OverflowError("zelkora_finance: a power beyond the decimal exponent range")
        # |ln(base) error| <= 1e-(digits+9) relative to base; ln, the product, the
        # quotient and exp each round by half a unit in the digits-th place.
        tolerance = (abs(self.exponent) + 1) * Fraction(1, 10 ** (digits + 8)) + \
            (abs(Fraction(t)) + 1) * Fraction(4, 10 ** (digits - 1))
        x = Fraction(x)
        return Interval(x * (1 - 2 * tolerance), x * (1 + 2 * tolerance))


def _power(u, n, ctx):
    """(1 + rate) ** nper as a Power, or a Decimal that decimal itself answers
    (a negative base to a fraction: InvalidOperation; zero to a negative power)."""
    if u > 0:
        return Power(u, n)
    if n.denominator == 1 and (n >= 0 or u != 0):
        return Interval(u ** int(n))
    if u == 0 and n.denominator == 1:
        return _signal(ctx, 1)
    # A negative base to a fractional power: the real result is undefined.
    return ctx.power(_d.Decimal(-1), _d.Decimal("0.5"))


def _at(power, digits):
    return power if isinstance(power, Interval) else power.interval(digits)


# ---- The closed forms ------------------------------------------------------------
# With u = 1 + rate, x = u ** nper, c = pmt * (1 + rate * when) / rate and S = pv + fv:
#   fv   = -(pv + c) * x + c
#   pv   = (c - fv) / x - c
#   pmt  = k * pv + k * S / (x - 1),             k = -rate / (1 + rate * when)
# and with y = u ** (per - 1), the balance after per - 1 payments
#   b    = -pv + S * (y - 1) / (x - 1)
#   ipmt = rate * b (divided by u when payments fall at the beginning, and 0
#          in the first period then)
#   ppmt = pmt - ipmt = -rate * S * y / (x - 1) (divided by u at the beginning
#          after the first period; pmt itself in the first)

def _fv(r, n, pmt, pv, w, ctx):
    if r == 0:
        return _round(-(pv + pmt * n), ctx)
    x = _power(1 + r, n, ctx)
    if isinstance(x, _d.Decimal):
        return x
    c = pmt * (1 + r * w) / r
    return _ziv(lambda digits: -(pv + c) * _at(x, digits) + c, ctx)


def _pv(r, n, pmt, fv, w, ctx):
    if r == 0:
        return _round(-(fv + pmt * n), ctx)
    x = _power(1 + r, n, ctx)
    if isinstance(x, _d.Decimal):
        return x
    c = pmt * (1 + r * w) / r
    if isinstance(x, Interval) and x.lo == 0:
        return _signal(ctx, c - fv)
    return _ziv(lambda digits: (c - fv) / _at(x, digits) - c, ctx)


def _pmt(r, n, pv, fv, w, ctx):
    if r == 0:
        return _signal(ctx, -(fv + pv)) if n == 0 else _round(-(fv + pv) / n, ctx)
    if 1 + r * w == 0:
        return _signal(ctx, fv + pv)
    x = _power(1 + r, n, ctx)
    if isinstance(x, _d.Decimal):
        return x
    k = -r / (1 + r * w)
    s = pv + fv
    if (x.value if isinstance(x, Power) else x.lo) == 1:
        return _signal(ctx, -(fv + pv))
    return _ziv(lambda digits: k * pv + k * s / (_at(x, digits) - 1), ctx)


def _parts(r, per, n, pv, fv, w, ctx, principal):
    if not 1 <= per <= n:
        return _NAN
    if r == 0:
        return _round(-(fv + pv) / n, ctx) if principal else ctx.create_decimal(0)
    u = 1 + r
    if u == 0:
        return _NAN
    if w == 1 and per == 1:
        return _pmt(r, n, pv, fv, w, ctx) if principal else ctx.create_decimal(0)
    x, y = _power(u, n, ctx), _power(u, per - 1, ctx)
    for p in (x, y):
        if isinstance(p, _d.Decimal):
            return p
    s = pv + fv
    scale = Fraction(1) / u if w == 1 else Fraction(1)

    def evaluate(digits):
        xi, yi = _at(x, digits), _at(y, digits)
        if principal:
            return -r * s * scale * yi / (xi - 1)
        return r * scale * (-pv + s * (yi - 1) / (xi - 1))

    return _ziv(evaluate, ctx)


def _ipmt(r, per, n, pv, fv, w, ctx):
    return _parts(r, per, n, pv, fv, w, ctx, principal=False)


def _ppmt(r, per, n, pv, fv, w, ctx):
    return _parts(r, per, n, pv, fv, w, ctx, principal=True)


def fv(rate, nper, pmt, pv, when, out=None, where=True):
    return _elementwise(_fv, ("rate", "nper", "pmt", "pv"), (rate, nper, pmt, pv), when, out, where)


def pv(rate, nper, pmt, fv, when, out=None, where=True):
    return _elementwise(_pv, ("rate", "nper", "pmt", "fv"), (rate, nper, pmt, fv), when, out, where)


def pmt(rate, nper, pv, fv, when, out=None, where=True):
    return _elementwise(_pmt, ("rate", "nper", "pv", "fv"), (rate, nper, pv, fv), when, out, where)


def ipmt(rate, per, nper, pv, fv, when, out=None, where=True):
    return _elementwise(_ipmt, ("rate", "per", "nper", "pv", "fv"), (rate, per, nper, pv, fv), when, out, where)


def ppmt(rate, per, nper, pv, fv, when, out=None, where=True):
    return _elementwise(_ppmt, ("rate", "per", "nper", "pv", "fv"), (rate, per, nper, pv, fv), when, out, where)


# ---- npv and mirr ----------------------------------------------------------------

def _npv_exact(r, flows):
    """sum of flows[t] / (1 + r) ** t exactly (Horner's scheme from the last flow), or
    None for r == -1 with a flow after the first."""
    u = 1 + r
    total = Fraction(0)
    for i, v in enumerate(reversed(flows)):
        if i:
            if u == 0:
                return None
            total /= u
        total += v
    return total


def _rows(values, name="values"):
    flows = _operand(values, name)
    if flows.ndim == 0:
        raise ValueError(f"{name} must be a sequence of cash flows, not a scalar")
    return flows


def npv(rate, values):
    """One result per rate and row of flows: shape rates.shape + rows."""
    ctx = _d.getcontext()
    rates = _operand(rate, "rate")
    flows = _rows(values)
    rows = flows.reshape(-1, flows.shape[-1])
    out = np.empty(rates.shape + flows.shape[:-1], dtype=object)
    view = out.reshape(rates.size, rows.shape[0])
    for k, r in enumerate(rates.flat):
        for m, row in enumerate(rows):
            if r is None or any(v is None for v in row):
                view[k, m] = _NAN
                continue
            total = _npv_exact(r, row)
            view[k, m] = _signal(ctx, row[-1]) if total is None else _round(total, ctx)
    return out[()] if out.ndim == 0 else out


def _mirr_one(flows, finance, reinvest, ctx):
    """mirr of one row, or None where there is no answer (flows not of both signs)."""
    n = len(flows)
    if any(v is None for v in flows) or finance is None or reinvest is None:
        return None
    if not (any(v > 0 for v in flows) and any(v < 0 for v in flows)):
        return None
    numerator = _npv_exact(reinvest, [v if v > 0 else 0 for v in flows])
    denominator = _npv_exact(finance, [v if v < 0 else 0 for v in flows])
    if numerator is None or denominator is None or denominator == 0:
        return None
    ratio = abs(numerator) / abs(denominator)
    root = Power(ratio, Fraction(1, n - 1))
    return _ziv(lambda digits: root.interval(digits) * (1 + reinvest) - 1, ctx)


def mirr(values, finance_rate, reinvest_rate):
    """mirr in Decimal: shape rates.shape + rows; None where there is no answer."""
    ctx = _d.getcontext()
    flows = _rows(values)
    finance, reinvest = _operand(finance_rate, "finance_rate"), _operand(reinvest_rate, "reinvest_rate")
    rows = flows.reshape(-1, flows.shape[-1])
    out = np.empty(finance.shape + flows.shape[:-1], dtype=object)
    view = out.reshape(finance.size, rows.shape[0])
    for k, (f, r) in enumerate(zip(finance.flat, reinvest.flat)):
        for m, row in enumerate(rows):
            view[k, m] = _mirr_one(list(row), f, r, ctx)
    return out


# ---- rate --------------------------------------------------------------------------

def _equation(r, n, pmt, pv, fv, w, digits):
    """fv + pv * u ** n + pmt * (1 + r * w) * (u ** n - 1) / r at the rational r, enclosed."""
    if r == 0:
        return Interval(fv + pv + pmt * n)
    u = 1 + r
    if u <= 0:
        raise _Undecided
    x = Power(u, n).interval(digits)
    return fv + pv * x + pmt * (1 + r * w) / r * (x - 1)


def _sign(r, n, pmt, pv, fv, w, digits):
    """The sign of the equation at r: -1, 0 (r is a root) or 1."""
    for attempt in range(10):
        try:
            g = _equation(r, n, pmt, pv, fv, w, None if attempt == 2 else digits)
        except _Irrational:
            continue
        except _Undecided:
            return None
        if g.exact():
            return (g.lo > 0) - (g.lo < 0)
        if g.lo > 0 or g.hi < 0:
            return 1 if g.lo > 0 else -1
        digits *= 2
    return 0  # within 1e-(digits) of zero after every refinement: taken as a root


def _newton(start, n, pmt, pv, fv, w, digits):
    """The root near start, by Newton's method in Decimal at digits digits; None
    where the iteration does not settle (leaves (-1, inf) or runs out of steps)."""
    with _d.localcontext() as c:
        c.prec = digits
        c.Emax, c.Emin = _d.MAX_EMAX, _d.MIN_EMIN
        c.traps = {s: False for s in c.traps}
        D = _d.Decimal
        r = c.divide(D(start.numerator), D(start.denominator))
        N, P, V, F, W = (c.divide(D(q.numerator), D(q.denominator)) for q in (n, pmt, pv, fv, Fraction(w)))
        previous = None
        for _ in range(60):
            if r == 0 or r <= -1 or not r.is_finite():
                return None
            u = 1 + r
            x = u ** N
            g = F + V * x + P * (1 + r * W) * (x - 1) / r
            dx = N * x / u
            dg = V * dx + P * (W * (x - 1) / r + (1 + r * W) * (dx * r - (x - 1)) / (r * r))
            if not dg or not dg.is_finite():
                break
            step = g / dg
            r -= step
            # Converged, or down to the rounding noise of g (steps no longer shrink).
            settled = previous is not None and abs(step) >= abs(previous) and abs(step) <= abs(r).scaleb(12 - digits)
            if not step or abs(step) <= abs(r).scaleb(3 - digits) or settled:
                return Fraction(r) if r.is_finite() and r > -1 else None
            previous = step
        return None


def rate_one(n, pmt, pv, fv, w, start, ctx):
    """The root next to the double root start, correctly rounded in ctx; None if none is found."""
    quiet = _quiet(ctx)
    if start == 0 and fv + pv + pmt * n == 0:
        return ctx.create_decimal(0)
    digits = ctx.prec + 16 + max(0, -_math.floor(_math.log10(abs(start)))) if start else ctx.prec + 40
    guess = Fraction(start) if start else Fraction(1, 10 ** 30)
    for _ in range(6):
        root = _newton(guess, n, pmt, pv, fv, w, digits)
        if root is None or root <= -1:
            return None
        # Newton's root is as good as the noise of the equation at these digits
        # allows: the bracket around it widens until the signs differ.
        for widening in (6, 9, 12):
            width = (abs(root) or 1) * Fraction(1, 10 ** (digits - widening))
            a, b = root - width, root + width
            sa, sb = _sign(a, n, pmt, pv, fv, w, digits), _sign(b, n, pmt, pv, fv, w, digits)
            if sa is None or sb is None or sa != sb:
                break
        for edge, s in ((a, sa), (b, sb)):
            if s == 0:
                return _round(edge, ctx)
        if sa is not None and sb is not None and sa != sb:
            ra, rb = _round(a, quiet), _round(b, quiet)
            if ra.compare_total(rb) == 0:
                result = _round(a, ctx)
                ctx.flags[_d.Inexact] = ctx.flags[_d.Rounded] = True
                return result
            # A rounding boundary lies between a and b: is the root on it?
            for boundary in {Fraction(ra), Fraction(rb), (Fraction(ra) + Fraction(rb)) / 2}:
                if a <= boundary <= b and _sign(boundary, n, pmt, pv, fv, w, 2 * digits) == 0:
                    return _round(boundary, ctx)
        guess = root
        digits *= 2
    return None


def rate(nper, pmt, pv, fv, when, starts, guess):
    """rate in Decimal: starts are the library's double roots; where it found
    none (its doubles overflow, or no rate solves the equation) Newton's
    method starts from guess, and the bracket decides."""
    ctx = _d.getcontext()
    names = ("nper", "pmt", "pv", "fv")
    arrays = [_operand(v, n) for n, v in zip(names, (nper, pmt, pv, fv))]
    arrays = _broadcast(names + ("when", "start"), arrays + [_when.codes(when).astype(object),
                                                              np.asarray(starts, dtype=object)])
    out = np.empty(arrays[0].shape, dtype=object)
    for index in np.ndindex(out.shape):
        n, p, v, f, w, start = (a[index] for a in arrays)
        start = float(start)
        if _math.isnan(start):  # the library found none: Newton's method from guess may
            start = guess
        if None in (n, p, v, f) or _math.isnan(start):
            out[index] = None
        else:
            out[index] = rate_one(n, p, v, f, int(w), start, ctx)
    return out
