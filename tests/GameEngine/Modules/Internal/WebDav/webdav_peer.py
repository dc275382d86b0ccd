#!/usr/bin/env python3
"""Loopback peer for the WebDAV client's tests: answers chosen statuses per method, redirects, slow and
cut replies, and records every request. Usage: webdav_peer.py [CERT KEY] (TLS when given).

Routes (any method unless named):
  /code/<probe>/<other>/...   PROPFIND answers <probe>; every other method <other>
  /mkcol/<create>/...         PROPFIND 404; MKCOL <create>; PUT 201
  /to?code=N&loc=URL          PROPFIND answers N with Location URL (no Location when loc is absent)
  /loop                       PROPFIND 302 to /loop
  /slow?ms=N                  answers 207 after N ms
  /content                    POST: 200 with a UTF-8 text
  /cut                        POST: 200 announcing 100000 bytes, sends 1000, closes
  /_log                       GET: the recorded requests, one JSON array per line:
                              [method, path, Authorization or "", Depth or "", body length]
Prints the port as its first line, then serves until killed."""
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

LOG = []
LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def _send(self, code, body=b"", extra=()):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(code)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def _route(self):
        parts = urlsplit(self.path)
        query = dict(parse_qsl(parts.query, keep_blank_values=True))
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = parts.path
        if path == "/_log":
            with LOCK:
                text = "".join(json.dumps(e) + "\n" for e in LOG)
            self._send(200, text)
            return
        with LOCK:
            LOG.append([self.command, self.path, self.headers.get("Authorization", ""),
                        self.headers.get("Depth", ""), len(body)])
        pieces = path.split("/")

        def num(i, default):
            return int(pieces[i]) if len(pieces) > i and pieces[i].isdigit() else default

        if path.startswith("/code/"):
            code = num(2, 207) if self.command == "PROPFIND" else num(3, 201)
            self._send(code, "status %d" % code)
        elif path.startswith("/mkcol/"):
            if self.command == "PROPFIND":
                self._send(404)
            elif self.command == "MKCOL":
                self._send(num(2, 201))
            else:
                self._send(201)
        elif path == "/to":
            extra = [("Location", query["loc"])] if "loc" in query else []
            self._send(int(query.get("code", "302")), "", extra)
        elif path == "/loop":
            self._send(302, "", [("Location", "/loop")])
        elif path == "/slow":
            time.sleep(int(query.get("ms", "2000")) / 1000.0)
            self._send(207, "<multistatus/>")
        elif path == "/content":
            self._send(200, "内容 content")
        elif path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"x" * 1000)
            self.wfile.flush()
            self.close_connection = True
        else:
            self._send(404)

    do_GET = do_POST = do_PUT = do_DELETE = do_PROPFIND = do_MKCOL = _route


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) > 2:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
