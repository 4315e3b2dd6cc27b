#!/usr/bin/env python3
"""Sends chords to a real window with xdotool under a virtual X server and checks which
commands the chord matcher reports for them.

    chord_driver.py PROBE

Exit 77 (skipped) when Xvfb or xdotool is missing, except under CI=true, where that fails.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time

CHORDS = [("ctrl+shift+p", "command_palette"), ("ctrl+Tab", "next_tab"), ("alt+shift+Down", "duplicate_line"),
          # Punctuation typed with Shift, named as typed.
          ("ctrl+shift+semicolon", "Ctrl+Colon"), ("ctrl+alt+shift+slash", "Ctrl+Alt+Questionmark")]


# The shared virtual X server start-up, from the checkout's scripts/testing.
sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402


def missing(what):
    virtual_display.missing("chord_driver", what)


def start_xvfb():
    return virtual_display.start_or_exit("chord_driver")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    probe = sys.argv[1]
    xdotool = shutil.which("xdotool")
    if not xdotool:
        missing("xdotool")
    xvfb, name = start_xvfb()
    env = dict(os.environ, DISPLAY=name, LIBGL_ALWAYS_SOFTWARE="1")
    app = None
    try:
        app = subprocess.Popen([probe, "--keys", "30"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
        if app.stdout.readline().strip() != "ready":
            print(f"chord_driver: the probe did not start: {app.stderr.read()}", file=sys.stderr)
            return 1
        found = subprocess.run([xdotool, "search", "--sync", "--name", "tavrik shell probe"], env=env,
                               capture_output=True, text=True, timeout=20)
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            print("chord_driver: the probe's window was not found", file=sys.stderr)
            return 1
        subprocess.run([xdotool, "windowfocus", "--sync", window], env=env, timeout=20)
        for keys, _ in CHORDS:
            subprocess.run([xdotool, "key", "--clearmodifiers", keys], env=env, check=True, timeout=20)
            time.sleep(0.2)
        try:
            out, err = app.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            app.kill()
            out, err = app.communicate()
        got = [line.split(" ", 1)[1] for line in out.splitlines() if line.startswith("command ")]
        want = [command for _, command in CHORDS]
        if got != want:
            print(f"chord_driver: the matcher reported {got}, expected {want}; {err}", file=sys.stderr)
            return 1
        print(f"chord_driver: {', '.join(got)}")
        return 0
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        virtual_display.stop_xvfb(xvfb)


if __name__ == "__main__":
    sys.exit(main())
