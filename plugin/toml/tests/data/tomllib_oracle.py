"""Reads every N.toml in a folder with Python's tomllib (TOML 1.0) and prints one JSON line
per file: whether it was accepted and every integer's decimal text in document order."""
import json
import os
import sys
import tomllib


def integers(value, out):
    if isinstance(value, bool):
        return
    if isinstance(value, int):
        out.append(str(value))
    elif isinstance(value, dict):
        for k in sorted(value, key=lambda s: s.encode()):
            integers(value[k], out)
    elif isinstance(value, list):
        for v in value:
            integers(v, out)


folder = sys.argv[1]
for name in sorted(f for f in os.listdir(folder) if f.endswith(".toml")):
    with open(os.path.join(folder, name), "rb") as fh:
        data = fh.read()
    line = {"file": name, "ok": False}
    try:
        text = data.decode("utf-8")
        if text.startswith("\ufeff"):
            text = text[1:]
        value = tomllib.loads(text)
        ints = []
        integers(value, ints)
        line = {"file": name, "ok": True, "integers": ints}
    except (UnicodeDecodeError, tomllib.TOMLDecodeError, ValueError, RecursionError):
        pass
    print(json.dumps(line))
