#!/usr/bin/env python3
"""Zip archives for the update unpacking tests.

    make_archives.py FOLDER LIMIT      the test cases, into FOLDER
    make_archives.py --program ZIP FILE  FILE as the program "tavrik" (mode 0755) in ZIP

LIMIT is the unpacking limit the tests pass: limit.zip unpacks to exactly LIMIT bytes and
over.zip to one byte more. Links come from both Python's zipfile and `zip --symlinks`.
"""
import os
import shutil
import subprocess
import sys
import zipfile

PROGRAM = b"#!/bin/sh\necho new\n"


def entry(name, mode):
    info = zipfile.ZipInfo(name)
    info.external_attr = mode << 16
    info.create_system = 3
    return info


def write(path, entries, deflated=False):
    method = zipfile.ZIP_DEFLATED if deflated else zipfile.ZIP_STORED
    with zipfile.ZipFile(path, "w", method) as z:
        for name, data, mode in entries:
            z.writestr(entry(name, mode), data)


def main():
    if sys.argv[1] == "--program":
        with open(sys.argv[3], "rb") as f:
            write(sys.argv[2], [("tavrik", f.read(), 0o100644)], deflated=True)
        return
    out, limit = sys.argv[1], int(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    plain = 0o100644
    write(os.path.join(out, "good.zip"), [
        ("tavrik", PROGRAM, plain),
        ("lib/data.txt", b"data", plain),
        ("docs\\", b"", 0o040755),
        ("__MACOSX/._tavrik", b"resource fork", plain),
        ("link", b"/etc/passwd", 0o120777),
    ])
    write(os.path.join(out, "climb.zip"), [("a.txt", b"a", plain), ("../x", b"x", plain)])
    write(os.path.join(out, "rooted.zip"), [("/x", b"x", plain)])
    write(os.path.join(out, "backslash_climb.zip"), [("a\\..\\x", b"x", plain)])
    write(os.path.join(out, "backslash_climb2.zip"), [("a\\..\\..\\x", b"x", plain)])
    write(os.path.join(out, "nested.zip"), [("bin/tavrik", PROGRAM, plain)])
    write(os.path.join(out, "limit.zip"), [("tavrik", PROGRAM, plain), ("zeros", bytes(limit - len(PROGRAM)), plain)],
          deflated=True)
    write(os.path.join(out, "over.zip"), [("tavrik", PROGRAM, plain), ("zeros", bytes(limit - len(PROGRAM) + 1), plain)],
          deflated=True)
    # A stored entry whose bytes no longer match their CRC-32.
    bad = os.path.join(out, "crc.zip")
    write(bad, [("tavrik", PROGRAM, plain)])
    with open(bad, "r+b") as f:
        data = f.read()
        at = data.index(PROGRAM)
        f.seek(at)
        f.write(b"X")
    # `zip --symlinks` stores the link itself.
    tree = os.path.join(out, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    with open(os.path.join(tree, "tavrik"), "wb") as f:
        f.write(PROGRAM)
    os.symlink("/etc/passwd", os.path.join(tree, "passwd"))
    subprocess.run(["zip", "-q", "--symlinks", "-r", os.path.abspath(os.path.join(out, "zip_links.zip")), "."],
                   cwd=tree, check=True)
    shutil.rmtree(tree)


if __name__ == "__main__":
    main()
