#!/usr/bin/env python3
"""A PDF page in a note, in the real window: typing `![[doc.pdf#page=2|300]]` into a note shows the
document's second page (a teal rectangle on white, 300 x 200 points, its rectangle 3:2) and not
its first (red), and saves the typed line to the note on disk; the PDF stays byte for byte.

    journey_pdf_page.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import filecmp
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_pictures import boxes_of, proportion_ok  # noqa: E402

RED = (255, 0, 0)
TEAL = (0, 204, 204)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_pdf_page")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    try:
        editor = (270, 110, w.width, w.height - 30)
        w.click(700, 300)
        w.chord("ctrl+End")
        w.chord("Return")
        w.type_text("![[doc.pdf#page=2|300]]")
        w.chord("Return")
        journey.check(
            wd.wait_for_text(w.path("Welcome.md"), lambda t: "![[doc.pdf#page=2|300]]" in t, timeout=10.0),
            "the typed embed did not reach Welcome.md: " + (wd.read_text(w.path("Welcome.md")) or ""))
        shot = None

        def page_shown():
            nonlocal shot
            shot = w.grab()
            return [b for b in boxes_of(shot, TEAL, *editor) if proportion_ok(b, 300, 200)]

        journey.check(wd.wait_for(page_shown, timeout=15.0), "the second page was not drawn")
        shot.save(os.path.join(out_dir, "pdf_page.png"))
        journey.check(not boxes_of(shot, RED, *editor), "the first page (red) is shown")
        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        journey.check(filecmp.cmp(os.path.join(fixture, "doc.pdf"), w.path("doc.pdf"), shallow=False), "doc.pdf changed")
    finally:
        w.stop()
    return journey.finish(f"the second page drawn in the note; screenshot in {out_dir}")


if __name__ == "__main__":
    sys.exit(main())
