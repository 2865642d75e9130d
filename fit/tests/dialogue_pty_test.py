#!/usr/bin/env python3
"""The fit dialogue through a pseudo-terminal: the screen clear, the echo of the line
editor, Backspace, the 126-character limit, blank answers, a refused degree, Ctrl-C, and
the terminal's mode put back on every way out; the keys that real terminals send as
escape sequences, UTF-8 characters; the screen left alone when the answers come from a
pipe, and the echo kept on the terminal when standard output goes to a file.

Usage: dialogue_pty_test.py PROGRAM   (a build of the fit program that reads danV1.txt)
"""

import fcntl
import os
import pty
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

import pexpect
import pexpect.fdpexpect

PROGRAM = None

CLEAR = b"\x1b[2J\x1b[H"
COUNT = b"Vvedite kolichestvo tochek\r\n"
DEGREE = b"Vvedite stepen` polinoma\r\n"
IMPOSSIBLE = b"Takoi polinom nevozmozhen\r\n"
TITLE = b"Metod naimen`hih kvadratov\r\n"
WORKED_DATA = b"0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n"
WORKED_REPORT = (
    TITLE + b"Ishodnaya matrica (D/F)\r\n"
    b"   3.00000    3.00000      9.00000\r\n"
    b"   3.00000    5.00000     13.00000\r\n"
    b"   Poluchenaya matrica (D/F)\r\n"
    b"   1.00000    1.00000      3.00000\r\n"
    b"   0.00000    1.00000      2.00000\r\n"
    b"Poluchenyi polinom\r\n"
    b" V=1.0000+(2.0000)t^1"
)
BACKSPACE = b"\x7f"
ERASE = b"\b \b"
CTRL_C = b"\x03"
CTRL_Z = b"\x1a"
ESC = b"\x1b"
PAUSE = object()

# Keys typed as the answer to the count question, each piece written at once as a terminal
# sends one key, and what the screen then shows of the answer: always exactly the line
# that is read, which must give the count 3.
KEYS = [
    ("left", [b"3", ESC + b"[D", b"\r"], b"3\r\n"),
    ("up_and_down", [b"3", ESC + b"[A", ESC + b"[B", b"\r"], b"3\r\n"),
    ("home_end_csi_letter", [b"3", ESC + b"[H", ESC + b"[F", b"\r"], b"3\r\n"),
    ("home_end_csi_tilde", [b"3", ESC + b"[1~", ESC + b"[4~", b"\r"], b"3\r\n"),
    ("home_end_ss3", [b"3", ESC + b"OH", ESC + b"OF", b"\r"], b"3\r\n"),
    ("insert_delete_pages", [b"3", ESC + b"[2~", ESC + b"[3~", ESC + b"[5~", ESC + b"[6~", b"\r"],
     b"3\r\n"),
    ("f1_to_f4_ss3", [b"3", ESC + b"OP", ESC + b"OQ", ESC + b"OR", ESC + b"OS", b"\r"], b"3\r\n"),
    ("f1_to_f4_csi", [b"3", ESC + b"[11~", ESC + b"[12~", ESC + b"[13~", ESC + b"[14~", b"\r"],
     b"3\r\n"),
    ("f5_to_f12", [b"3"] + [ESC + b"[%d~" % n for n in (15, 17, 18, 19, 20, 21, 23, 24)] + [b"\r"],
     b"3\r\n"),
    ("linux_console_f1_to_f5", [b"3"] + [ESC + b"[[" + bytes([k]) for k in b"ABCDE"] + [b"\r"], b"3\r\n"),
    ("with_modifiers", [b"3", ESC + b"[1;5D", ESC + b"[1;2C", ESC + b"[1;3A", ESC + b"[15;5~",
                        ESC + b"[3;5~", b"\r"], b"3\r\n"),
    ("alt_keys", [b"3", ESC + b"x", ESC + b"4", ESC + ESC + b"[D", ESC + "й".encode(), b"\r"],
     b"3\r\n"),
    ("lone_escape", [b"3", ESC, PAUSE, b"\r"], b"3\r\n"),
    ("lone_escape_then_a_digit", [ESC, PAUSE, b"3", b"\r"], b"3\r\n"),
    ("keys_then_an_edit", [b"4", ESC + b"[D", b"\x7f", b"3", b"\r"], b"4" + ERASE + b"3\r\n"),
    ("two_byte_character_erased", [b"3", "é".encode(), BACKSPACE, b"\r"],
     b"3" + "é".encode() + ERASE + b"\r\n"),
    ("cyrillic_erased", [b"3", "дa".encode(), BACKSPACE, BACKSPACE, b"\r"],
     b"3" + "дa".encode() + ERASE + ERASE + b"\r\n"),
    ("euro_sign_erased", [b"3", "€".encode(), BACKSPACE, b"\r"],
     b"3" + "€".encode() + ERASE + b"\r\n"),
    ("wide_character_erased", [b"3", "一".encode(), BACKSPACE, b"\r"],
     b"3" + "一".encode() + b"\b\b  \b\b\r\n"),
]


class TerminalRun:
    """The program on the slave side of a fresh pseudo-terminal, as its controlling
    terminal; keys are written to the master side and the screen is read from it."""

    def __init__(self, data=WORKED_DATA, columns=80, stdin=None, stdout=None):
        self.dir = tempfile.mkdtemp(prefix="fitpty-")
        if data is not None:
            with open(os.path.join(self.dir, "danV1.txt"), "wb") as f:
                f.write(data)
        self.master, self.slave = pty.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
        self.mode_before = termios.tcgetattr(self.slave)
        self.proc = subprocess.Popen(
            [PROGRAM],
            stdin=self.slave if stdin is None else stdin,
            stdout=self.slave if stdout is None else stdout,
            stderr=self.slave,
            cwd=self.dir,
            start_new_session=True,
            pass_fds=(self.slave,),
            preexec_fn=lambda: fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0),
        )
        self.screen = pexpect.fdpexpect.fdspawn(self.master, timeout=30)
        self.shown = b""
        self.exit_code = None

    def expect(self, text):
        self.screen.expect_exact(text)
        self.shown += self.screen.before + self.screen.after

    def type(self, keys):
        os.write(self.master, keys)

    def type_keys(self, keys):
        """Writes each piece of `keys` as a terminal writes one key; PAUSE waits longer
        than a key's bytes ever take."""
        for piece in keys:
            if piece is PAUSE:
                time.sleep(0.3)
            else:
                self.type(piece)

    def finish(self):
        """Waits for the end; returns the exit code (negative: the signal)."""
        self.exit_code = self.proc.wait(timeout=30)
        self.mode_after = termios.tcgetattr(self.slave)
        os.close(self.slave)
        self.screen.expect(pexpect.EOF)
        self.shown += self.screen.before
        return self.exit_code

    def report(self):
        path = os.path.join(self.dir, "rezV1.txt")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.dir, ignore_errors=True)


class DialogueAtATerminal(unittest.TestCase):
    def start(self, **kwargs):
        run = TerminalRun(**kwargs)
        self.addCleanup(run.close)
        return run

    def assertModeRestored(self, run):
        self.assertEqual(run.mode_after, run.mode_before)

    def test_worked_example(self):
        run = self.start()
        run.expect(CLEAR + COUNT)
        # The terminal itself does not echo during the run: only the editor does.
        lflag = termios.tcgetattr(run.slave)[3]
        self.assertFalse(lflag & (termios.ECHO | termios.ICANON))
        run.type(b"3\r")
        run.expect(DEGREE)
        run.type(b"1\r")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.shown, CLEAR + COUNT + b"3\r\n" + DEGREE + b"1\r\n")
        self.assertEqual(run.report(), WORKED_REPORT)
        self.assertModeRestored(run)

    def test_editing_keys_blank_lines_and_a_refused_degree(self):
        run = self.start()
        run.expect(COUNT)
        # Blank lines: the question goes on waiting, no new prompt.
        run.type(b"\r")
        run.expect(b"\r\n")
        run.type(b"  \r")
        run.expect(b"  \r\n")
        # Backspace (127 and 8), Ctrl-Z and other control codes, then 126 characters at
        # most: the 127th, a 4 that would make the count 34, is neither kept nor echoed.
        run.type(b"9" + BACKSPACE + b"x\b" + CTRL_Z + b"\x1b\t")
        run.expect(b"9" + ERASE + b"x" + ERASE)
        run.type(b" " * 125 + b"34\r")
        run.expect(b"3\r\n")
        run.expect(DEGREE)
        run.type(b"3\r")  # too high for three points
        run.expect(IMPOSSIBLE + DEGREE)
        run.type(b"1 st\r")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(
            run.shown,
            CLEAR + COUNT + b"\r\n" + b"  \r\n"
            + b"9" + ERASE + b"x" + ERASE + b" " * 125 + b"3\r\n"
            + DEGREE + b"3\r\n" + IMPOSSIBLE + DEGREE + b"1 st\r\n",
        )
        self.assertEqual(run.report(), WORKED_REPORT)
        self.assertModeRestored(run)

    def test_ctrl_c_is_the_break(self):
        run = self.start()
        run.expect(COUNT)
        run.type(b"3\r")
        run.expect(DEGREE)
        run.type(b"12")
        run.expect(b"12")
        run.type(CTRL_C)
        self.assertEqual(run.finish(), 255)
        self.assertEqual(run.shown, CLEAR + COUNT + b"3\r\n" + DEGREE + b"12^C\r\n")
        self.assertEqual(run.report(), TITLE)
        self.assertModeRestored(run)

    def test_keys_typed_ahead_do_not_reach_the_shell(self):
        # Typed while the dialogue waits, a line more than it reads: at the end it is
        # discarded, not left for the shell to run as a command.
        run = self.start()
        run.expect(COUNT)
        run.type(b"3\r1\rxclear\r")
        self.assertEqual(run.proc.wait(timeout=30), 0)
        os.set_blocking(run.slave, False)
        try:
            left = os.read(run.slave, 100)
        except BlockingIOError:
            left = b""
        self.assertEqual(left, b"")

    def test_fault_stop_after_the_screen_clear(self):
        run = self.start(data=None)
        self.assertEqual(run.finish(), 2)
        # The cause on standard error, the same terminal, as a whole line of its own.
        self.assertRegex(run.shown, rb"^\x1b\[2J\x1b\[Hlsqfitv1: danV1.txt not found in [^\r\n]*\r\n"
                                    rb"Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")
        self.assertIsNone(run.report())
        self.assertModeRestored(run)

    def test_fault_stop_on_a_bad_answer(self):
        run = self.start()
        run.expect(COUNT)
        run.type(b"three\r")
        self.assertEqual(run.finish(), 106)
        self.assertIn(b"three\r\nlsqfitv1: the number of points must be a whole number: 'three'\r\n"
                      b"Runtime error 106 at ", run.shown)
        self.assertEqual(run.report(), TITLE)
        self.assertModeRestored(run)

    def test_keys(self):
        for name, keys, shown in KEYS:
            with self.subTest(keys=name):
                run = self.start()
                run.expect(COUNT)
                run.type_keys(keys)
                run.expect(DEGREE)
                run.type(b"1\r")
                self.assertEqual(run.finish(), 0)
                self.assertEqual(run.shown, CLEAR + COUNT + shown + DEGREE + b"1\r\n")
                self.assertEqual(run.report(), WORKED_REPORT)

    def test_an_erased_character_leaves_an_empty_line(self):
        # The screen shows an empty answer, and an empty answer is what is read: the
        # question goes on waiting.
        run = self.start()
        run.expect(COUNT)
        run.type_keys([b"3", "é".encode(), BACKSPACE, BACKSPACE, b"\r", b"3\r"])
        run.expect(DEGREE)
        run.type(b"1\r")
        self.assertEqual(run.finish(), 0)
        self.assertEqual(run.shown, CLEAR + COUNT + b"3" + "é".encode() + ERASE + ERASE
                         + b"\r\n3\r\n" + DEGREE + b"1\r\n")

    def test_answers_from_a_pipe_leave_the_screen_alone(self):
        run = self.start(stdin=subprocess.PIPE)
        run.proc.stdin.write(b"3\n1\n")
        run.proc.stdin.close()
        self.assertEqual(run.finish(), 0)
        # No screen clear, no echo; the terminal, left in its own mode, adds a CR to each LF.
        self.assertEqual(run.shown, (COUNT + DEGREE).replace(b"\n", b"\r\n"))
        self.assertEqual(run.report(), WORKED_REPORT)

    def test_output_to_a_file_keeps_the_echo_on_the_terminal(self):
        with tempfile.TemporaryFile() as log:
            run = self.start(stdout=log)
            time.sleep(0.3)
            run.type(b"3\r")
            time.sleep(0.3)
            run.type(b"x" + BACKSPACE + b"1\r")
            self.assertEqual(run.finish(), 0)
            log.seek(0)
            # No screen clear and no echo in the file: the dialogue's own lines only.
            self.assertEqual(log.read(), COUNT + DEGREE)
        self.assertEqual(run.shown, b"3\r\nx" + ERASE + b"1\r\n")
        self.assertEqual(run.report(), WORKED_REPORT)
        self.assertModeRestored(run)

    def test_ending_signals_restore_the_mode(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=sig.name):
                run = self.start()
                run.expect(COUNT)
                run.type(b"3")
                run.expect(b"3")
                run.proc.send_signal(sig)
                self.assertEqual(run.finish(), -sig)
                self.assertModeRestored(run)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
