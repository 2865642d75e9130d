#!/usr/bin/env python3
"""vibmodes' numbers against an independent computation in 50-digit arithmetic (mpmath) on
random models, stiff ones among them: the undamped modes, the eigenvalues of the damped
system and their damping ratios, the steady amplitudes at the force's omega and every row
of --frf to 1e-12 relative; each rule's "stable from n" against the rule's amplification
built here (numpy): its spectral radius above 1 at n - 1 and at most 1 at n.

The constants are taken from vibmodes' own report (the runs' 6-byte values, printed as the
shortest text of their double, so exactly).

Usage: vibmodes_model_test.py VIBMODES [CASES]
"""

import os
import random
import re
import subprocess
import sys
import tempfile
import unittest

import mpmath
import numpy

VIBMODES = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else "vibmodes"
CASES = int(sys.argv[2]) if len(sys.argv) > 2 else 16
mpmath.mp.dps = 50
TOLERANCE = 1e-12


def run(folder, dan, *arguments):
    with open(os.path.join(folder, "dan.txt"), "w", newline="") as f:
        f.write(dan + "\r\n")
    done = subprocess.run([VIBMODES, *arguments], cwd=folder, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def number(text):
    return float(text)


class Report:
    """The numbers of one report."""

    def __init__(self, text):
        self.lines = text.split("\r\n")
        head = next(line for line in self.lines if line.startswith("constants, as the runs hold"))
        values = dict(re.findall(r"(\w+) = (\S+) ", head + " "))
        self.m1, self.m2 = number(values["m1"]), number(values["m2"])
        self.k1, self.k2 = number(values["k1"]), number(values["k2"])
        self.Tmax = number(values["Tmax"])
        self.undamped = []
        self.damped = {}  # damping text -> (c, [(kind, values, damped omega, zeta)])
        self.steady = {}
        self.stable = {}  # (rule, damping) -> n or None
        section = None
        damping = None
        for line in self.lines:
            if line.startswith("undamped modes"):
                section = "undamped"
            elif line.startswith("damped modes"):
                section = "damped"
            elif line.startswith("steady amplitudes"):
                section = "steady"
            elif line.startswith("the step at n"):
                section = "steps"
                self.h = number(re.search(r"h = Tmax / n = (\S+) s", line).group(1))
            elif section == "undamped" and re.match(r"^[12] ", line):
                self.undamped.append([number(v) for v in line.split()[1:]])
            elif section == "damped" and line.startswith("damping x"):
                found = re.match(r"damping x(\S+) \(c = (\S+) N s/m\):", line)
                damping = found.group(1)
                self.damped[damping] = (number(found.group(2)), [])
            elif section == "damped" and re.match(r"^  [12] ", line):
                kind = line.split()[-1]
                fields = line.split()
                if kind == "underdamped":  # mode re +- imi omega zeta kind
                    values = (number(fields[1]), number(fields[3][:-1]))
                else:  # mode l1, l2 omega zeta kind
                    values = (number(fields[1][:-1]), number(fields[2]))
                self.damped[damping][1].append((kind, values, number(fields[-3]), number(fields[-2])))
            elif section == "steady" and re.match(r"^  x", line):
                fields = line.split()
                self.steady[fields[0][1:]] = (number(fields[1]), number(fields[2]))
            elif section == "steps" and re.match(r"^  [a-z]", line) and "damping" not in line:
                fields = line.split()
                self.stable[(fields[0], fields[1][1:])] = None if fields[-1] == "none" else int(fields[-1])


def close(a, b, tolerance=TOLERANCE):
    return abs(a - b) <= tolerance * abs(b)


def matrices(r, c):
    M = mpmath.matrix([[r.m1, 0], [0, r.m2]])
    K = mpmath.matrix([[r.k1, -r.k1], [-r.k1, r.k1 + r.k2]])
    C = mpmath.matrix([[c, -c], [-c, c]])
    return M, K, C


def eigenvalues(r, c):
    m1, m2, k1, k2, c = (mpmath.mpf(v) for v in (r.m1, r.m2, r.k1, r.k2, c))
    return mpmath.polyroots([m1 * m2, c * (m1 + m2), m1 * (k1 + k2) + m2 * k1, c * k2, k1 * k2],
                            maxsteps=400, extraprec=400)


def response(r, c, w):
    M, K, C = matrices(r, c)
    w = mpmath.mpf(w)
    a = K - w * w * M + 1j * w * C
    return mpmath.lu_solve(a, mpmath.matrix([1, 0]))


# The amplification of each rule on the free system, built from its definition (numpy).
def amplification(rule, r, c, h):
    M = numpy.diag([r.m1, r.m2])
    K = numpy.array([[r.k1, -r.k1], [-r.k1, r.k1 + r.k2]])
    C = numpy.array([[c, -c], [-c, c]])
    Minv = numpy.linalg.inv(M)
    A = numpy.block([[numpy.zeros((2, 2)), numpy.eye(2)], [-Minv @ K, -Minv @ C]])
    I4, I2 = numpy.eye(4), numpy.eye(2)
    if rule == "euler":
        return I4 + h * A
    if rule == "heun":
        return I4 + h * A + (h * A) @ (h * A) / 2
    if rule == "rk4":
        hA = h * A
        return I4 + hA + hA @ hA / 2 + hA @ hA @ hA / 6 + hA @ hA @ hA @ hA / 24
    if rule == "symplectic":
        B, D = Minv @ K, Minv @ C
        return numpy.block([[I2 - h * h * B, h * (I2 - h * D)], [-h * B, I2 - h * D]])
    gamma, beta = 0.5, (0.25 if rule == "newmark" else 1 / 6)
    # Columns: the step of each unit state.
    G = numpy.zeros((4, 4))
    S = M + gamma * h * C + beta * h * h * K
    for j in range(4):
        z = I4[:, j]
        y, v = z[:2], z[2:]
        a = -Minv @ (K @ y + C @ v)
        yp = y + h * v + (0.5 - beta) * h * h * a
        vp = v + (1 - gamma) * h * a
        a1 = numpy.linalg.solve(S, -(C @ vp + K @ yp))
        G[:, j] = numpy.concatenate([yp + beta * h * h * a1, vp + gamma * h * a1])
    return G


# G's factor for h lambda, for the rules whose G is a function of h A (newmark's average
# acceleration is the trapezoidal rule on the free system).
FACTORS = {
    "euler": lambda z: 1 + z,
    "heun": lambda z: 1 + z + z * z / 2,
    "rk4": lambda z: 1 + z + z * z / 2 + z ** 3 / 6 + z ** 4 / 24,
    "newmark": lambda z: (1 + z / 2) / (1 - z / 2),
}


def radius(rule, r, c, n):
    """The spectral radius: from the 50-digit eigenvalues where G is a function of h A, else
    of G built from the rule's definition."""
    h = mpmath.mpf(r.Tmax) / n
    if rule in FACTORS:
        return max(abs(FACTORS[rule](h * l)) for l in eigenvalues(r, c))
    return max(abs(numpy.linalg.eigvals(amplification(rule, r, c, r.Tmax / n))))


def random_dan(rng, stiff):
    def decades(low, high):
        return 10 ** rng.uniform(low, high)
    if stiff:
        m1, m2 = decades(-3, -1), decades(0, 1.5)
        d1, d2 = decades(-5, -3), decades(-1.5, 0)
    else:
        m1, m2 = decades(-1, 1), decades(-1, 1)
        d1, d2 = decades(-2.5, -0.5), decades(-2.5, -0.5)
    n = rng.randint(20, 3000)
    return " ".join("%.6g" % v for v in (m1, m2, d1, d2)) + " 0 0 0 0 %d" % n


class ModelTest(unittest.TestCase):
    def test_random_models(self):
        rng = random.Random(28)
        rules = ["euler", "heun", "rk4", "symplectic", "newmark", "newmark-linear"]
        with tempfile.TemporaryDirectory() as folder:
            for case in range(CASES):
                dan = random_dan(rng, stiff=case % 2 == 1)
                factors = ["2", "0.5", "1", "%.3g" % rng.uniform(0.05, 30)]
                code, out, err = run(folder, dan, "--damping", ",".join(factors), "--omega",
                                     "0:%g:25" % rng.uniform(10, 4000), "--frf", "frf.csv",
                                     "--rules", ",".join(rules if case < 4 else rules[:2]))
                self.assertEqual(code, 0, dan + "\n" + err)
                r = Report(out)
                with self.subTest(dan=dan):
                    self.check_modes(r)
                    self.check_frf(r, folder)
                    self.check_stability(r)

    def check_modes(self, r):
        m1, m2, k1, k2 = (mpmath.mpf(v) for v in (r.m1, r.m2, r.k1, r.k2))
        S, P = k1 / m1 + (k1 + k2) / m2, k1 * k2 / (m1 * m2)
        squares = sorted([(S - mpmath.sqrt(S * S - 4 * P)) / 2, (S + mpmath.sqrt(S * S - 4 * P)) / 2])
        for (omega, hertz, period, shape), w2 in zip(r.undamped, squares):
            w = mpmath.sqrt(w2)
            self.assertTrue(close(omega, w), (omega, w))
            self.assertTrue(close(hertz, w / (2 * mpmath.pi)))
            self.assertTrue(close(period, 2 * mpmath.pi / w))
            self.assertTrue(close(shape, 1 - w2 * m1 / k1), (shape, 1 - w2 * m1 / k1))
        for damping, (c, modes) in r.damped.items():
            roots = eigenvalues(r, c)
            for kind, values, damped, zeta in modes:
                if kind == "underdamped":
                    value = mpmath.mpc(values[0], values[1])
                    root = min(roots, key=lambda x: abs(x - value))
                    self.assertTrue(close(value, root), (damping, value, root))
                    self.assertTrue(close(damped, root.imag))
                    self.assertTrue(close(zeta, -root.real / abs(root)), (zeta, -root.real / abs(root)))
                else:
                    for v in values:
                        root = min(roots, key=lambda x: abs(x - v))
                        self.assertTrue(close(v, root.real) and abs(root.imag) < 1e-30, (v, root))
            # The steady amplitudes at the force's omega, F = m1 g.
            y = response(r, c, self.force_omega(r))
            force = mpmath.mpf(r.m1) * mpmath.mpf(self.gravity(r))
            amplitude = r.steady[damping]
            self.assertTrue(close(amplitude[0], abs(y[0]) * force, 1e-11), (amplitude, abs(y[0]) * force))
            self.assertTrue(close(amplitude[1], abs(y[1]) * force, 1e-11))

    def gravity(self, r):
        line = next(line for line in r.lines if line.startswith("constants, as the runs hold"))
        return number(re.search(r"g = (\S+) m/s\^2", line).group(1))

    def force_omega(self, r):
        line = next(line for line in r.lines if line.startswith("the force:"))
        return number(re.search(r"omega = (\S+) rad/s", line).group(1))

    def check_frf(self, r, folder):
        with open(os.path.join(folder, "frf.csv"), "rb") as f:
            data = f.read()
        lines = data.split(b"\r\n")
        self.assertEqual(lines[0], b"damping,omega,amp_y1,phase_y1,amp_y2,phase_y2")
        self.assertEqual(lines[-1], b"")
        for line in lines[1:-1]:
            damping, omega, a1, p1, a2, p2 = line.decode().split(",")
            y = response(r, r.damped[damping][0], float(omega))  # the double, exactly
            for amplitude, phase, exact in ((a1, p1, y[0]), (a2, p2, y[1])):
                self.assertTrue(close(float(amplitude), abs(exact)), (line, abs(exact)))
                self.assertLessEqual(abs(float(phase) - mpmath.arg(exact)), TOLERANCE * mpmath.pi, line)

    def check_stability(self, r):
        for (rule, damping), n in r.stable.items():
            c = r.damped[damping][0]
            if n is None:
                self.assertGreater(radius(rule, r, c, 32767), 1, (rule, damping))
                continue
            self.assertLessEqual(radius(rule, r, c, n), 1 + 1e-12, (rule, damping, n))
            if n > 1:
                self.assertGreater(radius(rule, r, c, n - 1), 1 - 1e-12, (rule, damping, n))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
