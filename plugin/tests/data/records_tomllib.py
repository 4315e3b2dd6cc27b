"""Reads every N.toml in a folder with Python's tomllib (TOML 1.0) and prints one JSON line
per file: whether it was accepted and its values tagged like toml-test."""
import json
import math
import os
import sys
import tomllib


def tag(v):
    if isinstance(v, bool):
        return {"type": "bool", "value": "true" if v else "false"}
    if isinstance(v, int):
        return {"type": "integer", "value": str(v)}
    if isinstance(v, float):
        return {"type": "float", "value": "nan" if math.isnan(v) else repr(v)}
    if isinstance(v, str):
        return {"type": "string", "value": v}
    if isinstance(v, list):
        return [tag(x) for x in v]
    if isinstance(v, dict):
        return {k: tag(x) for k, x in v.items()}
    return {"type": "datetime", "value": ""}


folder = sys.argv[1]
for name in sorted(f for f in os.listdir(folder) if f.endswith(".toml")):
    with open(os.path.join(folder, name), "rb") as fh:
        data = fh.read()
    line = {"file": name, "ok": False}
    try:
        line = {"file": name, "ok": True, "value": tag(tomllib.loads(data.decode("utf-8")))}
    except (UnicodeDecodeError, tomllib.TOMLDecodeError, ValueError, RecursionError) as e:
        line["error"] = str(e)
    print(json.dumps(line))
