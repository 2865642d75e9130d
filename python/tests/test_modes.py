"""modes and frequency_response against vibmodes: its --frf file to the bit, and the modes
and stability limits of its report, on random models."""
import random
import re

import numpy as np
import pytest

import vibsuite
from conftest import read_csv, run_program
from test_run import random_dan


def same_bits(a, b):
    a, b = np.asarray(a, dtype=np.float64), np.asarray(b, dtype=np.float64)
    return a.shape == b.shape and np.array_equal(a.view(np.uint64), b.view(np.uint64))


@pytest.mark.parametrize("seed", range(4))
def test_frequency_response_equals_vibmodes_frf(tmp_path, seed):
    rng = random.Random(200 + seed)
    text, _ = random_dan(rng)
    (tmp_path / "dan.txt").write_bytes(text.encode())
    dampings = ["2", "%.3g" % rng.uniform(0.05, 4)]
    code, _, errors = run_program("vibmodes", ["--damping", ",".join(dampings), "--frf", "f.csv"],
                                  tmp_path)
    assert code == 0, errors
    lines = read_csv(tmp_path / "f.csv")
    got = vibsuite.frequency_response(tmp_path / "dan.txt", damping=dampings)
    assert list(got) == list(lines[0].keys())
    assert list(got["damping"]) == [line["damping"] for line in lines]
    for name in ("omega", "amp_y1", "phase_y1", "amp_y2", "phase_y2"):
        assert same_bits(got[name], [float(line[name]) for line in lines]), name
    # At frequencies of one's own: the same response at each.
    omegas = [float(line["omega"]) for line in lines if line["damping"] == "2"][::97]
    some = vibsuite.frequency_response(tmp_path / "dan.txt", damping=2, omega=omegas)
    at = {float(line["omega"]): float(line["amp_y2"]) for line in lines if line["damping"] == "2"}
    assert same_bits(some["amp_y2"], [at[w] for w in omegas])


@pytest.mark.parametrize("seed", range(3))
def test_modes_are_vibmodes_report(tmp_path, seed):
    rng = random.Random(300 + seed)
    text, _ = random_dan(rng)
    (tmp_path / "dan.txt").write_bytes(text.encode())
    code, out, errors = run_program("vibmodes", ["--damping", "0.5"], tmp_path)
    assert code == 0, errors
    m = vibsuite.modes(tmp_path / "dan.txt", damping=0.5)
    lines = out.split("\r\n")
    start = lines.index("undamped modes (K v = w^2 M v):") + 2
    for i, mode in enumerate(m["undamped"]):
        fields = lines[start + i].split()
        assert [float(x) for x in fields[1:]] == [mode["omega"], mode["hertz"], mode["period"],
                                                  mode["shape"]]
    for name, rule in m["rules"].items():
        line = [x for x in lines if re.match(r"  %s +x0\.5 " % re.escape(name), x)][0].split()
        assert float(line[2]) == rule["h_lambda"] and float(line[3]) == rule["spectral_radius"]
        assert line[4] == (str(rule["stable_from_n"]) if rule["stable_from_n"] else "none")
    zetas = [float(x.split()[-2]) for x in lines if x.rstrip().endswith("damped")]
    assert zetas == [mode["zeta"] for mode in m["damped"]]
