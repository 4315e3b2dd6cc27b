#!/usr/bin/env python3
"""The window under a window manager (Openbox), worked with the pointer as a person does: the
title bar's empty space dragged moves the window by the pointer's movement, the bottom-right
corner dragged makes it larger, and a double-click on the title bar maximises it to the screen
and another restores it. The window manager moves and resizes it; the window answers its hit
test. Geometry is read from the X server.

    journey_window_manager.py TAVRIK FIXTURE_VAULT

Exit 77 (skipped) when Xvfb, python3-xlib or Openbox is missing, except under CI=true, where
that fails.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import X, xtest  # noqa: E402

# The title bar's empty space, between the sidebar button and the search box.
BAR = (250, 20)


class WindowManager:
    def __init__(self):
        self.proc = None

    def start(self, window, environ):
        ready = os.path.join(window.work, "wm-ready")
        self.proc = subprocess.Popen(["openbox", "--startup", f"touch {ready}"], env=environ,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wd.wait_for(lambda: os.path.exists(ready), timeout=30.0):
            raise RuntimeError("Openbox did not start")

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def geometry(w):
    """The window's place on the screen and its size."""
    g = w.win.get_geometry()
    at = w.win.translate_coords(w.disp.screen().root, 0, 0)
    return -at.x, -at.y, g.width, g.height


def drag(w, x, y, by_x, by_y):
    """Presses at a point of the window, moves the pointer by (by_x, by_y) at a person's pace and
    lets go (screen coordinates are taken at the press)."""
    sx, sy, _, _ = geometry(w)
    root_x, root_y = sx + x, sy + y
    for step in range(4):  # the pointer comes to the point: each move is a frame seeing it
        xtest.fake_input(w.disp, X.MotionNotify, x=root_x - 3 + step, y=root_y)
        w.disp.sync()
        time.sleep(0.05)
    xtest.fake_input(w.disp, X.ButtonPress, 1)
    w.disp.sync()
    for step in range(1, 11):
        time.sleep(0.03)
        xtest.fake_input(w.disp, X.MotionNotify, x=root_x + by_x * step // 10, y=root_y + by_y * step // 10)
        w.disp.sync()
    time.sleep(0.1)
    xtest.fake_input(w.disp, X.ButtonRelease, 1)
    w.disp.sync()


def double_click(w, x, y):
    w.move_to(x, y)
    for _ in range(2):
        # Each press held a moment: the window manager takes the press it is handed first.
        xtest.fake_input(w.disp, X.ButtonPress, 1)
        w.disp.sync()
        time.sleep(0.1)
        xtest.fake_input(w.disp, X.ButtonRelease, 1)
        w.disp.sync()
        time.sleep(0.1)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture = sys.argv[1:]
    if not shutil.which("openbox"):
        wd.missing("journey_window_manager", "openbox")
    journey = wd.Journey("journey_window_manager")
    wm = WindowManager()
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, on_display=wm.start)
    if not w:
        wm.stop()
        return journey.finish("")
    try:
        screen = w.disp.screen()
        # The window settles where the window manager placed it: two looks a moment apart agree.
        def settled():
            before = geometry(w)
            time.sleep(0.3)
            return before == geometry(w)

        wd.wait_for(settled, timeout=10.0)
        x0, y0, w0, h0 = geometry(w)

        # The corner first, while the whole window is on the screen.
        def resized():
            drag(w, w0 - 3, h0 - 3, -100, -60)
            return wd.wait_for(lambda: geometry(w)[2:] == (w0 - 100, h0 - 60), timeout=3.0)

        journey.check(any(resized() for _ in range(3)),
                      f"dragging the corner made the window {geometry(w)[2:]}, not {(w0 - 100, h0 - 60)}")
        journey.check(geometry(w)[:2] == (x0, y0), f"the corner drag moved the window to {geometry(w)[:2]}")
        size = geometry(w)[2:]

        def moved():
            drag(w, *BAR, 60, 40)
            return wd.wait_for(lambda: geometry(w)[:2] == (x0 + 60, y0 + 40), timeout=3.0)

        # A press that came with the pointer's first move there goes to the window itself: try again.
        journey.check(any(moved() for _ in range(3)),
                      f"dragging the title bar left the window at {geometry(w)[:2]}, not {(x0 + 60, y0 + 40)}")
        journey.check(geometry(w)[2:] == size, f"the move made the window {geometry(w)[2:]}")

        double_click(w, *BAR)
        full = (screen.width_in_pixels, screen.height_in_pixels)
        journey.check(wd.wait_for(lambda: geometry(w)[2:] == full, timeout=10.0),
                      f"a double-click on the title bar made the window {geometry(w)[2:]}, not the screen's {full}")
        time.sleep(0.6)  # past the double-click time: the next two clicks are a double-click of their own
        double_click(w, *BAR)
        journey.check(wd.wait_for(lambda: geometry(w)[2:] == size, timeout=10.0),
                      f"a second double-click left the window {geometry(w)[2:]}, not {size}")
        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
    finally:
        w.stop()
        wm.stop()
    return journey.finish("the window manager moved, resized, maximised and restored the window")


if __name__ == "__main__":
    sys.exit(main())
