#!/usr/bin/env python3
"""Reports of the fit program against a model of the fit computed with real6_model.py:
random point sets (plain, negative, clustered and so ill-conditioned, large, tiny
abscissae), each run through the program and compared byte for byte with the model's
report, exit code included (overflow 205 and zero pivots 200 among them).

Usage: report_crosscheck_test.py PROGRAM [CASES]   (a build that reads danV1.txt)
"""

import os
import random
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, os.pardir, "tests", "support"))
import real6_model as r6  # noqa: E402

PROGRAM = None
CASES = 60


def power_of(x, p):
    if x is None:
        return r6.from_int(1) if p == 0 else r6.ZERO
    magnitude = r6.exp(r6.mul(r6.from_int(p), r6.ln((False, x[1], x[2]))))
    return r6.neg(magnitude) if x[0] and p % 2 else magnitude


def model_report(ts, vs, degree):
    """The report, the exit code and the coefficients; at a fault, the report as far as
    written and no coefficients."""
    out = "Metod naimen`hih kvadratov\r\nIshodnaya matrica (D/F)\r\n"
    N = degree + 1
    a = [[None] * (N + 1) for _ in range(N + 1)]
    b = [None] * (N + 1)
    try:
        for row in range(1, N + 1):
            for col in range(1, N + 1):
                s = r6.ZERO
                for t in ts:
                    s = r6.add(s, power_of(t, row + col - 2))
                a[row][col] = s
                out += " " + r6.field(s, 9, 5) + " "
            s = r6.ZERO
            for t, v in zip(ts, vs):
                s = r6.add(s, r6.mul(power_of(t, row - 1), v))
            b[row] = s
            out += "  " + r6.field(s, 10, 5) + "\r\n"
        for e in range(1, N + 1):
            pivot = a[e][e]
            for j in range(e, N + 1):
                a[e][j] = r6.div(a[e][j], pivot)
            b[e] = r6.div(b[e], pivot)
            for r in range(e + 1, N + 1):
                factor = a[r][e]
                for j in range(e, N + 1):
                    a[r][j] = r6.sub(a[r][j], r6.mul(a[e][j], factor))
                b[r] = r6.sub(b[r], r6.mul(factor, b[e]))
        out += "   Poluchenaya matrica (D/F)\r\n"
        for row in range(1, N + 1):
            for col in range(1, N + 1):
                out += " " + r6.field(a[row][col], 9, 5) + " "
            out += "  " + r6.field(b[row], 10, 5) + "\r\n"
        coef = [None] * (N + 1)
        coef[N] = b[N]
        for k in range(N - 1, 0, -1):
            coef[k] = b[k]
            for j in range(N, k, -1):
                coef[k] = r6.sub(coef[k], r6.mul(a[k][j], coef[j]))
        out += "Poluchenyi polinom\r\n V=" + r6.field(coef[1], 4, 4)
        for k in range(2, N + 1):
            out += "+(" + r6.field(coef[k], 4, 4) + ")t^" + str(k - 1)
        return out, 0, coef[1:]
    except r6.Fault as fault:
        return out, fault.code, None


def random_case(rng):
    n = rng.randint(1, 16)
    degree = rng.randint(0, min(n - 1, 15))
    kind = rng.choice(["plain", "negative", "clustered", "large", "tiny"])
    if kind == "plain":
        ts = [f"{rng.uniform(0, 10):.{rng.randint(0, 3)}f}" for _ in range(n)]
    elif kind == "negative":
        ts = [f"{rng.uniform(-5, 5):.2f}" for _ in range(n)]
    elif kind == "clustered":
        base = rng.choice([1, 10, 100, 1000])
        ts = [f"{base + rng.uniform(0, 0.1):.4f}" for _ in range(n)]
    elif kind == "large":
        ts = [f"{rng.uniform(0, 1e4):.1f}" for _ in range(n)]
    else:
        ts = [f"{rng.uniform(0, 0.01):.5f}" for _ in range(n)]
    vs = [f"{rng.uniform(-100, 100):.3f}" for _ in range(n)]
    return kind, degree, ts, vs


class ReportsAgainstTheModel(unittest.TestCase):
    def test_random_point_sets(self):
        rng = random.Random(20240607)
        for case in range(CASES):
            kind, degree, ts, vs = random_case(rng)
            expected, code, _ = model_report(
                [r6.read_real(t) for t in ts], [r6.read_real(v) for v in vs], degree)
            with tempfile.TemporaryDirectory(prefix="fitmodel-") as folder:
                with open(os.path.join(folder, "danV1.txt"), "w") as data:
                    data.write("".join(t + "\r\n" for t in ts) + "".join(v + "\n" for v in vs))
                run = subprocess.run([PROGRAM], cwd=folder, capture_output=True, timeout=60,
                                     input=f"{len(ts)}\n{degree}\n".encode())
                with open(os.path.join(folder, "rezV1.txt"), "rb") as report:
                    got = report.read().decode()
            with self.subTest(case=case, kind=kind, degree=degree, t=ts, V=vs):
                self.assertEqual(run.returncode, code)
                self.assertEqual(got, expected)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and sys.argv[1].isdigit():
        CASES = int(sys.argv.pop(1))
    unittest.main(verbosity=2)
