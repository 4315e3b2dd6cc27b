#!/usr/bin/env python3
"""Runs a program under a virtual X server of its own and exits with its code.

    with_display.py SCREEN PROGRAM [ARGS...]      (SCREEN as Xvfb takes it, e.g. 1024x768x24)

Exit 77 (skipped) when Xvfb is missing, except under CI=true, where that fails.
"""
import os
import subprocess
import sys

import virtual_display


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    xvfb, name = virtual_display.start_or_exit("with_display", sys.argv[1])
    try:
        return subprocess.run(sys.argv[2:], env=dict(os.environ, DISPLAY=name)).returncode
    finally:
        virtual_display.stop_xvfb(xvfb)


if __name__ == "__main__":
    sys.exit(main())
