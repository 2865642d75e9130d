#!/usr/bin/env python3
"""fitview on random point sets, each checked against models made apart from the program:

- the suite's coefficients (column `suite` of --coefficients) are exactly those of the
  exact model of the 6-byte fit (real6_model.py, as in the fit programs' cross-check), its
  polynomial line is that of the model's report, and a fault of the 6-byte fit ends the
  run with the model's code after the reference's files, whose suite columns are
  "undefined";
- the reference fit against the exact least-squares solution, solved in rational
  arithmetic from the decimal values of the file's numbers (where the times determine
  every coefficient), or the means of the values at each time (where they do not);
- the residuals of --csv are value - fit, the suite's fit is its polynomial at t, and the
  rms, the largest residual and R^2 on standard output follow from the CSV;
- the condition number of the normal matrix is the square of that of the matrix of powers
  as numpy finds it, where double can tell it.

Usage: fitview_model_test.py FITVIEW [CASES]
"""

import math
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction

import numpy

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "tests", "support"))
sys.path.insert(0, os.path.join(HERE, os.pardir, os.pardir, "fit", "tests"))
import real6_model as r6  # noqa: E402
import report_crosscheck_test as crosscheck  # noqa: E402

PROGRAM = None
CASES = 32


def read_csv(path):
    with open(path, "rb") as f:
        text = f.read().decode()
    assert text.endswith("\r\n"), "the last line ends with CR LF"
    lines = text[:-2].split("\r\n")
    assert all("\n" not in line and "\r" not in line for line in lines), "CR LF line ends only"
    return lines[0], [line.split(",") for line in lines[1:]]


def exact_least_squares(ts, vs, degree):
    """The coefficients of the least-squares polynomial, exactly, or None when the times do
    not determine them (fewer distinct times than coefficients)."""
    N = degree + 1
    if len(set(ts)) < N:
        return None
    a = [[sum((t ** (r + c) for t in ts), Fraction(0)) for c in range(N)] for r in range(N)]
    b = [sum((v * t ** r for t, v in zip(ts, vs)), Fraction(0)) for r in range(N)]
    for e in range(N):
        p = next(r for r in range(e, N) if a[r][e] != 0)
        a[e], a[p], b[e], b[p] = a[p], a[e], b[p], b[e]
        for r in range(e + 1, N):
            f = a[r][e] / a[e][e]
            for c in range(e, N):
                a[r][c] -= f * a[e][c]
            b[r] -= f * b[e]
    x = [Fraction(0)] * N
    for k in range(N - 1, -1, -1):
        x[k] = (b[k] - sum(a[k][j] * x[j] for j in range(k + 1, N))) / a[k][k]
    return x


def exact_fitted(ts, vs, degree):
    """The least-squares values at the points, which are unique even where the coefficients
    are not: there the polynomials reach any value at each distinct time, so the fit is the
    mean of the values at that time."""
    coefficients = exact_least_squares(ts, vs, degree)
    if coefficients is None:
        means = {t: sum(v for s, v in zip(ts, vs) if s == t) / ts.count(t) for t in set(ts)}
        return None, [means[t] for t in ts]
    return coefficients, [sum(c * t ** k for k, c in enumerate(coefficients)) for t in ts]


def quality_lines(output):
    """The suite's and the reference's figures on standard output, by label (None where
    the data leave one open)."""
    figures = {}
    for line in output.split("\r\n"):
        for label in ("rms residual", "largest |residual|", "R^2"):
            if line.startswith(label + " "):
                figures[label] = [None if x in ("undefined", "(stopped)") else float(x)
                                  for x in line[len(label):].split()]
    return figures


def smooth_case(rng):
    """Many points of a smooth curve with noise, as vibextract writes them (3 decimals)."""
    n = rng.choice([25, 40])
    degree = rng.choice([1, 3, 6, 9, 12, 15])
    ts = [f"{i * 1.884 / (n - 1):.3f}" for i in range(n)]
    vs = [f"{math.sin(7 * i / n) * 1.7 + rng.uniform(-0.05, 0.05):.3f}" for i in range(n)]
    return "smooth", degree, ts, vs


class FitviewAgainstTheModels(unittest.TestCase):
    def check_case(self, kind, degree, ts, vs):
        rts = [r6.read_real(t) for t in ts]
        rvs = [r6.read_real(v) for v in vs]
        report, code, coef = crosscheck.model_report(rts, rvs, degree)
        with tempfile.TemporaryDirectory(prefix="fitview-") as folder:
            with open(os.path.join(folder, "points.txt"), "w") as data:
                data.write("".join(t + "\r\n" for t in ts + vs))
            run = subprocess.run(
                [PROGRAM, f"--degree={degree}", "--coefficients", "c.csv", "--csv", "p.csv",
                 "points.txt"], cwd=folder, capture_output=True, timeout=60)
            output = run.stdout.decode()
            self.assertEqual(run.returncode, code, run.stderr.decode())
            header, rows = read_csv(os.path.join(folder, "c.csv"))
            points_header, points = read_csv(os.path.join(folder, "p.csv"))
        self.assertEqual(header, "power,suite,reference,std_error,ci_low,ci_high")
        self.assertEqual([int(row[0]) for row in rows], list(range(degree + 1)))
        if code != 0:
            # The stop of the fit programs, after the reference's report and files.
            self.assertRegex(output, f"\r\nRuntime error {code:03d} at [0-9A-F]{{4}}:[0-9A-F]{{4}}\\.\r\n$")
            self.assertIn("the suite's fit in 6-byte reals", run.stderr.decode())
            self.assertTrue(all(row[1] == "undefined" for row in rows))
            self.assertTrue(all(p[2] == "undefined" and p[4] == "undefined" for p in points))
        else:
            # The suite's fit: the model's coefficients exactly, the model's polynomial line.
            suite = [float(row[1]) for row in rows]
            self.assertEqual([Fraction(c) for c in suite], [r6.value(c) for c in coef])
            self.assertEqual(output.split("\r\n")[-2], report.split("\r\n")[-1])

        # The reference fit against the exact solution for the numbers as written.
        exact_t = [Fraction(x) for x in ts]
        exact_v = [Fraction(x) for x in vs]
        t = [float(x) for x in exact_t]
        v = [float(x) for x in exact_v]
        exact_coefficients, exact_values = exact_fitted(exact_t, exact_v, degree)
        scale = max(max(abs(x) for x in v), 1e-300)
        reference_fit = [float(p[3]) for p in points]
        for got, want in zip(reference_fit, exact_values):
            self.assertLessEqual(abs(got - float(want)), 1e-14 * scale, "reference fit at a point")
        if exact_coefficients is not None:
            # Each coefficient, weighed by the size its power reaches over the times.
            reach = max(max(abs(x) for x in t), 1e-300)
            weighed = [abs(float(c)) * reach ** k for k, c in enumerate(exact_coefficients)]
            for k, row in enumerate(rows):
                error = abs(float(row[2]) - float(exact_coefficients[k])) * reach ** k
                self.assertLessEqual(error, 1e-13 * max(weighed) + 1e-14 * scale,
                                     f"reference coefficient of t^{k}")

        # The points file: the points as read, both fits, the residuals.
        self.assertEqual(
            points_header, "t,value,suite_fit,reference_fit,suite_residual,reference_residual")
        self.assertEqual(len(points), len(ts))
        for row, ti, vi, exact_ti, exact_vi in zip(points, t, v, exact_t, exact_v):
            self.assertEqual((float(row[0]), float(row[1])), (ti, vi))
            rf, rr = float(row[3]), float(row[5])
            self.assertLessEqual(abs(rr - float(exact_vi - Fraction(rf))), 1e-15 * scale)
            if code != 0:
                continue
            sf, sr = float(row[2]), float(row[4])
            exact_suite = sum(Fraction(c) * exact_ti ** k for k, c in enumerate(suite))
            self.assertEqual(sf, float(exact_suite))
            self.assertEqual(sr, float(exact_vi - exact_suite))

        # The condition number, against that of the matrix of powers by numpy (squared),
        # where double can tell it (up to 1e14 for the matrix of powers).
        condition = re.search(r"^condition number of the normal matrix: (\S+) ", output, re.M)
        powers_condition = numpy.linalg.cond(numpy.vander(numpy.array(t), degree + 1))
        if exact_coefficients is None:
            self.assertEqual(condition.group(1), "infinite")
        elif powers_condition < 1e14:
            self.assertLess(abs(float(condition.group(1)) / powers_condition ** 2 - 1), 6e-3)

        # The figures on standard output, from the CSV.
        figures = quality_lines(output)
        mean = sum(v) / len(v)
        deviations = sum((x - mean) ** 2 for x in v)
        for column, name in ((4, "suite"), (5, "reference")):
            if code != 0 and name == "suite":
                continue
            residuals = [float(row[column]) for row in points]
            squares = sum(r * r for r in residuals)
            index = 0 if name == "suite" else 1
            # Standard output shows 12 significant digits.
            rms = math.sqrt(squares / len(v))
            largest = max(abs(r) for r in residuals)
            self.assertLessEqual(abs(figures["rms residual"][index] - rms), 1e-11 * rms)
            self.assertLessEqual(abs(figures["largest |residual|"][index] - largest),
                                 1e-11 * largest)
            if deviations > 0:
                r_squared = 1 - squares / deviations
                self.assertLessEqual(abs(figures["R^2"][index] - r_squared),
                                     1e-11 * max(abs(r_squared), 1e-3))
            else:
                self.assertIsNone(figures["R^2"][index])

    def test_random_point_sets(self):
        rng = random.Random(20261220)
        for case in range(CASES):
            kind, degree, ts, vs = (crosscheck.random_case(rng) if case % 4 else smooth_case(rng))
            with self.subTest(case=case, kind=kind, degree=degree, t=ts, V=vs):
                self.check_case(kind, degree, ts, vs)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and sys.argv[1].isdigit():
        CASES = int(sys.argv.pop(1))
    unittest.main(verbosity=2)
