#!/usr/bin/env python3
"""A reference XXTEA with the length-word framing, written from the published algorithm.
Usage: xxtea_reference.py enc|dec HEXDATA HEXKEY; prints the result in hex, or "none"."""
import struct
import sys

DELTA = 0x9E3779B9
M = 0xFFFFFFFF


def mx(s, y, z, p, e, k):
    return ((((z >> 5) ^ (y << 2) & M) + ((y >> 3) ^ (z << 4) & M)) ^ ((s ^ y) + (k[(p & 3) ^ e] ^ z))) & M


def encode(v, k):
    n = len(v)
    if n < 2:
        return v
    s, z = 0, v[n - 1]
    for _ in range(6 + 52 // n):
        s = (s + DELTA) & M
        e = (s >> 2) & 3
        for p in range(n):
            y = v[(p + 1) % n]
            v[p] = (v[p] + mx(s, y, z, p, e, k)) & M
            z = v[p]
    return v


def decode(v, k):
    n = len(v)
    if n < 2:
        return v
    rounds = 6 + 52 // n
    s, y = (rounds * DELTA) & M, v[0]
    for _ in range(rounds):
        e = (s >> 2) & 3
        for p in range(n - 1, -1, -1):
            z = v[p - 1] if p > 0 else v[n - 1]
            v[p] = (v[p] - mx(s, y, z, p, e, k)) & M
            y = v[p]
        s = (s - DELTA) & M
    return v


def words(b):
    b = b + b"\0" * (-len(b) % 4)
    return list(struct.unpack("<%dI" % (len(b) // 4), b))


def key_words(key):
    return list(struct.unpack("<4I", (key + b"\0" * 16)[:16]))


def main():
    # The published vector: a zero key and two zero words.
    assert encode([0, 0], [0, 0, 0, 0]) == [0x053704AB, 0x575D8C80]
    mode, data, key = sys.argv[1], bytes.fromhex(sys.argv[2]), bytes.fromhex(sys.argv[3])
    k = key_words(key)
    if not data:
        print("")
    elif mode == "enc":
        v = encode(words(data) + [len(data)], k)
        print(struct.pack("<%dI" % len(v), *v).hex())
    else:
        v = decode(words(data), k)
        m, w = v[-1], len(v)
        if m >= 0x80000000 or m < 4 * w - 7 or m > 4 * w - 4:
            print("none")
        else:
            print(struct.pack("<%dI" % w, *v)[:m].hex())


main()
