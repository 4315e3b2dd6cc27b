#!/usr/bin/env python3
"""A stranger's first day, in the real window: a caret left on line 22 of a note comes back
there after a restart, as does the tab of a file opened from outside the vault, and a folder of notes is chosen in the app's own picker by typing its
path, with one Return (the list follows the typed path). No desktop file chooser answers (no
session bus, neither zenity nor kdialog on PATH).

    journey_first_day.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_second_starts import second_start  # noqa: E402

MARKER = "qqcaretqq"
OUTSIDE_MARKER = "qqoutsideqq"
LINES = [f"Line {i}" for i in range(1, 41)]


def prepare(w):
    with open(os.path.join(w.vault, "Long.md"), "w", encoding="utf-8") as f:
        f.write("\n".join(LINES) + "\n")
    garden = os.path.join(w.work, "elsewhere", "Garden")
    os.makedirs(garden)
    with open(os.path.join(garden, "Roses.md"), "w", encoding="utf-8") as f:
        f.write("# Roses\n\nPruned in March.\n")
    with open(os.path.join(w.work, "elsewhere", "Loose.md"), "w", encoding="utf-8") as f:
        f.write("# Loose\n\nWritten elsewhere.\n")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_first_day")
    env = {"PATH": "/nonexistent-bin"}
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare, env=env)
    if not w:
        return journey.finish("")
    work = w.work
    w.tavrik = os.path.abspath(tavrik)
    outside = os.path.join(work, "elsewhere", "Loose.md")
    try:
        w.settled()
        # A file from outside the vault, handed to the running window as a file manager would.
        status, err = second_start(w, [outside], work)
        journey.check(status == 0, f"handing the outside file over ended with {status}: {err}")
        w.settled(wd.scaled(3.0))
        w.chord("ctrl+p", 0.4)
        w.type_text("Long")
        w.settled(wd.scaled(3.0))
        w.chord("Return", 0.8)
        w.chord("ctrl+Home", 0.2)
        for _ in range(21):
            w.chord("Down", 0.05)
        w.chord("End", 0.2)
        w.settled()
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
        workspace = wd.read_text(os.path.join(w.vault, ".tavrik", "workspace")) or ""
        journey.check("caret\t" in workspace, "the workspace keeps no caret:\n" + workspace)
        journey.check(outside not in workspace, "the vault's workspace names the outside file:\n" + workspace)
        session = wd.read_text(os.path.join(w.config, "tavrik", "session")) or ""
        journey.check("outside_tab\t" in session and outside in session,
                      "the session keeps no tab of the outside file:\n" + session)
    finally:
        w.stop(keep=True)

    # Started again on the same vault, home and configuration: the caret is where it was left.
    w = journey.start(tavrik, None, env=env, work=work)
    if not w:
        return journey.finish("")
    with w:
        w.settled()
        w.type_text(MARKER)
        time.sleep(0.3)
        w.chord("ctrl+s", 0.4)
        long_note = os.path.join(w.vault, "Long.md")
        text = wd.wait_for_text(long_note, MARKER, timeout=8.0) or ""
        lines = (wd.note_body(text) or text).split("\n")
        at = next((i + 1 for i, line in enumerate(lines) if MARKER in line), None)
        journey.check(at is not None and lines[at - 1] == "Line 22" + MARKER,
                      f"the caret did not come back to line 22: typed on line {at}: {lines[at - 1] if at else text!r}")

        # The outside file's tab is back where it stood, before the long note's: Ctrl+Shift+Tab
        # shows it, and typing there saves into the file where it lies.
        w.chord("ctrl+shift+Tab", 0.4)
        w.settled()
        w.chord("ctrl+End", 0.1)
        w.type_text(OUTSIDE_MARKER)
        w.settled()
        w.chord("ctrl+s", 0.4)
        loose = wd.wait_for_text(outside, OUTSIDE_MARKER, timeout=8.0) or ""
        journey.check(OUTSIDE_MARKER in loose and "Written elsewhere." in loose,
                      f"the outside file's tab did not come back after the restart: {loose!r}")
        journey.check(MARKER not in loose, "the typing meant for the outside file went elsewhere")

        # The own picker: the path typed, one Return chooses that folder.
        cx, cy = w.width // 2, w.height // 2

        def picker_open():
            shot = w.grab()
            lit = [1 for y in range(cy + 186, cy + 208, 3) for x in range(cx + 200, cx + 280, 4) if wd.accent(shot.pixel(x, y))]
            return len(lit) > 60
        w.chord("ctrl+shift+o", 0.6)
        journey.check(wd.wait_for(picker_open, 4), "Ctrl+Shift+O showed no picker")
        garden = os.path.join(w.work, "elsewhere", "Garden")
        w.chord("ctrl+a", 0.2)
        w.type_text(garden)
        w.settled(wd.scaled(3.0))
        w.screenshot(png_out)
        w.chord("Return", 0.8)
        journey.check(wd.wait_for(lambda: not picker_open(), 4), "one Return on a typed folder did not choose it")
        w.settled()
        w.chord("ctrl+n", 0.6)
        w.type_text("chosen by its path")
        w.chord("ctrl+s", 0.3)
        made = wd.wait_for(lambda: [n for n in os.listdir(garden) if n.endswith(".md") and n != "Roses.md"], 6)
        journey.check(made, f"no new note in the typed folder: {os.listdir(garden)}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    return journey.finish("the caret came back to line 22 and the outside file's tab after a restart, and a typed folder path was chosen with one Return")


if __name__ == "__main__":
    sys.exit(main())
