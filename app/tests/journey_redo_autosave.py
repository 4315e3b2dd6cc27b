#!/usr/bin/env python3
"""Redo after the autosave, in the real window: a note is typed in with real keys and saved by
the autosave (which writes its "updated" property), Ctrl+Z takes the typing back and the
autosave writes that, and Ctrl+Shift+Z then brings the typing back, which the next autosave
writes to the file.

    journey_redo_autosave.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTE = "Redo.md"
TYPED = " and more words"


def prepare(w):
    with open(w.path(NOTE), "w", encoding="utf-8") as f:
        f.write("first line")
    with open(os.path.join(w.config, "tavrik", "session"), "w", encoding="utf-8") as f:
        f.write(f"vault\t{w.vault}\ngroup\t0\t{w.path(NOTE)}\n")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_redo_autosave")
    try:
        w = wd.Window(tavrik, None, settings={"welcome_seen": "true", "autosave_delay": "1"}, prepare=prepare)
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    with w:
        path = w.path(NOTE)

        def body_is(want):
            return lambda: wd.note_body(wd.read_text(path)) == want

        w.click(int(w.width * 0.6), int(w.height * 0.4))
        w.chord("ctrl+End", 0.1)
        w.type_text(TYPED)
        journey.check(wd.wait_for(body_is("first line" + TYPED), timeout=wd.scaled(10.0)),
                      f"the autosave did not write the typing: {wd.read_text(path)!r}")
        w.chord("ctrl+z", 0.1)
        journey.check(wd.wait_for(body_is("first line"), timeout=wd.scaled(10.0)),
                      f"the autosave did not write the undo: {wd.read_text(path)!r}")
        w.settled(wd.scaled(3.0))
        w.chord("ctrl+shift+z", 0.1)
        redone = wd.wait_for(body_is("first line" + TYPED), timeout=wd.scaled(10.0))
        w.screenshot(png_out)
        journey.check(redone, f"Redo after the autosave brought nothing back: {wd.read_text(path)!r}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("Redo after the autosave brought the typing back and the autosave wrote it")


if __name__ == "__main__":
    sys.exit(main())
