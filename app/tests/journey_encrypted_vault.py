#!/usr/bin/env python3
"""An encrypted vault from the real window: "New encrypted vault" with a passphrase, a note
typed and saved, the window closed; the vault file on disk holds none of the note's words. A
second window unlocks it with "Open an encrypted vault" and the passphrase, shows the note as it
was written, and on the General page of Settings turns on "Open without asking on this
computer" and changes the passphrase. A third window unlocks it with the new passphrase, shows
the note again and turns "Open without asking" off.

Then the vault is the session's: the next starts name no vault on the command line and ask for
its passphrase. A window closed at that prompt, and one where a wrong passphrase was tried and
the prompt cancelled, both leave it in the session; the start after them unlocks it with
"Open without asking on this computer" turned on in the prompt, which the General page of
Settings then shows on. With the vault's file moved away, the next start says the encrypted vault
is gone, makes nothing at its path and keeps it in the session.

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


# The Unlock prompt's "Open without asking on this computer" switch, from the window's middle.
PROMPT_KEEP = (159, 25)
# The General page's "Open without asking on this computer" switch.
GENERAL_KEEP = (915, 312, 957, 336)


def keep_shown_on(w):
    """Whether the General page shows "Open without asking on this computer" on."""
    return any(wd.accent(c) for c in w.settled().colours_in(*GENERAL_KEEP, step=1))


def open_general_page(w):
    w.click(178, 60, pause=1.0)                    # the sidebar's settings button
    w.click(264, 161, pause=0.8)                   # "General"


def turn_keep_off(journey, w, vault_file):
    """Settings, General: the key kept since the second window is let go of, so that only the
    prompt's own switch can turn it on again."""
    open_general_page(w)
    if not journey.check(keep_shown_on(w), "the key kept from the General page doesn't show as kept"):
        return
    sealed = open(vault_file, "rb").read()
    w.click(935, 324, pause=0.8)
    journey.check(wd.wait_for(lambda: open(vault_file, "rb").read() != sealed, 10.0, 0.2),
                  "letting go of the kept key didn't write the vault again")
    journey.check(not keep_shown_on(w), "the keep switch didn't turn off")


def session_vault(w):
    """The vault the session file names, or None."""
    text = wd.read_text(os.path.join(w.config, "tavrik", "session")) or ""
    for line in text.splitlines():
        key, _, value = line.partition("\t")
        if key == "vault":
            return value
    return None


def start_from_session(journey, tavrik, work, env):
    """Starts again on an earlier window's configuration with no vault on the command line (the
    driver's vault folder taken away), so the session's vault is the one opened."""
    return journey.start(tavrik, None, env=env, work=work,
                         prepare=lambda w: shutil.rmtree(w.vault, ignore_errors=True))


def opened_again(w, before, timeout=30.0):
    """Waits for one more "Opened vault Secret.tvault" than `before` in the log."""
    return wd.wait_for(lambda: w.log_text().count("Opened vault Secret.tvault") > before, timeout, 0.2)


def session_prompts(journey, tavrik, work, env, vault_file, written, png_folder):
    """The session's locked vault: kept by a window closed at its prompt and by one where a wrong
    passphrase was tried and the prompt cancelled; then unlocked, kept on this computer."""
    w = start_from_session(journey, tavrik, work, env)
    if not w:
        return
    try:
        w.settled()
        status = w.close()
        journey.check(status == 0, f"the window closed at the prompt quit with {status}: {w.stderr_text()[-1500:]}")
    finally:
        w.stop(keep=True)
    journey.check(session_vault(w) == vault_file,
                  f"closing the window at the prompt took the vault out of the session: {session_vault(w)!r}")

    w = start_from_session(journey, tavrik, work, env)
    if not w:
        return
    try:
        told = w.log_text().count("the passphrase is wrong")
        w.settled()
        w.type_text("not the passphrase")
        w.chord("Return")
        journey.check(wd.wait_for(lambda: w.log_text().count("the passphrase is wrong") > told, 30.0, 0.2),
                      "the session's vault didn't ask for its passphrase at the start, or took a wrong one")
        time.sleep(0.5)
        w.chord("Escape", 0.5)
        status = w.close()
        journey.check(status == 0, f"the window cancelled at the prompt quit with {status}: {w.stderr_text()[-1500:]}")
    finally:
        w.stop(keep=True)
    journey.check(session_vault(w) == vault_file,
                  f"a wrong passphrase and Cancel took the vault out of the session: {session_vault(w)!r}")

    w = start_from_session(journey, tavrik, work, env)
    if not w:
        return
    try:
        before = w.log_text().count("Opened vault Secret.tvault")
        w.settled()
        w.type_text(NEW_PASSPHRASE)
        w.click(w.width // 2 + PROMPT_KEEP[0], w.height // 2 + PROMPT_KEEP[1], pause=0.5)
        w.chord("Return")
        if journey.check(opened_again(w, before), "the session's vault didn't open at the third start"):
            time.sleep(0.5)
            shown = w.settled()
            shown.save(os.path.join(png_folder, "encrypted_vault_from_session.png"))
            if written:
                journey.check(shown.differs(written, *SECOND_LINE, step=1) < 40,
                              "the vault the session brought back doesn't show the note")
            open_general_page(w)
            journey.check(keep_shown_on(w),
                          "the prompt's \"Open without asking\" didn't keep the key: the General page shows it off")
        status = w.close()
        journey.check(status == 0, f"the window unlocked from the session quit with {status}: {w.stderr_text()[-1500:]}")
    finally:
        w.stop(keep=True)


def session_vault_gone(journey, tavrik, work, env, vault_file, png_folder):
    """The session's vault file moved away before a start: the window says the encrypted vault is
    gone, opens nothing and makes nothing at its path, and the session still names it."""
    moved = vault_file + ".away"
    os.rename(vault_file, moved)
    logs = os.path.join(work, "config", "tavrik", "logs")
    before = "".join(wd.read_text(os.path.join(logs, f)) or "" for f in sorted(os.listdir(logs))) \
        if os.path.isdir(logs) else ""
    earlier = before.count("notices: The encrypted vault is gone")
    opened_before = before.count("Opened vault")
    try:
        w = start_from_session(journey, tavrik, work, env)
        if not w:
            return
        try:
            told = wd.wait_for(lambda: w.log_text().count("notices: The encrypted vault is gone") > earlier, 30.0, 0.2)
            if not journey.check(told, "no notice said the session's encrypted vault is gone"):
                w.screenshot(os.path.join(png_folder, "encrypted_vault_gone_failed.png"))
            journey.check(not os.path.lexists(vault_file),
                          "something was made at the missing vault's path")
            journey.check(w.log_text().count("Opened vault") == opened_before, "a vault opened in place of the missing one")
            status = w.close()
            journey.check(status == 0, f"the window without its vault quit with {status}: {w.stderr_text()[-1500:]}")
            journey.check(session_vault(w) == vault_file,
                          f"a start without the vault's file took it out of the session: {session_vault(w)!r}")
            journey.check(not os.path.lexists(vault_file), "quitting made something at the missing vault's path")
        finally:
            w.stop(keep=True)
    finally:
        if not os.path.lexists(vault_file):
            os.rename(moved, vault_file)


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
            rekeyed = False
            try:
                rekeyed = unlock(journey, w, NEW_PASSPHRASE, written,
                                 os.path.join(png_folder, "encrypted_vault_rekeyed.png"))
                if rekeyed:
                    turn_keep_off(journey, w, vault_file)
                status = w.close()
                journey.check(status == 0, f"the third window quit with {status}: {w.stderr_text()[-1500:]}")
            finally:
                w.stop(keep=True)
            try:
                if rekeyed:
                    session_prompts(journey, tavrik, w.work, env, vault_file, written, png_folder)
                    session_vault_gone(journey, tavrik, w.work, env, vault_file, png_folder)
            finally:
                shutil.rmtree(w.work, ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return journey.finish("made an encrypted vault, wrote a note, unlocked it, changed its passphrase from "
                          "Settings and unlocked it with the new one; the session kept it locked through a "
                          "window closed at its prompt and a wrong passphrase cancelled, then unlocked it and "
                          "kept its key; with the file moved away a start said so and made nothing in its place")


if __name__ == "__main__":
    sys.exit(main())
