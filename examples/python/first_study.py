#!/usr/bin/env python3
"""The README's first study from Python: the example's run, the step rules beside the
exact motion, a cubic fitted to V1(t), and (with matplotlib) a figure of them.

    python3 examples/python/first_study.py [DAN_FILE] [--figure FILE]

DAN_FILE defaults to examples/sim/dan.txt; --figure writes the figure (PNG, SVG or PDF by
its name) instead of showing it.
"""
import argparse
import pathlib

import vibsuite

here = pathlib.Path(__file__).resolve().parent
options = argparse.ArgumentParser(description=__doc__.splitlines()[0])
options.add_argument("dan", nargs="?", default=str(here.parent / "sim" / "dan.txt"))
options.add_argument("--figure", help="write the figure to this file")
args = options.parse_args()

# 1. The run of vibheun2 and the constants it holds.
model = vibsuite.model(args.dan)
run = vibsuite.run(args.dan, rule="heun", damping=2)
print("n = %d, h = %.6g s, Tmax = %.6g s, omega = %.6g rad/s"
      % (model["n"], model["h"], model["Tmax"], model["omega"]))
print("largest |y1| over rows 1 to n: %.3f m" % abs(run.y1[:-1]).max())

# 2. The three programs' rules beside the exact motion, at n and at 4n.
comparison = vibsuite.compare(args.dan, steps=[4 * model["n"]])
errors = comparison.errors
print("\nrun          n      largest |error of y1| (m)")
for i in range(len(errors["run"])):
    print("%-12s %-6d %.4e" % (errors["run"][i], errors["n"][i], errors["err_y1"][i]))

# 3. A cubic fitted to V1(t), as lsqfitv1 fits it, beside the reference fit.
fit = vibsuite.fit(run.t, run.V1, 3)
print("\nthe suite's cubic:" + fit["polynomial"])
for name in ("suite", "reference"):
    quality = fit[name + "_quality"]
    print("%-9s rms residual %.6g, R^2 %.6f" % (name, quality["rms"], quality["r_squared"]))

# 4. The figure, where matplotlib is installed.
try:
    import matplotlib
    if args.figure:
        matplotlib.use("Agg")
    import matplotlib.pyplot as plt
except ImportError:
    print("\n(no figure: matplotlib is not installed; python3-matplotlib)")
else:
    rows = comparison.rows
    at_n = rows["n"] == model["n"]
    figure, (motion, residuals) = plt.subplots(2, 1, figsize=(8, 7))
    for name in dict.fromkeys(rows["run"][at_n]):
        mine = at_n & (rows["run"] == name)
        motion.plot(rows["t"][mine], rows["y1"][mine], "--" if name.startswith("exact") else "-",
                    label=name)
    motion.set(title="y1 of the runs and of the exact motion, n = %d" % model["n"],
               xlabel="t (s)", ylabel="y1 (m)")
    motion.legend()
    residuals.plot(fit["t"], fit["suite_residual"], ".", label="suite's cubic")
    residuals.plot(fit["t"], fit["reference_residual"], "x", label="reference cubic")
    residuals.set(title="residuals of the cubic fitted to V1(t)", xlabel="t (s)",
                  ylabel="residual (m/s)")
    residuals.legend()
    figure.tight_layout()
    if args.figure:
        figure.savefig(args.figure)
        print("\nfigure written to", args.figure)
    else:
        plt.show()
