#!/usr/bin/env python3
"""A board in the real window: opened from the file tree, a card added with a double click and
typed in (the status bar saying the change is not yet saved, then that it is), dragged, two
cards joined by dragging from a card's edge, the arrow taken back with Ctrl+Z, joined again by
a drag from a handle's place outside the card with the pointer never over it, a box selection
and Ctrl+A each deleted; the board file on disk is read after each autosave (the other
program's key kept) and the screenshot shows the cards where the board puts them.

    journey_boards.py TAVRIK FIXTURE_VAULT PNG_FOLDER

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import X  # noqa: E402

try:
    from Xlib.ext import xtest
except ImportError:
    wd.missing("python3-xlib")


def press(w, button=1):
    xtest.fake_input(w.disp, X.ButtonPress, button)
    w.disp.sync()
    time.sleep(0.04)


def release(w, button=1):
    xtest.fake_input(w.disp, X.ButtonRelease, button)
    w.disp.sync()
    time.sleep(0.04)


def double_click(w, x, y):
    w.move_to(x, y)
    for _ in range(2):
        press(w)
        release(w)
    time.sleep(0.4)


def drag(w, start, end, steps=8):
    w.move_to(*start)
    press(w)
    time.sleep(0.15)
    for i in range(1, steps + 1):
        w.move_to(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
    time.sleep(0.15)
    release(w)
    time.sleep(0.3)


def board_on_disk(w):
    try:
        with open(w.path("Plan.canvas"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return None


def wait_for_board(w, test, timeout=8.0):
    return wd.wait_for(lambda: (lambda b: b if b and test(b) else None)(board_on_disk(w)), wd.scaled(timeout), 0.2)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_folder = sys.argv[1:]
    journey = wd.Journey("journey_boards")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"})
    if not w:
        return journey.finish("")
    try:
        # The tree's second row is the board; it opens fitted, centred on its two cards. A
        # loaded machine may take the first click before the tree does: click again then.
        before = w.settled(timeout=5.0)
        w.click(65, 158)
        if not w.wait_for_change(before, timeout=4.0, region=(260, 40, w.width, 735)):
            w.click(65, 158)
        # The board drawn and fitted before anything is pressed on it.
        w.settled(wd.scaled(3.0), (260, 40, w.width, 735))
        # The board area runs from x 260 to the window's right edge and from y 73 to 735: its
        # middle (720, 404) shows the world point (80, 0), at zoom 1.
        def screen(wx, wy):
            return 720 + wx - 80, 404 + wy

        # The status bar's save state at its right end, as the unchanged board shows it.
        save_state = (w.width - 150, w.height - 24, w.width - 4, w.height - 2)
        saved_look = w.grab()

        # A double click on empty space makes a card there, open for typing; Escape ends typing.
        # While the change waits for the autosave the status bar says so, as the tab's dot does.
        double_click(w, *screen(80, 200))
        w.type_text("Hello")
        journey.check(wd.wait_for(lambda: w.grab().differs(saved_look, *save_state) > 0, 0.8, 0.05),
                      "the status bar did not show the board's unsaved change")
        w.type_text(" board")
        w.chord("Escape", 0.4)
        made = wait_for_board(w, lambda b: any(n.get("text") == "Hello board" for n in b.get("nodes", [])))
        journey.check(made, "the typed card never reached Plan.canvas: %r" % board_on_disk(w))
        journey.check(wd.wait_for(lambda: w.grab().differs(saved_look, *save_state) == 0, wd.scaled(3.0), 0.1),
                      "once the board was saved the status bar did not say so again")
        if made:
            card = next(n for n in made["nodes"] if n.get("text") == "Hello board")
            journey.check((card["x"], card["y"], card["width"], card["height"]) == (-50, 130, 260, 140),
                          "the new card is not 260 x 140 centred on the double click: %r" % card)
            journey.check(made.get("theirKey") == {"kept": True}, "the file's own key was lost: %r" % made)

        # Dragging the card moves it by the pointer's way.
        drag(w, screen(80, 200), screen(-20, 240))
        moved = wait_for_board(w, lambda b: any(n.get("text") == "Hello board" and n["x"] == -150 and n["y"] == 170
                                                 for n in b.get("nodes", [])))
        journey.check(moved, "the dragged card did not move by (-100, 40): %r" % board_on_disk(w))

        # From the start card's right edge onto the goal card: one arrow, right side to left side.
        drag(w, screen(-40, 0), screen(215, 0))
        joined = wait_for_board(w, lambda b: len(b.get("edges", [])) == 1)
        if journey.check(joined, "no arrow reached Plan.canvas: %r" % board_on_disk(w)):
            edge = joined["edges"][0]
            journey.check((edge["fromNode"], edge.get("fromSide"), edge["toNode"], edge.get("toSide"))
                          == ("start", "right", "goal", "left"), "the arrow is not start right to goal left: %r" % edge)
        shot = w.screenshot(os.path.join(png_folder, "journey_boards.png"))
        # The green start card's fill, the plain card's fill and the arrow between them.
        sx, sy = screen(-170, 40)
        start_fill = shot.pixel(sx, sy)
        gx, gy = screen(330, 40)
        goal_fill = shot.pixel(gx, gy)
        journey.check(start_fill != goal_fill and start_fill[1] > start_fill[0],
                      "the green card is not drawn green: %r beside %r" % (start_fill, goal_fill))
        ax, ay = screen(80, 0)
        arrow_colours = shot.colours_in(ax - 3, ay - 3, ax + 3, ay + 3, 1)
        background = shot.pixel(*screen(80, -200))
        journey.check(any(c != background for c in arrow_colours), "no arrow is drawn between the cards")

        # Ctrl+Z takes the arrow back, and the autosave writes the board without it.
        w.chord("ctrl+z", 0.3)
        undone = wait_for_board(w, lambda b: len(b.get("edges", [])) == 0)
        journey.check(undone, "Ctrl+Z did not take the arrow back on disk: %r" % board_on_disk(w))
        if undone:
            journey.check(any(n.get("text") == "Hello board" for n in undone["nodes"]), "undo took the card too")

        # The pointer coming straight to the start card's right handle from empty space, pressed
        # where the handle's outer half lies (6 px outside the card, never over it): the drag
        # still joins the cards, and Ctrl+Z takes that arrow back too.
        w.move_to(*screen(80, -200))
        drag(w, screen(-34, 0), screen(205, 0))
        joined = wait_for_board(w, lambda b: len(b.get("edges", [])) == 1)
        if journey.check(joined, "a drag from outside the card at its handle made no arrow: %r" % board_on_disk(w)):
            edge = joined["edges"][0]
            journey.check((edge["fromNode"], edge.get("fromSide"), edge["toNode"]) == ("start", "right", "goal"),
                          "the arrow from outside the card is not start right to goal: %r" % edge)
            w.chord("ctrl+z", 0.3)
            journey.check(wait_for_board(w, lambda b: len(b.get("edges", [])) == 0),
                          "Ctrl+Z did not take the second arrow back: %r" % board_on_disk(w))

        # A box dragged over empty space selects the cards it meets; Delete takes only those.
        drag(w, screen(-200, 150), screen(130, 330))
        w.chord("Delete", 0.3)
        boxed = wait_for_board(w, lambda b: not any(n.get("text") == "Hello board" for n in b.get("nodes", [])))
        if journey.check(boxed, "the boxed card was not deleted: %r" % board_on_disk(w)):
            journey.check({n["id"] for n in boxed["nodes"]} >= {"start", "goal"},
                          "the box took cards outside it: %r" % boxed)
        # Ctrl+A selects every card and arrow; Shift+Right, a board command like the others, moves
        # them all ten to the right; Backspace, Delete's second key, then leaves the board empty.
        w.chord("ctrl+a", 0.3)
        if boxed:
            before = {n["id"]: n["x"] for n in boxed["nodes"]}
            w.chord("shift+Right", 0.3)
            moved = wait_for_board(w, lambda b: bool(b.get("nodes")) and all(
                n["x"] == before.get(n["id"], float("nan")) + 10 for n in b["nodes"]))
            journey.check(moved, "Shift+Right did not move the selected cards ten: %r" % board_on_disk(w))
            # The board's other keys, each a command of the table: Left moves one back, Ctrl+D
            # duplicates, Ctrl+Z takes it back, Ctrl+Shift+Z and Ctrl+Y redo it.
            if moved:
                w.chord("Left", 0.3)
                back = wait_for_board(w, lambda b: all(n["x"] == before.get(n["id"], float("nan")) + 9
                                                       for n in b.get("nodes", [])))
                journey.check(back, "Left did not move the selected cards one back: %r" % board_on_disk(w))
                count = len(moved["nodes"])
                steps = [("ctrl+d", 2 * count), ("ctrl+z", count), ("ctrl+shift+z", 2 * count), ("ctrl+z", count),
                         ("ctrl+y", 2 * count), ("ctrl+z", count)]
                for chord, want in steps:
                    w.chord(chord, 0.3)
                    got = wait_for_board(w, lambda b, want=want: len(b.get("nodes", [])) == want)
                    if not journey.check(got, "%s did not leave %d cards: %r" % (chord, want, board_on_disk(w))):
                        break
                w.chord("ctrl+a", 0.3)
        w.chord("BackSpace", 0.3)
        emptied = wait_for_board(w, lambda b: not b.get("nodes") and not b.get("edges"))
        journey.check(emptied, "Ctrl+A and Backspace did not empty the board: %r" % board_on_disk(w))
        status = w.close()
        journey.check(status == 0, "tavrik did not quit cleanly: %s %s" % (status, w.stderr_text()[-2000:]))
    finally:
        w.stop()
    return journey.finish("a board opened from the tree took a card, typing, a drag, an arrow and its undo, "
                          "a box selection and select-all, each on disk")


if __name__ == "__main__":
    sys.exit(main())
