#!/usr/bin/env python3
"""Packs a folder into a package archive (ZIP): SRC/x/y becomes the entry x/y. Written to a temporary
name and renamed, so a failed build never leaves a half-written archive."""
import os
import sys
import zipfile


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: pack.py SRC_DIR OUT.zip", file=sys.stderr)
        return 2
    src, out = sys.argv[1], sys.argv[2]
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for root, dirs, files in os.walk(src):
            dirs.sort()
            rel_root = os.path.relpath(root, src)
            if rel_root != "." and not files and not dirs:
                z.writestr(rel_root.replace(os.sep, "/") + "/", b"")
            for name in sorted(files):
                path = os.path.join(root, name)
                z.write(path, os.path.relpath(path, src).replace(os.sep, "/"))
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
