#!/usr/bin/env python3
"""A loopback HTTP server that serves files correctly (strong ETags, one byte range, If-Range, 416)
unless told to misbehave, for tests of clients that must not trust what a server says.

Usage: fault_server.py  -- binds 127.0.0.1 on a free port, prints the port on the first line, then
reads commands from standard input, one JSON object a line, and answers each on standard output:

  {"cmd": "put", "name": N, "data": BASE64, "etag": T}  adds a version of /N, served from now on.
        "etag" absent: a strong tag of its own; null: no ETag header.                      -> "ok"
  {"cmd": "plan", "name": N, "faults": [F, ...]}   the faults of the next requests of /N.  -> "ok"
  {"cmd": "log", "name": N}   the requests of /N so far, a line each:
        "METHOD STATUS RANGE IF-RANGE BYTES-SENT" ("-" for a missing header), then "end".

A request takes the first fault F of the plan whose "method" (absent: any) matches it; F applies to
"times" requests (default 1, 0 for ever). Keys of F, all optional:
  version: k         serve version k (0 the first, -1 the latest; default -1)
  etag: T or null    send this ETag instead (null: none)
  ignoreIfRange      answer the range whatever If-Range names (a cache that ignores it)
  ignoreRange        answer 200 with the whole file to a range request
  status: S          answer S with an empty body
  serveRange: [a, b] answer 206 with bytes a to b (and their true Content-Range), whatever was asked
  contentRange: C    send Content-Range C instead of the true one
  noAcceptRanges     leave Accept-Ranges out
  noLength           no Content-Length: the body ends when the connection closes
  chunked            send the body in chunks (Transfer-Encoding: chunked)
  extra: n           n more bytes after the body (implies noLength)
  shortBody: n       send only n bytes of the body, with a Content-Length of n
  cutAfter: n        close the connection after n bytes of the body
  resetAfter: n      reset the connection (RST) after n bytes of the body (and 1 s)
  trickle: r         send the body at r bytes per second
"""
import base64
import http.server
import json
import socket
import socketserver
import struct
import sys
import threading
import time

lock = threading.Lock()
files = {}  # name -> list of (bytes, etag or None)
plans = {}  # name -> list of fault dicts
logs = {}  # name -> list of log lines


def take_fault(name, method):
    with lock:
        plan = plans.get(name, [])
        for i, f in enumerate(plan):
            if f.get("method", method) != method:
                continue
            times = f.get("times", 1)
            if times == 1:
                del plan[i]
            elif times > 1:
                f["times"] = times - 1
            return f
    return {}


def parse_range(value, size):
    """(first, last) of a single "bytes=a-b" or "bytes=a-" range; None when absent or not understood."""
    if not value or not value.startswith("bytes=") or "," in value:
        return None
    a, _, b = value[len("bytes="):].partition("-")
    if not a.isdigit() or (b and not b.isdigit()):
        return None
    first = int(a)
    last = int(b) if b else size - 1
    return first, min(last, size - 1)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def answer(self, head):
        name = self.path.split("?", 1)[0].lstrip("/")
        method = "HEAD" if head else "GET"
        fault = take_fault(name, method)
        with lock:
            versions = files.get(name)
            data, etag = versions[fault.get("version", -1)] if versions else (None, None)
        if "etag" in fault:
            etag = fault["etag"]
        rng = self.headers.get("Range")
        if_range = self.headers.get("If-Range")
        sent = 0
        try:
            if data is None:
                status = 404
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif "status" in fault:
                status = fault["status"]
                self.send_response(status)
                if status == 416:
                    self.send_header("Content-Range", "bytes */%d" % len(data))
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                status, sent = self.send_entity(head, data, etag, rng, if_range, fault)
        except (BrokenPipeError, ConnectionResetError):
            status = -1
        with lock:
            logs.setdefault(name, []).append(
                "%s %d %s %s %d" % (method, status, rng or "-", if_range or "-", sent))

    def send_entity(self, head, data, etag, rng, if_range, fault):
        size = len(data)
        asked = None if fault.get("ignoreRange") else parse_range(rng, size)
        if asked and if_range is not None and not fault.get("ignoreIfRange") and if_range != etag:
            asked = None
        if "serveRange" in fault:
            asked = tuple(fault["serveRange"])
        if asked and asked[0] >= size:
            self.send_response(416)
            self.send_header("Content-Range", "bytes */%d" % size)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return 416, 0
        if asked:
            status, body = 206, data[asked[0]:asked[1] + 1]
        else:
            status, body = 200, data
        if "shortBody" in fault:
            body = body[:fault["shortBody"]]
        extra = fault.get("extra", 0)
        close_delimited = fault.get("noLength") or extra > 0
        self.send_response(status)
        if etag is not None:
            self.send_header("ETag", etag)
        if not fault.get("noAcceptRanges"):
            self.send_header("Accept-Ranges", "bytes")
        if asked or "contentRange" in fault:
            self.send_header("Content-Range", fault.get(
                "contentRange", "bytes %d-%d/%d" % (asked[0], asked[1], size) if asked else ""))
        chunked = fault.get("chunked", False)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        elif close_delimited:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if head:
            return status, 0
        body += b"J" * extra
        return status, self.send_body(body, fault, chunked)

    def send_body(self, body, fault, chunked):
        def write(chunk):
            if chunked:
                self.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
            else:
                self.wfile.write(chunk)

        limit = len(body)
        for key in ("cutAfter", "resetAfter"):
            if key in fault:
                limit = min(limit, fault[key])
        rate = fault.get("trickle")
        sent = 0
        if rate:
            step = max(1, rate // 10)
            while sent < limit:
                chunk = body[sent:min(limit, sent + step)]
                write(chunk)
                self.wfile.flush()
                sent += len(chunk)
                time.sleep(len(chunk) / rate)
        else:
            for at in range(0, limit, 65536):
                write(body[at:min(limit, at + 65536)])
            self.wfile.flush()
            sent = limit
        if chunked and limit == len(body):
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        if "resetAfter" in fault:
            # A reset drops whatever the peer has not read yet: give it the bytes first. SO_LINGER
            # with a zero time-out makes close() send RST instead of FIN.
            time.sleep(1.0)
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            self.connection.close()
        elif "cutAfter" in fault:
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        return sent


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # connections the client or a fault cut; nothing to report


def command(line):
    c = json.loads(line)
    name = c.get("name", "")
    with lock:
        if c["cmd"] == "put":
            versions = files.setdefault(name, [])
            data = base64.b64decode(c["data"])
            etag = c["etag"] if "etag" in c else '"v%d-%d"' % (len(versions), len(data))
            versions.append((data, etag))
            return "ok"
        if c["cmd"] == "plan":
            plans[name] = list(c["faults"])
            return "ok"
        if c["cmd"] == "log":
            return "\n".join(logs.get(name, []) + ["end"])
    return "unknown command"


def main():
    srv = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    print(srv.server_address[1], flush=True)
    for line in sys.stdin:
        if line.strip():
            print(command(line), flush=True)


if __name__ == "__main__":
    main()
