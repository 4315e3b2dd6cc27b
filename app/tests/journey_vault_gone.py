#!/usr/bin/env python3
"""The vault's folder renamed and then deleted while a note is typed into: starts tavrik on a
copy of a fixture vault under a virtual X server, types into the open note, renames the vault's
folder, types more, deletes the renamed folder and types again. The window says the folder is
gone, never makes it again, stays open when its title bar's close button is pressed with the note
unsaved, and its notice's "Save them elsewhere" (the system's file dialog a
stand-in zenity that answers with a rescue folder) writes the note with every word typed into
that folder, which then opens as the vault.

    journey_vault_gone.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

WORDS = (" first words", " typed after the rename", " typed after the deletion")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_vault_gone")
    work = tempfile.mkdtemp(prefix="tavrik-gone-")
    rescue = os.path.join(work, "Rescue")
    os.makedirs(rescue)
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"},
                      env=wd.stand_in_zenity(work, rescue))
    if not w:
        return journey.finish("")
    with w:
        renamed = w.vault + " renamed"
        original = wd.read_text(w.path("Welcome.md"))
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(WORDS[0], 0.02)
        os.rename(w.vault, renamed)
        w.type_text(WORDS[1], 0.02)
        told = wd.wait_for(lambda: "The vault's folder is gone" in w.log_text(), 10.0, 0.2)
        journey.check(told, "no notice said the vault's folder is gone")
        shutil.rmtree(renamed)
        w.type_text(WORDS[2], 0.02)
        # A save asked for is refused, and says so.
        w.chord("ctrl+s", 0.3)
        shot = w.settled()
        w.screenshot(png_out)
        journey.check(not os.path.exists(w.vault), "the vault's folder was made again")
        journey.check(not os.path.exists(renamed), "the renamed folder was made again")
        journey.check(w.log_text().count("notices: The vault's folder is gone") == 1, "the folder's going was told more than once")

        # The title bar's close button with a note it can't save: the window stays, asking,
        # rather than quitting without the words (the close button at the top right).
        w.click(w.width - 24, 19)
        asked = wd.wait_for(lambda: "while quitting" in w.log_text(), 10.0, 0.2)
        journey.check(asked, "the close button didn't say the note couldn't be saved")
        journey.check(w.running() and w.on_screen(), "the close button quit without the unsaved words")
        w.chord("Escape", 0.3)  # "Cancel"

        # "Save them elsewhere": the notice's right-hand button.
        w.click(w.width - 120, w.height - 64)
        saved = wd.wait_for_text(os.path.join(rescue, "Welcome.md"), WORDS[2].strip(), 15.0) or ""
        journey.check("".join(WORDS) in saved, f"the rescued note lacks words typed: {saved!r}")
        for line in original.splitlines():
            journey.check(line in saved, f"the rescued note lost its line {line!r}")
        journey.check(wd.wait_for(lambda: "Opened vault Rescue" in w.log_text(), 10.0, 0.2),
                      "the rescue folder did not open as the vault")
        w.settled().save(png_out.replace(".png", "_rescued.png"))
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
        journey.check(not os.path.exists(w.vault), "the vault's folder was made again by the time it quit")
        journey.check(not os.path.exists(renamed), "the renamed folder was made again by the time it quit")
        if journey.failures:
            print(w.log_text()[-4000:], file=sys.stderr)
            print(shot is None, file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    return journey.finish("the vault's folder renamed, then deleted: nothing made again, every word saved where asked")


if __name__ == "__main__":
    sys.exit(main())
