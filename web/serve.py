#!/usr/bin/env python3
"""Serves the page's folder on 127.0.0.1 only and prints its address. Files only: no
folder listings (404), a path whose file lies outside the site once its links are
resolved (404), a bad path (a NUL byte, text that is no file name) refused with 400, and
a Host header other than 127.0.0.1, localhost or [::1] with the server's port refused
with 421 (so that a page of another name, rebound to this address, reads nothing). A
connection that sends nothing for IDLE seconds (10 unless given) is closed, each request
must be read and answered within DEADLINE seconds (10), and at most CONNECTIONS (64) are
served at once (more are closed at once), so that slow or idle clients do not hold the
server.

Usage: serve.py SITE [PORT [IDLE [DEADLINE [CONNECTIONS]]]]   (port 0: any free port)
"""

import functools
import http.server
import os
import socket
import sys
import threading
import urllib.parse
from http import HTTPStatus

HOSTS = ("127.0.0.1", "localhost", "[::1]")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".svg": "image/svg+xml"}
    timeout = 10  # seconds a connection may stay silent
    request_deadline = 10.0  # seconds to read and answer one request

    def setup(self):
        super().setup()
        self.deadline = None
        self.start_deadline()

    def start_deadline(self):
        """The connection is shut once the request under way takes longer than the deadline."""
        if self.deadline is not None:
            self.deadline.cancel()
        self.deadline = threading.Timer(self.request_deadline, self.shut)
        self.deadline.daemon = True
        self.deadline.start()

    def shut(self):
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except OSError:  # shut at the deadline, or the client went away
            self.close_connection = True
        self.start_deadline()  # the next request on the connection has its own

    def finish(self):
        self.deadline.cancel()
        super().finish()

    def host_allowed(self):
        host = self.headers.get("Host")
        if host is None:
            return True  # an HTTP/1.0 client without one; a browser always sends it
        port = self.server.server_address[1]
        names = [f"{name}:{port}" for name in HOSTS]
        if port == 80:
            names += HOSTS
        return host.strip().lower() in names

    def send_head(self):
        if not self.host_allowed():
            self.send_error(HTTPStatus.MISDIRECTED_REQUEST, "Not this server's name")
            return None
        path = urllib.parse.urlsplit(self.path).path
        if not path.startswith("/") or "\x00" in urllib.parse.unquote(path):
            self.send_error(HTTPStatus.BAD_REQUEST, "Bad path")
            return None
        try:
            site = os.path.realpath(self.directory)
            resolved = os.path.realpath(self.translate_path(self.path))
            if os.path.commonpath([site, resolved]) != site:
                self.send_error(HTTPStatus.NOT_FOUND, "File not found")
                return None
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

    def __init__(self, address, handler, most_connections=64):
        super().__init__(address, handler)
        self.places = threading.BoundedSemaphore(most_connections)

    def process_request(self, request, client_address):
        if not self.places.acquire(blocking=False):
            self.shutdown_request(request)  # all places taken: closed at once
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.places.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.places.release()


def main():
    site = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8013
    handler = functools.partial(Handler, directory=site)
    if len(sys.argv) > 3:
        Handler.timeout = float(sys.argv[3])
    if len(sys.argv) > 4:
        Handler.request_deadline = float(sys.argv[4])
    most = int(sys.argv[5]) if len(sys.argv) > 5 else 64
    with Server(("127.0.0.1", port), handler, most) as server:
        print(f"Serving the page at http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C ends)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
