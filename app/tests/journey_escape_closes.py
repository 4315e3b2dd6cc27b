#!/usr/bin/env python3
"""Escape closes what it opened, in the real window: each dialog and overlay (the palette, the
version compare of History, settings, the new vault dialog, replace in all notes, the app's
own folder picker, a confirmation, the editor's context menu, the vault switcher and the
welcome tour) is opened by its keys or a click, closed by Escape, and the key typed next
reaches the note in front. While the version compare is open, Ctrl+P, Return and typing reach
it alone: no palette opens and the note behind does not change.

    journey_escape_closes.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTE = "Alpha.md"


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_escape_closes")
    # No desktop file chooser: Open folder shows the app's own picker.
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"},
                      env={"PATH": "/nonexistent-bin"})
    if not w:
        return journey.finish("")
    with w:
        w.settled()
        # The lower half of the window, below the note's few lines (where the caret blinks):
        # a dialog's backdrop, a menu or a popover changes it; the palette shows above it.
        lower = (0, w.height // 2 - 40, int(w.width * 0.7), w.height - 40)
        palette = (w.width // 2 - 250, 30, w.width // 2 + 250, 240)

        def go(name):
            w.chord("ctrl+p", 0.4)
            w.type_text(name)
            w.settled(wd.scaled(3.0), palette)
            w.chord("Return", 0.5)
            w.settled()

        # Two versions of the note in History: it is left once untouched and once after typing.
        w.run_palette_command("Toggle history")
        w.settled()
        go("Beta")
        go("Alpha")
        w.type_text("first line typed\n")
        journey.check(wd.wait_for_text(w.path(NOTE), "first line typed", wd.scaled(10.0)) is not None,
                      "the typing did not reach the note")
        go("Beta")
        go("Alpha")
        row = (int(w.width * 0.86), 180)  # the older version's row in the History panel
        w.move_to(*row)

        count = [0]

        def closes(name, open_it, region=lower, then=None):
            before = w.settled()
            open_it()
            shown = w.wait_for_change(before, wd.scaled(5.0), region, 40)
            if not journey.check(shown is not None, f"{name}: did not open"):
                return
            w.settled()
            if then:
                then(before)
            w.chord("Escape", 0.3)

            def closed():
                return w.grab().differs(before, *region) < 20

            if not journey.check(wd.wait_for(closed, wd.scaled(5.0)), f"{name}: Escape did not close it"):
                w.screenshot(png_out.replace(".png", f"_{count[0]}.png"))
                w.chord("Escape", 0.3)
                return
            count[0] += 1
            marker = f" qq{count[0]}qq"
            landed = w.note_in_front(marker)
            journey.check(landed == NOTE, f"{name}: after Escape the typed key reached {landed}, not {NOTE}")

        def keys_stay_in_compare(before):
            # The keys: Ctrl+P and Return, then a typed line; none of them reaches
            # what is behind the compare.
            had = w.notes()
            w.chord("ctrl+p", 0.4)
            w.chord("Return", 0.4)
            w.type_text("went nowhere\n")
            w.settled()
            journey.check(w.notes() == had, "keys pressed over the version compare changed a note behind it")
            journey.check(w.grab().differs(before, *palette) >= 20, "the version compare closed on Ctrl+P or Return")

        def ctrl_p():
            w.chord("ctrl+p", 0.2)

        closes("the palette", ctrl_p, palette)
        closes("the version compare", lambda: w.click(*row), lower, keys_stay_in_compare)
        closes("settings", lambda: w.chord("ctrl+comma", 0.2))

        def from_palette(title):
            def run():
                w.run_palette_command(title)
            return run

        closes("the new vault dialog", from_palette("New encrypted vault"))
        closes("replace in all notes", from_palette("Replace in all notes"))
        closes("the folder picker", lambda: w.chord("ctrl+shift+o", 0.2))
        closes("the confirmation of a permanent delete", lambda: w.chord("shift+Delete", 0.2))
        journey.check(os.path.exists(w.path(NOTE)), "Escape on the confirmation deleted the note")
        closes("the editor's context menu", lambda: w.click(int(w.width * 0.4), w.height // 2 + 60, button=3))
        closes("the vault switcher", lambda: w.click(60, 60))
        closes("the welcome tour", from_palette("Welcome tour"))
        journey.check(count[0] == 10, f"{count[0]} of 10 closed on Escape")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("Escape closed each dialog and overlay, and the next key reached the note")


if __name__ == "__main__":
    sys.exit(main())
