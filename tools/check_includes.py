#!/usr/bin/env python3
"""The include check: every file may include only headers of its own target and of the targets in that
target's link closure, so the arrows between layers are the link dependencies CMake declares.

usage: check_includes.py [BUILD_DIR]   (default build/release, configured: it reads lumeko-targets.txt,
                                        which the configure writes)

A header belongs to the target that lists it, else to the target that compiles the .cpp of the same
name beside it, else to the module made in its folder or the nearest folder above. A header of no target
outside tests/ and bench/ is an error; a test's own headers are checked with the files that include
them. Prints one line per offending include and exits 1; exits 0 with a summary line when there is none.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LIBRARIES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}


def read_targets(path):
    targets = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            kind, _, rest = line.rstrip("\n").partition(" ")
            if kind == "target":
                name, ttype, folder = rest.split(" ", 2)
                current = targets.setdefault(name, {"type": ttype, "dir": folder, "sources": [], "links": []})
            elif kind == "source":
                current["sources"].append(os.path.normpath(rest))
            elif kind in ("link", "interface"):
                m = re.fullmatch(r"\$<LINK_ONLY:(.+)>", rest)
                current["links"].append(m.group(1) if m else rest)
    return targets


class Check:
    def __init__(self, top, targets):
        self.top, self.targets = top, targets
        self.listed, self.made_in = {}, {}
        for name, t in targets.items():
            if t["type"] not in LIBRARIES:
                continue
            for s in t["sources"]:
                self.listed.setdefault(s, name)
            if t["sources"]:
                self.made_in.setdefault(os.path.normpath(t["dir"]), []).append(name)
        self.compiled = {}  # every target's sources, libraries and executables alike
        for name, t in targets.items():
            for s in t["sources"]:
                self.compiled.setdefault(s, name)
        self._closure, self._owner, self._includes = {}, {}, {}
        self.errors = []

    def closure(self, name):
        if name not in self._closure:
            seen, todo = set(), list(self.targets[name]["links"])
            while todo:
                d = todo.pop()
                if d in seen or d not in self.targets:
                    continue
                seen.add(d)
                todo.extend(self.targets[d]["links"])
            self._closure[name] = seen
        return self._closure[name]

    def owner(self, path):
        """The library a header belongs to; "" for a test's or benchmark's own file; None for no target."""
        if path in self._owner:
            return self._owner[path]
        found = self.listed.get(path)
        stem = os.path.splitext(path)[0] + ".cpp"
        if found is None and stem in self.compiled:
            found = self.compiled[stem] if self.targets[self.compiled[stem]]["type"] in LIBRARIES else ""
        folder = os.path.dirname(path)
        while found is None and folder.startswith(self.top):
            if folder in self.made_in:
                names = self.made_in[folder]
                modules = [n for n in names if not n.endswith("_bindings")] or names
                found = modules[0]
            elif folder == self.top:
                break
            folder = os.path.dirname(folder)
        if found is None and os.path.relpath(path, self.top).split(os.sep)[0] in ("tests", "bench"):
            found = ""
        self._owner[path] = found
        return found

    def includes(self, path):
        if path not in self._includes:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
            except OSError:
                text = ""
            self._includes[path] = [i for i in INCLUDE.findall(text) if os.path.exists(os.path.join(self.top, i))]
        return self._includes[path]

    def check_file(self, path, target, visited):
        if path in visited:
            return
        visited.add(path)
        for inc in self.includes(path):
            header = os.path.normpath(os.path.join(self.top, inc))
            owner = self.owner(header)
            rel = os.path.relpath(path, self.top)
            if owner is None:
                self.errors.append('%s: #include "%s": the header belongs to no target' % (rel, inc))
            elif owner == "":
                self.check_file(header, target, visited)
            elif owner != target and owner not in self.closure(target):
                self.errors.append('%s: #include "%s": %s is not in the link closure of %s'
                                   % (rel, inc, owner, target))

    def run(self, headers):
        files = 0
        for name, t in sorted(self.targets.items()):
            visited = set()
            for s in t["sources"]:
                if os.path.exists(s):
                    self.check_file(s, name, visited)
                    files += 1
        for h in headers:
            owner = self.owner(h)
            if owner:
                self.check_file(h, owner, set())
                files += 1
            elif owner is None:
                self.errors.append("%s: belongs to no target" % os.path.relpath(h, self.top))
        return files


def tree_headers(top):
    out = []
    for root in ("Platform", "GameEngine", "AssetArchive", "Plugins", "Player", "tests", "bench"):
        for folder, dirs, names in os.walk(os.path.join(top, root)):
            dirs.sort()
            out.extend(os.path.join(folder, n) for n in sorted(names) if n.endswith(".h"))
    return out


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build", "release")
    listing = os.path.join(build, "lumeko-targets.txt")
    if not os.path.exists(listing):
        print("check_includes: %s is missing: configure the tree first" % listing, file=sys.stderr)
        return 2
    targets = read_targets(listing)
    check = Check(top, targets)
    files = check.run(tree_headers(top))
    errors = list(dict.fromkeys(check.errors))  # a test's header included by several tests says it once
    for e in errors:
        print(e)
    if errors:
        print("check_includes: %d includes that their targets may not use" % len(errors))
        return 1
    print("check_includes: %d files of %d targets include only what their targets link" % (files, len(targets)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
