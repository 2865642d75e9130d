#!/usr/bin/env python3
"""What the page shows of the programs (the build's programs.json and programfacts' JSON,
which the page's script is made from) held against what the native programs do: the
simulations' input, each simulation's step rule, damping factor and result file; vibcompare's rules and default
runs; vibmodes' default damping factors; the files vibextract writes and curveplot reads.

Usage: program_facts_test.py PROGRAMFACTS PROGRAMS_JSON NAME=PROGRAM...
"""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
FACTS_TOOL, PROGRAMS_JSON = sys.argv[1], sys.argv[2]
PATHS = dict(argument.split("=", 1) for argument in sys.argv[3:])
with open(os.path.join(ROOT, "examples", "sim", "dan.txt"), "rb") as f:
    DAN = f.read()


def facts():
    done = subprocess.run([FACTS_TOOL], capture_output=True, check=True)
    return json.loads(done.stdout.decode("utf-8"))


def run(program, folder, *arguments):
    return subprocess.run([PATHS[program], *arguments], cwd=folder, capture_output=True,
                          timeout=60)


def put(folder, files):
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


class ProgramFacts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.facts = facts()
        with open(PROGRAMS_JSON, encoding="utf-8") as f:
            cls.programs = json.load(f)
        cls.titles = {rule["name"]: rule["title"] for rule in cls.facts["stepRules"]}
        # The input of the simulations, and of vibcompare and vibmodes when none is named.
        cls.dan = {cls.facts["simulations"]["input"]: DAN}

    def test_every_program_of_the_list_has_a_record(self):
        self.assertEqual([p["name"] for p in self.programs], list(PATHS))

    def test_each_simulation_is_its_settings(self):
        simulations = [p for p in self.programs if "STEP_RULE" in p["settings"]]
        self.assertTrue(simulations)
        for record in simulations:
            settings = record["settings"]
            with self.subTest(record["name"]), tempfile.TemporaryDirectory() as folder:
                help_lines = run(record["name"], folder, "--help").stdout.decode().splitlines()
                self.assertIn(f"{self.titles[settings['STEP_RULE']]} step, damping factor "
                              f"{settings['DAMPING']}.", help_lines[2])
                put(folder, self.dan)
                self.assertEqual(run(record["name"], folder).returncode, 0)
                self.assertEqual(sorted(os.listdir(folder)),
                                 sorted([*self.dan, settings["RESULT_FILE"]]))

    def test_vibcompare_takes_every_rule_and_its_default_runs_are_the_page_s(self):
        names = [rule["name"] for rule in self.facts["stepRules"]]
        with tempfile.TemporaryDirectory() as folder:
            put(folder, self.dan)
            help_lines = run("vibcompare", folder, "--help").stdout.decode().splitlines()
            self.assertIn("Rules: " + " ".join(names) + ".", help_lines)
            every_rule = [a for name in names for a in ("--run", f"{name}:1")]
            self.assertEqual(run("vibcompare", folder, *every_rule).returncode, 0)
            self.assertEqual(run("vibcompare", folder, "--csv", "default.csv").returncode, 0)
            given = [a for r in self.facts["vibcompare"]["defaultRuns"] for a in ("--run", r)]
            self.assertEqual(run("vibcompare", folder, *given, "--csv", "given.csv").returncode, 0)
            self.assertEqual(read(folder, "default.csv"), read(folder, "given.csv"))

    def test_vibmodes_default_damping_factors_are_the_page_s(self):
        with tempfile.TemporaryDirectory() as folder:
            put(folder, self.dan)
            default = run("vibmodes", folder)
            given = run("vibmodes", folder, "--damping", self.facts["vibmodes"]["defaultDampings"])
            self.assertEqual(default.returncode, 0)
            self.assertEqual(default.stdout, given.stdout)

    def test_vibextract_writes_its_outputs_and_curveplot_needs_each_of_its_inputs(self):
        outputs = self.facts["vibextract"]["outputs"]
        inputs = self.facts["curveplot"]["inputs"]
        result = next(p["settings"]["RESULT_FILE"] for p in self.programs
                      if p["name"] == "vibheun2")
        with tempfile.TemporaryDirectory() as folder:
            put(folder, self.dan)
            run("vibheun2", folder)
            self.assertEqual(run("vibextract", folder, result).returncode, 0)
            self.assertEqual(sorted(os.listdir(folder)), sorted([*self.dan, result, *outputs]))
            plot_files = {name: read(folder, name) for name in inputs}
        with tempfile.TemporaryDirectory() as folder:
            put(folder, plot_files)
            self.assertEqual(run("curveplot", folder, "--png", "p.png").returncode, 0)
        for missing in inputs:
            with self.subTest(missing), tempfile.TemporaryDirectory() as folder:
                put(folder, {name: data for name, data in plot_files.items() if name != missing})
                done = run("curveplot", folder, "--png", "p.png")
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(missing, done.stderr.decode())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
