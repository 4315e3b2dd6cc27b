#!/usr/bin/env python3
"""The welcome tour lets go, in the real window: on a first start the tour is open; its arrow
key turns a page without typing into the note behind it; after Escape the keys are the note's
in front at once; reopened from the palette, Ctrl+N closes it and the new note, in front, takes
the typing; reopened again, its slide shows whole and centred in a small window, and the title
bar's close button closes the window.

    journey_welcome_tour.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_welcome_tour")
    w = journey.start(tavrik, fixture)
    if not w:
        return journey.finish("")
    with w:
        card = (w.width // 2 - 200, w.height // 2 - 150, w.width // 2 + 200, w.height // 2 + 150)
        first = w.settled(4)

        def tour_open():
            # The tour's scrim darkens the editor area around its card.
            r, g, b = w.grab().pixel(w.width - 60, w.height - 60)
            return r + g + b < 3 * 20

        journey.check(tour_open(), "the tour is not open on a first start")
        notes_before = w.notes()
        w.chord("Right", 0.4)
        journey.check(w.wait_for_change(first, 3, card, 40) is not None, "Right did not turn the tour's page")
        journey.check(w.notes() == notes_before, "the arrow key changed a note behind the tour")

        w.chord("Escape", 0.5)
        journey.check(wd.wait_for(lambda: not tour_open(), 3), "Escape left the tour open")
        journey.check(w.note_in_front(" after escape") == "Welcome.md",
                      "after Escape the typed keys did not reach the note in front")
        settings = wd.read_text(w.settings_path()) or ""
        journey.check("welcome_seen\ttrue" in settings, "closing the tour did not mark it seen:\n" + settings)

        def reopen():
            w.chord("ctrl+shift+p", 0.4)
            w.type_text("Welcome tour")
            time.sleep(0.3)
            w.chord("Return", 0.6)
            return wd.wait_for(tour_open, 3)

        journey.check(reopen(), "the palette's Welcome tour did not open the tour")
        had = set(w.notes())
        w.chord("ctrl+n", 0.8)
        journey.check(wd.wait_for(lambda: not tour_open(), 3), "Ctrl+N left the tour open over the new note")
        landed = w.note_in_front(" typed after ctrl+n")
        journey.check(landed is not None and landed not in had, f"the typing after Ctrl+N went to {landed!r}")

        journey.check(reopen(), "the tour did not open a second time")
        w.screenshot(png_out)

        # In a small window the slide is drawn smaller, whole and centred: on a row near the card's
        # foot, where nothing is drawn on it, its edges lie as far from either side of the window,
        # 608 apart (a zoom of 0.95).
        def card_edges(shot):
            y = shot.height - 30
            fill = shot.pixel(shot.width // 2, y)

            def scan(xs):
                return next((x for x in xs if sum(abs(a - b) for a, b in zip(shot.pixel(x, y), fill)) > 12), None)
            return scan(range(shot.width // 2, -1, -1)), scan(range(shot.width // 2, shot.width))

        w.win.configure(width=640, height=480)
        w.disp.sync()
        journey.check(wd.wait_for(lambda: (w.width, w.height) == (640, 480), 5), "the window did not take 640 x 480")
        time.sleep(0.5)
        left, right = card_edges(w.settled(2))
        journey.check(left is not None and right is not None and 4 < left and right < 636
                      and abs(left - (639 - right)) <= 3 and abs(right - left - 607) <= 4,
                      f"the small window's slide is not whole and centred: its card runs from {left} to {right}")
        # The title bar's close button, at the window's top right corner.
        w.click(w.width - 24, 20)
        try:
            status = w.app.wait(timeout=wd.time_limit("TAVRIK_JOURNEY_QUIT", 20))
        except Exception:
            status = None
        journey.check(status == 0, f"the title bar's close button did not close the window over the tour ({status})")
    return journey.finish("the tour took its keys only, gave the keys back, and let the window close")


if __name__ == "__main__":
    sys.exit(main())
