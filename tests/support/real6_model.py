"""The six-byte real of the programs, modelled by its rules in exact rational arithmetic and
written apart from the C++ runtime in numtext/, so that tests can compare the two.

It covers addition with its 8 guard bits and the early truncation of the smaller operand,
multiplication and division rounded once to nearest (ties away from zero), ln and exp as the
real nearest an 80-digit decimal evaluation, number tokens gathered digit by digit, the 12
decimal digits of a real and the fixed-point field rounded on them. Faults carry the codes
the programs exit with.

A real is ZERO (None) or a tuple (negative, biased exponent, 40-bit significand with its top
bit set); its value is significand * 2^(exponent - 129 - 39).
"""
from decimal import Context, Decimal, localcontext
from fractions import Fraction

BIAS = 129
MAX_EXPONENT = 255

ZERO = None


class Fault(Exception):
    """A run-time fault, with the code the program exits with."""

    def __init__(self, code):
        super().__init__(code)
        self.code = code


def value(x):
    """The exact value of the real x, as a Fraction."""
    if x is ZERO:
        return Fraction(0)
    negative, e, m = x
    v = Fraction(m) * Fraction(2) ** (e - BIAS - 39)
    return -v if negative else v


def nearest(q):
    """The real nearest the rational q, ties away from zero."""
    if q == 0:
        return ZERO
    negative = q < 0
    q = abs(q)
    # 2^k <= q < 2^(k+1)
    k = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** k > q:
        k -= 1
    m = int(q / Fraction(2) ** (k - 39) + Fraction(1, 2))
    e = k + BIAS
    if m >> 40:
        m >>= 1
        e += 1
    if e <= 0:
        return ZERO
    if e > MAX_EXPONENT:
        raise Fault(205)
    return (negative, e, m)


def from_int(n):
    return nearest(Fraction(n))


def neg(x):
    return ZERO if x is ZERO else (not x[0], x[1], x[2])


def absolute(x):
    return ZERO if x is ZERO else (False, x[1], x[2])


def greater(a, b):
    return value(a) > value(b)


def add(a, b):
    """The sum as the programs form it: significands widened by 8 guard bits, the smaller
    one shifted into place (bits below the guard bits are lost), then one rounding."""
    if a is ZERO:
        return b
    if b is ZERO:
        return a
    big, small = (a, b) if a[1] > b[1] else (b, a)
    k = big[1] - small[1]
    if k >= 41:
        return big
    sb = big[2] << 8
    ss = (small[2] << 8) >> k
    e, negative = big[1], big[0]
    if big[0] == small[0]:
        s = sb + ss
        if s >> 48:
            s >>= 1
            e += 1
    else:
        if sb >= ss:
            s = sb - ss
        else:
            s, negative = ss - sb, small[0]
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
    if e > MAX_EXPONENT:
        raise Fault(205)
    return (negative, e, s >> 8)


def sub(a, b):
    return add(a, neg(b))


def mul(a, b):
    if a is ZERO or b is ZERO:
        return ZERO
    return nearest(value(a) * value(b))


def div(a, b):
    if b is ZERO:
        raise Fault(200)
    if a is ZERO:
        return ZERO
    return nearest(value(a) / value(b))


# ln and exp: the real nearest the value evaluated to 80 decimal digits.
EIGHTY_DIGITS = Context(prec=80)

with localcontext(EIGHTY_DIGITS):
    LN2_TIMES_127 = Decimal(127) * Decimal(2).ln()


def to_decimal(x):
    """x to 80 digits (call within EIGHTY_DIGITS)."""
    v = value(x)
    return Decimal(v.numerator) / Decimal(v.denominator)


def ln(x):
    if x is ZERO or x[0]:
        raise Fault(207)
    with localcontext(EIGHTY_DIGITS):
        r = to_decimal(x).ln()
        if abs(r) < Decimal(2) ** -26:
            return ZERO
    return nearest(Fraction(r))


def exp(x):
    if x is ZERO:
        return from_int(1)
    with localcontext(EIGHTY_DIGITS):
        v = to_decimal(x)
        if v > LN2_TIMES_127:
            raise Fault(205)
        if v < 0 and -v <= LN2_TIMES_127:
            return div(from_int(1), exp(neg(x)))
        r = v.exp()
    return nearest(Fraction(r))


# Powers of ten: 10^(4k) from a table, the rest by multiplying by ten.
TEN = from_int(10)
POWERS_OF_TEN_BY_4 = [nearest(Fraction(10) ** (4 * k)) for k in range(10)]


def power_of_ten(n):
    p = POWERS_OF_TEN_BY_4[n // 4]
    for _ in range(n % 4):
        p = mul(p, TEN)
    return p


def read_real(token):
    """A number token: sign, digits, point, digits and exponent, each digit taken in as
    acc * 10 + digit, then scaled by the power of ten; fault 106 if it is not a number."""
    pos, negative = 0, False
    if token[:1] in ("+", "-"):
        negative, pos = token[0] == "-", 1
    acc, after, seen = ZERO, 0, False
    while pos < len(token) and token[pos].isdigit():
        acc = add(mul(acc, TEN), from_int(int(token[pos])))
        pos, seen = pos + 1, True
    if pos < len(token) and token[pos] == ".":
        pos, seen = pos + 1, True
        while pos < len(token) and token[pos].isdigit():
            acc = add(mul(acc, TEN), from_int(int(token[pos])))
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
    return neg(acc) if negative else acc


def decimal_digits(x):
    """The 12 leading decimal digits of |x| (a string) and the decimal exponent c of the
    first: |x| is about 0.d1d2... * 10^(c + 1)."""
    if x is ZERO:
        return "0" * 12, 0
    c = (77 * (x[1] - 128) + 5) // 256
    if c == -39:
        c = -38
    p = power_of_ten(abs(c))
    v = mul(absolute(x), p) if c <= 0 else div(absolute(x), p)
    if value(v) < 1:
        v, c = mul(v, TEN), c - 1
    f = value(v)
    assert 1 <= f < 10, f
    return str(int(f * 10 ** 11)), c


def field(x, width, decimals):
    """x written with the given decimals (at most 11), right-aligned in width columns."""
    text, c = decimal_digits(x)
    digits = list(text)
    decimals = min(decimals, 11)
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

    s = "-" if x is not ZERO and x[0] else ""
    s += "".join(digit(i) for i in range(c + 1)) if c >= 0 else "0"
    if decimals > 0:
        s += "." + "".join(digit(c + 1 + i) for i in range(decimals))
    return " " * max(0, width - len(s)) + s
