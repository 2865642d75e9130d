#!/usr/bin/env python3
"""curveplot in a real window, on a virtual X display started by this test.

Usage: window_test.py CURVEPLOT PLOTSHOT EXAMPLES_FOLDER

Runs curveplot on the example plot files, captures its window with xwd and compares it,
after undoing the whole-number scale, pixel for pixel with the offscreen rendering that
plotshot makes of the same files. Then checks the ways the wait ends: Enter on standard
input, Enter in the window once standard input has ended, closing the window, the window
destroyed or its client killed from outside, the display server gone, Enter and Ctrl-C at
a terminal; that a resized window shows the plot letterboxed at the largest scale that
fits, and never gets smaller than the plot, whose size its size hints hold as the minimum; and what a missing display tells: one line
that names the display and the reason, no retries where no server is.

Exit code 0 when all checks pass, 77 (skipped) when the X tools are not installed.
"""

import ctypes
import ctypes.util
import fcntl
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

WIDTH, HEIGHT = 640, 480
BLACK = (0, 0, 0)
TIMEOUT = 60  # seconds for anything to happen, also on a loaded machine


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, size, maxval, pixels = data.split(b"\n", 3)
    width, height = map(int, size.split())
    assert magic == b"P6" and maxval == b"255" and len(pixels) == width * height * 3
    return width, height, [tuple(pixels[i:i + 3]) for i in range(0, len(pixels), 3)]


class Shot:
    """A captured window: its rows of pixels as the XWD image holds them."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        (header_size, _version, pixmap_format, _depth, self.width, self.height, _xoffset,
         byte_order, _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual,
         self.red_mask, self.green_mask, self.blue_mask, _bits_per_rgb, _entries,
         ncolors) = fields[:20]
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            fail("unexpected xwd format %d with %d bits" % (pixmap_format, bits_per_pixel))
        self.step = bits_per_pixel // 8
        self.order = "little" if byte_order == 0 else "big"
        start = header_size + ncolors * 12
        # Only the colour bits count: the padding byte of a 32-bit pixel may hold anything.
        used = (self.red_mask | self.green_mask | self.blue_mask).to_bytes(self.step, self.order)
        length = self.width * self.step
        row_mask = int.from_bytes(used * self.width, "big")
        self.rows = []
        for y in range(self.height):
            row = data[start + y * bytes_per_line:start + y * bytes_per_line + length]
            self.rows.append((int.from_bytes(row, "big") & row_mask).to_bytes(length, "big"))

    def encode(self, rgb):
        def channel(value, mask):
            shift = (mask & -mask).bit_length() - 1
            return (value * (mask >> shift) // 255) << shift
        value = (channel(rgb[0], self.red_mask) | channel(rgb[1], self.green_mask)
                 | channel(rgb[2], self.blue_mask))
        return value.to_bytes(self.step, self.order)

    def size(self):
        return self.width, self.height


def capture(display):
    result = subprocess.run(["xwd", "-silent", "-name", "curveplot", "-display", display],
                            capture_output=True, timeout=TIMEOUT)
    if result.returncode != 0:
        return None
    return Shot(result.stdout)


def compare(shot, reference):
    """None when the window shows the reference letterboxed at the largest whole-number
    scale that fits; otherwise what differs."""
    _, _, ref = reference
    scale = max(1, min(shot.width // WIDTH, shot.height // HEIGHT))
    left = max(0, (shot.width - WIDTH * scale) // 2)
    top = max(0, (shot.height - HEIGHT * scale) // 2)
    codes = {rgb: shot.encode(rgb) for rgb in set(ref) | {BLACK}}
    black = codes[BLACK]
    shown = min(WIDTH * scale, shot.width - left)
    for y in range(shot.height):
        fy = (y - top) // scale
        if y < top or fy >= HEIGHT:
            expected = black * shot.width
        else:
            line = b"".join(codes[ref[fy * WIDTH + fx]] * scale for fx in range(WIDTH))
            expected = (black * left + line[:shown * shot.step]
                        + black * (shot.width - left - shown))
        if shot.rows[y] != expected:
            x = next(i for i in range(shot.width)
                     if shot.rows[y][i * shot.step:(i + 1) * shot.step]
                     != expected[i * shot.step:(i + 1) * shot.step])
            return "window %dx%d at scale %d: pixel %d,%d differs from the plot" % (
                shot.width, shot.height, scale, x, y)
    return None


def wait_for_match(display, reference, size=None, what="the window", plot=None):
    """Captures the window until it shows the reference (the window may still be opening
    or redrawing)."""
    deadline = time.time() + TIMEOUT
    problem = "no window"
    while time.time() < deadline:
        if plot is not None and plot.poll() is not None:
            fail("%s: curveplot ended with %d: %r" % (what, plot.returncode, plot.stderr.read()))
        shot = capture(display)
        if shot is not None and size is not None and shot.size() != size:
            problem = "window of %dx%d, not %dx%d" % (shot.size() + tuple(size))
        elif shot is not None:
            problem = compare(shot, reference)
            if problem is None:
                return shot
        time.sleep(0.2)
    fail("%s: %s" % (what, problem))


def window_id(display):
    result = subprocess.run(["xdotool", "search", "--name", "^curveplot$"],
                            capture_output=True, text=True, env=dict(os.environ, DISPLAY=display),
                            timeout=TIMEOUT)
    ids = result.stdout.split()
    if not ids:
        fail("no window named curveplot")
    return int(ids[0])


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], check=True, env=dict(os.environ, DISPLAY=display),
                   timeout=TIMEOUT)


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def close_window(display, window):
    """Asks the window to close, as a window manager's close button does."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(XEvent)]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        fail("cannot open the display to close the window")
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    xlib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
    xlib.XFlush(dpy)
    xlib.XCloseDisplay(dpy)


def start_display():
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                               "1600x1200x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.time() + TIMEOUT
    while not number.endswith(b"\n") and time.time() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        fail("Xvfb did not start")
    return server, ":" + number.decode().strip()


def start_plot(curveplot, folder, display, stdin, terminal=False, wayland=None, wrapper=()):
    """Starts curveplot; with `terminal`, `stdin` is a terminal that becomes its
    controlling terminal, so that Ctrl-C typed there reaches it as the break signal."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER")}
    if display is not None:
        env["DISPLAY"] = display
    if wayland is not None:
        env["WAYLAND_DISPLAY"] = wayland

    def take_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    return subprocess.Popen([*wrapper, curveplot], cwd=folder, stdin=stdin, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env,
                            preexec_fn=take_terminal if terminal else None)


def expect_end(plot, how, typed=None, code=0, quiet=False):
    """Waits for the end; with `quiet`, nothing may have reached standard error either."""
    try:
        out, err = plot.communicate(input=typed, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        plot.kill()
        fail(how + ": curveplot did not end")
    if plot.returncode != code or out or (quiet and err):
        fail("%s: exit code %d, output %r, errors %r" % (how, plot.returncode, out, err))


def unused_display():
    """A display number at which no X server listens, drawn at random so that runs of
    this test at the same time on one machine do not meet."""
    for number in random.sample(range(1000, 59000), 100):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number):
            probe = socket.socket(socket.AF_UNIX)
            try:
                probe.connect("\0/tmp/.X11-unix/X%d" % number)
            except OSError:
                return ":%d" % number
            finally:
                probe.close()
    fail("no free display number")


class RefusingServer:
    """Something at an X display that takes each connection and closes it at once: a
    server that is there but does not let the program in."""

    def __init__(self, display):
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind("\0/tmp/.X11-unix/X" + display[1:])
        self.listener.listen(64)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        self.listener.close()


class CuttingProxy:
    """An X display that passes every connection on to a real one, and cuts a connection
    when its client asks for a window to be mapped: the connection is lost before the
    window is shown."""

    MAP_WINDOW = 8

    def __init__(self, display, target):
        self.target = "/tmp/.X11-unix/X" + target[1:]
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind("\0/tmp/.X11-unix/X" + display[1:])
        self.listener.listen(8)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX)
            server.connect(self.target)
            threading.Thread(target=self.pass_on, args=(server, client), daemon=True).start()
            threading.Thread(target=self.watch, args=(client, server), daemon=True).start()

    @staticmethod
    def pass_on(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            end.close()

    def watch(self, client, server):
        """Passes the client's requests on, one by one, up to the first MapWindow."""
        def take(count):
            data = b""
            while len(data) < count:
                chunk = client.recv(count - len(data))
                if not chunk:
                    raise EOFError
                data += chunk
            server.sendall(data)
            return data
        try:
            setup = take(12)
            order = "<" if setup[0:1] == b"l" else ">"
            name, data = struct.unpack(order + "HH", setup[6:10])
            take((name + 3) // 4 * 4 + (data + 3) // 4 * 4)
            while True:
                opcode, _, length = struct.unpack(order + "BBH", take(4))
                if length == 0:  # a big request: the length follows
                    length = struct.unpack(order + "I", take(4))[0] - 1
                if opcode == self.MAP_WINDOW:
                    break
                take(length * 4 - 4)
        except (EOFError, OSError):
            pass
        for end in (client, server):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            end.close()

    def close(self):
        self.listener.close()


def connections_to(trace, display):
    """How many times the traced run connected to the X socket of `display`."""
    with open(trace) as f:
        return sum(1 for line in f if "connect(" in line and "X11-unix/X" + display[1:] in line)


GRAPHICS_ERROR = b"Graphics Error: Graphics not initialized (use InitGraph)\r\n"


def check_no_display(curveplot, folder):
    """No display: exit code 1, the kit's line on standard output and one line on standard
    error that names the display tried and why; no library noise, and no second try at a
    display where no server is."""
    display = unused_display()
    cases = (
        ("nothing set", None, None, [b"DISPLAY", b"WAYLAND_DISPLAY"]),
        ("no X server", display, None, [display.encode(), b"No such file or directory"]),
        ("Wayland without XDG_RUNTIME_DIR", None, "wayland-0",
         [b"wayland-0", b"XDG_RUNTIME_DIR is not set"]),
        ("neither display", display, "wayland-0", [display.encode(), b"wayland-0"]),
    )
    for what, x, wayland, named in cases:
        plot = start_plot(curveplot, folder, x, subprocess.DEVNULL, wayland=wayland)
        out, err = plot.communicate(timeout=TIMEOUT)
        if plot.returncode != 1 or out != GRAPHICS_ERROR:
            fail("%s: exit code %d, output %r" % (what, plot.returncode, out))
        if (err.count(b"\n") != 1 or not err.endswith(b"\n") or not err.startswith(b"curveplot: ")
                or not all(n in err for n in named)):
            fail("%s: standard error %r should be one line naming %r" % (what, err, named))

    if shutil.which("strace") is None:
        print("no strace: the count of connections is not checked")
        return
    trace = os.path.join(folder, "trace.txt")
    wrapper = ("strace", "-f", "-qq", "-e", "trace=connect", "-o", trace)
    plot = start_plot(curveplot, folder, display, subprocess.DEVNULL, wrapper=wrapper)
    plot.communicate(timeout=TIMEOUT)
    if plot.returncode != 1:
        print("strace cannot trace here: the count of connections is not checked")
        return
    if connections_to(trace, display) > 2:  # the abstract socket, then the one in /tmp
        fail("no X server at %s, yet it was tried %d times" % (display, connections_to(trace, display)))
    # A server that is there but lets nobody in is tried again, for a while.
    server = RefusingServer(display)
    try:
        plot = start_plot(curveplot, folder, display, subprocess.DEVNULL, wrapper=wrapper)
        out, err = plot.communicate(timeout=TIMEOUT)
    finally:
        server.close()
    if plot.returncode != 1 or out != GRAPHICS_ERROR or err.count(b"\n") != 1:
        fail("a refusing server: exit code %d, output %r, errors %r" % (plot.returncode, out, err))
    if connections_to(trace, display) < 4:
        fail("a refusing server at %s was not tried again" % display)


def main():
    curveplot, plotshot, examples = map(os.path.abspath, sys.argv[1:4])
    for tool in ("Xvfb", "xwd", "xdotool", "xprop"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % tool)
            return 77

    with tempfile.TemporaryDirectory() as folder:
        for name in ("D.txt", "D2.txt", "V1.txt", "V2.txt"):
            shutil.copy(os.path.join(examples, name), folder)
        reference_path = os.path.join(folder, "reference.ppm")
        subprocess.run([plotshot, folder, reference_path], check=True, timeout=TIMEOUT,
                       stdin=subprocess.DEVNULL)
        reference = read_ppm(reference_path)

        check_no_display(curveplot, folder)

        server, display = start_display()
        try:
            # Enter on standard input ends the wait; the window opens at scale 2, the
            # largest that fits 1600 x 1200.
            plot = start_plot(curveplot, folder, display, subprocess.PIPE)
            shot = wait_for_match(display, reference, what="opening", plot=plot)
            if shot.size() != (2 * WIDTH, 2 * HEIGHT):
                fail("window of %dx%d, expected scale 2" % shot.size())
            # The window's size hints hold its minimum size, one whole scale, for the window
            # manager.
            window = window_id(display)
            hints = subprocess.run(["xprop", "-id", str(window), "WM_NORMAL_HINTS"],
                                   capture_output=True, text=True, timeout=TIMEOUT,
                                   env=dict(os.environ, DISPLAY=display)).stdout
            if "minimum size: %d by %d" % (WIDTH, HEIGHT) not in hints:
                fail("no minimum size of %dx%d in the size hints: %r" % (WIDTH, HEIGHT, hints))
            # Resized, the window shows the plot letterboxed at the largest scale that fits.
            for size in ((1000, 700), (1300, 1000), (WIDTH, HEIGHT)):
                xdotool(display, "windowsize", str(window), str(size[0]), str(size[1]))
                wait_for_match(display, reference, size, "resized to %dx%d" % size)
            # Smaller than the plot: the window takes its minimum size, one whole scale, again.
            for size, kept in (((300, 200), (WIDTH, HEIGHT)), ((900, 300), (900, HEIGHT))):
                xdotool(display, "windowsize", str(window), str(size[0]), str(size[1]))
                wait_for_match(display, reference, kept, "resized to %dx%d" % size)
            expect_end(plot, "Enter on standard input", b"typed text\n")

            # Standard input at its end: the window alone ends the wait, by Enter in it...
            plot = start_plot(curveplot, folder, display, subprocess.DEVNULL)
            wait_for_match(display, reference, what="with standard input at its end", plot=plot)
            time.sleep(0.5)
            if plot.poll() is not None:
                fail("the end of standard input ended the wait")
            window = window_id(display)
            xdotool(display, "windowfocus", "--sync", str(window))
            xdotool(display, "key", "Return")
            expect_end(plot, "Enter in the window")

            # ... or by closing it.
            plot = start_plot(curveplot, folder, display, subprocess.DEVNULL)
            wait_for_match(display, reference, what="before closing", plot=plot)
            close_window(display, window_id(display))
            expect_end(plot, "closing the window", quiet=True)

            # Destroyed from outside, or its connection killed: the plot was shown, so the
            # wait ends as by closing, without a word; also while standard input is a pipe
            # that stays open, so that only the window can end the wait.
            for action in ("windowclose", "windowkill"):
                plot = start_plot(curveplot, folder, display, subprocess.DEVNULL)
                wait_for_match(display, reference, what="before " + action, plot=plot)
                xdotool(display, action, str(window_id(display)))
                expect_end(plot, action, quiet=True)
                plot = start_plot(curveplot, folder, display, subprocess.PIPE)
                wait_for_match(display, reference, what="before " + action, plot=plot)
                xdotool(display, action, str(window_id(display)))
                try:
                    code = plot.wait(timeout=TIMEOUT)
                except subprocess.TimeoutExpired:
                    plot.kill()
                    fail(action + " with standard input open: curveplot did not end")
                plot.stdin.close()
                out, err = plot.stdout.read(), plot.stderr.read()
                if code != 0 or out or err:
                    fail("%s with standard input open: exit code %d, output %r, errors %r"
                         % (action, code, out, err))

            # The connection lost before the window was shown: graphics could not start.
            proxy_display = unused_display()
            proxy = CuttingProxy(proxy_display, display)
            try:
                plot = start_plot(curveplot, folder, proxy_display, subprocess.DEVNULL)
                out, err = plot.communicate(timeout=TIMEOUT)
            finally:
                proxy.close()
            if (plot.returncode != 1 or out != GRAPHICS_ERROR or err.count(b"\n") != 1
                    or proxy_display.encode() not in err):
                fail("the connection lost before showing: exit code %d, output %r, errors %r"
                     % (plot.returncode, out, err))

            # The display server gone while the plot is shown.
            other, other_display = start_display()
            plot = start_plot(curveplot, folder, other_display, subprocess.DEVNULL)
            wait_for_match(other_display, reference, what="before the server ends", plot=plot)
            other.kill()
            other.wait()
            expect_end(plot, "the display server gone", quiet=True)

            # At a terminal: Enter ends the wait, Ctrl-C ends the run as a break (255).
            for key, code in ((b"\r", 0), (b"\x03", 255)):
                controller, terminal = os.openpty()
                plot = start_plot(curveplot, folder, display, terminal, terminal=True)
                os.close(terminal)
                wait_for_match(display, reference, what="at a terminal", plot=plot)
                os.write(controller, b"typed" + key)
                expect_end(plot, "key %r at the terminal" % key, code=code)
                os.close(controller)
        finally:
            server.kill()
            server.wait()
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
