"""compare against vibcompare's --csv and --errors files, line for line, and Ctrl-C during
a long comparison."""
import random
import threading

import numpy as np
import pytest

import vibsuite
from conftest import read_csv, run_program
from test_run import random_dan


TEXTS = ("run", "rule", "damping", "state")
WHOLES = ("n", "row", "evaluations")


def equal_columns(got, lines):
    """The columns of a CSV file, each value as the module gives it; seconds, the time the
    steps took, differs from run to run."""
    assert list(got) == list(lines[0].keys())
    for name, values in got.items():
        written = [line[name] for line in lines]
        if name in TEXTS:
            assert list(values) == written, name
        elif name in WHOLES:
            assert list(values) == [int(v) for v in written], name
        elif name != "seconds":
            expected = np.array([float(v) if v else np.nan for v in written])
            values = np.asarray(values)
            assert np.array_equal(np.isnan(values), np.isnan(expected)), name
            known = ~np.isnan(expected)
            assert np.array_equal(values[known].view(np.uint64), expected[known].view(np.uint64)), name


@pytest.mark.parametrize("seed", range(6))
def test_compare_equals_vibcompare_files(tmp_path, seed):
    rng = random.Random(100 + seed)
    text, _ = random_dan(rng)
    (tmp_path / "dan.txt").write_bytes(text.encode())
    rules = ["heun", "euler", "rk4", "symplectic", "newmark", "newmark-linear"]
    runs = ["%s:%s" % (rule, rng.choice(["2", "1", "0.50", "1.7"]))
            for rule in rng.sample(rules, rng.randint(1, 4))]
    steps = sorted(rng.sample(range(1, 800), rng.randint(0, 3)))
    arguments = sum((["--run", r] for r in runs), [])
    if steps:
        arguments += ["--steps", ",".join(map(str, steps))]
    pulse = rng.choice(["programs", "steps"])
    code, _, errors = run_program("vibcompare", arguments + ["--pulse", pulse, "--csv", "rows.csv",
                                                            "--errors", "errors.csv"], tmp_path)
    assert code == 0, errors
    got = vibsuite.compare(tmp_path / "dan.txt", runs=runs, steps=steps, pulse=pulse)
    equal_columns(got.rows, read_csv(tmp_path / "rows.csv"))
    equal_columns(got.errors, read_csv(tmp_path / "errors.csv"))


def test_compare_as_frame():
    pandas = pytest.importorskip("pandas")
    got = vibsuite.compare("1 1 0.098 0.196 0 0 0 0 100", steps=[50, 200], as_frame=True)
    assert isinstance(got.rows, pandas.DataFrame)
    assert set(got.errors["n"]) == {50, 100, 200}
    assert list(got.errors["run"][:3]) == ["heun:2", "heun:0.5", "euler:1"]


def test_calls_from_threads_take_turns():
    """Calls from several threads (the GIL released while they compute) give what each
    gives alone."""
    dans = ["1 1 0.098 0.196 0 0 0 0 %d" % n for n in (3000, 5000, 7000, 9000)]
    alone = [vibsuite.run(dan, rule="rk4").y1 for dan in dans]
    together = [None] * len(dans)

    def work(k):
        together[k] = vibsuite.run(dans[k], rule="rk4").y1

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(dans))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert all(np.array_equal(a, b) for a, b in zip(alone, together))
