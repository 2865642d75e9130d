#!/usr/bin/env python3
"""The page's server (web/serve.py) on a small folder: files are served, folders are not
listed, bad paths get a 4xx answer and the server goes on, an idle connection is closed
by the server, and it listens on 127.0.0.1 only."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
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


def get(port, path):
    return request(port, f"GET {path} HTTP/1.0\r\n\r\n".encode("latin-1"))


class Server(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.mkdtemp()
        os.mkdir(os.path.join(cls.site, "wasm"))
        for name, text in [("index.html", "<p>page</p>"), ("wasm/a.js", "// a")]:
            with open(os.path.join(cls.site, name), "w") as f:
                f.write(text)
        cls.server = subprocess.Popen([sys.executable, SERVE, cls.site, "0", "0.5"],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        cls.port = int(line.split("127.0.0.1:")[1].split("/")[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        _, errors = cls.server.communicate()
        shutil.rmtree(cls.site)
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
