#!/usr/bin/env python3
"""Drags a tree row onto a folder with xdotool in a real window under a virtual X server and
checks that the sidebar asks to move the row into the folder.

    drag_driver.py PROBE VAULT

Exit 77 (skipped) when Xvfb or xdotool is missing, except under CI=true, where that fails.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402

DRAGGED = "readme"
FOLDER = "Daily"


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, vault = sys.argv[1], os.path.abspath(sys.argv[2])
    xdotool = shutil.which("xdotool")
    if not xdotool:
        virtual_display.missing("drag_driver", "xdotool")
    xvfb, name = virtual_display.start_or_exit("drag_driver")
    env = dict(os.environ, DISPLAY=name, LIBGL_ALWAYS_SOFTWARE="1")
    app = None
    try:
        app = subprocess.Popen([probe, "--drag", vault, "40"], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        rows = {}
        while True:
            line = app.stdout.readline()
            if not line:
                print(f"drag_driver: the probe did not start: {app.stderr.read()}", file=sys.stderr)
                return 1
            line = line.strip()
            if line == "ready":
                break
            if line.startswith("row "):
                label, x, y = line[4:].rsplit(" ", 2)
                rows.setdefault(label, (float(x), float(y)))
        if DRAGGED not in rows or FOLDER not in rows:
            print(f"drag_driver: rows {DRAGGED} and {FOLDER} not drawn: {sorted(rows)}", file=sys.stderr)
            return 1
        found = subprocess.run([xdotool, "search", "--sync", "--name", "tavrik sidebar probe"], env=env,
                               capture_output=True, text=True, timeout=20)
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            print("drag_driver: the probe's window was not found", file=sys.stderr)
            return 1
        subprocess.run([xdotool, "windowfocus", "--sync", window], env=env, timeout=20)
        (fx, fy), (tx, ty) = rows[DRAGGED], rows[FOLDER]

        def run(*args):
            subprocess.run([xdotool, *args], env=env, check=True, timeout=20)
            time.sleep(0.08)

        run("mousemove", "--window", window, str(int(fx)), str(int(fy)))
        run("mousedown", "1")
        # In steps, so the toolkit sees the drag start before the pointer reaches the folder.
        steps = 8
        for i in range(1, steps + 1):
            x = fx + (tx - fx) * i / steps
            y = fy + (ty - fy) * i / steps
            run("mousemove", "--window", window, str(int(x)), str(int(y)))
        time.sleep(0.2)
        run("mouseup", "1")
        try:
            out, err = app.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            app.kill()
            out, err = app.communicate()
        moves = [line for line in out.splitlines() if line.startswith("action MoveInto ")]
        want_dragged = os.path.join(vault, "readme.md")
        want_folder = os.path.join(vault, FOLDER)
        if moves != [f"action MoveInto {want_dragged} {want_folder}"]:
            print(f"drag_driver: expected a move of {want_dragged} into {want_folder}, got {moves}; {err}",
                  file=sys.stderr)
            return 1
        print(f"drag_driver: {moves[0]}")
        return 0
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        virtual_display.stop_xvfb(xvfb)


if __name__ == "__main__":
    sys.exit(main())
