#!/usr/bin/env python3
"""fitview's reference fit and its statistics held against certified and exact answers:

- Wampler's first two sets (x = 0..20, y an exact polynomial of degree 5, whose
  coefficients are the certified values): at least 13 correct digits (the log relative
  error, LRE) on every coefficient, and never fewer than numpy.polyfit on the same numbers;
- ill-conditioned random sets (times far from 0, a Filip-like degree 10 over [-9, -3],
  Wampler-like noise, clustered times, a set on which the 6-byte fit stops) against their
  exact least-squares solutions, solved in rational arithmetic from the decimal numbers of
  the file: the same standard;
- the statistics of --summary, --coefficients and standard output against statsmodels' OLS
  on well-conditioned random sets, to 1e-10 relative;
- the summary's layout: CR LF, its header, one line per fit, "undefined" where the data
  leave a figure open.

Usage: fitview_reference_test.py FITVIEW
"""

import math
import os
import random
import re
import subprocess
import sys
import tempfile
import unittest
import warnings
from fractions import Fraction

import numpy
import statsmodels.api as sm

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fitview_model_test import exact_least_squares, read_csv  # noqa: E402

PROGRAM = None
SUMMARY_HEADER = "fit,rms,max_abs,r2,adj_r2,sd,aic,bic,durbin_watson,cond_x,cond_normal,digits_kept"


def lre(got, want):
    """The number of correct significant digits of got, at most 15."""
    want = Fraction(want)
    got = Fraction(got)
    if got == want:
        return 15.0
    if want == 0:
        return 0.0
    return min(15.0, -math.log10(abs((got - want) / want)))


def run_fitview(ts, vs, degree, extra=()):
    """fitview on the numbers as texts; its exit code, standard output and the CSV files."""
    with tempfile.TemporaryDirectory(prefix="fitview-ref-") as folder:
        with open(os.path.join(folder, "data.txt"), "w") as data:
            data.write("".join(x + "\r\n" for x in list(ts) + list(vs)))
        run = subprocess.run(
            [PROGRAM, f"--degree={degree}", "--coefficients", "c.csv", "--summary", "s.csv",
             *extra, "data.txt"], cwd=folder, capture_output=True, timeout=120)
        files = {}
        for name in ("c.csv", "s.csv"):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                files[name] = read_csv(path)
        return run.returncode, run.stdout.decode(), files


def decimal_text(x):
    """An exact Fraction with a finite decimal expansion as its digits."""
    x = Fraction(x)
    sign = "-" if x < 0 else ""
    x = abs(x)
    whole = x.numerator // x.denominator
    rest = x - whole
    digits = ""
    while rest:
        rest *= 10
        digits += str(rest.numerator // rest.denominator)
        rest -= rest.numerator // rest.denominator
        assert len(digits) < 40, "not a short decimal"
    return sign + str(whole) + ("." + digits if digits else "")


def numpy_coefficients(ts, vs, degree):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", numpy.RankWarning)
        return list(reversed(numpy.polyfit([float(t) for t in ts], [float(v) for v in vs], degree)))


class ReferenceAccuracy(unittest.TestCase):
    def check_accuracy(self, name, ts, vs, degree, certified, expected_code=0):
        code, _, files = run_fitview(ts, vs, degree)
        self.assertEqual(code, expected_code, name)
        _, rows = files["c.csv"]
        ours = [float(row[2]) for row in rows]
        theirs = numpy_coefficients(ts, vs, degree)
        for k, (got, numpy_got, want) in enumerate(zip(ours, theirs, certified)):
            digits = lre(got, want)
            self.assertGreaterEqual(digits, 13, f"{name}: LRE of the coefficient of t^{k}")
            self.assertGreaterEqual(digits, lre(numpy_got, want),
                                    f"{name}: numpy beats the reference on t^{k}")
        return files

    def test_wamplers_exact_sets(self):
        xs = [str(i) for i in range(21)]
        for name, ratio in (("Wampler1", Fraction(1)), ("Wampler2", Fraction(1, 10))):
            certified = [ratio ** k for k in range(6)]
            ys = [decimal_text(sum(c * i ** k for k, c in enumerate(certified)))
                  for i in range(21)]
            with self.subTest(name=name):
                self.check_accuracy(name, xs, ys, 5, certified)

    def test_ill_conditioned_sets_against_exact_solutions(self):
        rng = random.Random(20261231)

        def far_from_zero():
            ts = [f"{1000 + i * 0.37 + rng.uniform(0, 0.1):.3f}" for i in range(30)]
            vs = [f"{rng.uniform(-5, 5):.4f}" for _ in ts]
            return "farFromZero", ts, vs, rng.choice([3, 5, 6])

        def filip_like():
            ts = [f"{rng.uniform(-9, -3):.7f}" for _ in range(82)]
            vs = [f"{0.8 + 0.01 * math.sin(float(t)) + rng.gauss(0, 0.003):.7f}" for t in ts]
            return "filipLike", ts, vs, 10

        def wampler_noise():
            ts = [str(i) for i in range(21)]
            vs = [str(sum(i ** k for k in range(6)) + rng.randint(-200000, 200000))
                  for i in range(21)]
            return "wamplerNoise", ts, vs, 5

        def clustered():
            ts = [f"{c + rng.uniform(0, 1e-3):.6f}" for c in (1, 2, 3) for _ in range(8)]
            vs = [f"{rng.uniform(0, 1):.5f}" for _ in ts]
            return "clustered", ts, vs, rng.choice([2, 4, 5])

        for make in (far_from_zero, filip_like, wampler_noise, clustered, far_from_zero,
                     clustered):
            name, ts, vs, degree = make()
            exact = exact_least_squares([Fraction(t) for t in ts], [Fraction(v) for v in vs],
                                        degree)
            with self.subTest(name=name, degree=degree):
                self.check_accuracy(name, ts, vs, degree, exact)

    def test_the_reference_stands_when_the_suites_fit_stops(self):
        # 2001 points over 0..20 at degree 15: the 6-byte powers overflow (205).
        ts = [f"{i * 0.01:.2f}" for i in range(2001)]
        vs = [f"{math.sin(i * 0.01):.6f}" for i in range(2001)]
        exact = exact_least_squares([Fraction(t) for t in ts], [Fraction(v) for v in vs], 15)
        files = self.check_accuracy("stop", ts, vs, 15, exact, expected_code=205)
        header, rows = files["s.csv"]
        self.assertEqual(header, SUMMARY_HEADER)
        self.assertEqual([row[0] for row in rows], ["reference"])


class StatisticsAgainstStatsmodels(unittest.TestCase):
    def test_random_well_conditioned_sets(self):
        rng = random.Random(31)
        for case in range(12):
            n = rng.choice([12, 30, 57])
            degree = rng.choice([1, 2, 3, 4])
            ts = sorted(f"{rng.uniform(0, 2):.4f}" for _ in range(n))
            vs = [f"{1 + 0.5 * float(t) - 0.3 * float(t) ** 2 + rng.gauss(0, 0.2):.5f}"
                  for t in ts]
            with self.subTest(case=case, n=n, degree=degree):
                self.check_case(ts, vs, degree)

    def check_case(self, ts, vs, degree):
        code, output, files = run_fitview(ts, vs, degree)
        self.assertEqual(code, 0, output)
        t = numpy.array([float(x) for x in ts])
        v = numpy.array([float(x) for x in vs])
        model = sm.OLS(v, numpy.vander(t, degree + 1, increasing=True)).fit()

        def close(got, want, what):
            self.assertLessEqual(abs(float(got) - want), 1e-10 * abs(want), what)

        header, rows = files["s.csv"]
        reference = dict(zip(header.split(","), rows[1]))
        self.assertEqual(reference["fit"], "reference")
        residuals = model.resid
        close(reference["rms"], math.sqrt(numpy.mean(residuals ** 2)), "rms")
        close(reference["max_abs"], max(abs(residuals)), "max_abs")
        close(reference["r2"], model.rsquared, "R^2")
        close(reference["adj_r2"], model.rsquared_adj, "adjusted R^2")
        close(reference["sd"], math.sqrt(model.scale), "sd")
        close(reference["aic"], model.aic, "AIC")
        close(reference["bic"], model.bic, "BIC")
        close(reference["durbin_watson"], sm.stats.stattools.durbin_watson(residuals), "DW")
        cond = numpy.linalg.cond(numpy.vander(t, degree + 1))
        self.assertEqual(float(reference["cond_x"]), float(f"{cond:.3g}"), "cond(X)")

        # The intervals to 1e-9 of their terms: scipy's t quantile behind statsmodels' is
        # that far off at some degrees of freedom (2.3646242510 for 7, where it is
        # 2.3646242516: the unit test of the distributions holds fitview's to 15 digits).
        _, coefficient_rows = files["c.csv"]
        intervals = model.conf_int(0.05)
        for k, row in enumerate(coefficient_rows):
            close(row[2], model.params[k], f"coefficient of t^{k}")
            close(row[3], model.bse[k], f"standard error of t^{k}")
            for got, want, end in ((row[4], intervals[k][0], "low"), (row[5], intervals[k][1], "high")):
                terms = abs(model.params[k]) + 3 * model.bse[k]
                self.assertLessEqual(abs(float(got) - want), 1e-9 * terms,
                                     f"interval of t^{k}, {end}")

        f_line = re.search(r"^F +\S+ +(\S+)\r$", output, re.M)
        self.assertLessEqual(abs(float(f_line.group(1)) / model.fvalue - 1), 1e-5, "F")
        p_line = re.search(r"^p-value of F +\S+ +(\S+)\r$", output, re.M)
        self.assertEqual(float(p_line.group(1)), float(f"{model.f_pvalue:.3g}"), "p of F")


class Summary(unittest.TestCase):
    def test_layout_and_figures_left_open(self):
        # Constant values: R^2 and everything of the residuals are undefined.
        code, output, files = run_fitview(["0", "1", "2", "3"], ["2", "2", "2", "2"], 1)
        self.assertEqual(code, 0, output)
        header, rows = files["s.csv"]
        self.assertEqual(header, SUMMARY_HEADER)
        self.assertEqual([row[0] for row in rows], ["suite", "reference"])
        reference = dict(zip(header.split(","), rows[1]))
        for column in ("r2", "adj_r2", "aic", "bic", "durbin_watson"):
            self.assertEqual(reference[column], "undefined", column)
        self.assertRegex(output, r"\r\nR\^2 +undefined +undefined\r\n")
        self.assertNotRegex(output.lower(), "nan")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
