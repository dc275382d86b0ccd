#!/usr/bin/env python3
"""Loopback FTP peer for the tests: pyftpdlib serving ROOT, data channel throttled to BYTES_PER_SECOND.

Usage: ftp_peer.py ROOT [BYTES_PER_SECOND]. Anonymous may read; "tester"/"secret" may read and write.
Prints the port as its first line, then serves until killed."""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root = sys.argv[1]
    rate = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user("tester", "secret", root, perm="elradfmw")
    authorizer.add_anonymous(root)
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    if rate > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = rate
        dtp.write_limit = rate
        handler.dtp_handler = dtp
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    import logging
    logging.disable(logging.CRITICAL)
    main()
