#!/usr/bin/env python3
"""Shows the Keybindings page in a real window under a virtual X server, clicks the Quick open
row with xdotool, presses Ctrl+Shift+K while the row captures, and checks that the settings
file the probe saved holds that "bind" line.

    keys_driver.py PROBE

Exit 77 (skipped) when Xvfb or xdotool is missing, except under CI=true, where that fails.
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
    virtual_display.missing("keys_driver", what)


def start_xvfb():
    return virtual_display.start_or_exit("keys_driver")


def expect_line(app, prefix):
    while True:
        line = app.stdout.readline()
        if not line:
            print(f"keys_driver: the probe ended before {prefix!r}: {app.stderr.read()}", file=sys.stderr)
            sys.exit(1)
        if line.startswith(prefix):
            return line.strip()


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
    config = tempfile.mkdtemp(prefix="tavrik-keys-")
    app = None
    try:
        app = subprocess.Popen([probe, config, "40"], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
        _, x, y = expect_line(app, "row ").split()
        found = subprocess.run([xdotool, "search", "--sync", "--name", "tavrik settings probe"], env=env,
                               capture_output=True, text=True, timeout=20)
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            print("keys_driver: the probe's window was not found", file=sys.stderr)
            return 1
        subprocess.run([xdotool, "windowfocus", "--sync", window], env=env, timeout=20)
        subprocess.run([xdotool, "mousemove", "--window", window, x, y, "click", "1"], env=env, check=True,
                       timeout=20)
        capturing = expect_line(app, "capturing ")
        if capturing != "capturing quick_open":
            print(f"keys_driver: {capturing}, expected quick_open", file=sys.stderr)
            return 1
        subprocess.run([xdotool, "key", "--clearmodifiers", "ctrl+shift+k"], env=env, check=True, timeout=20)
        bound = expect_line(app, "bound ")
        try:
            app.wait(timeout=20)
        except subprocess.TimeoutExpired:
            app.kill()
            app.wait()
        with open(os.path.join(config, "settings"), encoding="utf-8") as f:
            text = f.read()
        if "\nbind\tquick_open\tCmd+Shift+K\n" not in text:
            print(f"keys_driver: {bound}, but the settings file lacks the bind line:\n{text}", file=sys.stderr)
            return 1
        print(f"keys_driver: {bound}; the settings file holds bind quick_open Cmd+Shift+K")
        return 0
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(config, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
