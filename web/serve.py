#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 only and prints its address. Files only: no
folder listings (404), a bad path (a NUL byte, text that is no file name) is refused with
400, and a connection that sends nothing for IDLE seconds (10 unless given) is closed, so
that idle connections do not hold the server's threads.

Usage: serve.py SITE [PORT [IDLE]]   (port 0: any free port)
"""

import functools
import http.server
import sys
import urllib.parse
from http import HTTPStatus


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".svg": "image/svg+xml"}
    timeout = 10  # seconds a connection may stay silent

    def send_head(self):
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/") or "\x00" in urllib.parse.unquote(path):
            self.send_error(HTTPStatus.BAD_REQUEST, "Bad path")
            return None
        try:
            return super().send_head()
        except (ValueError, UnicodeError):  # a path that the file system cannot name
            self.send_error(HTTPStatus.BAD_REQUEST, "Bad path")
            return None

    def list_directory(self, path):
        self.send_error(HTTPStatus.NOT_FOUND, "No folder listings")
        return None

    def end_headers(self):
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128  # connections that wait to be taken up


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8013
    handler = functools.partial(Handler, directory=site)
    if len(sys.argv) > 3:
        Handler.timeout = float(sys.argv[3])
    with Server(("127.0.0.1", port), handler) as server:
        print(f"Serving the page at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C ends)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
