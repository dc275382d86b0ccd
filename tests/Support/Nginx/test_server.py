#!/usr/bin/env python3
"""Loopback HTTP peer for tests: http.server (no ranges, no ETag) plus a few misbehaving routes.

Usage: test_server.py ROOT  -- binds 127.0.0.1 on a free port and prints the port on the first line.
"""
import http.server
import os
import socketserver
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, *args):
        pass

    def _file(self, prefix):
        name = self.path[len(prefix):].split("?", 1)[0]
        path = os.path.join(ROOT, name.lstrip("/"))
        with open(path, "rb") as f:
            return f.read()

    def _special(self, head):
        p = self.path
        if p.startswith("/nolength/"):
            data = self._file("/nolength/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            if not head:
                self.wfile.write(data)
            return True
        if p.startswith("/broken/"):
            data = self._file("/broken/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            if not head:
                half = data[: len(data) // 2]
                self.wfile.write(b"%x\r\n" % len(half) + half + b"\r\n")
                self.wfile.flush()
            return True
        if p.startswith("/short/"):
            data = self._file("/short/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if not head:
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
            return True
        if p.startswith("/stall-head/"):
            time.sleep(30)
            self.close_connection = True
            return True
        if p.startswith("/stall-body/"):
            data = self._file("/stall-body/")
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            if not head:
                self.wfile.write(data[:1000])
                self.wfile.flush()
                time.sleep(30)
            return True
        return False

    def do_GET(self):
        if not self._special(False):
            super().do_GET()

    def do_HEAD(self):
        if not self._special(True):
            super().do_HEAD()

    def end_headers(self):
        # Plain http.server sends Last-Modified; keep it, but never a validator for ranges.
        super().end_headers()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    srv = Server(("127.0.0.1", 0), Handler)
    print(srv.server_address[1], flush=True)
    srv.serve_forever()


if __name__ == "__main__":
    main()
