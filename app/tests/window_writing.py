#!/usr/bin/env python3
"""Writes a note in a real tavrik window with the keys a person writes with, and checks the
note on disk: two paragraphs with Return, a list that goes on with Return and ends on a second
Return, BackSpace and Delete inside a word, Tab in a list, and Shift+Return inside a paragraph.

    window_writing.py TAVRIK FIXTURE_VAULT PNG_OUT

The fixture must hold Alpha.md. Exit 77 (skipped) when Xvfb or python3-xlib is missing, except
under CI=true, where that fails.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("window_writing")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    note = w.path("Alpha.md")

    def saved_body(test, what):
        time.sleep(0.2)
        w.chord("ctrl+s", 0.1)
        got = wd.wait_for_text(note, lambda t: test(wd.note_body(t)), 5)
        body = wd.note_body(got)
        journey.check(body is not None and test(body), f"{what}: the note reads {body!r}")
        return body or ""

    try:
        w.click(w.width * 0.6, w.height * 0.6)
        w.chord("ctrl+p", 0.4)
        w.type_text("Alpha")
        w.chord("Return", 0.6)
        w.chord("ctrl+a", 0.1)

        # Two paragraphs.
        w.type_text("First paragraph.")
        w.chord("Return")
        w.chord("Return")
        w.type_text("Second paragraph.")
        saved_body(lambda b: b == "First paragraph.\n\nSecond paragraph.", "two paragraphs")

        # A list goes on with Return and ends on a second Return on its empty item.
        w.chord("Return")
        w.chord("Return")
        w.type_text("- one")
        w.chord("Return")
        w.type_text("two")
        w.chord("Return")
        w.chord("Return")
        w.type_text("after")
        body = saved_body(lambda b: "- one\n- two\n" in b and b.endswith("after"), "a list")
        journey.check(not re.search(r"^\s*[-*] after$", body, re.M), f"the list did not end: {body!r}")

        # BackSpace and Delete inside a word.
        w.chord("Return")
        w.chord("Return")
        w.type_text("abXcd")
        w.chord("Left")
        w.chord("Left")
        w.chord("BackSpace")
        w.chord("Left")
        w.chord("Delete")
        saved_body(lambda b: b.endswith("\nacd"), "BackSpace and Delete in a word")

        # Tab in a list makes the item a child of the one above.
        w.chord("ctrl+End")
        w.chord("Return")
        w.chord("Return")
        w.type_text("- top")
        w.chord("Return")
        w.chord("Tab")
        w.type_text("inner")
        body = saved_body(lambda b: re.search(r"^- top\n[ \t]+- inner$", b, re.M) is not None, "Tab in a list")

        # Shift+Return breaks the line inside the paragraph: no empty line, no new item.
        w.chord("Return")
        w.chord("Return")
        w.chord("Return")
        w.type_text("line one")
        w.chord("shift+Return")
        w.type_text("line two")
        body = saved_body(lambda b: re.search(r"line one(  |\\)?\nline two$", b) is not None, "Shift+Return")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    finally:
        w.stop()
    return journey.finish(f"paragraphs, a list, BackSpace, Delete, Tab and Shift+Return written; screenshot {png_out}")


if __name__ == "__main__":
    sys.exit(main())
