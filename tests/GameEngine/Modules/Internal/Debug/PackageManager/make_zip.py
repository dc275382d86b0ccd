#!/usr/bin/env python3
"""Writes a ZIP archive for the package page's tests: make_zip.py OUT [NAME CONTENT]...
A NAME ending in "/" is a folder entry (its CONTENT is ignored); a CONTENT "@random:N" is N random
bytes (they do not compress, so the archive is as large). Names are stored exactly as given."""
import os
import sys
import zipfile

out = sys.argv[1]
pairs = sys.argv[2:]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    for name, content in zip(pairs[0::2], pairs[1::2]):
        if name.endswith("/"):
            z.writestr(zipfile.ZipInfo(name), b"")
        elif content.startswith("@random:"):
            z.writestr(name, os.urandom(int(content[8:])))
        else:
            z.writestr(name, content.encode("utf-8"))
