#!/usr/bin/env python3
"""Second starts hand their files to the running window: starts tavrik on a copy of a fixture
vault under a virtual X server, then starts it again as a person does from a file manager or
a terminal. A note of the vault whose picture is an SVG file opens in a tab and the picture is
drawn (its colour is on the screen); a note outside the vault, named relative to the second
start's own folder, opens in a tab too, and typing and Ctrl+S write the file where it lies,
leaving the vault's notes as they were.

    journey_second_starts.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

GREEN = (0, 200, 0)
SVG = ("<svg xmlns='http://www.w3.org/2000/svg' width='240' height='120'>"
       "<rect width='240' height='120' fill='rgb(0,200,0)'/></svg>\n")
MARKER = " typed outside the vault"


def green_pixels(shot):
    count = 0
    for x in range(0, shot.width, 3):
        for y in range(0, shot.height, 3):
            r, g, b = shot.pixel(x, y)[:3]
            if abs(r - GREEN[0]) < 12 and abs(g - GREEN[1]) < 12 and abs(b - GREEN[2]) < 12:
                count += 1
    return count


def prepare(w):
    with open(w.path("Drawn.md"), "w", encoding="utf-8") as f:
        f.write("# Drawn\n\n![[green.svg]]\n")
    with open(w.path("green.svg"), "w", encoding="utf-8") as f:
        f.write(SVG)
    outside = os.path.join(w.work, "elsewhere")
    os.makedirs(outside)
    with open(os.path.join(outside, "Loose.md"), "w", encoding="utf-8") as f:
        f.write("# Loose\n\nWritten elsewhere.\n")


def second_start(w, args, cwd):
    """Starts tavrik again in the running one's configuration; it hands over and ends."""
    environ = dict(os.environ, DISPLAY=w.disp.get_display_name(), HOME=w.home, XDG_CONFIG_HOME=w.config,
                   LIBGL_ALWAYS_SOFTWARE="1")
    environ.pop("APPDATA", None)
    done = subprocess.run([w.tavrik, *args], cwd=cwd, env=environ, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=30)
    return done.returncode, done.stderr.decode(errors="replace")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_second_starts")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare)
    if not w:
        return journey.finish("")
    w.tavrik = tavrik
    with w:
        before_notes = w.notes()
        shot = w.settled()
        journey.check(green_pixels(shot) < 50, "the SVG's colour was on the screen before its note opened")

        status, err = second_start(w, [w.path("Drawn.md")], w.work)
        journey.check(status == 0, f"the second start ended with {status}: {err}")
        drawn = wd.wait_for(lambda: green_pixels(w.grab()) > 200, timeout=10.0)
        journey.check(drawn, "the note's SVG picture was not drawn within 10 s of the second start")

        outside = os.path.join(w.work, "elsewhere", "Loose.md")
        status, err = second_start(w, ["Loose.md"], os.path.dirname(outside))
        journey.check(status == 0, f"the second start ended with {status}: {err}")
        wd.wait_for(lambda: green_pixels(w.grab()) < 50, timeout=10.0)
        w.settled()
        w.chord("ctrl+End", 0.1)
        w.type_text(MARKER)
        w.chord("ctrl+s", 0.3)
        text = wd.wait_for_text(outside, MARKER, timeout=8.0) or ""
        journey.check(MARKER in text, f"the note outside the vault was not saved where it lies: {text!r}")
        journey.check("# Loose\n\nWritten elsewhere." in text, f"the note outside the vault lost its text: {text!r}")
        w.screenshot(png_out)
        journey.check(w.notes() == before_notes, "a note of the vault changed")
        journey.check("don't open in this build" not in w.log_text(), "the outside note was refused")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    return journey.finish("second starts opened a vault note with its SVG picture and a note outside the vault")


if __name__ == "__main__":
    sys.exit(main())
