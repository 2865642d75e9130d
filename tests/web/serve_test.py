#!/usr/bin/env python3
"""The page's server (web/serve.py) on a small folder: files are served, folders are not
listed, bad paths get a 4xx answer and the server goes on, a link out of the site is not
followed, another Host is refused, an idle connection is closed by the server, a slow one
at its deadline, connections beyond the cap at once, and it listens on 127.0.0.1 only."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "web",
                     "serve.py")


def request(port, raw):
    """Sends `raw` as one request and gives the status code of the answer and its body."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        s.sendall(raw)
        answer = b""
        while chunk := s.recv(65536):
            answer += chunk
    head, _, body = answer.partition(b"\r\n\r\n")
    return int(head.split()[1]), body


def get(port, path, host=None):
    header = f"Host: {host}\r\n" if host is not None else ""
    return request(port, f"GET {path} HTTP/1.0\r\n{header}\r\n".encode("latin-1"))


def start(site, *arguments):
    """The server on `site` and its port."""
    server = subprocess.Popen([sys.executable, SERVE, site, "0", *arguments],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    return server, int(line.split("127.0.0.1:")[1].split("/")[0])


class Server(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.outside = tempfile.mkdtemp()
        cls.site = tempfile.mkdtemp()
        os.mkdir(os.path.join(cls.site, "wasm"))
        for name, text in [("index.html", "<p>page</p>"), ("wasm/a.js", "// a")]:
            with open(os.path.join(cls.site, name), "w") as f:
                f.write(text)
        with open(os.path.join(cls.outside, "secret.txt"), "w") as f:
            f.write("not the site's")
        os.symlink(os.path.join(cls.outside, "secret.txt"), os.path.join(cls.site, "out.txt"))
        os.symlink(cls.outside, os.path.join(cls.site, "away"))
        os.symlink("index.html", os.path.join(cls.site, "inside.html"))
        cls.server, cls.port = start(cls.site, "0.5")

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        _, errors = cls.server.communicate()
        shutil.rmtree(cls.site)
        shutil.rmtree(cls.outside)
        assert "Traceback" not in errors, errors

    def test_files_are_served(self):
        self.assertEqual(get(self.port, "/"), (200, b"<p>page</p>"))
        self.assertEqual(get(self.port, "/wasm/a.js"), (200, b"// a"))

    def test_folders_are_not_listed(self):
        for path in ["/wasm/", "/wasm"]:
            with self.subTest(path=path):
                status, body = get(self.port, path)
                self.assertIn(status, (301, 404))
                self.assertNotIn(b"a.js", body)

    def test_bad_paths_get_a_4xx_answer(self):
        cases = ["/%00", "/index.html%00.txt", "/wasm/%00/", "/%ED%A0%80", "index.html",
                 "/../../etc/passwd", "/" + "x" * 5000]
        for path in cases:
            with self.subTest(path=path[:40]):
                status, _ = get(self.port, path)
                self.assertGreaterEqual(status, 400)
                self.assertLess(status, 500)
        status, _ = request(self.port, b"GET /a\x00b HTTP/1.0\r\n\r\n")
        self.assertEqual(status // 100, 4)
        self.assertEqual(get(self.port, "/")[0], 200)  # and the server goes on

    def test_links_out_of_the_site_are_not_followed(self):
        for path in ["/out.txt", "/away/secret.txt", "/away/"]:
            with self.subTest(path=path):
                status, body = get(self.port, path)
                self.assertEqual(status, 404)
                self.assertNotIn(b"not the site's", body)
        self.assertEqual(get(self.port, "/inside.html"), (200, b"<p>page</p>"))

    def test_only_its_own_host_names_are_answered(self):
        for host in ["127.0.0.1", "localhost", "LOCALHOST", "[::1]"]:
            with self.subTest(host=host):
                self.assertEqual(get(self.port, "/", f"{host}:{self.port}")[0], 200)
        for host in ["evil.example", f"evil.example:{self.port}", f"127.0.0.1:{self.port + 1}",
                     "127.0.0.1", f"localhost.evil.example:{self.port}", ""]:
            with self.subTest(host=host):
                self.assertEqual(get(self.port, "/", host)[0], 421)

    def test_idle_connections_are_closed(self):
        # Many connections that send nothing: the server closes each of them, and answers
        # others meanwhile.
        idle = [socket.create_connection(("127.0.0.1", self.port), timeout=10) for _ in range(30)]
        self.assertEqual(get(self.port, "/")[0], 200)
        closed = []
        threads = [threading.Thread(target=lambda s=s: closed.append(s.recv(1) == b""))
                   for s in idle]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for s in idle:
            s.close()
        self.assertEqual(closed, [True] * len(idle))

    def test_listens_on_the_loopback_only(self):
        names = socket.gethostbyname_ex(socket.gethostname())[2]
        others = [a for a in names if not a.startswith("127.")]
        for address in others:
            with self.subTest(address=address):
                with self.assertRaises(OSError):
                    socket.create_connection((address, self.port), timeout=2).close()


class SlowClients(unittest.TestCase):
    """A server with a deadline of 2 s a request and room for 4 connections."""

    def setUp(self):
        self.site = tempfile.mkdtemp()
        with open(os.path.join(self.site, "index.html"), "w") as f:
            f.write("<p>page</p>")
        self.server, self.port = start(self.site, "5", "2", "4")

    def tearDown(self):
        self.server.terminate()
        _, errors = self.server.communicate()
        shutil.rmtree(self.site)
        self.assertNotIn("Traceback", errors)

    def test_a_request_sent_a_byte_at_a_time_ends_at_its_deadline(self):
        started = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as s:
            try:
                for byte in b"GET / HTTP/1.0\r\nX-Slow: " + b"x" * 100:
                    s.sendall(bytes([byte]))
                    time.sleep(0.25)
            except OSError:
                pass  # shut by the server
            try:
                self.assertEqual(s.recv(65536)[:1], b"")
            except ConnectionResetError:
                pass
        self.assertLess(time.monotonic() - started, 4.5)
        self.assertEqual(get(self.port, "/")[0], 200)

    def test_connections_beyond_the_cap_are_closed_at_once(self):
        held = [socket.create_connection(("127.0.0.1", self.port), timeout=10) for _ in range(4)]
        time.sleep(0.2)  # all four taken up
        started = time.monotonic()
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as extra:
            try:
                self.assertEqual(extra.recv(1), b"")
            except ConnectionResetError:
                pass
        self.assertLess(time.monotonic() - started, 1.5)  # not at the deadline or the idle end
        for s in held:
            s.close()
        time.sleep(0.2)
        self.assertEqual(get(self.port, "/")[0], 200)


if __name__ == "__main__":
    unittest.main(verbosity=2)
