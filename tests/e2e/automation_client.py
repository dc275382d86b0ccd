#!/usr/bin/env python3
"""An automation driver for the player's agent: connects to 127.0.0.1:PORT (retrying while the player
starts), then sends "SendCommand" requests, an "echo" with a running number and a "boom", until the
player goes away. Prints one line per answer: the number and the result."""
import json
import socket
import struct
import sys
import time

port, deadline = int(sys.argv[1]), time.time() + float(sys.argv[2])


def call(sock, rid, params):
    body = json.dumps({"jsonrpc": "2.0", "id": rid, "method": "SendCommand", "params": params}).encode()
    sock.sendall(struct.pack("<I", len(body)) + body)
    head = b""
    while len(head) < 4:
        chunk = sock.recv(4 - len(head))
        if not chunk:
            raise ConnectionError("closed")
        head += chunk
    (n,) = struct.unpack("<I", head)
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise ConnectionError("closed")
        data += chunk
    return json.loads(data)


sock = None
while time.time() < deadline and sock is None:
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        time.sleep(0.01)
if sock is None:
    print("no agent")
    sys.exit(1)
n = 0
try:
    while time.time() < deadline:
        n += 1
        print(n, json.dumps(call(sock, n, [["cheat", "echo", str(n)]]).get("result")), flush=True)
        call(sock, -n, [["cheat", "boom"]])
        time.sleep(0.02)
except (OSError, ConnectionError):
    pass
print("sent", n, flush=True)
