#!/usr/bin/env python3
"""Quitting while the vault's folder is gone, through the quit dialog's own choices: starts
tavrik on a copy of a fixture vault under a virtual X server, types into the open note, moves
the vault's folder somewhere it isn't looked for, and presses the title bar's close button. The
dialog offers "Find the folder" and "Save them elsewhere"; Enter finds a folder that isn't the
vault (the system's file dialog a stand-in zenity), which leaves both choices offered, and the
dialog's "Save them elsewhere" then writes the note with every word into a rescue folder, which
opens as the vault. Once that is saved, the text kept under the configuration home goes.
Then with the vault there and its note made read-only while typed into: the close button's
dialog offers "Save them elsewhere" too, which writes the note with every word into a rescue
folder and has its tab follow it there; the window then quits cleanly, nothing left kept. (Run
as root, tavrik runs without the right to write past a file's mode.)

    journey_gone_vault_quit.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import glob
import os
import stat
import sys
import tempfile
import shutil

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

WORDS = (" typed before it went", " and after")
GONE = "notices: The vault's folder is gone"


def answering_zenity(folder, answer_file):
    """A zenity that answers each file dialog with the path the journey last wrote to `answer_file`."""
    bin_dir = os.path.join(folder, "bin")
    os.makedirs(bin_dir)
    script = os.path.join(bin_dir, "zenity")
    with open(script, "w", encoding="utf-8") as f:
        f.write("#!/bin/sh\ncat '" + answer_file + "'\n")
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    return dict(PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))


def press_save_elsewhere(journey, w, shot):
    """The quit dialog's "Save them elsewhere", left of its red "Quit anyway"."""
    quit_anyway = wd.lowest_button(shot, wd.danger)
    journey.check(quit_anyway is not None, "the quit dialog shows no \"Quit anyway\"")
    if quit_anyway:
        _, y = wd.middle(quit_anyway)
        w.click(quit_anyway[0] - 8 - 60, y)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_gone_vault_quit")
    work = tempfile.mkdtemp(prefix="tavrik-gone-quit-")
    answer = os.path.join(work, "answer")
    stranger = os.path.join(work, "Stranger")
    rescue = os.path.join(work, "Rescue")
    os.makedirs(os.path.join(stranger, ".tavrik"))
    os.makedirs(rescue)
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"},
                      env=answering_zenity(work, answer))
    if not w:
        return journey.finish("")

    def ask_to_quit():
        before = w.log_text().count("while quitting")
        w.click(w.width - 24, 19)
        asked = wd.wait_for(lambda: w.log_text().count("while quitting") > before, 10.0, 0.2)
        journey.check(asked, "the close button didn't say the note couldn't be saved")
        return w.settled()

    with w:
        moved = os.path.join(work, "Away", "vault")
        os.makedirs(os.path.dirname(moved))
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(WORDS[0], 0.02)
        os.rename(w.vault, moved)
        journey.check(wd.wait_for(lambda: GONE in w.log_text(), 10.0, 0.2), "no notice said the folder is gone")
        w.type_text(WORDS[1], 0.02)

        # Enter is the dialog's "Find the folder": the folder picked isn't the vault.
        with open(answer, "w", encoding="utf-8") as f:
            f.write(stranger + "\n")
        ask_to_quit()
        w.chord("Return", 0.3)
        offered = wd.wait_for(lambda: w.log_text().count(GONE) >= 2, 10.0, 0.2)
        journey.check(offered, "after a wrong folder the choices were no longer offered")
        journey.check(w.running() and w.on_screen(), "finding a wrong folder quit")

        # The dialog's "Save them elsewhere", left of its red "Quit anyway".
        with open(answer, "w", encoding="utf-8") as f:
            f.write(rescue + "\n")
        shot = ask_to_quit()
        shot.save(png_out)
        press_save_elsewhere(journey, w, shot)
        saved = wd.wait_for_text(os.path.join(rescue, "Welcome.md"), WORDS[1].strip(), 15.0) or ""
        journey.check("".join(WORDS) in saved, f"the rescued note lacks words typed: {saved!r}")
        journey.check(wd.wait_for(lambda: "Opened vault Rescue" in w.log_text(), 10.0, 0.2),
                      "the rescue folder did not open as the vault")
        kept = os.path.join(w.config, "tavrik", "unsaved")
        gone = wd.wait_for(lambda: not glob.glob(os.path.join(kept, "vault *")), 15.0, 0.2)
        journey.check(gone, f"the kept text stayed after the note was saved: {glob.glob(os.path.join(kept, '*'))}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
        journey.check(not os.path.exists(w.vault), "the vault's folder was made again")
        journey.check(os.listdir(stranger) == [".tavrik"], "the wrong folder was written to")
        if journey.failures:
            print(w.log_text()[-4000:], file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    unwritable_note(journey, tavrik, fixture, png_out)
    return journey.finish("the quit dialog's choices: a wrong folder keeps them, saving elsewhere keeps every word")


def unwritable_note(journey, tavrik, fixture, png_out):
    work = tempfile.mkdtemp(prefix="tavrik-unwritable-quit-")
    rescue = os.path.join(work, "Rescue")
    os.makedirs(rescue)
    runs = wd.bound_by_file_modes(tavrik, work)
    journey.check(runs is not None, "run as root, but no setpriv to run tavrik without its override rights")
    if not runs:
        return
    w = journey.start(runs, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"},
                      env=wd.stand_in_zenity(work, rescue))
    if not w:
        return
    with w:
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(WORDS[0], 0.02)
        os.chmod(w.path("Welcome.md"), 0o444)
        w.type_text(WORDS[1], 0.02)
        typed = "".join(WORDS)
        kept = os.path.join(w.config, "tavrik", "unsaved", "vault *", "Welcome.md")
        # The autosave fails, and the text is kept meanwhile.
        landed = wd.wait_for(lambda: any(typed in (wd.read_text(p) or "") for p in glob.glob(kept)), wd.scaled(10.0), 0.2)
        journey.check(landed, "the note that can't be written wasn't kept")
        w.click(w.width - 24, 19)
        asked = wd.wait_for(lambda: "while quitting" in w.log_text(), 10.0, 0.2)
        journey.check(asked, "the close button didn't say the note couldn't be saved")
        shot = w.settled()
        shot.save(png_out.replace(".png", "_unwritable.png"))
        press_save_elsewhere(journey, w, shot)
        saved = wd.wait_for_text(os.path.join(rescue, "Welcome.md"), WORDS[1].strip(), 15.0) or ""
        journey.check(typed in saved, f"the rescued note lacks words typed: {saved!r}")
        journey.check(w.running() and w.on_screen(), "saving elsewhere quit")
        gone = wd.wait_for(lambda: not glob.glob(kept), 10.0, 0.2)
        journey.check(gone, "the kept text stayed after the note was saved elsewhere")
        os.chmod(w.path("Welcome.md"), 0o644)
        journey.check(WORDS[1] not in (wd.read_text(w.path("Welcome.md")) or ""), "the read-only note was written")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
        if journey.failures:
            print(w.log_text()[-4000:], file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
