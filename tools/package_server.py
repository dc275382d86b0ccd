#!/usr/bin/env python3
"""Builds the demo's sub-package server: the package files of Demo/package-server's modules and the list
that names them (MD5, size, address below BASE_URL), in the relayed-reply envelope. Every file is written
to a temporary name and renamed, so a failed build never leaves a half-written file.

usage: package_server.py DEMO_DIR OUT_DIR BASE_URL
"""
import hashlib
import io
import json
import os
import sys
import zipfile

LIST_PATH = "VornixPackage/GetVornixSubPackageData"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp%d" % os.getpid()
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def zip_of(root, keep):
    """The files below `root` for which keep(relative path) holds, as a ZIP, entries in sorted order."""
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
    return buf.getvalue()


def file_info(out, base_url, module, key, data):
    rel = "%s/%s.zip" % (module, key)
    write(os.path.join(out, rel), data)
    return {"fileMD5": hashlib.md5(data).hexdigest(), "fileSize": len(data),
            "fileUrlData": [{"fileUrl": base_url.rstrip("/") + "/" + rel}]}


def main():
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    demo, out, base_url = sys.argv[1:]
    src = os.path.join(demo, "package-server")
    packages = []
    for module in sorted(d for d in os.listdir(src) if os.path.isdir(os.path.join(src, d))):
        root = os.path.join(src, module)
        with open(os.path.join(root, "app.version.json"), encoding="utf-8") as f:
            version = json.load(f)
        with open(os.path.join(root, "entries.json"), encoding="utf-8") as f:
            entries = json.load(f)
        base = file_info(out, base_url, module, "base", zip_of(root, lambda r: not r.startswith(("LuaScripts/", "res/"))))
        code = file_info(out, base_url, module, "code", zip_of(root, lambda r: r.startswith("LuaScripts/")))
        lang = file_info(out, base_url, module, "en", zip_of(root, lambda r: r.startswith("res/")))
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
    write(os.path.join(out, LIST_PATH), json.dumps(envelope, ensure_ascii=False, separators=(",", ":")).encode("utf-8"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
