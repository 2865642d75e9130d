#!/usr/bin/env python3
"""A second model of the simulation programs, for making and checking test fixtures.

The 40-bit reals come from tests/support/real6_model.py, a model of their rules in exact
rational arithmetic. sqrt and sin, here, give the real nearest the exact value, taken from a
300-bit evaluation (python3-mpmath). The model shares no code with the programs.

    exact_model.py vibheun2|vibheun05|vibeuler1 DAN_FILE > RESULT_FILE

writes the result file that the program would write for DAN_FILE (whose nine numbers are
separated by blanks or line ends). After a fault it writes the lines before it, names the
fault on standard error and exits with its code.
"""
import os
import sys
from fractions import Fraction

import mpmath

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, os.pardir, "tests", "support"))
from real6_model import (ZERO, Fault, absolute, add, div, field, from_int,  # noqa: E402
                         greater, mul, nearest, neg, read_real, sub, value)

mpmath.mp.prec = 300


def to_mp(x):
    v = value(x)
    return mpmath.mpf(v.numerator) / v.denominator


def from_mp(f):
    man, exp = abs(f).man_exp
    v = Fraction(int(man)) * Fraction(2) ** int(exp)
    return nearest(-v if f < 0 else v)


def sqrt(x):
    if value(x) < 0:
        raise Fault(207)
    return ZERO if x is ZERO else from_mp(mpmath.sqrt(to_mp(x)))


def sin(x):
    if x is ZERO or abs(value(x)) < Fraction(1, 2 ** 21):
        return x
    return from_mp(mpmath.sin(to_mp(x)))


def simulate(program, tokens, out):
    """Writes the result lines to out (a list) until the end or a fault."""
    m1, m2, d1, d2, y10, y20, V10, V20 = (read_real(t) for t in tokens[:8])
    n = int(tokens[8]) & 0xFFFF
    n = n - 0x10000 if n >= 0x8000 else n
    two, three = from_int(2), from_int(3)
    g = read_real("9.8")
    k1 = div(mul(m1, g), d1)
    k2 = div(mul(add(m1, m2), g), d2)
    omega = sqrt(div(add(k1, k2), add(m1, m2)))
    if program == "vibheun2":
        c = div(mul(mul(add(m1, m2), two), g), mul(add(d1, d2), omega))
    elif program == "vibheun05":
        c = div(mul(add(m1, m2), g), mul(mul(add(d1, d2), two), omega))
    else:
        c = div(mul(add(m1, m2), g), mul(add(d1, d2), omega))
    T1 = mul(sqrt(div(m1, k1)), read_real("6.28"))
    T2 = mul(sqrt(div(m2, k2)), read_real("6.28"))
    Tmax = mul(three, T1) if greater(T1, T2) else mul(three, T2)
    h = div(Tmax, from_int(n))
    out.append("  t       y1      y2      V1      V2")

    def accel1(y1, y2, V1, V2, t):
        springs = sub(mul(neg(k1), sub(y1, y2)), mul(sub(V1, V2), c))
        if greater(div(Tmax, two), t):
            return div(add(springs, mul(mul(m1, g), sin(mul(omega, t)))), m1)
        return div(springs, m1)

    def accel2(y1, y2, V1, V2, t):
        return div(sub(add(mul(sub(y1, y2), k1), mul(sub(V1, V2), c)), mul(k2, y2)), m2)

    rows = [(ZERO, y10, y20, V10, V20)]
    i = 1
    while True:
        t, y1, y2, V1, V2 = rows[i - 1]
        if program == "vibeuler1":
            new = (add(t, h), add(mul(h, V1), y1), add(mul(h, V2), y2),
                   add(mul(accel1(y1, y2, V1, V2, t), h), V1),
                   add(mul(accel2(y1, y2, V1, V2, t), h), V2))
        else:
            a1, a2 = accel1(y1, y2, V1, V2, t), accel2(y1, y2, V1, V2, t)
            y1p, y2p = add(mul(h, V1), y1), add(mul(h, V2), y2)
            V1p, V2p = add(mul(a1, h), V1), add(mul(a2, h), V2)
            tp = add(t, h)
            a1p, a2p = accel1(y1p, y2p, V1p, V2p, tp), accel2(y1p, y2p, V1p, V2p, tp)
            new = (add(t, h),
                   add(div(mul(add(add(V1, V1), mul(a1, h)), h), two), y1),
                   add(div(mul(add(add(V2, V2), mul(a2, h)), h), two), y2),
                   add(div(mul(add(a1, a1p), h), two), V1),
                   add(div(mul(add(a2, a2p), h), two), V2))
        rows.append(new)
        out.append(field(t, 3, 3) + "".join(field(v, 8, 3) for v in (y1, y2, V1, V2)))
        i += 1
        if i > n + 1:
            break
    maxima = [absolute(rows[0][j]) for j in range(1, 5)]
    for r in range(2, n + 1):
        for j in range(4):
            if greater(absolute(rows[r - 1][j + 1]), maxima[j]):
                maxima[j] = absolute(rows[r - 1][j + 1])
    out += ["", "   maxy1   maxy2   maxV1   maxV2  ", "".join(field(v, 8, 3) for v in maxima)]


def main():
    program, dan = sys.argv[1], sys.argv[2]
    with open(dan) as f:
        tokens = f.read().split()
    lines = []
    code = 0
    try:
        simulate(program, tokens, lines)
    except Fault as fault:
        code = fault.code
        print(f"fault {code}", file=sys.stderr)
    sys.stdout.buffer.write("".join(line + "\r\n" for line in lines).encode())
    sys.exit(code)


if __name__ == "__main__":
    main()
