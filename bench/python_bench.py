#!/usr/bin/env python3
"""vibsuite.run at n = 32767 beside the native vibheun2 of the same build without its file
(its rez22.txt a link to /dev/null, so it writes to no disk), and vibsuite.compare beside
vibcompare --csv: the median of many runs each, and their ratio. The goal: run within 1.5
times the native program.

    bench/python_bench.py BUILD   (e.g. build/bench; the module in BUILD/python)
"""
import os
import resource
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/bench").resolve()
sys.path.insert(0, str(build / "python"))
import vibsuite  # noqa: E402

DAN = "1 1 0.098 0.196 0 0 0 0 32767\r\n"
REPEATS = 41


def median_seconds(call, repeats=REPEATS):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


with tempfile.TemporaryDirectory() as folder:
    folder = pathlib.Path(folder)
    (folder / "dan.txt").write_text(DAN)
    os.symlink("/dev/null", folder / "rez22.txt")
    native = str(build / "sim" / "vibheun2")
    compare = str(build / "vibcompare" / "vibcompare")

    def program(*arguments):
        return lambda: subprocess.run(arguments, cwd=folder, check=True, stdout=subprocess.DEVNULL)

    def processor_seconds(call, repeats=REPEATS):
        """The child's own processor time (user + system), the median over the runs."""
        times = []
        for _ in range(repeats):
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            call()
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            times.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
        return statistics.median(times)

    dan = str(folder / "dan.txt")
    native_processor = processor_seconds(program(native))
    rows = [("vibheun2, n = 32767, its file /dev/null", median_seconds(program(native))),
            ("vibsuite.run(dan), n = 32767", median_seconds(lambda: vibsuite.run(dan))),
            ("vibcompare --run heun:2 --csv (a file)",
             median_seconds(program(compare, "--run", "heun:2", "--csv", "rows.csv"), 11)),
            ("vibsuite.compare(dan, runs=['heun:2'])",
             median_seconds(lambda: vibsuite.compare(dan, runs=["heun:2"]), 11))]

print("| run | median time |")
print("|---|---|")
for name, seconds in rows:
    print("| %s | %.2f ms |" % (name, 1000 * seconds))
print("\nvibheun2's own processor time (no process start in Python): %.2f ms"
      % (1000 * native_processor))
print("vibsuite.run / vibheun2: %.2f by wall time, %.2f by vibheun2's processor time "
      "(goal: at most 1.5)" % (rows[1][1] / rows[0][1], rows[1][1] / native_processor))
print("vibsuite.compare / vibcompare: %.2f" % (rows[3][1] / rows[2][1]))
