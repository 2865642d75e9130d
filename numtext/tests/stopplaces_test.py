#!/usr/bin/env python3
"""numtext/stopplaces.py on small sources: the lines of each marked statement, and the
mistakes that stop the build."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "stopplaces.py"

SOURCE = """\
void f() {
  a = b / c;  // @stop t.trailing
  // @stop t.above
  d = e *
      g;
  ioCheck([&](Fault code) {
    return words(code);
  });  // @stop t.lambda
  if (x / y > z) {  // @stop t.head
    w = 1;
  }
  if (w)
    // @stop t.braceless
    refuse(w);
}
"""


def run(table, source):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        (root / "table.txt").write_text(table)
        (root / "a.cpp").write_text(source)
        done = subprocess.run(
            [sys.executable, str(SCRIPT), str(root / "table.txt"), str(root),
             str(root / "out.cpp"), str(root / "a.cpp")],
            capture_output=True, text=True, check=False)
        out = (root / "out.cpp").read_text() if done.returncode == 0 else ""
        return done.returncode, out, done.stderr


TABLE = ("program 0001 p\n0001 t.trailing\n0002 t.above\n0003 t.lambda\n0004 t.head\n"
         "0005 t.braceless\n")


class StopPlaces(unittest.TestCase):
    def test_each_marker_covers_its_whole_statement(self):
        code, out, errors = run(TABLE, SOURCE)
        self.assertEqual(code, 0, errors)
        for row in ['{"t.trailing", "a.cpp", 2, 2, 0x0001}',   # its own line
                    '{"t.above", "a.cpp", 4, 5, 0x0002}',      # the statement below it
                    '{"t.lambda", "a.cpp", 6, 8, 0x0003}',     # the call with its lambda
                    '{"t.head", "a.cpp", 9, 9, 0x0004}',       # the head of a block
                    '{"t.braceless", "a.cpp", 12, 14, 0x0005}']:  # with its if
            self.assertIn(row, out)
        self.assertIn('{"p", 0x0001}', out)

    def test_mistakes_stop_the_build_naming_the_place(self):
        cases = [
            (TABLE.replace("0004 t.head\n", ""), SOURCE, "a.cpp:9: the marker t.head is not in"),
            (TABLE + "0006 t.gone\n", SOURCE, "t.gone has no marker"),
            (TABLE.replace("0004 t.head", "0003 t.head"), SOURCE, "given to t.lambda already"),
            (TABLE, SOURCE.replace("t.head", "t.trailing"), "is at a.cpp:2 already"),
            (TABLE, SOURCE.replace("      g;", "      g;  // @stop t.head").replace(
                "  // @stop t.head\n    w", "\n    w"), "are in one statement"),
        ]
        for table, source, words in cases:
            with self.subTest(words):
                code, _, errors = run(table, source)
                self.assertNotEqual(code, 0)
                self.assertIn(words, errors)


if __name__ == "__main__":
    unittest.main()
