#!/usr/bin/env python3
"""The autosave leaves the view on its text: starts tavrik under a virtual X server on a
temporary vault with a long note open that has no front matter, goes to its end with Ctrl+End
and types a word with real keys, then waits for the autosave. Its first save adds a block of
properties above the view; the text in view must stay where it was, only the caret (which
blinks) and what lies outside the text (tab, status line, scrollbar) may change.

    journey_autosave_view.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTE = "Long.md"
# A caret's height and a little: the rows a blink may change.
CARET_ROWS = 40


def prepare(w):
    with open(w.path(NOTE), "w", encoding="utf-8") as f:
        f.write("".join(f"Paragraph {i} of a long note, with enough words to see.\n\n" for i in range(80)))
    with open(os.path.join(w.config, "tavrik", "session"), "w", encoding="utf-8") as f:
        f.write(f"vault\t{w.vault}\ngroup\t0\t{w.path(NOTE)}\n")


def rows_differing(a, b, x0, y0, x1, y1):
    return sum(1 for y in range(y0, y1) if a.rows[y][x0 * 3:x1 * 3] != b.rows[y][x0 * 3:x1 * 3])


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_autosave_view")
    try:
        w = wd.Window(tavrik, None, settings={"welcome_seen": "true", "autosave_delay": "3"}, prepare=prepare)
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    with w:
        # The note's text, left of the scrollbar and between the toolbar and the status line.
        box = (int(w.width * 0.3), int(w.height * 0.16), int(w.width * 0.97), int(w.height * 0.94))
        w.click(int(w.width * 0.6), int(w.height * 0.5))
        w.chord("ctrl+End", 0.3)
        w.type_text(" typed", 0.05)
        path = w.path(NOTE)
        before = w.settled(region=box)
        journey.check("typed" not in wd.read_text(path), "the note was saved before the typing was shown")
        text = [""]

        def saved():
            text[0] = wd.read_text(path) or ""
            return "typed" in text[0]

        journey.check(wd.wait_for(saved, timeout=15.0, interval=0.1), "the autosave never wrote the note")
        journey.check(text[0].startswith("---\n"), f"the save added no properties: {text[0][:80]!r}")
        after = w.settled(region=box)
        after.save(png_out)
        moved = rows_differing(before, after, *box)
        journey.check(moved <= CARET_ROWS, f"{moved} rows of the text in view changed at the autosave")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("the text in view stayed put while the autosave added the note's properties")


if __name__ == "__main__":
    sys.exit(main())
