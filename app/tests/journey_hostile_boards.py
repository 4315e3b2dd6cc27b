#!/usr/bin/env python3
"""Boards and drawings anyone could hand over, opened one after the other in the real window
by a click on their row of the file tree, every file made here: a board whose
cards lie at 1e20, a board of 1,000 nested groups, a board of 200,000 cards and a drawing
with one freehand stroke of 1,000,000 points. After each the window must still run and draw
within 2 s of a key, the process stay under a memory ceiling, and the window close within 3 s
with exit 0; no file is changed.

    journey_hostile_boards.py TAVRIK

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_hostile_vaults import peak_mib  # noqa: E402

# Resident memory the process may reach, the sanitizer build's own overhead included.
PEAK_MIB = int(os.environ.get("TAVRIK_PEAK_MIB", "1536"))
CLOSE_WITHIN_S = wd.time_limit("TAVRIK_CLOSE_WITHIN_S", "3")
DRAW_WITHIN_S = wd.time_limit("TAVRIK_DRAW_WITHIN_S", "2")
# The first key after a file opens may wait for the open to end; a sanitizer build reads and
# lays out a 200,000-card board many times slower than the product does.
OPEN_WITHIN_S = wd.time_limit("TAVRIK_OPEN_WITHIN_S", os.environ.get("TAVRIK_DRAW_WITHIN_S", "2"))


def card(i, x, y, w=260, h=140, kind="text"):
    return {"id": "c%d" % i, "type": kind, "text": "card %d" % i, "x": x, "y": y, "width": w, "height": h}


def far_board():
    return {"nodes": [card(0, -1e20, -1e20), card(1, 1e20, 1e20), card(2, 0, 0)],
            "edges": [{"id": "e", "fromNode": "c0", "toNode": "c1", "styleAttributes": {"path": "dotted"}}]}


def nested_board():
    nodes = [card(i, 20 * i, 20 * i, 40 * (1000 - i) + 400, 40 * (1000 - i) + 400, "group") for i in range(1000)]
    return {"nodes": nodes, "edges": []}


def many_cards_board():
    nodes = [card(i, (i % 450) * 300, (i // 450) * 200) for i in range(200000)]
    edges = [{"id": "e%d" % i, "fromNode": "c%d" % (i - 1), "toNode": "c%d" % i} for i in range(1, 200000, 4)]
    return {"nodes": nodes, "edges": edges}


def pen_drawing():
    points = [[i % 500, (i * 7) % 300] for i in range(1000000)]
    return {"type": "excalidraw", "version": 2, "elements": [
        {"id": "pen", "type": "freedraw", "x": 0, "y": 0, "width": 500, "height": 300, "points": points}]}


# In the tree's order (by name), one row each from y 130 down.
FILES = [("Far.canvas", far_board), ("Many.canvas", many_cards_board), ("Nested.canvas", nested_board),
         ("Pen.excalidraw", pen_drawing)]
ROW_X, FIRST_ROW_Y, ROW_HEIGHT = 65, 130, 28


def make_files(w):
    for name, make in FILES:
        with open(w.path(name), "w", encoding="utf-8") as f:
            json.dump(make(), f)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik = sys.argv[1]
    journey = wd.Journey("journey_hostile_boards")
    w = journey.start(tavrik, None, settings={"welcome_seen": "true"}, prepare=make_files)
    if not w:
        return journey.finish("")
    try:
        before = {name: open(w.path(name), "rb").read() for name, _ in FILES}
        names_before = sorted(os.listdir(w.vault))
        for row, (name, _) in enumerate(FILES):
            shown = w.settled(timeout=3.0)
            w.click(ROW_X, FIRST_ROW_Y + row * ROW_HEIGHT)
            opened = w.wait_for_change(shown, timeout=20.0, region=(260, 40, w.width, 735))
            journey.check(opened, "%s: the window did not change after it was opened" % name)
            time.sleep(1.0)
            if os.environ.get("TAVRIK_JOURNEY_SHOTS"):
                w.screenshot(os.path.join(os.environ["TAVRIK_JOURNEY_SHOTS"], name + ".png"))
            journey.check(w.running(), "%s: tavrik ended: %s" % (name, w.stderr_text()[-2000:]))
            if not w.running():
                break
            # The palette's key must show over the open board or drawing: the first time within
            # the open limit, then again within the draw limit.
            for limit in (OPEN_WITHIN_S, DRAW_WITHIN_S):
                settled = w.settled(timeout=5.0)
                started = time.monotonic()
                w.chord("ctrl+p", 0.0)
                drawn = w.wait_for_change(settled, timeout=limit)
                journey.check(drawn and time.monotonic() - started <= limit + 0.5,
                              "%s: the palette did not show within %.0f s of its key" % (name, limit))
                w.chord("Escape", 0.3)
        peak = peak_mib(w.app.pid)
        print("journey_hostile_boards: peak resident memory %d MiB" % peak)
        journey.check(peak <= PEAK_MIB, "peak resident memory %d MiB is over %d MiB" % (peak, PEAK_MIB))
        started = time.monotonic()
        status = w.close(timeout=20.0)
        took = time.monotonic() - started
        journey.check(status == 0, "tavrik did not quit cleanly: %s %s" % (status, w.stderr_text()[-2000:]))
        journey.check(took <= CLOSE_WITHIN_S, "the window took %.1f s to close (at most %.0f s)" % (took, CLOSE_WITHIN_S))
        for name, _ in FILES:
            journey.check(open(w.path(name), "rb").read() == before[name], "%s was changed on disk" % name)
        journey.check(sorted(os.listdir(w.vault)) == names_before, "the vault's files changed: %r" % os.listdir(w.vault))
    finally:
        w.stop()
    return journey.finish("a board at 1e20, 1,000 nested groups, 200,000 cards and a stroke of 1,000,000 points "
                          "each opened, drew within %.0f s of a key, and the window closed within %.0f s"
                          % (DRAW_WITHIN_S, CLOSE_WITHIN_S))


if __name__ == "__main__":
    sys.exit(main())
