"""run, exact and model against the programs: vibcompare's --csv rows and the simulations'
result files, to the bit, on random models, rules, damping factors and step counts."""
import random
import re

import numpy as np
import pytest

import vibsuite
from conftest import read_csv, run_program

COLUMNS = ("t", "y1", "y2", "V1", "V2")


def random_dan(rng):
    """A dan.txt of random masses, deflections and start, as a user writes one."""
    values = [rng.uniform(0.2, 5), rng.uniform(0.2, 5), rng.uniform(0.01, 0.5),
              rng.uniform(0.01, 0.5)] + [rng.uniform(-0.2, 0.2) for _ in range(4)]
    texts = ["%.*g" % (rng.randint(1, 12), v) for v in values]
    n = rng.randint(1, 400)
    return " ".join(texts) + "\r\n%d\r\n" % n, [float(t) for t in texts] + [n]


def csv_tables(path):
    """vibcompare's --csv as {(run, n): {column: array}}, the exact motion under exact:F."""
    tables = {}
    for line in read_csv(path):
        table = tables.setdefault((line["run"], int(line["n"])), {c: [] for c in COLUMNS})
        for c in COLUMNS:
            table[c].append(float(line[c]))
    return {key: {c: np.array(v) for c, v in t.items()} for key, t in tables.items()}


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


@pytest.mark.parametrize("seed", range(6))
def test_run_and_exact_equal_vibcompare_csv(tmp_path, seed):
    rng = random.Random(seed)
    text, numbers = random_dan(rng)
    (tmp_path / "dan.txt").write_bytes(text.encode())
    runs = [(rule, rng.choice(["2", "0.5", "1", "%.3g" % rng.uniform(0.05, 4)]))
            for rule in ("euler", "heun")]
    steps = rng.randint(1, 3000)
    arguments = sum((["--run", "%s:%s" % r] for r in runs), []) + ["--steps", str(steps),
                                                                  "--csv", "rows.csv"]
    code, _, errors = run_program("vibcompare", arguments, tmp_path)
    assert code == 0, errors
    tables = csv_tables(tmp_path / "rows.csv")
    n_file = numbers[8]
    dans = [str(tmp_path / "dan.txt"), text, numbers]
    for (rule, damping), dan in zip(runs, dans):
        for n in (None, steps):
            counted = n_file if n is None else n
            table = vibsuite.run(dan, rule=rule, damping=damping, n=n)
            expected = tables[("%s:%s" % (rule, damping), counted)]
            for c in COLUMNS:
                assert same_bits(getattr(table, c), expected[c]), (rule, damping, n, c)
            motion = vibsuite.exact(dan, damping=damping, n=n)
            truth = tables[("exact:%s" % vibsuite.model(dan, damping=damping)["damping"], counted)]
            for c in COLUMNS:
                assert same_bits(getattr(motion, c), truth[c]), ("exact", damping, n, c)


@pytest.mark.parametrize("program, rule, damping, result", [
    ("vibheun2", "heun", 2, "rez22.txt"),
    ("vibheun05", "heun", 0.5, "rez205.txt"),
    ("vibeuler1", "euler", 1, "rez1.txt"),
])
def test_text_of_a_run_is_the_result_file(tmp_path, program, rule, damping, result):
    """The rows of the programs' result files, written again from run() by text()."""
    text, _ = random_dan(random.Random(program))
    (tmp_path / "dan.txt").write_bytes(text.encode())
    code, _, errors = run_program(program, [], tmp_path)
    assert code == 0, errors
    table = vibsuite.run(tmp_path / "dan.txt", rule=rule, damping=damping)
    rows = ["".join([vibsuite.text(table.t[i], 3, 3)] +
                    [vibsuite.text(getattr(table, c)[i], 8, 3) for c in COLUMNS[1:]])
            for i in range(len(table.t))]
    lines = (tmp_path / result).read_bytes().decode().split("\r\n")
    assert lines[1:1 + len(rows)] == rows


def test_model_holds_the_constants_as_vibcompare_prints_them(tmp_path):
    (tmp_path / "dan.txt").write_bytes(b"1 1 0.098 0.196 0 0 0 0 100\r\n")
    m = vibsuite.model(tmp_path / "dan.txt", damping=0.5)
    code, out, _ = run_program("vibcompare", ["--run", "heun:0.5"], tmp_path)
    assert code == 0
    printed = dict(re.findall(r"\b(\w+) = ([-+.e\d]+) ", out))
    for name in ("m1", "d1", "g", "k1", "k2", "omega", "T1", "Tmax", "c", "h"):
        assert float(printed[name]) == m[name], name
    assert m["n"] == 100 and m["damping"] == "0.5"
    # Every value is a 6-byte real's: real6 leaves it as it is.
    for name, value in m.items():
        if isinstance(value, float):
            assert vibsuite.real6(value) == value, name


def test_one_dan_three_ways():
    """A path, its text and its nine numbers are one model."""
    text = "1.5 0.75 0.1 0.2\r\n0.01 0 0 -0.02 250\r\nignored\r\n"
    numbers = [1.5, 0.75, 0.1, 0.2, 0.01, 0, 0, -0.02, 250]
    assert vibsuite.model(text) == vibsuite.model(numbers)
    a, b = vibsuite.run(text, rule="euler"), vibsuite.run(numbers, rule="euler")
    assert all(same_bits(getattr(a, c), getattr(b, c)) for c in COLUMNS)


def test_numbers_as_the_files_read_them():
    # 0.098 is the real the token 0.098 gives; a real's own value stays as it is.
    assert vibsuite.real6(0.098) == vibsuite.real6("0.098") == vibsuite.model(
        "1 1 0.098 0.196 0 0 0 0 100")["d1"]
    assert vibsuite.real6(0.5) == 0.5 and vibsuite.real6(-3) == -3.0
    assert vibsuite.text(0.5, 8, 3) == "   0.500"
    assert vibsuite.text(12.5, 3, 0) == " 13"
