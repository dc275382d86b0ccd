#!/usr/bin/env python3
"""Builds a module folder's "catalog_ab.json" from the bundles inside it.

Every folder or ZIP file named "*.bundle" below the module folder becomes a bundle location
"#<module id>#/<path>"; every file inside a bundle becomes an asset location whose address is its
path inside the bundle. A folder named "Locale-<code>" in that path is left out of the address and becomes
the asset's label instead, so each language's file of one address carries its own label. The format is
written down in Platform/Addressables/README.md.

usage: build_catalog.py MODULE_FOLDER MODULE_ID [--out FILE]
"""
import argparse
import json
import os
import sys
import zipfile

KINDS = {
    ".png": "Texture", ".txt": "Text", ".bytes": "Text", ".json": "Text", ".lua": "Text",
    ".wav": "AudioClip", ".ogg": "AudioClip", ".mp3": "AudioClip",
    ".mp4": "VideoClip", ".webm": "VideoClip", ".m4v": "VideoClip", ".mov": "VideoClip", ".mkv": "VideoClip",
    ".prefab": "Prefab", ".scene": "Scene", ".asset": "Settings",
    ".anim": "AnimationClip", ".controller": "AnimatorController", ".mixer": "AudioMixer",
    ".sync": "AnimationSyncData",
}
PROVIDERS = ["AssetBundleProvider", "BundledAssetProvider", "SceneProvider"]


def kind_of(name):
    return KINDS.get(os.path.splitext(name)[1].lower(), "Object")


def keys_of(entry):
    """The address (the entry path without "Locale-*" folders), then those folders as labels."""
    parts = entry.split("/")
    labels = [p for p in parts[:-1] if p.startswith("Locale-")]
    address = "/".join(p for i, p in enumerate(parts) if i == len(parts) - 1 or not p.startswith("Locale-"))
    return [address] + labels


def bundle_entries(path):
    if os.path.isdir(path):
        for root, _dirs, files in os.walk(path):
            for f in sorted(files):
                yield os.path.relpath(os.path.join(root, f), path).replace(os.sep, "/")
    else:
        with zipfile.ZipFile(path) as z:
            for n in z.namelist():
                if not n.endswith("/"):
                    yield n


def build(folder, module_id):
    locations = []
    bundles = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for d in list(dirs):
            if d.endswith(".bundle"):
                bundles.append(os.path.join(root, d))
                dirs.remove(d)  # a bundle folder's files belong to the bundle
        for f in sorted(files):
            if f.endswith(".bundle"):
                bundles.append(os.path.join(root, f))
    for b in sorted(bundles):
        rel = os.path.relpath(b, folder).replace(os.sep, "/")
        key = "#%s#/%s" % (module_id, rel)
        locations.append({"keys": [key], "id": key, "provider": "AssetBundleProvider",
                          "type": "Object", "data": "AssetBundleRequestOptions"})
        for entry in sorted(bundle_entries(b)):
            kind = kind_of(entry)
            locations.append({"keys": keys_of(entry), "id": entry,
                              "provider": "SceneProvider" if kind == "Scene" else "BundledAssetProvider",
                              "type": kind, "deps": [key]})
    return {"locatorId": module_id, "providers": PROVIDERS, "locations": locations}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folder")
    ap.add_argument("module_id")
    ap.add_argument("--out")
    a = ap.parse_args()
    out = a.out or os.path.join(a.folder, "catalog_ab.json")
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(build(a.folder, a.module_id), f, ensure_ascii=False, separators=(",", ":"))
    os.replace(tmp, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
