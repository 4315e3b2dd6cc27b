#!/usr/bin/env python3
"""The palette finds what it is asked and loses no key, in the real window: "board" among the
commands makes a board; six BackSpaces a few ms apart delete six characters of the field; Ctrl+A
selects the field's text, so what is typed next replaces it; a name typed at once after Ctrl+P,
without waiting for a frame, lands in the palette and not in the note behind it. The palette's
create row shows what the field held: Return makes a note of that name.

    journey_palette_finds.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

X, xtest = wd.X, wd.xtest


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_palette_finds")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    with w:
        w.click(w.width * 0.6, w.height * 0.6)
        before = w.notes()

        def new_note(name, timeout=5):
            return wd.wait_for(lambda: os.path.isfile(w.path(name + ".md")), timeout)

        # "board" among the commands offers making one, first.
        w.chord("ctrl+shift+p", 0.4)
        w.type_text("board")
        time.sleep(0.3)
        w.chord("Return", 0.8)
        boards = wd.wait_for(lambda: [f for f in wd.tree_files(w.vault) if f.endswith(".canvas")], 5)
        journey.check(boards, "\u201cboard\u201d in the palette made no board")

        # Six BackSpaces a few milliseconds apart, each pressed and let go as a person does. The
        # window layer takes a release and a press of one key stamped within 2 ms of each other for
        # the key held down, and a busy X server stamps a burst of requests at one instant; so each
        # release is seen stamped (sync) before the clock moves on and the next press is sent.
        w.chord("ctrl+p", 0.4)
        w.type_text("zqxwvutsrp")
        code = w._keycode("BackSpace")
        for _ in range(6):
            xtest.fake_input(w.disp, X.KeyPress, code)
            xtest.fake_input(w.disp, X.KeyRelease, code)
            w.disp.sync()
            time.sleep(0.004)
        w.settled(wd.scaled(3.0))
        w.chord("Return", 0.6)
        journey.check(new_note("zqxw"), f"six fast BackSpaces did not leave \u201czqxw\u201d: {sorted(set(w.notes()) - set(before))}")

        # Ctrl+A selects the field's text; typing replaces it.
        w.chord("ctrl+p", 0.4)
        w.type_text("hello")
        w.chord("ctrl+a", 0.2)
        w.type_text("qqjjvv")
        w.settled(wd.scaled(3.0))
        w.chord("Return", 0.6)
        journey.check(new_note("qqjjvv"), f"Ctrl+A did not select the field's text: {sorted(set(w.notes()) - set(before))}")

        # Keys typed at once after Ctrl+P, in the frame it arrives in, are the palette's.
        front = w.notes()
        ctrl, p = w._keycode("Control_L"), w._keycode("p")
        xtest.fake_input(w.disp, X.KeyPress, ctrl)
        xtest.fake_input(w.disp, X.KeyPress, p)
        xtest.fake_input(w.disp, X.KeyRelease, p)
        xtest.fake_input(w.disp, X.KeyRelease, ctrl)
        for ch in "kkwwyy":
            c = w._keycode(ch)
            xtest.fake_input(w.disp, X.KeyPress, c)
            xtest.fake_input(w.disp, X.KeyRelease, c)
        w.disp.sync()
        time.sleep(0.6)
        w.chord("Return", 0.6)
        journey.check(new_note("kkwwyy"), f"keys typed right after Ctrl+P missed the palette: {sorted(set(w.notes()) - set(before))}")
        w.screenshot(png_out)
        time.sleep(0.3)
        changed = [rel for rel, text in w.notes().items() if rel in front and text != front[rel]]
        journey.check(not [c for c in changed if "kkwwyy" in (w.notes()[c] or "")],
                      f"the keys typed after Ctrl+P went into a note: {changed}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    return journey.finish("the palette found the board command and kept every key")


if __name__ == "__main__":
    sys.exit(main())
