#!/usr/bin/env python3
"""A second model of the simulation programs, for making and checking test fixtures.

The 40-bit reals are modelled by their rules, in exact rational arithmetic: addition with
its 8 guard bits and early truncation, multiplication and division rounded once to nearest
(ties away from zero), number tokens gathered digit by digit, the 12 decimal digits of a
field and its rounding on them. sqrt and sin give the real nearest the exact value, taken
from a 300-bit evaluation (python3-mpmath). The model shares no code with the programs.

    exact_model.py vibheun2|vibheun05|vibeuler1 DAN_FILE > RESULT_FILE

writes the result file that the program would write for DAN_FILE (whose nine numbers are
separated by blanks or line ends). After a fault it writes the lines before it, names the
fault on standard error and exits with its code.
"""
import sys
from fractions import Fraction

import mpmath

mpmath.mp.prec = 300


class Fault(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


ZERO = (0, 0, 0)  # (negative, biased exponent, 40-bit significand); exponent 0 is zero


def value(x):
    neg, e, m = x
    if e == 0:
        return Fraction(0)
    v = Fraction(m) * Fraction(2) ** (e - 129 - 39)
    return -v if neg else v


def nearest(v):
    """The real nearest the rational v, ties away from zero."""
    if v == 0:
        return ZERO
    neg = v < 0
    a = -v if neg else v
    k = a.numerator.bit_length() - a.denominator.bit_length()
    while Fraction(2) ** k > a:
        k -= 1
    while Fraction(2) ** (k + 1) <= a:
        k += 1
    m = int(a / Fraction(2) ** (k - 39) + Fraction(1, 2))
    if m == 1 << 40:
        m >>= 1
        k += 1
    e = k + 129
    if e <= 0:
        return ZERO
    if e > 255:
        raise Fault(205)
    return (1 if neg else 0, e, m)


def negate(x):
    return x if x[1] == 0 else (1 - x[0], x[1], x[2])


def absolute(x):
    return (0, x[1], x[2])


def add(a, b):
    if a[1] == 0:
        return b
    if b[1] == 0:
        return a
    big, small = (a, b) if a[1] > b[1] else (b, a)
    k = big[1] - small[1]
    if k >= 41:
        return big
    sb = big[2] << 8
    ss = (small[2] << 8) >> k
    e, neg = big[1], big[0]
    if big[0] == small[0]:
        s = sb + ss
        if s >> 48:
            s >>= 1
            e += 1
    else:
        if sb >= ss:
            s = sb - ss
        else:
            s, neg = ss - sb, small[0]
        if s == 0:
            return ZERO
        while not (s >> 47) & 1:
            s <<= 1
            e -= 1
            if e == 0:
                return ZERO
    s += 128
    if s >> 48:
        s >>= 1
        e += 1
    if e > 255:
        raise Fault(205)
    return (neg, e, s >> 8)


def sub(a, b):
    return add(a, negate(b))


def mul(a, b):
    if a[1] == 0 or b[1] == 0:
        return ZERO
    return nearest(value(a) * value(b))


def div(a, b):
    if b[1] == 0:
        raise Fault(200)
    if a[1] == 0:
        return ZERO
    return nearest(value(a) / value(b))


def greater(a, b):
    return value(a) > value(b)


def integer(i):
    return nearest(Fraction(i))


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
    return ZERO if x[1] == 0 else from_mp(mpmath.sqrt(to_mp(x)))


def sin(x):
    if x[1] == 0 or abs(value(x)) < Fraction(1, 2 ** 21):
        return x
    return from_mp(mpmath.sin(to_mp(x)))


TEN = integer(10)
POWERS = [nearest(Fraction(10) ** (4 * k)) for k in range(10)]


def power_of_ten(n):
    p = POWERS[n // 4]
    for _ in range(n % 4):
        p = mul(p, TEN)
    return p


def read_real(token):
    pos, neg = 0, False
    if token[:1] in ("+", "-"):
        neg, pos = token[0] == "-", 1
    acc, after, seen = ZERO, 0, False
    while pos < len(token) and token[pos].isdigit():
        acc = add(mul(acc, TEN), integer(int(token[pos])))
        pos, seen = pos + 1, True
    if pos < len(token) and token[pos] == ".":
        pos, seen = pos + 1, True
        while pos < len(token) and token[pos].isdigit():
            acc = add(mul(acc, TEN), integer(int(token[pos])))
            pos, after = pos + 1, after + 1
    exponent = 0
    if pos < len(token) and token[pos] in "eE":
        exponent, pos = int(token[pos + 1:]), len(token)
    if not seen or pos != len(token):
        raise Fault(106)
    n = exponent - after
    if n < -36:
        acc, n = div(acc, power_of_ten(36)), n + 36
    acc = mul(acc, power_of_ten(n)) if n >= 0 else div(acc, power_of_ten(-n))
    return negate(acc) if neg else acc


def decimal_digits(x):
    if x[1] == 0:
        return "0" * 12, 0
    c = (77 * (x[1] - 128) + 5) // 256
    if c == -39:
        c = -38
    p = power_of_ten(abs(c))
    v = mul(absolute(x), p) if c <= 0 else div(absolute(x), p)
    if value(v) < 1:
        v, c = mul(v, TEN), c - 1
    return str(int(value(v) * 10 ** 11)), c


def field(x, width, decimals):
    text, c = decimal_digits(x)
    digits = list(text)
    k = decimals + c + 1
    if k < 0:
        digits = ["0"] * 12
    else:
        k = min(k, 11)
        round_up = digits[k] >= "5"
        for j in range(k, 12):
            digits[j] = "0"
        if round_up:
            j = k - 1
            while j >= 0 and digits[j] == "9":
                digits[j] = "0"
                j -= 1
            if j < 0:
                digits, c = ["1"] + ["0"] * 11, c + 1
            else:
                digits[j] = chr(ord(digits[j]) + 1)

    def digit(i):
        return digits[i] if 0 <= i < 12 else "0"

    s = "-" if x[0] and x[1] else ""
    s += "".join(digit(i) for i in range(c + 1)) if c >= 0 else "0"
    if decimals > 0:
        s += "."
        if c >= 0:
            s += "".join(digit(c + 1 + i) for i in range(decimals))
        else:
            zeros = min(decimals, -c - 1)
            s += "0" * zeros + "".join(digit(i) for i in range(decimals - zeros))
    return " " * max(0, width - len(s)) + s


def simulate(program, tokens, out):
    """Writes the result lines to out (a list) until the end or a fault."""
    m1, m2, d1, d2, y10, y20, V10, V20 = (read_real(t) for t in tokens[:8])
    n = int(tokens[8]) & 0xFFFF
    n = n - 0x10000 if n >= 0x8000 else n
    two, three = integer(2), integer(3)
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
    h = div(Tmax, integer(n))
    out.append("  t       y1      y2      V1      V2")

    def accel1(y1, y2, V1, V2, t):
        springs = sub(mul(negate(k1), sub(y1, y2)), mul(sub(V1, V2), c))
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
