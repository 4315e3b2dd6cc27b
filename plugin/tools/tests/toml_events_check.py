"""Runs the toml_events tool on a document and on a faulty one and checks its JSON lines."""
import json
import subprocess
import sys

tool = sys.argv[1]
doc = 'a = "é"\n[t]\nn = [0x10, 1e2]\nd = 1979-05-27\n'.encode()
out = subprocess.run([tool], input=doc, capture_output=True, check=True).stdout.decode()
lines = [json.loads(line) for line in out.splitlines()]
by_path = {tuple(line["path"]): line for line in lines}
a = by_path[("a",)]
assert a["kind"] == "string" and a["value"] == "é", a
assert doc[a["start"]:a["end"]] == '"é"'.encode(), a
assert doc[a["key_start"]:a["key_end"]] == b"a", a
assert by_path[("t", "n", 0)]["value"] == "16"
assert by_path[("t", "n", 1)]["value"] == "100.0"
assert by_path[("t", "d")]["kind"] == "datetime"

bad = subprocess.run([tool], input=b"a = 1\na = 2\n", capture_output=True)
assert bad.returncode == 1, bad.returncode
err = json.loads(bad.stdout.decode())
assert err == {"error": "duplicate key", "start": 6, "end": 7}, err
print("toml_events ok")
