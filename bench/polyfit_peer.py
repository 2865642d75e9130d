"""The fit with numpy.polyfit, the peer of lsqfitv2 in the benchmarks.

Reads the number of points and the degree from standard input and the points from
danV2.txt (the times, then the values, one a line), fits the least-squares polynomial and
writes its coefficients, constant term first, to rezV2.txt.
"""
import sys
import warnings

import numpy as np


def main():
    count, degree = (int(line.split()[0]) for line in sys.stdin.read().split("\n")[:2])
    with open("danV2.txt") as data:
        values = np.array(data.read().split()[: 2 * count], dtype=float)
    t, v = values[:count], values[count:]
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # a high degree is badly conditioned
        coefficients = np.polyfit(t, v, degree)[::-1]
    with open("rezV2.txt", "w", newline="") as report:
        report.write(" V=%.4f" % coefficients[0])
        for k, c in enumerate(coefficients[1:], start=1):
            report.write("+(%.4f)t^%d" % (c, k))


main()
