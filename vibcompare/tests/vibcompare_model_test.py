#!/usr/bin/env python3
"""vibcompare's runs at any rule and damping factor against an exact model of the 6-byte
arithmetic (tests/support/real6_model.py, apart from the C++ runtime): every value of every
run in --csv is the model's value exactly, and an input that makes the model fault ends
vibcompare with the model's code and writes no CSV file.

The model steps the equations as the simulations write them, with the damping coefficient
in the form of the program for the factors 2, 0.5 and 1 and in the general form
(((m1 + m2) x FACTOR) x g) / ((d1 + d2) x omega) for any other; sqrt and sin give the real
nearest the exact value (from 100-digit evaluations).

Usage: vibcompare_model_test.py VIBCOMPARE [CASES]
"""

import os
import random
import subprocess
import sys
import tempfile
import unittest
from decimal import Decimal, localcontext
from fractions import Fraction
from math import isqrt

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                os.pardir, "tests", "support"))
from real6_model import (ZERO, Fault, add, div, from_int, greater, mul,  # noqa: E402
                         nearest, neg, read_real, sub, value)

VIBCOMPARE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "vibcompare"
CASES = int(sys.argv[2]) if len(sys.argv) > 2 else 24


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


def model(tokens, rule, factor_token):
    """The table rows (t, y1, y2, V1, V2) of rows 1 to n+1 (row 1 alone when n < 1)."""
    m1, m2, d1, d2, y10, y20, V10, V20 = (read_real(t) for t in tokens[:8])
    n = int(tokens[8]) & 0xFFFF
    n = n - 0x10000 if n >= 0x8000 else n
    two, three = from_int(2), from_int(3)
    g, factor = read_real("9.8"), read_real(factor_token)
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
    h = div(Tmax, from_int(n))

    def accel1(y1, y2, V1, V2, t):
        springs = sub(mul(neg(k1), sub(y1, y2)), mul(sub(V1, V2), c))
        if greater(div(Tmax, two), t):
            return div(add(springs, mul(mul(m1, g), sin(mul(omega, t)))), m1)
        return div(springs, m1)

    def accel2(y1, y2, V1, V2, t):
        return div(sub(add(mul(sub(y1, y2), k1), mul(sub(V1, V2), c)), mul(k2, y2)), m2)

    def step(t, y1, y2, V1, V2):
        if rule == "euler":
            return (add(t, h), add(mul(h, V1), y1), add(mul(h, V2), y2),
                    add(mul(accel1(y1, y2, V1, V2, t), h), V1),
                    add(mul(accel2(y1, y2, V1, V2, t), h), V2))
        a1, a2 = accel1(y1, y2, V1, V2, t), accel2(y1, y2, V1, V2, t)
        y1p, y2p = add(mul(h, V1), y1), add(mul(h, V2), y2)
        V1p, V2p = add(mul(a1, h), V1), add(mul(a2, h), V2)
        tp = add(t, h)
        a1p, a2p = accel1(y1p, y2p, V1p, V2p, tp), accel2(y1p, y2p, V1p, V2p, tp)
        return (add(t, h),
                add(div(mul(add(add(V1, V1), mul(a1, h)), h), two), y1),
                add(div(mul(add(add(V2, V2), mul(a2, h)), h), two), y2),
                add(div(mul(add(a1, a1p), h), two), V1),
                add(div(mul(add(a2, a2p), h), two), V2))

    rows = [(ZERO, y10, y20, V10, V20)]
    for _ in range(max(n + 1, 1)):  # row n+2 is computed as the programs do, then dropped
        try:
            rows.append(step(*rows[-1]))
        except Fault as fault:
            if fault.code != 205:
                raise
            return rows  # an overflow: the rows before it, which vibcompare keeps too
    return rows[:-1]


def random_case(rng):
    def token(low, high):
        return "%.4g" % rng.uniform(low, high)
    draw = rng.random()
    n = (rng.randint(1, 60) if draw < 0.7 else  # mostly plain step counts
         65536 + rng.randint(1, 40) if draw < 0.85 else  # the low 16 bits of a larger one
         rng.randint(-3, 0))  # one row, or a fault
    tokens = [token(0.1, 5), token(0.1, 8), token(0.002, 0.3), token(0.001, 0.3),
              token(-0.1, 0.1), token(-0.1, 0.1), token(-1, 1), token(-1, 1), str(n)]
    if rng.random() < 0.15:
        tokens[rng.choice([1, 2, 3])] = "0"  # m2 = 0, d1 = 0 or d2 = 0: a fault
    rule = rng.choice(["euler", "heun"])
    factor = rng.choice(["2", "0.5", "1", "2.0", "1.7", "0.013", "3.25", "7e-2", "40"])
    return tokens, rule, factor


class ModelTest(unittest.TestCase):
    def test_runs_are_the_model_to_the_bit(self):
        rng = random.Random(18)
        codes = {}
        for case in range(CASES):
            tokens, rule, factor = random_case(rng)
            with self.subTest(case=case, dan=" ".join(tokens), run=rule + ":" + factor):
                n = int(tokens[8])
                try:
                    expected, code = model(tokens, rule, factor), 0
                except Fault as fault:
                    expected, code = None, fault.code
                if not 1 <= n <= 32767:
                    expected, code = None, 106  # refused first: n outside 1 to 32767 as written
                with tempfile.TemporaryDirectory() as folder:
                    with open(os.path.join(folder, "dan.txt"), "w", newline="") as f:
                        f.write(" ".join(tokens) + "\r\n")
                    done = subprocess.run(
                        [VIBCOMPARE, "--run", rule + ":" + factor, "--csv", "rows.csv",
                         "--errors", "errors.csv"],
                        cwd=folder, capture_output=True)
                    self.assertEqual(done.returncode, code, done.stderr)
                    codes[code] = codes.get(code, 0) + 1
                    csv = os.path.join(folder, "rows.csv")
                    if code != 0:
                        self.assertFalse(os.path.exists(csv))
                        continue
                    with open(csv, newline="") as f:
                        lines = f.read().split("\r\n")
                    with open(os.path.join(folder, "errors.csv"), newline="") as f:
                        state = f.read().split("\r\n")[1].split(",")[22]
                self.assertEqual(lines[-1], "")
                rows = [line.split(",") for line in lines[1:-1]
                        if line.split(",")[0] == rule + ":" + factor]
                # A run that blew up keeps the rows before it (the model's up to an overflow).
                if state == "unstable":
                    self.assertLessEqual(len(rows), len(expected))
                    expected = expected[:len(rows)]
                self.assertEqual(len(rows), len(expected))
                for fields, row in zip(rows, expected):
                    got = [Fraction(float(text)) for text in fields[5:10]]
                    self.assertEqual(got, [value(x) for x in row], "row " + fields[4])
        print("exit codes:", ", ".join("%d x%d" % item for item in sorted(codes.items())))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
