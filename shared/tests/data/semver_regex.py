"""Prints 1 or 0 for each line of a file: whether semver.org's regular expression matches it."""
import re
import sys

SEMVER = re.compile(
    r"^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)"
    r"(?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?"
    r"(?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$"
)

with open(sys.argv[1], encoding="utf-8") as fh:
    for line in fh.read().split("\n")[:-1]:
        print("1" if SEMVER.match(line) else "0")
