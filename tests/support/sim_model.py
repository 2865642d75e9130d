"""The simulation's model in the exact arithmetic of the 6-byte reals (real6_model.py):
the input record, the derived constants, the two accelerations and the Euler and Heun
steps, operation for operation as the simulations write them (docs/model.md), with the
damping coefficient in the form of the program for the factors 2, 0.5 and 1 and in the
general form (((m1 + m2) x FACTOR) x g) / ((d1 + d2) x omega) for any other. sqrt and sin
give the real nearest the exact value (from 100-digit evaluations). It shares no code
with the programs; sim/tests/exact_model.py and vibcompare's model test step with it."""
from decimal import Decimal, localcontext
from fractions import Fraction
from math import isqrt

from real6_model import (ZERO, Fault, add, div, from_int, greater, mul, nearest, neg,
                         read_real, sub, value)


def isqrt_fraction(q, bits=200):
    """sqrt(q) within 2^-bits of it (relative), as a Fraction."""
    scale = 4 ** bits
    return Fraction(isqrt(q.numerator * scale // q.denominator), 2 ** bits)


def sqrt(x):
    if x is not ZERO and x[0]:
        raise Fault(207)
    return ZERO if x is ZERO else nearest(isqrt_fraction(value(x)))


def sin(x):
    if x is ZERO or abs(value(x)) < Fraction(1, 2 ** 21):
        return x
    with localcontext() as ctx:
        ctx.prec = 100
        v = value(x)
        t = Decimal(v.numerator) / Decimal(v.denominator)
        term, total, k = t, t, 1
        while abs(term) > Decimal(10) ** -90:
            term = -term * t * t / ((2 * k) * (2 * k + 1))
            total += term
            k += 1
        return nearest(Fraction(total))


def read_input(tokens):
    """The nine numbers: eight reals and n, kept in 16 bits."""
    m1, m2, d1, d2, y10, y20, V10, V20 = (read_real(t) for t in tokens[:8])
    n = int(tokens[8]) & 0xFFFF
    return (m1, m2, d1, d2, y10, y20, V10, V20), n - 0x10000 if n >= 0x8000 else n


class Model:
    """The constants of a run (a fault raises Fault) and its accelerations and steps."""

    def __init__(self, reals, n, factor):
        m1, m2, d1, d2 = reals[:4]
        two, three = from_int(2), from_int(3)
        g = read_real("9.8")
        k1 = div(mul(m1, g), d1)
        k2 = div(mul(add(m1, m2), g), d2)
        omega = sqrt(div(add(k1, k2), add(m1, m2)))
        if value(factor) == 2:
            c = div(mul(mul(add(m1, m2), two), g), mul(add(d1, d2), omega))
        elif value(factor) == Fraction(1, 2):
            c = div(mul(add(m1, m2), g), mul(mul(add(d1, d2), two), omega))
        elif value(factor) == 1:
            c = div(mul(add(m1, m2), g), mul(add(d1, d2), omega))
        else:
            c = div(mul(mul(add(m1, m2), factor), g), mul(add(d1, d2), omega))
        T1 = mul(sqrt(div(m1, k1)), read_real("6.28"))
        T2 = mul(sqrt(div(m2, k2)), read_real("6.28"))
        Tmax = mul(three, T1) if greater(T1, T2) else mul(three, T2)
        self.m1, self.m2, self.g, self.k1, self.k2, self.c = m1, m2, g, k1, k2, c
        self.omega, self.Tmax, self.two = omega, Tmax, two
        self.h = div(Tmax, from_int(n))

    def accel1(self, y1, y2, V1, V2, t):
        springs = sub(mul(neg(self.k1), sub(y1, y2)), mul(sub(V1, V2), self.c))
        if greater(div(self.Tmax, self.two), t):
            force = mul(mul(self.m1, self.g), sin(mul(self.omega, t)))
            return div(add(springs, force), self.m1)
        return div(springs, self.m1)

    def accel2(self, y1, y2, V1, V2, t):
        springs = add(mul(sub(y1, y2), self.k1), mul(sub(V1, V2), self.c))
        return div(sub(springs, mul(self.k2, y2)), self.m2)

    def step(self, rule, t, y1, y2, V1, V2):
        """Row i+1 (t, y1, y2, V1, V2) from row i by "euler" or "heun"."""
        h, two = self.h, self.two
        if rule == "euler":
            return (add(t, h), add(mul(h, V1), y1), add(mul(h, V2), y2),
                    add(mul(self.accel1(y1, y2, V1, V2, t), h), V1),
                    add(mul(self.accel2(y1, y2, V1, V2, t), h), V2))
        a1, a2 = self.accel1(y1, y2, V1, V2, t), self.accel2(y1, y2, V1, V2, t)
        y1p, y2p = add(mul(h, V1), y1), add(mul(h, V2), y2)
        V1p, V2p = add(mul(a1, h), V1), add(mul(a2, h), V2)
        tp = add(t, h)
        a1p, a2p = self.accel1(y1p, y2p, V1p, V2p, tp), self.accel2(y1p, y2p, V1p, V2p, tp)
        return (add(t, h),
                add(div(mul(add(add(V1, V1), mul(a1, h)), h), two), y1),
                add(div(mul(add(add(V2, V2), mul(a2, h)), h), two), y2),
                add(div(mul(add(a1, a1p), h), two), V1),
                add(div(mul(add(a2, a2p), h), two), V2))
