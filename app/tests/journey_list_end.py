#!/usr/bin/env python3
"""A note means in its file what the editor shows: starts tavrik under a virtual X server on a
temporary vault with an empty note open, types "- alpha", Enter, Enter and "after the list"
with real keys, saves with Ctrl+S and reads the file. The second Enter ends the list, and the
text typed after it must start a paragraph of its own in the file too: a blank line between
the list and it, so CommonMark does not read it as part of the item.

    journey_list_end.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTE = "List.md"
WANT = "- alpha\n\nafter the list"


def prepare(w):
    with open(w.path(NOTE), "w", encoding="utf-8") as f:
        f.write("")
    with open(os.path.join(w.config, "tavrik", "session"), "w", encoding="utf-8") as f:
        f.write(f"vault\t{w.vault}\ngroup\t0\t{w.path(NOTE)}\n")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_list_end")
    try:
        w = wd.Window(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare)
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    with w:
        w.click(int(w.width * 0.6), int(w.height * 0.4))
        w.type_text("- alpha\n\nafter the list")
        w.chord("ctrl+s", 0.1)
        path = w.path(NOTE)
        body = [None]

        def saved():
            body[0] = wd.note_body(wd.read_text(path))
            return body[0] is not None and body[0].endswith("after the list")

        wd.wait_for(saved, timeout=10.0, interval=0.1)
        w.screenshot(png_out)
        journey.check(body[0] == WANT, f"the note was saved as {body[0]!r}, not {WANT!r}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("the text typed after an ended list was saved as a paragraph of its own")


if __name__ == "__main__":
    sys.exit(main())
