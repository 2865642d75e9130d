#!/usr/bin/env python3
"""The WebAssembly programs run by node (build/web/node) against the native ones.

1. The native whole-program tests run again with VIB_PROGRAM_DIR pointing at the node
   programs: the worked runs, the files known to the byte, the fault tables and the file
   faults, the fit dialogue through pipes. Left out are the cases that node cannot take
   part in as a native process does: the break signal sent to the process, an open-file
   limit below what node itself needs, curveplot without a display (the node build
   draws on an unseen screen), the test's own offscreen build of curveplot's window
   sequence (curveplot_offscreen, which has no node build), and the runs without root rights (an unreadable file, a
   read-only folder), which run a copy of the program from the scratch folder (a node
   program is a script with its module beside it).
2. Random inputs, each run by the native program and by its node build in two scratch
   folders that start alike: exit code, standard output and error, and every file must be
   equal to the byte.
3. The study programs (vibcompare, fitview, vibmodes) on the examples, with and without their
   options: exit code, standard output and error, and every CSV file equal to the byte.
4. Random fits against the exact model of the fit report (fit/tests).
5. sqrt, sin, ln and exp on random operands, and on operands where the double value of
   the function lies too close to a midpoint between two reals to decide the rounding, so
   that the wider types decide (quadruple precision is long double in WebAssembly).

Usage: node_exactness.py [--long]   (after scripts/web.sh and the default build)
"""

import concurrent.futures
import json
import math
import os
import struct
import zlib
import random
import re
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
NATIVE = os.path.join(ROOT, "build", "default")
NODE = os.path.join(ROOT, "build", "web", "node")
JOBS = max(2, len(os.sched_getaffinity(0)))

# Native test binaries and the cases of each that do not apply to the node build.
GTESTS = [
    ("sim/tests/sim_tests", "-*BreakTest*:*ReadOnlyFolder*"),
    ("fit/tests/fit_tests", ""),
    ("tests/faults/file_faults_test", "-*OpenFileLimit*:*Unreadable*:*ReadOnlyFolder*"),
    ("tests/faults/stop_lines_test", "-*curveplot_offscreen*"),
    ("tests/plot/plot_test", "CurveplotProgram.Options*"),
    ("vibextract/tests/vibextract_tests", ""),
    ("tests/path/path_test", ""),
    ("tests/options/options_test", ""),
    ("tests/stops/stops_test", "-*NoDisplay*:*PictureNameWithoutPng*"),
]
# The default run takes a representative part of the slow simulation cases.
QUICK_FILTERS = {
    "sim/tests/sim_tests": "*-*BreakTest*:*ReadOnlyFolder*:*32767*:SimCrossCheck*",
    "tests/faults/file_faults_test": "*vibheun2*:*lsqfitv1*:*curveplot_D_txt*-*OpenFileLimit*:*Unreadable*:*ReadOnlyFolder*",
}



def build_facts():
    """The default build's list of its programs (programs.json, from suite_program: a
    record a program with its build settings) and the facts of the programs' code
    (programfacts, the page's too)."""
    with open(os.path.join(NATIVE, "programs.json"), encoding="utf-8") as f:
        programs = json.load(f)
    done = subprocess.run([os.path.join(NATIVE, "programfacts")], capture_output=True,
                          check=True, text=True)
    return programs, json.loads(done.stdout)


BUILT_PROGRAMS, CODE_FACTS = build_facts()
# The simulations with their result files, the fits with their data files, by their
# build settings; the plot files curveplot reads.
SIMS = [(p["name"], p["settings"]["RESULT_FILE"]) for p in BUILT_PROGRAMS
        if "STEP_RULE" in p["settings"]]
FITS = [(p["name"], p["settings"]["DATA_FILE"]) for p in BUILT_PROGRAMS
        if "DATA_FILE" in p["settings"]]
PLOT_FILES = CODE_FACTS["curveplot"]["inputs"]


def native_only():
    """The programs of the default build's list file that have no node build."""
    with open(os.path.join(NATIVE, "programs"), encoding="ascii") as f:
        return [fields[0] for fields in map(str.split, f) if fields[3:] == ["native"]]


def run_gtests(long_run):
    failed = []

    def shard(binary, pattern, index, total):
        env = dict(os.environ, VIB_PROGRAM_DIR=NODE, GTEST_SHARD_INDEX=str(index),
                   GTEST_TOTAL_SHARDS=str(total))
        args = [os.path.join(NATIVE, binary)]
        if pattern:
            args.append("--gtest_filter=" + pattern)
        done = subprocess.run(args, env=env, capture_output=True, text=True,
                              errors="replace")
        return binary, done.returncode, done.stdout

    work = []
    for binary, pattern in GTESTS:
        if not long_run:
            pattern = QUICK_FILTERS.get(binary, pattern)
        if binary == "tests/options/options_test" and native_only():
            # The options of every program of the list, but those built natively only.
            pattern = "-" + ":".join("*/" + program for program in native_only())
        total = JOBS if "sim" in binary or "faults" in binary else 1
        work += [(binary, pattern, i, total) for i in range(total)]
    passed = {}
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        for binary, code, out in pool.map(lambda w: shard(*w), work):
            for line in out.splitlines():
                if line.startswith("[  PASSED  ]"):
                    passed[binary] = passed.get(binary, 0) + int(line.split()[3])
            if code != 0:
                failed.append(binary)
                print("\n".join(l for l in out.splitlines() if "FAILED" in l or "Failure" in l))
    for binary, _ in GTESTS:
        print(f"  {binary}: {passed.get(binary, 0)} passed")
    return failed


# --- Random inputs, native against node -----------------------------------------------

def number(rng):
    """A number token: mostly sensible, sometimes wild or malformed."""
    kind = rng.random()
    if kind < 0.6:
        return f"{rng.uniform(-3, 3):.{rng.randint(0, 6)}f}"
    if kind < 0.8:
        return f"{rng.choice([1, -1]) * 10 ** rng.uniform(-8, 8):.4g}"
    if kind < 0.9:
        return rng.choice(["0", "1", "-1", ".5", "5.", "1E-5", "1e$10", "$1F", "+2"])
    if kind < 0.97:
        return f"{10 ** rng.uniform(30, 39):.3e}"
    return rng.choice(["1,5", "1.2.3", "e5", "-", "12a", "."])


def sim_case(rng):
    values = [f"{10 ** rng.uniform(-1, 1):.4g}", f"{10 ** rng.uniform(-1, 1):.4g}",
              f"{10 ** rng.uniform(-2.3, 0.7):.4g}", f"{10 ** rng.uniform(-2.3, 0.7):.4g}",
              f"{rng.uniform(-1, 1):.3f}", f"{rng.uniform(-1, 1):.3f}",
              f"{rng.uniform(-3, 3):.3f}", f"{rng.uniform(-3, 3):.3f}"]
    for i in range(8):
        if rng.random() < 0.06:
            values[i] = number(rng)
    n = rng.choice([str(rng.randint(1, 300)), str(rng.randint(-5, 2000)),
                    str(rng.randint(60000, 70000)), number(rng)])
    separator = rng.choice([" ", "\t", "\r\n", "\n", "  "])
    end = rng.choice(["\r\n", "\n", "", " rest of the line\r\n7 7\r\n", "\x1a junk"])
    return {"dan.txt": (separator.join(values + [n]) + end).encode()}, b""


def fit_case(rng, data_name):
    count = rng.randint(1, 16)
    ts = [number(rng) if rng.random() < 0.05 else f"{rng.uniform(-4, 10):.{rng.randint(0, 3)}f}"
          for _ in range(count)]
    vs = [number(rng) if rng.random() < 0.05 else f"{rng.uniform(-50, 50):.3f}"
          for _ in range(count)]
    if rng.random() < 0.1:
        ts = ["0"] * count
    data = "\r\n".join(ts + vs)
    if rng.random() < 0.2:
        data = data[: rng.randint(0, len(data))]
    answers = [str(rng.choice([count, count, count + 3, 0, -1, 65536 + count]))]
    for _ in range(rng.randint(1, 3)):
        answers.append(str(rng.randint(-2, count + 2)))
    answers.append(str(rng.randint(0, max(0, count - 1))))
    if rng.random() < 0.1:
        answers.insert(rng.randint(0, len(answers)), rng.choice(["", "  \t", "3x", "1.0"]))
    line_end = rng.choice(["\n", "\r\n"])
    stdin = line_end.join(answers) + (line_end if rng.random() < 0.9 else "")
    return {data_name: data.encode()}, stdin.encode()


def plot_case(rng):
    files = {}
    for name in PLOT_FILES:
        if rng.random() < 0.03:
            continue  # a missing plot file
        lines = []
        for k in range(rng.randint(95, 105)):
            value = rng.choice([str(rng.randint(-260, 260)), str(rng.randint(-99999, 99999)),
                                f"{rng.uniform(-3, 3):.2f}"])
            if rng.random() < 0.005:
                value = number(rng)
            lines.append(f"{k * 0.0188:.3f} {value}")
        files[name] = (rng.choice(["\r\n", "\n"]).join(lines) + "\r\n").encode()
    return files, rng.choice([b"\n", b"typed text\n", b""])


def extract_case(rng):
    """A result file of a random simulation, and vibextract's arguments for it."""
    program, result = rng.choice(SIMS)
    files, _ = sim_case(rng)
    with tempfile.TemporaryDirectory() as folder:
        run_in(os.path.join(NATIVE, "sim", program), folder, files, b"")
        path = os.path.join(folder, result)
        table = open(path, "rb").read() if os.path.exists(path) else b""
    if rng.random() < 0.1 and table:
        at = rng.randrange(len(table))
        table = table[:at] + rng.choice([b"x", b"", b"\r\n", b"-"]) + table[at + 1:]
    arguments = [result]
    if rng.random() < 0.3:
        arguments = ["--scale", rng.choice(["500", "0.5", "1e3", "x"])] + arguments
    if rng.random() < 0.2:
        arguments = ["--vscale", rng.choice(["100", "-3", "2.5"])] + arguments
    return {result: table}, arguments


def png_pixels(data):
    """The header and the rows of a PNG picture (the node build stores its image data
    uncompressed, so the files differ while the pixels must not); the bytes themselves
    when they are not a PNG."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return data
    at, header, idat = 8, b"", b""
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"PLTE":
            header += body
        at += 12 + size
    width = struct.unpack(">I", header[:4])[0]
    raw = zlib.decompress(idat)
    stride = 1 + (width * header[8] + 7) // 8
    rows = [raw[i:i + stride] for i in range(0, len(raw), stride)]
    assert all(row[0] == 0 for row in rows), "a filtered row"  # palette rows: no filter
    return ("png", header, tuple(rows))


def run_in(program, folder, files, stdin, arguments=()):
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    done = subprocess.run([program, *arguments], cwd=folder, input=stdin, capture_output=True,
                          timeout=120)
    contents = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            contents[name] = png_pixels(f.read()) if name.endswith(".png") else f.read()
    # The words of a stop may name the folder of the run, which differs between the two.
    errors = done.stderr.replace(os.path.realpath(folder).encode(), b"{folder}")
    return done.returncode, done.stdout, errors.replace(folder.encode(), b"{folder}"), contents


def compare(case):
    name, native, node, files, stdin, arguments = case
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        expected = run_in(native, a, files, stdin, arguments)
        got = run_in(node, b, files, stdin, arguments)
    if expected == got:
        return expected[0], None
    return expected[0], f"{name}: native exit {expected[0]}, node exit {got[0]}; inputs {files!r} {stdin!r}"


def random_cases(count, seed):
    rng = random.Random(seed)
    cases = []
    curveplot = os.path.join(NATIVE, "tests", "faults", "curveplot_offscreen")
    # Each simulation, each fit, curveplot and vibextract in turn.
    kinds = [("sim", sim) for sim in SIMS] + [("fit", fit) for fit in FITS] + [
        ("curveplot", None), ("vibextract", None)]
    for i in range(count):
        kind, program_files = kinds[i % len(kinds)]
        arguments = []
        if kind == "sim":
            program, _ = program_files
            files, stdin = sim_case(rng)
            native = os.path.join(NATIVE, "sim", program)
        elif kind == "fit":
            program, data = program_files
            files, stdin = fit_case(rng, data)
            native = os.path.join(NATIVE, "fit", program)
        elif kind == "curveplot":
            program = "curveplot"
            files, stdin = plot_case(rng)
            native = curveplot
            if rng.random() < 0.4:  # the picture instead of the screen
                arguments = ["--png", "plot.png"] + rng.choice([[], ["--scale", "2"], ["--scale", "9"]])
                native = os.path.join(NATIVE, "plot", "curveplot")
        else:
            program = "vibextract"
            files, arguments = extract_case(rng)
            stdin = b""
            native = os.path.join(NATIVE, "vibextract", program)
        cases.append((f"{program} #{i}", native, os.path.join(NODE, program), files, stdin,
                      arguments))
    return cases


# --- The study programs, native against node -----------------------------------------

def example(path):
    with open(os.path.join(ROOT, "examples", path), "rb") as f:
        return f.read()


def danv1_made():
    """danV1.txt as vibextract makes it from vibheun2's result of the example dan.txt."""
    with tempfile.TemporaryDirectory() as folder:
        run_in(os.path.join(NATIVE, "sim", "vibheun2"), folder, {"dan.txt": example("sim/dan.txt")}, b"")
        run_in(os.path.join(NATIVE, "vibextract", "vibextract"), folder, {}, b"", [dict(SIMS)["vibheun2"]])
        with open(os.path.join(folder, "danV1.txt"), "rb") as f:
            return f.read()


def study_cases():
    dan = {"dan.txt": example("sim/dan.txt")}
    stiff = {"dan.txt": b"0.2 10 0.002 0.001 0.01 0 0.5 0 700\r\n"}
    fit_v1 = {"danV1.txt": example("fit/danV1.txt")}
    made = {"danV1.txt": danv1_made()}
    # Wampler's first set: x = 0..20, y = 1 + x + ... + x^5.
    wampler1 = {"w.txt": "".join(f"{x}\r\n" for x in list(range(21)) +
                                 [sum(i ** k for k in range(6)) for i in range(21)]).encode()}
    csv = ["--csv", "rows.csv"]
    table = [
        ("vibcompare", dan, []),
        ("vibcompare", dan, ["--errors", "errors.csv", *csv]),
        ("vibcompare", dan, ["--steps", "100,200", "--run", "euler:1.7", *csv, "--errors", "e.csv"]),
        ("vibcompare", stiff, ["--run", "heun:0.013", "--run", "euler:3.25", "--steps", "350,1400", *csv]),
        ("vibcompare", {"dan.txt": b"1 1 0.098 0.196 0 0 0 0 32767\r\n"}, ["--steps", "16000", *csv]),
        ("vibcompare", dan, ["--png", "f.png", *csv]),  # refused where figures are not built
        ("fitview", fit_v1, ["danV1.txt"]),
        ("fitview", fit_v1, [*csv, "--coefficients", "c.csv", "danV1.txt"]),
        ("fitview", made, ["--degree", "9", *csv, "--coefficients", "c.csv", "danV1.txt"]),
        ("fitview", made, ["--count", "50", "--degree", "15", *csv, "danV1.txt"]),
        ("fitview", fit_v1, ["--svg", "f.svg", "danV1.txt"]),
        ("fitview", made, ["--degree", "15", "--summary", "s.csv", "--coefficients", "c.csv",
                           "danV1.txt"]),
        ("fitview", wampler1, ["--degree", "5", "--summary", "s.csv", *csv, "--coefficients",
                               "c.csv", "w.txt"]),
        # The 6-byte fit stops (a zero pivot): the reference's files all the same.
        ("fitview", {"z.txt": b"0\r\n0\r\n1\r\n2\r\n"},
         ["--degree", "1", "--summary", "s.csv", *csv, "--coefficients", "c.csv", "z.txt"]),
        ("vibmodes", dan, ["--frf", "frf.csv"]),
        ("vibmodes", stiff, ["--damping", "2,0.5,1,3.7,60", "--omega", "0:900:5000", "--frf", "frf.csv"]),
        ("vibmodes", {"dan.txt": b"0.01 1 0.0001 0.1 0 0 0 0 100\r\n"}, ["--frf", "frf.csv"]),
        ("vibmodes", dan, ["--pdf", "f.pdf"]),
    ]
    native = {"vibcompare": os.path.join(NATIVE, "vibcompare", "vibcompare"),
              "fitview": os.path.join(NATIVE, "fitview", "fitview"),
              "vibmodes": os.path.join(NATIVE, "vibmodes", "vibmodes")}
    return [(f"{program} {' '.join(arguments)}", native[program], os.path.join(NODE, program),
             files, b"", arguments) for program, files, arguments in table]


def csv_without(data, column):
    """A CSV file with the fields of one column (by its header) left empty."""
    lines = data.split(b"\r\n")
    header = lines[0].split(b",")
    if column not in header:
        return data
    k = header.index(column)
    out = [lines[0]]
    for line in lines[1:]:
        fields = line.split(b",")
        if len(fields) > k:
            fields[k] = b""
        out.append(b",".join(fields))
    return b"\r\n".join(out)


def without_times(result):
    """vibcompare tells how long each run's steps took (the time (ms) column of its screen,
    the seconds field of its CSV), the one thing that differs from run to run: left out."""
    code, out, errors, contents = result
    out = re.sub(rb"(?m)^(\S+ +\d+ +\d+ +)\d+\.\d+(\r?)$", rb"\1{ms}\2", out)
    contents = {name: csv_without(data, b"seconds") if name.endswith(".csv") else data
                for name, data in contents.items()}
    return code, out, errors, contents


def compare_study(case):
    """A case run natively and by node: the same to the byte, the time the steps took
    aside. A figure option, which the WebAssembly builds cannot draw, is refused there
    before anything is written."""
    name, native, node, files, stdin, arguments = case
    if not any(a in ("--png", "--svg", "--pdf") for a in arguments):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            expected = without_times(run_in(native, a, files, stdin, arguments))
            got = without_times(run_in(node, b, files, stdin, arguments))
        if expected == got:
            return None
        return f"{name}: native exit {expected[0]}, node exit {got[0]}; inputs {files!r} {stdin!r}"
    with tempfile.TemporaryDirectory() as b:
        code, _, errors, contents = run_in(node, b, files, stdin, arguments)
    if code == 0 or set(contents) != set(files) or b"figure" not in errors:
        return f"{name}: node exit {code}, files {sorted(contents)}, standard error {errors!r}"
    return None


# --- The standard functions, native against node ---------------------------------------

def real6_hex(negative, exponent, fraction):
    data = [exponent] + [(fraction >> (8 * i)) & 0xFF for i in range(5)]
    if negative:
        data[5] |= 0x80
    return "".join(f"{b:02X}" for b in data)


def real6_value(negative, exponent, fraction):
    return (-1) ** negative * (1 + fraction / 2**39) * 2.0 ** (exponent - 129)


def undecided_by_double(value):
    """Whether a double lies within 8 units of its last bit of a midpoint of 40 bits."""
    if value == 0 or math.isinf(value):
        return False
    low = struct.unpack("<Q", struct.pack("<d", abs(value)))[0] & 0x1FFF
    return abs(low - 0x1000) <= 8


def function_operands(count, rng):
    operands, hard = [], []
    while len(operands) < count:
        exponent = rng.choice([rng.randint(1, 255), rng.randint(99, 136), rng.randint(124, 136)])
        parts = (rng.random() < 0.4, exponent, rng.getrandbits(39))
        operands.append(real6_hex(*parts))
    # Operands whose ln, exp or sin in double precision does not decide the rounding.
    while len(hard) < count // 20:
        parts = (rng.random() < 0.5, rng.randint(110, 135), rng.getrandbits(39))
        x = real6_value(*parts)
        values = [math.sin(x)]
        if x > 0:
            values.append(math.log(x))
        if abs(x) < 88:
            values.append(math.exp(abs(x)))
        if any(undecided_by_double(v) for v in values):
            hard.append(real6_hex(*parts))
    return operands + hard


def compare_functions(count):
    probe_native = os.path.join(NATIVE, "tests", "web", "functions_probe")
    probe_node = os.path.join(ROOT, "build", "web", "cmake-node", "web", "tests",
                              "functions_probe.js")
    operands = function_operands(count, random.Random(13))
    data = ("\n".join(operands) + "\n").encode()
    expected = subprocess.run([probe_native], input=data, capture_output=True).stdout
    got = subprocess.run(["node", "--no-experimental-fetch", probe_node], input=data,
                         capture_output=True).stdout
    differing = [(op, e, g) for op, e, g in
                 zip(operands, expected.splitlines(), got.splitlines()) if e != g]
    if len(expected.splitlines()) != len(operands) or len(got.splitlines()) != len(operands):
        differing.append(("(count)", len(expected.splitlines()), len(got.splitlines())))
    for d in differing[:10]:
        print(f"  {d}")
    print(f"  {len(operands) - len(differing)} of {len(operands)} operands equal")
    return not differing


def main():
    long_run = "--long" in sys.argv[1:]
    for needed in [os.path.join(NODE, "vibheun2"), os.path.join(NATIVE, "sim", "vibheun2")]:
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: run scripts/web.sh and the default build first")
    failures = []

    print("== node builds: the native whole-program tests")
    failures += run_gtests(long_run)

    count = 700 if long_run else 70
    print(f"== node builds: {count} random inputs against the native programs")
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        results = list(pool.map(compare, random_cases(count, 13)))
    codes = {}
    for code, _ in results:
        codes[code] = codes.get(code, 0) + 1
    print("  exit codes: " + ", ".join(f"{c} x{n}" for c, n in sorted(codes.items())))
    differences = [d for _, d in results if d]
    for d in differences[:10]:
        print("  " + d[:2000])
    print(f"  {count - len(differences)} of {count} equal")
    if differences:
        failures.append("random inputs")

    print("== node builds: the study programs on the examples against the native ones")
    study = study_cases()
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        results = list(pool.map(compare_study, study))
    for d in [d for d in results if d]:
        print("  " + d[:2000])
    print(f"  {sum(1 for d in results if not d)} of {len(study)} equal")
    if any(results):
        failures.append("study programs")

    print("== node builds: random fits against the exact model")
    crosscheck = os.path.join(ROOT, "fit", "tests", "report_crosscheck_test.py")
    cases = "300" if long_run else "40"
    done = subprocess.run([sys.executable, crosscheck, os.path.join(NODE, "lsqfitv1"), cases],
                          capture_output=True, text=True)
    print("  " + (done.stderr.strip().splitlines() or ["no output"])[-1])
    if done.returncode != 0:
        print(done.stderr[-3000:])
        failures.append("fit cross-check")

    count = 1000000 if long_run else 40000
    print(f"== node builds: sqrt, sin, ln and exp on {count + count // 20} operands")
    if not compare_functions(count):
        failures.append("standard functions")

    if failures:
        sys.exit("node builds differ: " + ", ".join(failures))
    print("node builds: all equal")


if __name__ == "__main__":
    main()
