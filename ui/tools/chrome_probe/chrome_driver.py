#!/usr/bin/env python3
"""Opens the chrome probe's undecorated window under a virtual X server, checks its screenshot,
then drags the title bar with xdotool and checks that the window moved by the pointer's
movement.

    chrome_driver.py PROBE PNG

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


def expect_line(app, prefix):
    while True:
        line = app.stdout.readline()
        if not line:
            print(f"chrome_driver: the probe ended before {prefix!r}: {app.stderr.read()}", file=sys.stderr)
            sys.exit(1)
        if line.startswith(prefix):
            return line.strip()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, png = sys.argv[1], sys.argv[2]
    xdotool = shutil.which("xdotool")
    if not xdotool:
        virtual_display.missing("chrome_driver", "xdotool")
    xvfb, name = virtual_display.start_or_exit("chrome_driver", "1280x900x24")
    env = dict(os.environ, DISPLAY=name, LIBGL_ALWAYS_SOFTWARE="1")
    app = None
    try:
        app = subprocess.Popen([probe, "30", png], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        _, dx, dy = expect_line(app, "drag ").split()
        _, x0, y0 = expect_line(app, "position ").split()
        shot = expect_line(app, "screenshot ")
        if shot != "screenshot ok":
            print(f"chrome_driver: {shot}: {app.stderr.read()}", file=sys.stderr)
            return 1
        found = subprocess.run([xdotool, "search", "--sync", "--name", "tavrik chrome probe"], env=env,
                               capture_output=True, text=True, timeout=20)
        window = found.stdout.split()[0] if found.stdout.split() else None
        if not window:
            print("chrome_driver: the probe's window was not found", file=sys.stderr)
            return 1
        start_x, start_y = int(x0) + int(dx), int(y0) + int(dy)
        move_x, move_y = 120, 70
        run = lambda *args: subprocess.run([xdotool, *args], env=env, check=True, timeout=20)  # noqa: E731
        run("mousemove", str(start_x), str(start_y))
        time.sleep(0.2)
        run("mousedown", "1")
        for step in range(1, 11):
            time.sleep(0.05)
            run("mousemove", str(start_x + move_x * step // 10), str(start_y + move_y * step // 10))
        time.sleep(0.3)
        run("mouseup", "1")
        want = f"position {int(x0) + move_x} {int(y0) + move_y}"
        deadline = time.time() + 10
        seen = []
        while time.time() < deadline:
            line = expect_line(app, "position ")
            seen.append(line)
            if line == want:
                print(f"chrome_driver: the window moved from {x0} {y0} with the pointer: {line}")
                return 0
        print(f"chrome_driver: expected {want!r}, saw {seen}", file=sys.stderr)
        return 1
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        virtual_display.stop_xvfb(xvfb)


if __name__ == "__main__":
    sys.exit(main())
