#!/usr/bin/env python3
"""A folder renamed by another program while a note in it is open: the tab follows the note to
its new place; a text search's hit for it then shows that one tab, and typing and saving write
the note where it is now, with no copy at the old place.

    journey_moved_folder.py TAVRIK FIXTURE_VAULT PNG_OUT

It runs twice: once with nothing typed, once with words typed just before the move (the case
whose autosave once wrote a second copy at the old place). Then an open board's folder is
renamed the same way: its tab follows, and a card made after the move is saved at the new place.

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

WORD = "quixotically"
MARK = " typedafterthemove"
BOARD = {"nodes": [{"id": "start", "type": "text", "text": "Start", "x": -250, "y": -70, "width": 200, "height": 140}],
         "edges": []}


def prepare(w):
    os.makedirs(w.path("Trips"), exist_ok=True)
    with open(w.path("Trips/Lisbon.md"), "w", encoding="utf-8") as f:
        f.write(f"# Lisbon\n\nTrams climb {WORD} up the hill.\n")


def names(root, rel):
    """Whether any state file of the window names rel."""
    for folder in (os.path.join(root.vault, ".tavrik"), root.config):
        for here, _dirs, files in os.walk(folder):
            for name in files:
                try:
                    if rel.encode() in open(os.path.join(here, name), "rb").read():
                        return True
                except OSError:
                    pass
    return False


def search_and_open(w):
    w.chord("ctrl+shift+f", 0.5)
    typed = w.screenshot()
    w.type_text(WORD, 0.05)
    # The corpus is read on a worker: the hits show a frame or more after the last key.
    w.wait_for_change(typed, timeout=6.0)
    w.settled(timeout=6.0)
    w.chord("Return", 0.8)


def run(journey, tavrik, fixture, png_out, typed_before):
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"}, prepare=prepare)
    if not w:
        return False
    with w:
        w.settled()
        search_and_open(w)
        w.settled()
        if typed_before:
            w.chord("ctrl+End", 0.1)
            w.type_text(" typedbeforethemove", 0.02)
        os.rename(w.path("Trips"), w.path("Journeys"))
        followed = wd.wait_for(lambda: names(w, "Journeys/Lisbon.md"), 15.0, 0.2)
        journey.check(followed, "no state file names the note's new place")
        search_and_open(w)
        opened = w.note_in_front(MARK, timeout=6.0)
        journey.check(opened == "Journeys/Lisbon.md", f"the typing landed in {opened!r}")
        w.screenshot(png_out)
        # The typing's own autosave (1 s) has landed once the file holds it; one of a stale tab
        # would have run in the same stage.
        journey.check(wd.wait_for(lambda: MARK in (w.notes().get("Journeys/Lisbon.md") or ""), 15.0, 0.2),
                      "the typing was never saved")
        notes = {k: v for k, v in w.notes().items() if "Lisbon" in k}
        print("files on disk:", notes)
        journey.check(list(notes) == ["Journeys/Lisbon.md"], f"the note's files: {list(notes)}")
        journey.check(not os.path.exists(w.path("Trips")), "the old folder was made again")
        if typed_before:
            journey.check("typedbeforethemove" in notes.get("Journeys/Lisbon.md", ""), "the words typed before the move were lost")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
        notes = {k: v for k, v in w.notes().items() if "Lisbon" in k}
        print("files after quitting:", notes)
        journey.check(list(notes) == ["Journeys/Lisbon.md"], f"after quitting, the note's files: {list(notes)}")
    return True


def double_click(w, x, y):
    w.move_to(x, y)
    for _ in range(2):
        for kind in (X.ButtonPress, X.ButtonRelease):
            xtest.fake_input(w.disp, kind, 1)
            w.disp.sync()
            time.sleep(0.04)


def vault_files(w):
    out = []
    for here, dirs, names_here in os.walk(w.vault):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        out += [os.path.relpath(os.path.join(here, n), w.vault) for n in names_here]
    return sorted(out)


def run_board(journey, tavrik, png_out):
    def prepare(w):
        os.makedirs(w.path("Plans"))
        with open(w.path("Plans/Plan.canvas"), "w", encoding="utf-8") as f:
            json.dump(BOARD, f)

    def board_text(rel):
        try:
            with open(w.path(rel), encoding="utf-8") as f:
                return f.read()
        except OSError:
            return ""

    w = journey.start(tavrik, None, settings={"welcome_seen": "true", "autosave_delay": "1", "motion": "off"},
                      env={"TAVRIK_PERF": "0"}, prepare=prepare)
    if not w:
        return False
    with w:
        board_area = (260, 40, w.width, w.height - 40)
        rows = wd.tree_rows(w.settled(timeout=5.0))
        if not journey.check(rows, "the tree shows no rows"):
            return True
        w.click(rows[0][1] + 40, rows[0][0])  # the folder opens
        rows = wd.tree_rows(w.settled(timeout=3.0))
        if not journey.check(len(rows) >= 2, f"the opened folder shows no board: rows {rows}"):
            return True
        shown = w.grab()
        w.click(rows[1][1] + 40, rows[1][0])
        journey.check(w.wait_for_change(shown, timeout=wd.scaled(6.0), region=board_area), "the board did not open")
        w.settled(timeout=3.0, region=board_area)
        journey.check(wd.wait_for(lambda: names(w, "Plans/Plan.canvas"), wd.scaled(10.0), 0.2),
                      "the session never named the open board")
        os.rename(w.path("Plans"), w.path("Projects"))
        journey.check(wd.wait_for(lambda: names(w, "Projects/Plan.canvas"), wd.scaled(15.0), 0.2),
                      "no state file names the board's new place")
        # A double click on empty space makes a card, open for typing; Escape ends typing.
        w.settled(timeout=3.0, region=board_area)
        double_click(w, (board_area[0] + board_area[2]) // 2 + 150, (board_area[1] + board_area[3]) // 2 + 150)
        w.drawn()
        w.type_text("Moved card")
        w.keyed("Escape")
        w.keyed("ctrl+s")
        saved = wd.wait_for(lambda: "Moved card" in board_text("Projects/Plan.canvas"), wd.scaled(10.0), 0.2)
        journey.check(saved, f"the card never reached Projects/Plan.canvas: {board_text('Projects/Plan.canvas')!r}")
        w.screenshot(png_out)
        rows = wd.tree_rows(w.settled(timeout=3.0, region=(0, 80, 258, w.height - 40)))
        journey.check(len(rows) >= 2, f"the renamed folder shows closed: tree rows {rows}")
        journey.check(vault_files(w) == ["Projects/Plan.canvas"], f"the vault's files: {vault_files(w)}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
        journey.check(vault_files(w) == ["Projects/Plan.canvas"], f"after quitting, the vault's files: {vault_files(w)}")
        journey.check("Moved card" in board_text("Projects/Plan.canvas"), "after quitting, the card is gone")
    return True


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_moved_folder")
    for typed_before in (False, True):
        if not run(journey, tavrik, fixture, png_out, typed_before):
            return journey.finish("")
    if not run_board(journey, tavrik, png_out.replace(".png", "_board.png")):
        return journey.finish("")
    return journey.finish("the tabs followed their moved folders: the search's hit wrote the note at its new place, "
                          "and the board's new card was saved at its own")


if __name__ == "__main__":
    sys.exit(main())
