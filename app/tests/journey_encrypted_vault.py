#!/usr/bin/env python3
"""An encrypted vault from the real window: "New encrypted vault" with a passphrase, a note
typed and saved, the window closed; the vault file on disk holds none of the note's words. A
second window unlocks it with "Open an encrypted vault" and the passphrase, shows the note as it
was written, and on the General page of Settings turns on "Open without asking on this
computer" and changes the passphrase. A third window unlocks it with the new passphrase and
shows the note again.

The system's file dialog is zenity: a stand-in zenity first on PATH answers with the vault's
path, as a person picking that file would.

    journey_encrypted_vault.py TAVRIK PNG_FOLDER

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import stand_in_zenity  # noqa: E402

PASSPHRASE = "correct horse"
NEW_PASSPHRASE = "battery staple"
WORDS = ("Hidden plans", "the treasure is buried")
SETTINGS = {"welcome_seen": "true", "autosave_delay": "1"}


def run_command(w, label):
    """Runs a command from the palette by its label."""
    w.click(w.width // 2, 20, pause=0.5)
    w.type_text(">" + label)
    time.sleep(0.6)
    w.chord("Return", 0.8)


def opened(w, name, timeout=30.0):
    """Waits for the log's line that the vault opened (the key is derived slowly on purpose)."""
    return wd.wait_for(lambda: f"Opened vault {name}" in w.log_text(), timeout, 0.2)


# The note's second line, left of where the caret ends up after typing it (the row of its
# descenders left out: its shading may still change while a frame settles).
SECOND_LINE = (345, 165, 480, 179)


def unlock(journey, w, passphrase, written, png):
    """Opens the vault with the passphrase and checks it shows the note as it was written."""
    before = w.grab()
    run_command(w, "Open an encrypted vault")
    journey.check(w.wait_for_change(before, 5.0), "no unlock dialog came up")
    time.sleep(0.3)
    w.type_text(passphrase)
    w.chord("Return")
    if not journey.check(opened(w, "Secret.tvault"), f"the encrypted vault didn't open with {passphrase!r}"):
        return False
    time.sleep(0.5)
    shown = w.settled()
    shown.save(png)
    if written:
        journey.check(shown.colours_in(*SECOND_LINE) != {shown.pixel(*SECOND_LINE[:2])}
                      and shown.differs(written, *SECOND_LINE, step=1) < 40,
                      "the unlocked vault doesn't show the note as it was written")
    return True


def change_passphrase(journey, w, vault_file):
    """Settings, General: "Open without asking on this computer" turns on and keeps the key in
    the vault file; then "Passphrase": the new one twice, "Change it"; the vault file is written
    again under it."""
    cx, cy = w.width // 2, w.height // 2
    w.click(178, 60, pause=1.0)                    # the sidebar's settings button
    w.click(264, 161, pause=0.8)                   # "General"
    sealed = open(vault_file, "rb").read()
    before = w.settled()
    w.click(935, 324, pause=0.8)                   # the "Open without asking" switch
    switch = (915, 312, 957, 336)
    journey.check(w.settled().differs(before, *switch, step=1) > 20, "the keep switch didn't turn on")
    journey.check(wd.wait_for(lambda: open(vault_file, "rb").read() != sealed, 10.0, 0.2),
                  "keeping the key on this computer didn't write the vault again")
    sealed = open(vault_file, "rb").read()
    before = w.grab()
    w.click(909, 260)                              # the "Passphrase" row's "Change…"
    if not journey.check(w.wait_for_change(before, 5.0), "the General page offers no passphrase change"):
        return
    time.sleep(0.3)
    w.type_text(NEW_PASSPHRASE)                    # the first field has the keyboard
    w.click(cx - 30, cy + 23)                      # "The same again"
    w.type_text(NEW_PASSPHRASE)
    w.click(cx + 136, cy + 77)                     # "Change it"
    journey.check(wd.wait_for(lambda: open(vault_file, "rb").read() != sealed, 30.0, 0.2),
                  "changing the passphrase didn't write the vault again")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_folder = sys.argv[1:]
    journey = wd.Journey("journey_encrypted_vault")
    work = tempfile.mkdtemp(prefix="tavrik-sealed-")
    vault_file = os.path.join(work, "Secret.tvault")
    env = stand_in_zenity(work, vault_file)
    written = None
    try:
        # Making the vault and a note in it.
        w = journey.start(tavrik, None, settings=SETTINGS, env=env)
        if not w:
            return journey.finish("")
        try:
            cx, cy = w.width // 2, w.height // 2
            before = w.grab()
            run_command(w, "New encrypted vault")
            journey.check(w.wait_for_change(before, 5.0), "no passphrase dialog came up")
            time.sleep(0.3)
            w.type_text(PASSPHRASE)           # the first field has the keyboard
            w.click(cx - 10, cy - 3)          # "The same again"
            w.type_text(PASSPHRASE)
            w.click(cx + 135, cy + 90)        # "Make it"
            if journey.check(opened(w, "Secret.tvault"), "the new encrypted vault didn't open"):
                w.chord("ctrl+n", 1.0)
                w.type_text(WORDS[0] + "\n" + WORDS[1])
                time.sleep(0.3)
                w.chord("ctrl+s", 1.5)
                written = w.settled()
                written.save(os.path.join(png_folder, "encrypted_vault_written.png"))
            status = w.close()
            journey.check(status == 0, f"the first window quit with {status}: {w.stderr_text()[-1500:]}")
        finally:
            w.stop()

        data = open(vault_file, "rb").read() if os.path.exists(vault_file) else None
        if journey.check(data is not None, "no vault file was written"):
            for word in WORDS + ("Untitled",):
                journey.check(word.encode() not in data, f"the vault file holds {word!r} in the clear")

        # Unlocking it again in a new window.
        w = journey.start(tavrik, None, settings=SETTINGS, env=env)
        if not w:
            return journey.finish("")
        changed = False
        try:
            if unlock(journey, w, PASSPHRASE, written, os.path.join(png_folder, "encrypted_vault_unlocked.png")):
                change_passphrase(journey, w, vault_file)
                changed = True
            status = w.close()
            journey.check(status == 0, f"the second window quit with {status}: {w.stderr_text()[-1500:]}")
        finally:
            w.stop()

        # The new passphrase opens it in a third window.
        if changed:
            w = journey.start(tavrik, None, settings=SETTINGS, env=env)
            if not w:
                return journey.finish("")
            try:
                unlock(journey, w, NEW_PASSPHRASE, written, os.path.join(png_folder, "encrypted_vault_rekeyed.png"))
                status = w.close()
                journey.check(status == 0, f"the third window quit with {status}: {w.stderr_text()[-1500:]}")
            finally:
                w.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return journey.finish("made an encrypted vault, wrote a note, unlocked it, changed its passphrase from "
                          "Settings and unlocked it with the new one")


if __name__ == "__main__":
    sys.exit(main())
