#!/usr/bin/env python3
"""Small things a stranger met, in the real window: the vault switcher lists the open vault
once (not again under Recent); with every tab closed the status bar shows no save state; a
zoom step says its level in the status line for a moment, which then goes and leaves the
window idle; the History panel beside a file from outside the vault says it has no history.

    journey_small_things.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_second_starts import second_start  # noqa: E402


def prepare(w):
    os.makedirs(os.path.join(w.work, "elsewhere"))
    with open(os.path.join(w.work, "elsewhere", "Loose.md"), "w", encoding="utf-8") as f:
        f.write("# Loose\n\nWritten elsewhere.\n")


def near(a, b, by=12):
    return all(abs(x - y) <= by for x, y in zip(a, b))


def runs_of(shot, colour, x, y0, y1):
    """How many separate runs of the colour the column x holds from y0 to y1."""
    runs, inside = 0, False
    for y in range(y0, min(y1, shot.height)):
        hit = near(shot.pixel(x, y), colour)
        runs += 1 if hit and not inside else 0
        inside = hit
    return runs


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_small_things")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare, env={"TAVRIK_PERF": "0"})
    if not w:
        return journey.finish("")
    w.tavrik = os.path.abspath(tavrik)
    with w:
        w.settled()
        # The switcher below the vault's name: the open vault's row, with its lettered tile, once.
        w.click(60, 60)
        shot = w.settled()
        tile = shot.pixel(29, 112)
        journey.check(runs_of(shot, tile, 29, 85, 460) == 1,
                      "the vault switcher shows the open vault's tile %d times" % runs_of(shot, tile, 29, 85, 460))
        w.chord("Escape", 0.3)

        # The right end of the status bar: the save state while a note is open, nothing once
        # every tab is closed.
        save_state = (w.width - 120, w.height - 22, w.width - 4, w.height - 4)
        journey.check(len(w.settled().colours_in(*save_state, 1)) > 2, "no save state shows while a note is open")
        for _ in range(6):
            w.chord("ctrl+w", 0.2)
        shot = w.settled()
        journey.check(len(shot.colours_in(*save_state, 1)) <= 2,
                      "with every tab closed the status bar still shows a save state")

        # A zoom step says its level at the status line's left, then the line goes and the
        # window draws no more than its idle frame each second.
        message = (36, w.height - 22, 300, w.height - 4)
        before = w.grab()
        w.chord("ctrl+equal", 0.1)
        journey.check(w.wait_for_change(before, wd.scaled(3.0), message) is not None,
                      "Ctrl+= said no zoom level in the status bar")
        gone = wd.wait_for(lambda: len(w.grab().colours_in(*message, 1)) <= 2, wd.scaled(8.0), 0.2)
        journey.check(gone, "the zoom level never left the status bar")
        time.sleep(0.5)
        drawn = w.frames_drawn()
        time.sleep(3.0)
        idle = w.frames_drawn() - drawn
        journey.check(idle <= 6, f"after the zoom level went the window drew {idle} frames in 3 s")
        w.chord("ctrl+0", 0.2)

        # A file from outside the vault, handed over as a file manager does, beside History.
        status, err = second_start(w, [os.path.join(w.work, "elsewhere", "Loose.md")], w.work)
        journey.check(status == 0, f"handing the outside file over ended with {status}: {err}")
        w.settled(wd.scaled(3.0))
        w.run_palette_command("Toggle history")
        shot = w.settled()
        panel = (int(w.width * 0.73), 120, w.width - 10, 260)
        journey.check(len(shot.colours_in(*panel, 1)) > 10, "the History panel beside an outside file is blank")
        shot.save(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("the switcher listed the vault once, no save state with nothing open, the zoom level "
                          "shown for a moment, and History beside an outside file said it has none")


if __name__ == "__main__":
    sys.exit(main())
