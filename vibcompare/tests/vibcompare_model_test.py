#!/usr/bin/env python3
"""vibcompare's runs at any rule and damping factor against an exact model of the 6-byte
arithmetic (tests/support/real6_model.py, apart from the C++ runtime): every value of every
run in --csv is the model's value exactly, and an input that makes the model fault ends
vibcompare with the model's code and writes no CSV file.

The model (tests/support/sim_model.py) steps the equations as the simulations write them,
with the damping coefficient in the form of the program for the factors 2, 0.5 and 1 and
in the general form (((m1 + m2) x FACTOR) x g) / ((d1 + d2) x omega) for any other; sqrt
and sin give the real nearest the exact value (from 100-digit evaluations).

Usage: vibcompare_model_test.py VIBCOMPARE [CASES]
"""

import os
import random
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                os.pardir, "tests", "support"))
from real6_model import ZERO, Fault, read_real, value  # noqa: E402
from sim_model import Model, read_input  # noqa: E402

VIBCOMPARE = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "vibcompare"
CASES = int(sys.argv[2]) if len(sys.argv) > 2 else 24


def model(tokens, rule, factor_token):
    """The table rows (t, y1, y2, V1, V2) of rows 1 to n+1 (row 1 alone when n < 1)."""
    reals, n = read_input(tokens)
    steps = Model(reals, n, read_real(factor_token))
    rows = [(ZERO,) + tuple(reals[4:8])]
    for _ in range(max(n + 1, 1)):  # row n+2 is computed as the programs do, then dropped
        try:
            rows.append(steps.step(rule, *rows[-1]))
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
