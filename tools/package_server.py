#!/usr/bin/env python3
"""Builds the demo's sub-package server: the package files of Demo/package-server's modules and the list
that names them (MD5, size, address below BASE_URL), in the relayed-reply envelope. Every file is written
to a temporary name and renamed, so a failed build never leaves a half-written file.

Each module gives three package files: "code" (its LuaScripts), "en" (its "res" folder) and "base" (the
rest). Options make the server misbehave for tests, or its files large for benchmarks:
  --fault tampered    base.zip's bytes change after its MD5 was listed
  --fault truncated   base.zip is cut in half, and the list names the cut file's own MD5
  --fault climbing    base.zip also holds entries that climb out ("../x", "/x", "a/../../x") and a link
  --fault missing     the code file's first address answers 404; its second is the good one
  --slow PREFIX       every package address goes through BASE_URL/PREFIX/ (a rate-limited location)
  --pad BYTES         each package file also holds BYTES of random bytes, stored ("pad.bin" in its folder)

usage: package_server.py [--fault F]... [--slow PREFIX] [--pad BYTES] DEMO_DIR OUT_DIR BASE_URL
"""
import argparse
import hashlib
import io
import json
import os
import random
import stat
import sys
import zipfile

LIST_PATH = "VornixPackage/GetVornixSubPackageData"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp%d" % os.getpid()
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def zip_of(root, keep, extra=()):
    """The files below `root` for which keep(relative path) holds, as a ZIP, entries in sorted order, then
    `extra` entries (name, bytes, stored, is_link)."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        for base, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if keep(rel):
                    info = zipfile.ZipInfo(rel, date_time=(2020, 1, 1, 0, 0, 0))
                    info.compress_type = zipfile.ZIP_DEFLATED
                    with open(path, "rb") as f:
                        z.writestr(info, f.read())
        for name, data, stored, link in extra:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED
            if link:
                info.create_system = 3
                info.external_attr = (stat.S_IFLNK | 0o777) << 16
            z.writestr(info, data)
    return buf.getvalue()


def file_info(out, urls, module, key, data, listed=None, served=None):
    """Writes the package file (or `served` in its place) and gives its list entry (with the MD5 of
    `listed`, or of the file)."""
    rel = "%s/%s.zip" % (module, key)
    write(os.path.join(out, rel), served if served is not None else data)
    return {"fileMD5": hashlib.md5(listed if listed is not None else data).hexdigest(), "fileSize": len(data),
            "fileUrlData": [{"fileUrl": u + "/" + rel} for u in urls]}


def main():
    parser = argparse.ArgumentParser(usage=__doc__.strip().splitlines()[-1])
    parser.add_argument("--fault", action="append", default=[],
                        choices=["tampered", "truncated", "climbing", "missing"])
    parser.add_argument("--slow", default="")
    parser.add_argument("--pad", type=int, default=0)
    parser.add_argument("demo")
    parser.add_argument("out")
    parser.add_argument("base_url")
    a = parser.parse_args()
    base_url = a.base_url.rstrip("/")
    files_url = base_url + ("/" + a.slow.strip("/") if a.slow else "")
    rng = random.Random(1)
    pad = (lambda name: [(name, rng.randbytes(a.pad), True, False)]) if a.pad else (lambda name: [])
    src = os.path.join(a.demo, "package-server")
    packages = []
    for module in sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))):
        root = os.path.join(src, module)
        with open(os.path.join(root, "app.version.json"), encoding="utf-8") as f:
            version = json.load(f)
        with open(os.path.join(root, "entries.json"), encoding="utf-8") as f:
            entries = json.load(f)
        climbing = [("../x", b"climbed", False, False), ("/x", b"rooted", False, False),
                    ("a/../../x", b"climbed twice", False, False), ("link", b"../../outside", False, True)]
        base_zip = zip_of(root, lambda r: not r.startswith(("LuaScripts/", "res/")),
                          pad("pad.bin") + (climbing if "climbing" in a.fault else []))
        if "tampered" in a.fault:
            served = bytearray(base_zip)
            served[len(served) // 2] ^= 0xFF
            base = file_info(a.out, [files_url], module, "base", base_zip, served=bytes(served))
        elif "truncated" in a.fault:
            cut = base_zip[: len(base_zip) // 2]
            base = file_info(a.out, [files_url], module, "base", cut)
        else:
            base = file_info(a.out, [files_url], module, "base", base_zip)
        code_urls = ([base_url + "/missing"] if "missing" in a.fault else []) + [files_url]
        code = file_info(a.out, code_urls, module, "code", zip_of(root, lambda r: r.startswith("LuaScripts/"), pad("LuaScripts/pad.bin")))
        lang = file_info(a.out, [files_url], module, "en", zip_of(root, lambda r: r.startswith("res/"), pad("res/pad.bin")))
        packages.append({
            "packageIdent": module,
            "packageScence": entries[0]["resKey"] if entries else "",
            "name": module,
            "coverUrl": "",
            "subPackageFileInfo": {
                "subPackageVerCode": version.get("VersionCode", "1.0.0"),
                "minGEVerCode": version.get("LowestMainVersion", "1.0.0"),
                "dimensionID": "3",
                "fileMD5": base["fileMD5"], "fileSize": base["fileSize"], "fileUrlData": base["fileUrlData"],
                "codeFileMD5": code["fileMD5"], "codeFileSize": code["fileSize"], "codeFileUrlData": code["fileUrlData"],
            },
            "subPackageLangFileData": [dict(lang, lang="en")],
            "subPackageAncillaryFileData": [],
            "subPackageFunInfo": {"configID": 1, "funData": json.dumps({"banner": 1})},
        })
    envelope = {"status": 1, "message": "", "data": {"packageName": "lumeko_demo", "subPackageData": packages}}
    write(os.path.join(a.out, LIST_PATH), json.dumps(envelope, ensure_ascii=False, separators=(",", ":")).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
