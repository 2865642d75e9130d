"""compare against vibcompare's --csv and --errors files, line for line, and Ctrl-C during
a long comparison."""
import os
import random
import signal
import threading
import time

import numpy as np
import pytest

import vibsuite
from conftest import read_csv, run_program
from test_run import random_dan


def column(lines, name):
    values = [line[name] for line in lines]
    if name in ("run", "rule", "damping"):
        return values
    if name in ("n", "row"):
        return [int(v) for v in values]
    return np.array([float(v) for v in values])


def equal_columns(got, lines):
    assert list(got) == list(lines[0].keys())
    for name, values in got.items():
        expected = column(lines, name)
        if isinstance(expected, np.ndarray):
            assert np.array_equal(np.asarray(values).view(np.uint64), expected.view(np.uint64)), name
        else:
            assert list(values) == expected, name


@pytest.mark.parametrize("seed", range(4))
def test_compare_equals_vibcompare_files(tmp_path, seed):
    rng = random.Random(100 + seed)
    text, _ = random_dan(rng)
    (tmp_path / "dan.txt").write_bytes(text.encode())
    runs = ["heun:2", "euler:%s" % rng.choice(["1", "0.50", "1.7"]), "heun:0.25"][:rng.randint(1, 3)]
    steps = sorted(rng.sample(range(1, 800), rng.randint(0, 3)))
    arguments = sum((["--run", r] for r in runs), [])
    if steps:
        arguments += ["--steps", ",".join(map(str, steps))]
    code, _, errors = run_program("vibcompare", arguments + ["--csv", "rows.csv", "--errors",
                                                            "errors.csv"], tmp_path)
    assert code == 0, errors
    got = vibsuite.compare(tmp_path / "dan.txt", runs=runs, steps=steps)
    equal_columns(got.rows, read_csv(tmp_path / "rows.csv"))
    equal_columns(got.errors, read_csv(tmp_path / "errors.csv"))


def test_compare_as_frame():
    pandas = pytest.importorskip("pandas")
    got = vibsuite.compare("1 1 0.098 0.196 0 0 0 0 100", steps=[50, 200], as_frame=True)
    assert isinstance(got.rows, pandas.DataFrame)
    assert set(got.errors["n"]) == {50, 100, 200}
    assert list(got.errors["run"][:3]) == ["heun:2", "heun:0.5", "euler:1"]


def test_ctrl_c_during_a_long_comparison():
    steps = list(range(16000, 32768, 5))  # some minutes of runs
    sent = []

    def press_ctrl_c():
        sent.append(time.monotonic())
        os.kill(os.getpid(), signal.SIGINT)

    timer = threading.Timer(0.3, press_ctrl_c)
    timer.start()
    with pytest.raises(KeyboardInterrupt):
        vibsuite.compare("1 1 0.098 0.196 0 0 0 0 100", runs=["heun:2"], steps=steps)
    answered = time.monotonic() - sent[0]
    assert answered < 0.25
    # The suite is ready for the next call.
    assert len(vibsuite.run("1 1 0.098 0.196 0 0 0 0 10").t) == 11
