#!/usr/bin/env python3
"""Opens the chrome probe's undecorated window under a virtual X server with a small window
manager (Openbox), checks its screenshot, then works the window as a person does with xdotool:
the title bar's empty space dragged moves the window by the pointer's movement, the bottom-right
corner dragged resizes it, and a double-click on the title bar maximises it and another restores
it. Each move and resize is the window manager's; the window only answers its hit test.

    chrome_driver.py PROBE PNG

Exit 77 (skipped) when Xvfb, Openbox or xdotool is missing, except under CI=true, where that fails.
"""

import os
import pathlib
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402

SCREEN = (1280, 900)


class Probe:
    """The probe's output lines, read on a thread; the latest position and size are kept."""

    def __init__(self, app):
        self.app, self.lines = app, queue.Queue()
        self.position = self.size = self.pointer = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.app.stdout:
            self.lines.put(line.strip())
        self.lines.put(None)

    def expect(self, prefix, timeout=30):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            try:
                line = self.lines.get(timeout=max(left, 0.01))
            except queue.Empty:
                line = ""
            if line is None or left <= 0:
                fail(f"no {prefix!r} line from the probe (latest position {self.position}, size {self.size}): "
                     f"{self.app.stderr.read() if line is None else ''}")
            if line.startswith("position "):
                self.position = tuple(int(v) for v in line.split()[1:])
            if line.startswith("pointer "):
                self.pointer = tuple(int(v) for v in line.split()[1:])
            if line.startswith("size "):
                self.size = tuple(int(v) for v in line.split()[1:])
            if line.startswith(prefix):
                return line

    def wait_for(self, what, value, timeout=10):
        deadline = time.monotonic() + timeout
        while getattr(self, what) != value:
            if time.monotonic() > deadline:
                fail(f"expected the {what} {value}, the window's is {getattr(self, what)}")
            self.expect(what + " ", timeout=max(deadline - time.monotonic(), 0.1))


def fail(message):
    print(f"chrome_driver: {message}", file=sys.stderr)
    sys.exit(1)


def wait_for_file(path, timeout=30):
    deadline = time.monotonic() + timeout
    while not os.path.exists(path):
        if time.monotonic() > deadline:
            fail(f"{path} did not appear")
        time.sleep(0.05)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    probe, png = sys.argv[1], sys.argv[2]
    xdotool, openbox = shutil.which("xdotool"), shutil.which("openbox")
    if not xdotool:
        virtual_display.missing("chrome_driver", "xdotool")
    if not openbox:
        virtual_display.missing("chrome_driver", "openbox")
    xvfb, name = virtual_display.start_or_exit("chrome_driver", f"{SCREEN[0]}x{SCREEN[1]}x24")
    env = dict(os.environ, DISPLAY=name, LIBGL_ALWAYS_SOFTWARE="1")
    work = tempfile.mkdtemp(prefix="chrome-driver-")
    env["HOME"] = work
    wm = app = None
    try:
        ready = os.path.join(work, "wm-ready")
        wm = subprocess.Popen([openbox, "--startup", f"touch {ready}"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        wait_for_file(ready)
        app = subprocess.Popen([probe, "60", png], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        p = Probe(app)
        _, dx, dy = p.expect("drag ").split()
        p.expect("position ")
        p.expect("size ")
        shot = p.expect("screenshot ")
        if shot != "screenshot ok":
            fail(f"{shot}: {app.stderr.read()}")
        run = lambda *args: subprocess.run([xdotool, *args], env=env, check=True, timeout=20)  # noqa: E731

        def point_at(x, y):
            # The window answers the press from what its last frame saw under the pointer.
            run("mousemove", str(x), str(y))
            p.wait_for("pointer", (x - p.position[0], y - p.position[1]))

        def drag(x, y, by_x, by_y):
            point_at(x, y)
            run("mousedown", "1")
            for step in range(1, 11):
                run("mousemove", str(x + by_x * step // 10), str(y + by_y * step // 10))
                time.sleep(0.03)  # a person's pace: the window manager follows motion, not jumps
            run("mouseup", "1")

        # The window settles where the window manager placed it before it is dragged.
        time.sleep(0.5)
        x0, y0 = p.position
        w0, h0 = p.size
        drag(x0 + int(dx), y0 + int(dy), 120, 70)
        p.wait_for("position", (x0 + 120, y0 + 70))
        print(f"chrome_driver: the title bar moved the window from {x0} {y0} to {p.position}")

        x1, y1 = p.position
        drag(x1 + w0 - 3, y1 + h0 - 3, 100, 60)
        p.wait_for("size", (w0 + 100, h0 + 60))
        print(f"chrome_driver: the corner resized the window to {p.size}")

        def double_click():
            x, y = p.position
            point_at(x + int(dx), y + int(dy))
            # A person's double-click: each press held a moment, as the window manager needs to
            # take a press it is handed before the button comes up.
            for _ in range(2):
                run("mousedown", "1")
                time.sleep(0.1)
                run("mouseup", "1")
                time.sleep(0.1)

        double_click()
        p.wait_for("size", SCREEN)
        double_click()
        p.wait_for("size", (w0 + 100, h0 + 60))
        print("chrome_driver: a double-click on the title bar maximised and restored the window")
        return 0
    finally:
        for proc in (app, wm):
            if proc and proc.poll() is None:
                proc.kill()
                proc.wait()
        virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
