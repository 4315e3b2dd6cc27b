#!/usr/bin/env python3
"""Full-text search and the index file in the real window: starts tavrik on a copy of a fixture
vault with notes of its own under a virtual X server, searches the notes' text from the palette
(Ctrl+Shift+F) for a word only one note holds and opens that hit with Return, types a new tag
into it and saves; once the window is closed, the vault's index file in the configuration home
names the note and the tag typed just before quitting.

    journey_text_search.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import glob
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

WORD = "quixotically"
TAG = " #typedbeforequit"
NOTES = {
    "Search/Harbour lights.md": f"# Harbour lights\n\nThe lamps burn {WORD} over the quay.\n",
    "Search/Harbour walls.md": "# Harbour walls\n\nStones and the tide.\n",
    "Search/Orchard.md": "# Orchard\n\nApples, pears, a harbour in the distance.\n",
}


def prepare(w):
    os.makedirs(w.path("Search"), exist_ok=True)
    for rel, text in NOTES.items():
        with open(w.path(rel), "w", encoding="utf-8") as f:
            f.write(text)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_text_search")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare)
    if not w:
        return journey.finish("")
    with w:
        w.settled()
        w.chord("ctrl+shift+f", 0.5)
        w.type_text(WORD, 0.05)
        time.sleep(1.5)  # the corpus is read on a worker; the hits show once it landed
        w.chord("Return", 0.8)
        opened = w.note_in_front(TAG, timeout=6.0)
        journey.check(opened == "Search/Harbour lights.md", f"the search's hit opened {opened!r}")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
        files = glob.glob(os.path.join(w.config, "tavrik", "indexes", "*.tdx"))
        journey.check(len(files) == 1, f"the index files in the configuration home: {files}")
        data = b"".join(open(f, "rb").read() for f in files)
        journey.check(b"Harbour lights.md" in data, "the index file does not name the note")
        journey.check(TAG.strip().lstrip("#").encode() in data, "the tag typed before quitting is not in the index file")
    return journey.finish("a text search opened its one hit, and the index written at quit holds the tag typed last")


if __name__ == "__main__":
    sys.exit(main())
