#!/usr/bin/env python3
"""A folder of notes opened from the window on a desktop where no file chooser answers (no
session bus, neither zenity nor kdialog on PATH): "Open folder" from the palette shows the app's
own picker, worked by keyboard alone: Alt+Up goes up, Ctrl+Shift+N makes a folder and enters
it, Down and Return enter a folder, Return again chooses it. The window then shows that vault,
and the session written at quit names it.

    journey_file_picker.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402


def prepare(w):
    garden = os.path.join(w.work, "elsewhere", "Garden")
    os.makedirs(garden)
    with open(os.path.join(garden, "Roses.md"), "w", encoding="utf-8") as f:
        f.write("# Roses\n\nPruned in March.\n")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_file_picker")
    # PATH is an empty folder, so neither zenity nor kdialog can be started.
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare,
                      env={"PATH": "/nonexistent-bin"})
    if not w:
        return journey.finish("")
    with w:
        cx, cy = w.width // 2, w.height // 2

        def picker_open():
            # The picker's lilac Choose button, at the bottom right of its card.
            shot = w.grab()
            lit = [1 for y in range(cy + 186, cy + 208, 3) for x in range(cx + 200, cx + 280, 4) if wd.accent(shot.pixel(x, y))]
            return len(lit) > 60
        w.settled()
        journey.check(not picker_open(), "something lilac stands where the picker's button goes")
        w.chord("ctrl+shift+p", 0.4)
        w.type_text("Open folder")
        time.sleep(0.3)
        w.chord("Return", 0.5)
        journey.check(wd.wait_for(picker_open, 4), "no picker was shown for \u201cOpen folder\u201d")

        # The picker starts in the open vault; up once is the work folder.
        w.chord("alt+Up", 0.3)
        rows = sorted(e for e in os.listdir(w.work) if os.path.isdir(os.path.join(w.work, e)) and not e.startswith("."))
        for _ in range(rows.index("elsewhere") + 1):
            w.chord("Down", 0.15)
        w.chord("Return", 0.4)  # into "elsewhere"

        w.chord("ctrl+shift+n", 0.4)
        w.type_text("Fresh")
        w.chord("Return", 0.4)  # made, and entered
        fresh = os.path.join(w.work, "elsewhere", "Fresh")
        journey.check(wd.wait_for(lambda: os.path.isdir(fresh), 3), "New folder made no folder")
        w.chord("alt+Up", 0.3)
        w.chord("Down", 0.15)
        w.chord("Down", 0.15)  # Fresh, Garden
        w.chord("Return", 0.4)  # into Garden
        w.chord("Return", 0.6)  # chosen
        w.screenshot(png_out)
        journey.check(wd.wait_for(lambda: not picker_open(), 4), "the picker stayed open after the folder was chosen")

        # The keys are the new vault's: a new note lands in the chosen folder.
        garden = os.path.join(w.work, "elsewhere", "Garden")
        w.chord("ctrl+n", 0.6)
        w.type_text("picked by keyboard")
        w.chord("ctrl+s", 0.3)
        made = wd.wait_for(lambda: [n for n in os.listdir(garden) if n.endswith(".md") and n != "Roses.md"], 6)
        journey.check(made, f"no new note in the chosen folder: {os.listdir(garden)}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
        session = wd.read_text(os.path.join(w.config, "tavrik", "session")) or ""
        journey.check(garden in session, "the session does not name the chosen folder:\n" + session)
    return journey.finish("a folder was chosen and opened with the app's own picker, by keyboard alone")


if __name__ == "__main__":
    sys.exit(main())
