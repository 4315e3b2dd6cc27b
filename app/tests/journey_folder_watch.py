#!/usr/bin/env python3
"""Changes made to the vault by another program show up in a running window at once: starts
tavrik on a copy of a fixture vault under a virtual X server and, with no key pressed and no
focus change, writes a new note (the sidebar redraws) and then rewrites the open note as an
editor does (a temporary file renamed over it; the editor redraws). Typing and Ctrl+S then
save the note, and the file on disk must hold the other program's line and the typing: the
window had taken the outside change in rather than writing over it.

    journey_folder_watch.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

OUTSIDE_LINE = "A line another program wrote."


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_folder_watch")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    with w:
        sidebar = (8, 44, 250, w.height - 8)
        editor = (264, 80, w.width - 8, w.height - 8)
        before = w.settled()
        with open(w.path("Aardvark from outside.md"), "w", encoding="utf-8") as f:
            f.write("# Aardvark\n")
        shot = w.wait_for_change(before, timeout=3.0, region=sidebar)
        journey.check(shot is not None, "the sidebar did not redraw within 3 s of a new note on disk")

        before = w.settled()
        welcome = w.path("Welcome.md")
        text = wd.read_text(welcome)
        temporary = w.path(".Welcome.md.swp")
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(text.rstrip("\n") + "\n\n" + OUTSIDE_LINE + "\n")
        os.replace(temporary, welcome)
        shot = w.wait_for_change(before, timeout=3.0, region=editor)
        journey.check(shot is not None, "the open note did not redraw within 3 s of its file changing")
        w.screenshot(png_out)

        w.click(int(w.width * 0.6), int(w.height * 0.8))
        rel = w.note_in_front(" typed after")
        journey.check(rel == "Welcome.md", f"the typing was saved to {rel!r}, not Welcome.md")
        saved = wd.read_text(welcome) or ""
        journey.check(OUTSIDE_LINE in saved, "the save wrote over the other program's line")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    return journey.finish("the window took in a new note and an outside edit at once")


if __name__ == "__main__":
    sys.exit(main())
