#!/usr/bin/env python3
"""Writes a "Lua.bin" independently of the reader: count, offset table, length-prefixed entries.

usage: write_lua_bin.py OUT [--dup] ENTRY...   (--dup points the last slot at the first entry)
"""
import struct
import sys

args = sys.argv[1:]
out = args.pop(0)
dup = "--dup" in args
entries = [a.encode("utf-8") for a in args if a != "--dup"]
slots = len(entries) + (1 if dup else 0)
offset = 4 + 4 * slots
table, body = [], b""
for e in entries:
    table.append(offset + len(body))
    body += struct.pack("<i", len(e)) + e
if dup:
    table.append(table[0])
with open(out, "wb") as f:
    f.write(struct.pack("<i", slots) + b"".join(struct.pack("<i", o) for o in table) + body)
