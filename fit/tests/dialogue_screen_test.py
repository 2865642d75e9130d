#!/usr/bin/env python3
"""The fit dialogue as a terminal shows it: the program runs in a detached terminal of
20 columns, keys are sent to it, and the screen's rows are compared. Shows the screen
clear and Backspace erasing characters across the right edge of the screen.

Usage: dialogue_screen_test.py PROGRAM   (a build of the fit program that reads danV2.txt)
"""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
WIDTH = 20
WORKED_DATA = b"0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"


class Screen:
    """A detached terminal on a private server, running one shell command."""

    def __init__(self, command, folder):
        self.socket = os.path.join(folder, "tmux.sock")
        env = dict(os.environ, TERM="xterm")
        self.env = env
        self.tmux(
            "-f", "/dev/null", "new-session", "-d", "-x", str(WIDTH), "-y", "12",
            "sh", "-c", command,
            ";", "set-option", "-g", "remain-on-exit", "on",
        )

    def tmux(self, *args):
        return subprocess.run(
            ["tmux", "-S", self.socket, *args],
            env=self.env, check=True, capture_output=True, timeout=30,
        ).stdout.decode()

    def rows(self):
        return [row.rstrip() for row in self.tmux("capture-pane", "-p").split("\n")][:12]

    def wait_for(self, predicate, what):
        """Waits (up to a generous limit) until the rows satisfy `predicate`."""
        deadline = time.monotonic() + 30
        while True:
            rows = self.rows()
            if predicate(rows):
                return rows
            if time.monotonic() > deadline:
                raise AssertionError(f"screen never showed {what}: {rows}")
            time.sleep(0.05)

    def keys(self, text):
        self.tmux("send-keys", "-l", text)

    def key(self, *names):
        self.tmux("send-keys", *names)

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env,
                       capture_output=True, timeout=30)


class DialogueOnScreen(unittest.TestCase):
    def test_clear_and_erase_across_the_right_edge(self):
        folder = tempfile.mkdtemp(prefix="fitscreen-")
        self.addCleanup(shutil.rmtree, folder, True)
        with open(os.path.join(folder, "danV2.txt"), "wb") as f:
            f.write(WORKED_DATA)
        command = (
            f"cd {shlex.quote(folder)} && stty -g > before && printf 'old text\\n' && "
            f"{shlex.quote(PROGRAM)}; echo \"exit $?\"; stty -g > after"
        )
        screen = Screen(command, folder)
        self.addCleanup(screen.close)

        # The screen is cleared: the prompt stands in the first row (cut at 20 columns).
        rows = screen.wait_for(lambda r: r[1] == "tochek", "the count prompt")
        self.assertEqual(rows[0], "Vvedite kolichestvo")
        self.assertNotIn("old text", "\n".join(rows))

        # 21 characters wrap into the third row; two Backspaces erase the one there and
        # the one in the last column of the row above.
        screen.keys("3 " + "x" * 19)
        screen.wait_for(lambda r: r[3] == "x", "the wrapped answer")
        screen.key("BSpace", "C-h")
        rows = screen.wait_for(lambda r: r[3] == "", "the erased characters")
        self.assertEqual(rows[2], "3 " + "x" * 17)

        # The cursor stands where the erased character was: typing goes on from there.
        screen.keys("yz")
        rows = screen.wait_for(lambda r: r[3] == "z", "the answer typed again")
        self.assertEqual(rows[2], "3 " + "x" * 17 + "y")
        screen.key("BSpace", "BSpace", "BSpace")
        rows = screen.wait_for(lambda r: r[2] == "3 " + "x" * 16, "three erased")
        self.assertEqual(rows[3], "")

        # In the last column with the wrap pending, then Enter.
        screen.keys("xy")
        screen.wait_for(lambda r: r[2] == "3 " + "x" * 17 + "y", "a full row")
        screen.key("BSpace")
        screen.wait_for(lambda r: r[2] == "3 " + "x" * 17, "the last column erased")
        screen.keys("q")
        screen.key("Enter")
        rows = screen.wait_for(lambda r: r[4] == "noma", "the degree prompt")
        self.assertEqual(rows[2], "3 " + "x" * 17 + "q")
        self.assertEqual(rows[3], "Vvedite stepen` poli")
        screen.keys("1")
        screen.key("Enter")
        rows = screen.wait_for(lambda r: "exit 0" in r, "the end of the run")
        # (The rows may have moved up for the server's own line about the ended run.)
        end = rows.index("noma")
        self.assertEqual(rows[end + 1 : end + 3], ["1", "exit 0"])

        screen.wait_for(lambda r: os.path.exists(os.path.join(folder, "after")), "the mode")
        with open(os.path.join(folder, "before")) as before, \
                open(os.path.join(folder, "after")) as after:
            self.assertEqual(after.read(), before.read())
        with open(os.path.join(folder, "rezV2.txt"), "rb") as report:
            self.assertTrue(report.read().endswith(b" V=1.0000+(2.0000)t^1"))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
