#!/usr/bin/env python3
# Prints, for every y_ file of a JSON conformance folder, the tree Python's json module reads from it,
# in the canonical form the LKJSON conformance test builds from its own trees (one "name<TAB>form" line).
import json, os, struct, sys

def canon(v):
    if v is None: return "n"
    if v is True: return "t"
    if v is False: return "f"
    if isinstance(v, int):
        if -2**63 <= v < 2**63: return "i%d" % v
        v = float(v)  # beyond 64 bits the reader gives a float
    if isinstance(v, float): return "d" + struct.pack(">d", v).hex()
    if isinstance(v, str): return "s" + v.encode("utf-16-be", "surrogatepass").hex() + ";"
    if isinstance(v, list): return "[" + ",".join(canon(x) for x in v) + "]"
    if isinstance(v, dict): return "{" + ",".join(canon(k) + ":" + canon(x) for k, x in v.items()) + "}"
    raise TypeError(type(v))

folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    if not name.startswith("y_"): continue
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    try:
        tree = json.loads(data.decode("utf-8"))
    except Exception:
        continue
    print(name + "\t" + canon(tree))
