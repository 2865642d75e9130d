"""What the module's tests share: the programs it is held against, run in a scratch
folder, and the CSV files they write read back as numbers."""
import csv
import os
import subprocess

import pytest


def program(name):
    """The built program `name`, as the build names it in the environment."""
    path = os.environ.get("VIB_PROGRAM_" + name)
    if not path:
        pytest.skip("VIB_PROGRAM_%s is not set (ctest sets it)" % name)
    return path


def run_program(name, arguments, folder):
    """Runs the program in `folder`; its exit code, standard output and standard error."""
    done = subprocess.run([program(name)] + list(arguments), cwd=folder, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def read_csv(path):
    """The lines of a CSV file as dicts of its columns, each a str."""
    with open(path, newline="") as f:
        return list(csv.DictReader(f))
