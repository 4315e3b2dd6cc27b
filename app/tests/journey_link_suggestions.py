#!/usr/bin/env python3
"""Link suggestions offer what the vault has, in the real window: typing "![[pic" in a note
offers the picture pic.svg already in the vault first, and Return writes its embed; typing
"[[Ide" offers the root note Ideas before the one of that name in a folder, and Return links it.

    journey_link_suggestions.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#c33"/></svg>\n'


def prepare(w):
    os.makedirs(w.path("media"), exist_ok=True)
    os.makedirs(w.path("Projects"), exist_ok=True)
    with open(w.path("media/pic.svg"), "w", encoding="utf-8") as f:
        f.write(SVG)
    for rel in ("Ideas.md", "Projects/Ideas.md"):
        with open(w.path(rel), "w", encoding="utf-8") as f:
            f.write("# Ideas\n\nSome.\n")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_link_suggestions")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare)
    if not w:
        return journey.finish("")
    with w:
        w.click(w.width * 0.6, w.height * 0.6)
        w.chord("ctrl+End", 0.2)
        w.type_text("\n![[pic", 0.06)
        time.sleep(0.5)
        w.screenshot(png_out)
        w.chord("Return", 0.4)
        w.type_text("\n[[Ide", 0.06)
        time.sleep(0.5)
        w.chord("Return", 0.4)
        w.chord("ctrl+s", 0.3)
        text = wd.wait_for_text(w.path("Welcome.md"), "[[Ide", 6) or ""
        journey.check("![[pic.svg]]" in text, "\u201c![[pic\u201d did not embed the picture in the vault:\n" + text)
        journey.check("[[Ideas]]" in text and "[[Projects/Ideas]]" not in text,
                      "\u201c[[Ide\u201d did not link the root note first:\n" + text)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    return journey.finish("the embed offered the vault's picture and the link the root note")


if __name__ == "__main__":
    sys.exit(main())
