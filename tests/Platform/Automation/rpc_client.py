#!/usr/bin/env python3
"""A JSON-RPC driver for the automation agent's tests, python3 stdlib only.

Usage: rpc_client.py PORT STEP...  Each STEP is sent over one connection, in order, and prints one line:
  a JSON text      sent as one frame (4-byte little-endian length, UTF-8); prints the reply's text, or
                   "<none>" when no reply came within 0.5 s (a notification)
  raw:HEXBYTES     those bytes as one frame, printed like a JSON step
  big:N            a header announcing N bytes and nothing more; prints "closed" when the agent hangs up
                   within 2 s, else "open"
A connection refused prints "refused" and ends the run."""
import socket
import struct
import sys


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def reply(sock):
    sock.settimeout(0.5)
    try:
        head = recv_exact(sock, 4)
    except socket.timeout:
        return "<none>"
    if head is None:
        return "closed"
    sock.settimeout(5)
    body = recv_exact(sock, struct.unpack("<I", head)[0])
    return "closed" if body is None else body.decode("utf-8")


def main():
    port = int(sys.argv[1])
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=5)
    except OSError:
        print("refused", flush=True)
        return
    for step in sys.argv[2:]:
        if step.startswith("big:"):
            sock.sendall(struct.pack("<I", int(step[4:])))
            sock.settimeout(2)
            try:
                print("closed" if sock.recv(1) == b"" else "open", flush=True)
            except socket.timeout:
                print("open", flush=True)
            except OSError:
                print("closed", flush=True)
            continue
        data = bytes.fromhex(step[4:]) if step.startswith("raw:") else step.encode("utf-8")
        sock.sendall(struct.pack("<I", len(data)) + data)
        print(reply(sock), flush=True)


if __name__ == "__main__":
    main()
