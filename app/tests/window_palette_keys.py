#!/usr/bin/env python3
"""The palette by keyboard alone, and a chord recorded on the keybindings page, in a real
tavrik window: Ctrl+P, typing and Return open a note; the arrows move the highlight; Escape
closes the palette and the keys go back to the note; Ctrl+Shift+P runs "Split right". Then
the settings window's keybindings page records Ctrl+Shift+J for "New note": the settings file
keeps it, the chord makes a note, and Ctrl+N no longer does.

    window_palette_keys.py TAVRIK FIXTURE_VAULT PNG_DIR

The fixture must hold Alpha.md, Beta.md and Delta.md. Exit 77 (skipped) when Xvfb or
python3-xlib is missing, except under CI=true, where that fails.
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
    tavrik, fixture, png_dir = sys.argv[1:]
    os.makedirs(png_dir, exist_ok=True)
    journey = wd.Journey("window_palette_keys")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")

    notes = w.notes
    note_in_front = w.note_in_front

    def settled(region):
        return w.settled(region=region)

    def shot(name):
        return w.screenshot(os.path.join(png_dir, name + ".png"))

    try:
        w.click(w.width * 0.6, w.height * 0.6)
        palette = (w.width // 2 - 250, 36, w.width // 2 + 250, 220)
        rows = (w.width // 2 - 250, 86, w.width // 2 + 250, 220)  # below the field and its caret

        # Ctrl+P, a name, Return: that note is in front.
        w.chord("ctrl+p", 0.4)
        w.type_text("Delta")
        w.chord("Return", 0.6)
        journey.check(note_in_front(" one") == "Delta.md", "Return did not open the note typed in the palette")

        # The arrows move the highlight: Down then Return opens another row than Return alone.
        w.chord("ctrl+p", 0.4)
        w.type_text("a")
        plain = settled(rows)
        shot("palette_rows")
        w.chord("Down", 0.3)
        moved = w.wait_for_change(plain, 2, rows, 10)
        journey.check(moved is not None, "Down did not move the palette's highlight")
        w.chord("Up", 0.3)
        back = wd.wait_for(lambda: w.grab().differs(plain, *rows) < 10, 2)
        if not back:
            shot("palette_after_up")
        journey.check(back, "Up did not bring the highlight back")
        w.chord("Down", 0.3)
        w.chord("Return", 0.6)
        second = note_in_front(" two")
        w.chord("ctrl+p", 0.4)
        w.type_text("a")
        time.sleep(0.3)
        w.chord("Return", 0.6)
        first = note_in_front(" three")
        journey.check(first and second and first != second,
                      f"Down then Return opened {second!r}, Return alone {first!r}")

        # Escape closes the palette; the keys are the note's again. The note was just saved, and
        # a busy machine draws the saved note's properties row a few frames later: wait for it.
        before = settled(palette)
        w.chord("ctrl+p", 0.4)
        journey.check(w.wait_for_change(before, 2, palette, 40) is not None, "Ctrl+P showed no palette")
        w.chord("Escape", 0.5)
        # The closing fades out over a few frames, which a loaded machine draws late.
        if not journey.check(wd.wait_for(lambda: w.grab().differs(before, *palette) < 40, timeout=wd.scaled(3.0)),
                             "Escape left the palette open"):
            shot("palette_after_escape")
        journey.check(note_in_front(" four") == first, "after Escape the keys did not go back to the note")

        # Ctrl+Shift+P runs a command by its name.
        area = (260, 40, w.width - 10, w.height - 30)
        before = settled(area)
        w.chord("ctrl+shift+p", 0.4)
        w.type_text("Split right")
        time.sleep(0.3)
        w.chord("Return", 0.6)
        w.chord("Escape", 0.2)
        journey.check(w.wait_for_change(before, 2, area, 60) is not None, "\u201cSplit right\u201d did not split the area")
        journey.check(not [n for n in notes() if "Split" in n], "the palette made a note instead of running the command")
        shot("split_right")
        w.chord("ctrl+alt+w", 0.5)

        # The keybindings page records a chord for "New note".
        w.chord("ctrl+comma", 0.8)
        w.click(265, 363, pause=0.6)  # "Keybindings" in the settings window's list
        w.click(640, 181, pause=0.3)  # its filter
        w.type_text("New note")
        time.sleep(0.4)
        w.click(915, 299, pause=0.4)  # the first row's chord: the page listens
        w.chord("ctrl+shift+j", 0.6)
        shot("keybindings")
        settings = wd.wait_for_text(w.settings_path(), "new_note", 3) or ""
        journey.check("new_note" in settings, f"the settings file holds no binding for new_note:\n{settings}")
        w.chord("Escape", 0.6)

        had = set(notes())
        w.chord("ctrl+shift+j", 0.6)
        made = wd.wait_for(lambda: set(notes()) - had, 3)
        journey.check(bool(made), "the recorded Ctrl+Shift+J made no note")
        had = set(notes())
        w.chord("ctrl+n", 0.8)
        journey.check(set(notes()) == had, "Ctrl+N still makes a note after it was rebound")
        if journey.failures:
            shot("at_the_end")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    finally:
        w.stop()
    return journey.finish("the palette answered the keyboard, and the recorded chord ran")


if __name__ == "__main__":
    sys.exit(main())
