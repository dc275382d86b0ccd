#!/usr/bin/env python3
"""Writes a test archive with Python's zipfile. Usage: make_archive.py OUT SPEC.json, where SPEC is
{"entries": [[name, hexdata, deflate], ...]}; a name ending in "/" is a folder entry. Names may repeat."""
import json
import sys
import warnings
import zipfile

warnings.simplefilter("ignore")  # repeated names are written on purpose
out, spec = sys.argv[1], json.load(open(sys.argv[2], encoding="utf-8"))
with zipfile.ZipFile(out, "w") as z:
    for name, hexdata, deflate in spec["entries"]:
        data = bytes.fromhex(hexdata)
        z.writestr(zipfile.ZipInfo(name, (2020, 1, 1, 0, 0, 0)), data,
                   zipfile.ZIP_DEFLATED if deflate else zipfile.ZIP_STORED)
