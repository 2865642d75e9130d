"""Faults raise vibsuite.Fault with the code, place and words the programs stop with; bad
arguments raise ValueError or TypeError; the interpreter survives them all."""
import pathlib
import re
import resource
import signal

import pytest

import vibsuite
from conftest import run_program

# dan.txt texts that stop vibcompare, each at a place of its own.
STOPS = [
    ("1 1 0 0.196 0 0 0 0 100", 200),       # d1 = 0: k1
    ("1 0 0.098 0.196 0 0 0 0 100", 200),   # m2 = 0: accel2 in the first step
    ("1 1 -0.098 0.196 0 0 0 0 10", 200),   # d1 + d2 ... c
    ("1 1 0.098 0.196 0 0 0 0 0", 200),     # n = 0: h
    ("1 1 0.098 -0.5 0 0 0 0 10", 207),     # a square root of a negative number
    ("1e30 1 0.098 0.196 0 0 0 0 100", 205),  # the constants beyond 1.7e38
    ("1 1 0.098 0.196 0 0 1e37 0 10", 205),   # a step beyond 1.7e38
    ("1 1 0,098 0.196 0 0 0 0 100", 106),   # a bad token
    ("1 1 0.098 0.196 0 0 0 0 1,5", 106),
    ("1 1", 200),                           # the missing numbers read as 0
]


def statement_of(line):
    """The message line without the program's half of its place (the module has its own
    number, vibsuite's): the code and the statement."""
    return re.sub(r" at [0-9A-F]{4}:", " at ....:", line)


@pytest.mark.parametrize("dan, code", STOPS)
@pytest.mark.parametrize("program, call", [
    ("vibheun2", lambda dan: vibsuite.run(dan, rule="heun", damping=2)),
    ("vibcompare", lambda dan: vibsuite.compare(dan, runs=["heun:2", "rk4:1"], steps=[7])),
])
def test_fault_is_the_programs_stop(tmp_path, dan, code, program, call):
    (tmp_path / "dan.txt").write_bytes((dan + "\r\n").encode())
    arguments = ["--run", "heun:2", "--run", "rk4:1", "--steps", "7"] if program == "vibcompare" else []
    exit_code, out, errors = run_program(program, arguments, tmp_path)
    if exit_code == 0:
        call(dan + "\r\n")  # vibcompare marks a run beyond 1.7e38 as unstable
        return
    with pytest.raises(vibsuite.Fault) as raised:
        call(dan + "\r\n")
    fault = raised.value
    assert fault.code == exit_code
    # vibcompare's own refusal of n (not a step count) stands at the module's place.
    if not (program == "vibcompare" and fault.words.startswith("n is")):
        assert statement_of(fault.line) == statement_of(out.rstrip("\r\n").split("\r\n")[-1])
    assert fault.line == "Runtime error %03d at %s." % (fault.code, fault.location)
    assert fault.words == errors.strip().replace(program + ": ", "", 1)
    assert fault.words in str(fault)


def test_overflow_caught_after_a_fault_in_a_comparison():
    """A fault inside vibcompare's catching of overflows leaves no catcher behind: the next
    comparison that overflows marks its run unstable."""
    with pytest.raises(vibsuite.Fault):
        vibsuite.compare("1 0 0.098 0.196 0 0 0 0 10", runs=["euler:1"])
    got = vibsuite.compare("1 1 0.098 0.196 0 0 1e37 0 10", runs=["euler:1"])
    assert list(got.errors["state"]) == ["unstable"]


def test_missing_file(tmp_path):
    with pytest.raises(vibsuite.Fault) as raised:
        vibsuite.model(tmp_path / "dan.txt")
    assert raised.value.code == 2
    assert raised.value.words == "cannot read %s: file not found (2)" % (tmp_path / "dan.txt")


def test_fit_fault(tmp_path):
    # Two equal times for a line: the elimination meets a zero pivot, as in fitview.
    (tmp_path / "danV1.txt").write_bytes(b"1\r\n1\r\n2\r\n3\r\n")
    code, out, errors = run_program("fitview", ["--degree", "1", "danV1.txt"], tmp_path)
    with pytest.raises(vibsuite.Fault) as raised:
        vibsuite.fit([1, 1], [2, 3], 1)
    assert raised.value.code == code == 200
    assert statement_of(raised.value.line) == statement_of(out.rstrip("\r\n").split("\r\n")[-1])
    assert "fitview: danV1.txt: " + raised.value.words == errors.strip()


def place_of(marker):
    """The place "PPPP:SSSS" that a stop at the statement of `marker` names in the module:
    vibsuite's number and the statement's, from the table of stop places."""
    table = pathlib.Path(__file__).resolve().parents[2] / "numtext" / "stopplaces.txt"
    numbers = {}
    for line in table.read_text().splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) == 3 and words[0] == "program":
            numbers[words[2]] = words[1]
        elif len(words) == 2:
            numbers[words[1]] = words[0]
    return numbers["vibsuite"] + ":" + numbers[marker]


def with_tmpdir_a_file(tmp_path, monkeypatch):
    (tmp_path / "file").write_bytes(b"")
    monkeypatch.setenv("TMPDIR", str(tmp_path / "file"))
    return vibsuite.model("1 1 0.098 0.196 0 0 0 0 10")


def with_files_of_one_byte(tmp_path, monkeypatch):
    """dan's text cannot be written whole: no dan.txt and no folder is left behind."""
    (tmp_path / "tmp").mkdir()
    monkeypatch.setenv("TMPDIR", str(tmp_path / "tmp"))
    limits = resource.getrlimit(resource.RLIMIT_FSIZE)
    ignored = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (1, limits[1]))
    try:
        return vibsuite.model("1 1 0.098 0.196 0 0 0 0 10")
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, limits)
        signal.signal(signal.SIGXFSZ, ignored)
        assert list((tmp_path / "tmp").iterdir()) == []


@pytest.mark.parametrize("call, marker, code, words", [
    (lambda tmp_path, monkeypatch: vibsuite.compare("1 1 0.098 0.196 0 0 0 0 0"),
     "vibsuite.stepCount", 106, "n is '0' in dan.txt"),
    (with_tmpdir_a_file, "vibsuite.danFolder", 162,
     "cannot make a folder for dan's text in the temporary folder"),
    (with_files_of_one_byte, "vibsuite.danWrite", 162, "cannot write dan's text to "),
    # The simulations' reader, shared: its statement, with the module's number.
    (lambda tmp_path, monkeypatch: vibsuite.run(tmp_path / "none.txt"), "sim.danFileOpen", 2,
     "none.txt: file not found (2)"),
])
def test_a_stop_names_the_module_and_its_statement(tmp_path, monkeypatch, call, marker, code,
                                                   words):
    with pytest.raises(vibsuite.Fault) as raised:
        call(tmp_path, monkeypatch)
    assert raised.value.code == code
    assert raised.value.location == place_of(marker)
    assert words in raised.value.words
    # And the next call runs.
    monkeypatch.undo()
    assert len(vibsuite.run("1 1 0.098 0.196 0 0 0 0 10").t) == 11


@pytest.mark.parametrize("call, error, words", [
    (lambda: vibsuite.run("1 1 0.098 0.196 0 0 0 0 100", rule="rk5"), ValueError,
     'the rule "rk5" is none of euler, heun, rk4, symplectic, newmark, newmark-linear'),
    (lambda: vibsuite.run("1 1 0.098 0.196 0 0 0 0 100", damping=0), ValueError,
     'the damping factor "0" is not a positive number'),
    (lambda: vibsuite.run("1 1 0.098 0.196 0 0 0 0 100", damping="x"), ValueError,
     'the damping factor "x" is not a positive number'),
    (lambda: vibsuite.run("1 1 0.098 0.196 0 0 0 0 100", n=40000), ValueError,
     "n = 40000 is not a step count from 1 to 32767"),
    (lambda: vibsuite.run("1 1 0.098 0.196 0 0 0 0 100", n=2.5), TypeError, 'n is "2.5"'),
    (lambda: vibsuite.run("1 1 0.098 0.196 0 0 0 0 100", pulse="middle"), ValueError,
     'the pulse "middle": give programs or steps'),
    (lambda: vibsuite.compare("1 1 0.098 0.196 0 0 0 0 100", runs=["heun:2", "heun:2.0"]),
     ValueError, '--run "heun:2.0" is the same run as "heun:2"'),
    (lambda: vibsuite.compare("1 1 0.098 0.196 0 0 0 0 100", runs=["rk5:1"]), ValueError,
     '--run "rk5:1": the rule "rk5" is none of euler, heun, rk4'),
    (lambda: vibsuite.run([1, 1, 0.098]), ValueError, "dan holds 3 numbers; give nine"),
    (lambda: vibsuite.run([1, 1, float("nan"), 0.196, 0, 0, 0, 0, 100]), ValueError,
     "dan's d1 is 'nan'"),
    (lambda: vibsuite.run([1, 1, 1e39, 0.196, 0, 0, 0, 0, 100]), ValueError, "dan's d1 is"),
    (lambda: vibsuite.run([1, 1, 0.098, 0.196, 0, 0, 0, 0, 10.5]), ValueError, 'dan\'s n is "10.5"'),
    (lambda: vibsuite.run(3), TypeError, 'dan is "3"'),
    (lambda: vibsuite.exact("1 1 0.098 0.196 0 0 0 0 100", t=[0.2, 0.1]), ValueError,
     "t is not in increasing order"),
    (lambda: vibsuite.fit([0, 1, 2], [1, 2], 1), ValueError, "t holds 3 numbers and values 2"),
    (lambda: vibsuite.fit([0, 1], [1, 2], 3), ValueError,
     "degree 3 needs at least 4 points, there are 2"),
    (lambda: vibsuite.fit([0, 1], [1, 2], 16), ValueError, "the degree is 0 to 15"),
    (lambda: vibsuite.fit([], [], 0), ValueError, "t holds no points"),
    (lambda: vibsuite.real6("1,5"), ValueError, "x is '1,5', not a number"),
    (lambda: vibsuite.text(1, -1, 3), ValueError, "width -1"),
])
def test_bad_arguments(call, error, words):
    with pytest.raises(error) as raised:
        call()
    assert words in str(raised.value)


def resident_kib():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * 4


def test_a_thousand_faults_leak_nothing(tmp_path):
    faulting = [lambda: vibsuite.run("1 1 0 0.196 0 0 0 0 100"),
                lambda: vibsuite.run("1 1 0,098 0.196 0 0 0 0 100"),
                lambda: vibsuite.run(tmp_path / "none.txt"),
                lambda: vibsuite.run("1 0 0.098 0.196 0 0 0 0 30000"),
                lambda: vibsuite.fit([1, 1, 1], [1, 2, 3], 2)]

    def fault_calls(count):
        for i in range(count):
            with pytest.raises(vibsuite.Fault):
                faulting[i % len(faulting)]()

    fault_calls(200)
    before = resident_kib()
    fault_calls(1000)
    assert resident_kib() <= before * 1.10
    # And the suite still runs after them.
    assert len(vibsuite.run("1 1 0.098 0.196 0 0 0 0 100").t) == 101
    assert list(tmp_path.iterdir()) == []
