"""A model of the six-byte real written apart from the C++ one, in exact rationals: the
arithmetic, ln and exp (the nearest value, from 80-digit decimals), the reading of a
plain decimal token and the fixed-point field. Used to cross-check whole reports."""
from decimal import Decimal, getcontext
from fractions import Fraction

getcontext().prec = 80

class Fault(Exception):
    def __init__(self, code):
        self.code = code

BIAS = 129
HID = 1 << 39

# A value: None for zero, or (neg, e, m) with m a 40-bit integer with bit 39 set.
ZERO = None

def round_mag(neg, mag, binexp):
    """Rounds mag * 2^binexp (mag a positive integer, exact) to 40 bits, ties away."""
    if mag == 0:
        return ZERO
    top = mag.bit_length() - 1
    extra = top - 39
    e = binexp + top + BIAS
    if extra > 0:
        mag += 1 << (extra - 1)
        if mag >> (40 + extra):
            mag >>= 1
            e += 1
        mag >>= extra
    else:
        mag <<= -extra
    if e <= 0:
        return ZERO
    if e > 255:
        raise Fault(205)
    return (neg, e, mag)

def round_frac(q):
    """The Real6 nearest the exact rational q, ties away from zero."""
    if q == 0:
        return ZERO
    neg = q < 0
    q = abs(q)
    # 2^k <= q < 2^(k+1)
    k = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** k > q:
        k -= 1
    scaled = q / Fraction(2) ** (k - 39)  # in [2^39, 2^40)
    n = scaled.numerator // scaled.denominator
    rem = scaled - n
    if rem >= Fraction(1, 2):
        n += 1
    e = k + BIAS
    if n >> 40:
        n >>= 1
        e += 1
    if e <= 0:
        return ZERO
    if e > 255:
        raise Fault(205)
    return (neg, e, n)

def to_frac(x):
    if x is None:
        return Fraction(0)
    neg, e, m = x
    v = Fraction(m) * Fraction(2) ** (e - BIAS - 39)
    return -v if neg else v

def from_int(n):
    return round_frac(Fraction(n))

def neg(x):
    return None if x is None else (not x[0], x[1], x[2])

def add(a, b):
    if a is None:
        return b
    if b is None:
        return a
    if a[1] > b[1]:
        L, S = a, b
    else:
        L, S = b, a
    k = L[1] - S[1]
    if k >= 41:
        return L
    sl = L[2] << 8
    ss = (S[2] << 8) >> k
    e = L[1]
    n = L[0]
    if L[0] == S[0]:
        s = sl + ss
        if s >> 48:
            s >>= 1
            e += 1
    else:
        if sl >= ss:
            s = sl - ss
        else:
            s = ss - sl
            n = S[0]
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
    s >>= 8
    if e > 255:
        raise Fault(205)
    return (n, e, s)

def sub(a, b):
    return add(a, neg(b))

def mul(a, b):
    if a is None or b is None:
        return ZERO
    return round_frac(to_frac(a) * to_frac(b))

def div(a, b):
    if b is None:
        raise Fault(200)
    if a is None:
        return ZERO
    return round_frac(to_frac(a) / to_frac(b))

def dec(q):
    return Decimal(q.numerator) / Decimal(q.denominator)

def dec_to_frac(d):
    return Fraction(d)

LN2_127 = Decimal(127) * Decimal(2).ln()

def ln(x):
    if x is None or x[0]:
        raise Fault(207)
    r = dec(to_frac(x)).ln()
    if abs(r) < Decimal(2) ** -26:
        return ZERO
    return round_frac(dec_to_frac(r))

def exp(x):
    if x is None:
        return from_int(1)
    v = dec(to_frac(x))
    if v > LN2_127:
        raise Fault(205)
    if v < 0 and -v <= LN2_127:
        return div(from_int(1), exp(neg(x)))
    return round_frac(dec_to_frac(v.exp()))

# Powers of ten and the token reader.
T = [round_frac(Fraction(10) ** (4 * k)) for k in range(10)]

def power_of_ten(n):
    p = T[n // 4]
    for _ in range(n % 4):
        p = mul(p, from_int(10))
    return p

def read_real(token):
    negative = token.startswith("-")
    body = token.lstrip("+-")
    acc = ZERO
    after = 0
    seen_point = False
    for ch in body:
        if ch == ".":
            seen_point = True
            continue
        acc = add(mul(acc, from_int(10)), from_int(int(ch)))
        if seen_point:
            after += 1
    n = -after
    acc = mul(acc, power_of_ten(n)) if n >= 0 else div(acc, power_of_ten(-n))
    return neg(acc) if negative else acc

def digits(x):
    if x is None:
        return "0" * 12, 0
    a = x[1] - 128
    c = (77 * a + 5) // 256
    if c == -39:
        c = -38
    ax = (False, x[1], x[2])
    p = power_of_ten(abs(c))
    v = mul(ax, p) if c <= 0 else div(ax, p)
    if to_frac(v) < 1:
        v = mul(v, from_int(10))
        c -= 1
    f = to_frac(v)
    assert 1 <= f < 10, f
    n = f * 10 ** 11
    return str(n.numerator // n.denominator), c

def field(x, width, d):
    D, c = digits(x)
    D = list(D)
    d = min(d, 11)
    k = d + c + 1
    if k < 0:
        D = ["0"] * 12
    else:
        k = min(k, 11)
        up = D[k] >= "5"
        for j in range(k, 12):
            D[j] = "0"
        if up:
            i = k - 1
            while i >= 0:
                if D[i] == "9":
                    D[i] = "0"
                    i -= 1
                else:
                    D[i] = chr(ord(D[i]) + 1)
                    break
            if i < 0:
                D = ["1"] + ["0"] * 11
                c += 1
    def digit(i):
        return D[i] if 0 <= i < len(D) else "0"
    text = "-" if (x is not None and x[0]) else ""
    text += "".join(digit(i) for i in range(c + 1)) if c >= 0 else "0"
    if d > 0:
        text += "." + "".join(digit(c + 1 + i) for i in range(d))
    return " " * max(0, width - len(text)) + text
