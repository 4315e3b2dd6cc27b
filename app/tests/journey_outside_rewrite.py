#!/usr/bin/env python3
"""Another program rewrites the open note while it holds unsaved typing: starts tavrik on a copy
of a fixture vault under a virtual X server, types into the open note, and while the typing is
not saved yet another program writes its own text over the file; more typing follows and the
autosave runs. The file then holds every word typed, the other program's text is kept in the
note's History as another program's, and a notice naming the note says so.

    journey_outside_rewrite.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

FIRST = " typed before"
SECOND = " and after"
OUTSIDE = "# Welcome\n\nA text another program wrote over the note.\n"


def history_files(vault):
    out = {}
    for root, _dirs, files in os.walk(os.path.join(vault, ".tavrik", "history")):
        for f in files:
            with open(os.path.join(root, f), "rb") as fh:
                out[os.path.join(root, f)] = fh.read()
    return out


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_outside_rewrite")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"})
    if not w:
        return journey.finish("")
    with w:
        welcome = w.path("Welcome.md")
        original = wd.read_text(welcome)
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(FIRST, 0.02)
        # Mid-typing, before any save, another program writes the file as an editor does.
        temporary = w.path(".Welcome.md.swp")
        with open(temporary, "w", encoding="utf-8") as f:
            f.write(OUTSIDE)
        os.replace(temporary, welcome)
        w.type_text(SECOND, 0.02)
        told = wd.wait_for(lambda: "Changed by another program" in w.log_text(), 15.0, 0.2)
        journey.check(told, "no notice said the note was changed by another program")
        journey.check("Welcome" in w.log_text().split("Changed by another program", 1)[-1][:300],
                      "the notice does not name the note")
        saved = wd.wait_for_text(welcome, SECOND.strip(), 10.0) or ""
        journey.check(FIRST + SECOND in saved, f"the typing is not all on disk: {saved!r}")
        for line in original.splitlines():
            journey.check(line in saved, f"the note on disk lost its line {line!r}: {saved!r}")
        history = history_files(w.vault)
        journey.check(any(b"another program wrote over the note" in data for data in history.values()),
                      "the other program's text is not in the note's History")
        journey.check(any(data.rstrip(b"\n").endswith(b"\toutside") or b"\toutside\n" in data
                          for path, data in history.items() if path.endswith(".log")),
                      "no version in the note's History is marked as another program's")
        told_shot = w.settled()
        w.screenshot(png_out)
        # The notice's button, at its card's lower left, opens the two texts side by side.
        w.click(w.width - 245, w.height - 64)
        journey.check(w.wait_for_change(told_shot, 5.0) is not None, "pressing the notice's Compare changed nothing")
        w.settled().save(png_out.replace(".png", "_compare.png"))
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
        if journey.failures:
            print(w.log_text()[-3000:], file=sys.stderr)
    return journey.finish("another program's rewrite during typing: both texts kept, and a notice told it")


if __name__ == "__main__":
    sys.exit(main())
