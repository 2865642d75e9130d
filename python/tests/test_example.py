"""examples/python/first_study.py runs from a fresh python3 and writes its figure."""
import os
import pathlib
import subprocess
import sys

import pytest

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "python" / "first_study.py"


def test_first_study(tmp_path):
    pytest.importorskip("matplotlib")
    done = subprocess.run([sys.executable, str(EXAMPLE), "--figure", str(tmp_path / "study.png")],
                          capture_output=True, text=True, timeout=120,
                          env=dict(os.environ, MPLCONFIGDIR=str(tmp_path)))
    assert done.returncode == 0, done.stderr
    assert "heun:2       100    4.0953e-03" in done.stdout
    assert " V=-0.0172+(1.3045)t^1+(-2.5436)t^2+(1.0610)t^3" in done.stdout
    assert (tmp_path / "study.png").read_bytes()[:4] == b"\x89PNG"
