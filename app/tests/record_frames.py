#!/usr/bin/env python3
"""`tavrik --record DIR` under a virtual X server: exactly frame_00000.png … frame_00366.png,
each a valid PNG (pngcheck), the summary line on standard output, exit code 0; a folder that
can't be made ends with "tavrik: can't record there: " and 1.

record_frames.py TAVRIK

Exit 77 (skipped) when Xvfb or pngcheck is missing, except under CI=true, where that fails.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time


# The shared virtual X server start-up, from the checkout's scripts/testing.
sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402


def missing(what):
    virtual_display.missing("record_frames", what)


def start_xvfb():
    return virtual_display.start_or_exit("record_frames")


def main():
    tavrik = sys.argv[1]
    pngcheck = shutil.which("pngcheck")
    if not pngcheck:
        missing("pngcheck")
    failures = []

    def check(cond, what):
        print(("ok   " if cond else "FAIL ") + what)
        if not cond:
            failures.append(what)

    xvfb, display = start_xvfb()
    work = tempfile.mkdtemp(prefix="tavrik-record-")
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith("TAVRIK_")}
        env.update(DISPLAY=display, HOME=work, APPDATA=os.path.join(work, "appdata"))
        out = os.path.join(work, "frames", "deep")
        p = subprocess.run([tavrik, "--record", out], env=env, capture_output=True, timeout=300)
        check(p.returncode == 0, "the recording ends with 0 (%d: %s)" % (p.returncode, p.stderr.decode()[-300:]))
        check(p.stdout.decode() == "tavrik: recorded 367 frames at 60 fps to %s\n" % out, "the summary line")
        names = sorted(os.listdir(out)) if os.path.isdir(out) else []
        check(names == ["frame_%05d.png" % i for i in range(367)], "frame_00000.png to frame_00366.png, no more")
        if names:
            q = subprocess.run([pngcheck, "-q"] + [os.path.join(out, n) for n in names], capture_output=True)
            check(q.returncode == 0, "pngcheck finds every picture sound " + q.stdout.decode()[-300:])

        blocker = os.path.join(work, "a-file")
        open(blocker, "w").close()
        p = subprocess.run([tavrik, "--record", os.path.join(blocker, "x")], env=env, capture_output=True, timeout=120)
        err = p.stderr.decode()
        check(p.returncode == 1 and "tavrik: can't record there: " in err, "a folder that can't be made: 1 (%s)" % err[-200:])
    finally:
        # The server and its session bus, each terminated (Xvfb then removes its lock file).
        virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("all passed")
    return 0


sys.exit(main())
