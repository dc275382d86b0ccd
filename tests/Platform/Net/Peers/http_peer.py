#!/usr/bin/env python3
"""Loopback HTTP peer for the network tests: echo, status codes, slow and broken replies, redirects.

Prints the port it listens on as its first line, then serves until killed."""
import json
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _send(self, code, body, ctype="text/plain; charset=utf-8", extra=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def _route(self):
        parts = urlsplit(self.path)
        query = dict(parse_qsl(parts.query, keep_blank_values=True))
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = parts.path
        if path == "/echo":
            reply = {
                "method": self.command,
                "target": self.path,
                "query": parse_qsl(parts.query, keep_blank_values=True),
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": body.decode("utf-8", "replace"),
                "bodyHex": body.hex(),
            }
            self._send(200, json.dumps(reply), "application/json")
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self._send(code, "status %d body" % code)
        elif path == "/slow":
            time.sleep(int(query.get("ms", "2000")) / 1000.0)
            self._send(200, "slow")
        elif path == "/redirect":
            self._send(302, "", extra=[("Location", query.get("to", "/echo"))])
        elif path == "/cut":
            # Announces more than it sends, then closes: a body the transport must report as incomplete.
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
        elif path == "/stall":
            # Headers at once, then nothing for a long while.
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.write(b"ab")
            self.wfile.flush()
            time.sleep(int(query.get("ms", "10000")) / 1000.0)
        else:
            self._send(404, "no such route")

    do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = do_PROPFIND = do_MKCOL = _route


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
