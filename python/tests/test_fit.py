"""fit against fitview: its --coefficients and --csv files, to the bit, on random points."""
import random

import numpy as np
import pytest

import vibsuite
from conftest import read_csv, run_program


UNDEFINED = "undefined"  # fitview's text for a figure the data leave open


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


@pytest.mark.parametrize("seed", range(6))
def test_fit_equals_fitview_files(tmp_path, seed):
    rng = random.Random(seed)
    count = rng.randint(2, 300)
    degree = rng.randint(0, min(count - 1, 6))
    start, spread = rng.uniform(-5, 5), rng.uniform(0.1, 20)
    times = ["%.*f" % (rng.randint(1, 6), start + spread * i / count + rng.uniform(0, 0.01))
             for i in range(count)]
    values = ["%.*g" % (rng.randint(1, 10), rng.uniform(-100, 100)) for _ in range(count)]
    (tmp_path / "data.txt").write_bytes(("\r\n".join(times + values) + "\r\n").encode())
    code, _, errors = run_program("fitview", ["--degree", str(degree), "--coefficients", "c.csv",
                                              "--csv", "p.csv", "--summary", "s.csv",
                                              "data.txt"], tmp_path)
    assert code == 0, errors
    # The points as floats, as a notebook would hold them.
    fitted = vibsuite.fit(np.array([float(t) for t in times]), [float(v) for v in values], degree)
    coefficients = read_csv(tmp_path / "c.csv")
    for column in ("suite", "reference", "std_error", "ci_low", "ci_high"):
        written = [float(c[column]) if c[column] != UNDEFINED else np.nan for c in coefficients]
        assert same_bits(fitted[column], written), column
    points = read_csv(tmp_path / "p.csv")
    for column in ("t", "value", "suite_fit", "reference_fit", "suite_residual",
                   "reference_residual"):
        assert same_bits(fitted[column], [float(p[column]) for p in points]), column
    for line in read_csv(tmp_path / "s.csv"):
        summary = fitted["summary"][line.pop("fit")]
        assert list(summary) == list(line)
        for column, written in line.items():
            value = summary[column]
            if written == UNDEFINED:
                assert value is None, column
            elif column == "digits_kept":
                assert value == int(written), column
            else:
                assert same_bits([value], [float(written)]), column


def test_fit_report_figures(tmp_path):
    """The quality lines and the polynomial line of fitview's report."""
    times = [0, 0.5, 1, 1.5, 2, 2.5]
    values = [1, 1.4, 2.1, 2.4, 3.2, 3.4]
    (tmp_path / "d.txt").write_bytes(("\r\n".join(map(str, times + values)) + "\r\n").encode())
    code, out, _ = run_program("fitview", ["--degree", "2", "d.txt"], tmp_path)
    assert code == 0
    fitted = vibsuite.fit(times, values, 2)
    lines = out.split("\r\n")
    assert fitted["polynomial"] == lines[-2]
    rms = [line for line in lines if line.startswith("rms residual")][0].split()
    assert float(rms[2]) == pytest.approx(fitted["suite_quality"]["rms"], rel=1e-11)
    assert float(rms[3]) == pytest.approx(fitted["reference_quality"]["rms"], rel=1e-11)
    assert fitted["rank"] == 3 and fitted["condition"] > 1
