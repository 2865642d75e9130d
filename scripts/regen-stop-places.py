#!/usr/bin/env python3
"""Rewrites the stop places that the guard tables hold, after a change that moved them.

Runs the guard tests of a build (the message line of every fault stop: tests/faults
stop_lines_test, tests/stops stops_test, sim/tests' StopPlaceTest), takes from each
failure the place it expected and the place the program wrote, and replaces each old
place by its new one in the tables and in the pages that quote them (README.md,
docs/model.md, docs/man). Only the places change: a failure whose two values differ in
anything but the places stops the script, and so does an old place that two runs now
write as two different places. Review the diff, then rerun the tests.

With --markers, a place written as PPPP:SSSS (a marked statement, numtext/stopplaces.txt)
becomes "{marker}" in the tables, which the tests look up for each program; the pages
keep places as the programs write them, and the script lists those it leaves to be
written by hand (a statement shared by programs has one place in each).

    scripts/regen-stop-places.py BUILD_DIR [--dry-run] [--markers]
"""

import argparse
import pathlib
import re
import subprocess
import sys

SOURCE = pathlib.Path(__file__).resolve().parent.parent

# The guard tests: the binary in the build folder and the filter of its guard cases.
GUARDS = [
    ("tests/faults/stop_lines_test", "*"),
    ("tests/stops/stops_test", "*"),
    ("sim/tests/sim_tests", "*StopPlace*"),
]

# The files that hold places as literals.
TABLES = [
    "tests/faults/stop_lines_test.cpp",
    "tests/stops/stops_test.cpp",
    "sim/tests/stop_places_test.cpp",
]
PAGES = ["README.md", "docs/model.md"] + sorted(
    str(p.relative_to(SOURCE)) for p in (SOURCE / "docs/man").glob("*.1")
)
HOLDERS = TABLES + PAGES

PLACE = re.compile(r"\b[0-9A-F]{4}:[0-9A-F]{4}\b")
# One failure of EXPECT_EQ on two strings: the first value, then the second.
FAILURE = re.compile(
    r"Expected equality of these values:\n  (.+)\n    Which is: (.*)\n  (.+)\n    Which is: (.*)\n"
)


def failures(build, binary, gtest_filter):
    """(written, expected) pairs of the failed comparisons of one guard test."""
    run = subprocess.run(
        [str(build / binary), f"--gtest_filter={gtest_filter}"],
        capture_output=True,
        text=True,
        errors="replace",
        check=False,
    )
    pairs = []
    for first_name, first, second_name, second in FAILURE.findall(run.stdout):
        # The tests compare what the run wrote (result...) with the table's value.
        if first_name.startswith("result"):
            pairs.append((first, second))
        elif second_name.startswith("result"):
            pairs.append((second, first))
    return pairs


def statement_names():
    """Statement number -> marker name, from numtext/stopplaces.txt."""
    names = {}
    for line in (SOURCE / "numtext/stopplaces.txt").read_text(encoding="utf-8").splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) == 2:
            names[int(words[0], 16)] = words[1]
    return names


def mapping(pairs, markers):
    """Old place -> what stands for it now; stops on anything but moved places."""
    names = statement_names() if markers else {}
    moved = {}
    for written, expected in pairs:
        if PLACE.sub("@", written) != PLACE.sub("@", expected):
            sys.exit(f"regen-stop-places: not only the place differs:\n  {expected}\n  {written}")
        for old, new in zip(PLACE.findall(expected), PLACE.findall(written)):
            if old == new:
                continue
            if markers:
                statement = int(new[5:], 16)
                if statement not in names:
                    sys.exit(f"regen-stop-places: {old} is now {new}, no marked statement")
                new = "{" + names[statement] + "}"
            if moved.get(old, new) != new:
                sys.exit(f"regen-stop-places: {old} is now both {moved[old]} and {new}")
            moved[old] = new
    return moved


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=pathlib.Path)
    parser.add_argument("--dry-run", action="store_true")
    parser.add_argument("--markers", action="store_true")
    args = parser.parse_args()
    pairs = []
    for binary, gtest_filter in GUARDS:
        pairs += failures(args.build, binary, gtest_filter)
    moved = mapping(pairs, args.markers)
    for old, new in sorted(moved.items()):
        print(f"{old} -> {new}")
    if args.dry_run or not moved:
        return
    for name in TABLES if args.markers else HOLDERS:
        path = SOURCE / name
        text = path.read_text(encoding="utf-8")
        # Each place at once, so that a new place that is also an old one is not moved twice.
        changed = PLACE.sub(lambda m: moved.get(m.group(0), m.group(0)), text)
        if changed != text:
            path.write_text(changed, encoding="utf-8")
            print(f"rewrote {name}")
    if args.markers:
        for name in PAGES:
            for number, line in enumerate((SOURCE / name).read_text(encoding="utf-8").splitlines(), 1):
                for old in PLACE.findall(line):
                    if old in moved:
                        print(f"{name}:{number}: {old} is {moved[old]}: write its place by hand")


if __name__ == "__main__":
    main()
