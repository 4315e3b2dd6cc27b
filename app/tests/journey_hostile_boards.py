#!/usr/bin/env python3
"""Boards and drawings anyone could hand over, each opened in a window of its own by a click
on its row of the file tree, every file made here: a board whose cards lie at 1e20, boards of
1,000 and 10,000 nested groups, a board of 100,000 groups of one place and size, a board of
200,000 cards, a drawing with one freehand stroke of 1,000,000 points and a drawing of 100 MB
(refused with a notice). Each must show within a deadline of its click, show the palette
within 2 s of its key, keep the process under a memory ceiling and let the window close within
3 s with exit 0; no file is changed.

    journey_hostile_boards.py TAVRIK

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import hashlib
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


def nested_board(count=1000):
    nodes = [card(i, 20 * i, 20 * i, 40 * (count - i) + 400, 40 * (count - i) + 400, "group") for i in range(count)]
    return {"nodes": nodes, "edges": []}


def deep_board():
    return nested_board(10000)


def stacked_board():
    return {"nodes": [card(i, 0, 0, 400, 400, "group") for i in range(100000)], "edges": []}


def many_cards_board():
    nodes = [card(i, (i % 450) * 300, (i // 450) * 200) for i in range(200000)]
    edges = [{"id": "e%d" % i, "fromNode": "c%d" % (i - 1), "toNode": "c%d" % i} for i in range(1, 200000, 4)]
    return {"nodes": nodes, "edges": edges}


def pen_drawing():
    points = [[i % 500, (i * 7) % 300] for i in range(1000000)]
    return {"type": "excalidraw", "version": 2, "elements": [
        {"id": "pen", "type": "freedraw", "x": 0, "y": 0, "width": 500, "height": 300, "points": points}]}


def write_huge_drawing(path):
    """A drawing of about 100 MB: rectangles as Excalidraw writes them, written in blocks."""
    # One element encoded once, its numbers that differ turned into %d fields, in their order:
    # id, x, y, seed, versionNonce.
    element = json.dumps({"id": "e-100", "type": "rectangle", "x": -101, "y": -102,
                          "width": 20, "height": 20, "angle": 0, "strokeColor": "#1e1e1e",
                          "backgroundColor": "transparent", "fillStyle": "solid", "strokeWidth": 2,
                          "strokeStyle": "solid", "roughness": 1, "opacity": 100, "groupIds": [], "seed": -103,
                          "version": 1, "versionNonce": -104, "isDeleted": False, "boundElements": None,
                          "updated": 1, "link": None, "locked": False})
    for field in ("-100", "-101", "-102", "-103", "-104"):
        element = element.replace(field, "%d")
    with open(path, "w", encoding="utf-8") as f:
        written = f.write('{"type": "excalidraw", "version": 2, "source": "https://excalidraw.com", "elements": [')
        i = 0
        while written < 100 * 1000 * 1000:
            block = []
            for _ in range(1000):
                block.append((", " if i else "") + element % (i, (i % 500) * 30, (i // 500) * 30, i, i))
                written += len(block[-1])
                i += 1
                if written >= 100 * 1000 * 1000:
                    break
            f.write("".join(block))
        f.write('], "appState": {}, "files": {}}')


# One window each; the file is the tree's only row.
CASES = [("Far.canvas", far_board), ("Nested.canvas", nested_board), ("Deep.canvas", deep_board),
         ("Stack.canvas", stacked_board), ("Many.canvas", many_cards_board), ("Pen.excalidraw", pen_drawing),
         ("Huge.excalidraw", None)]
ROW_X, FIRST_ROW_Y = 65, 130


def run_case(journey, tavrik, name, make):
    def prepare(w):
        if make is None:
            write_huge_drawing(w.path(name))
        else:
            # json.dumps encodes in C; json.dump streams through the Python encoder, seconds slower.
            with open(w.path(name), "w", encoding="utf-8") as f:
                f.write(json.dumps(make()))

    # Motion off: the empty editor's greeting stands still, so the window settles at once and
    # the first change in the editor's area is the file's.
    w = journey.start(tavrik, None, settings={"welcome_seen": "true", "motion": "off"}, prepare=prepare)
    if not w:
        return
    try:
        with open(w.path(name), "rb") as f:
            before = hashlib.sha256(f.read()).hexdigest()
        names_before = sorted(os.listdir(w.vault))
        shown = w.settled(timeout=3.0)
        started = time.monotonic()
        w.click(ROW_X, FIRST_ROW_Y)
        open_limit = OPEN_WITHIN_S * wd.load_factor()
        opened = w.wait_for_change(shown, timeout=max(20.0, open_limit + 5), region=(260, 40, w.width, 735))
        took = time.monotonic() - started
        journey.check(opened, "%s: the window did not change after it was opened" % name)
        journey.check(took <= open_limit + 0.5, "%s: its first frame came %.1f s after the click (at most %.0f s)"
                      % (name, took, open_limit))
        if os.environ.get("TAVRIK_JOURNEY_SHOTS"):
            w.screenshot(os.path.join(os.environ["TAVRIK_JOURNEY_SHOTS"], name + ".png"))
        journey.check(w.running(), "%s: tavrik ended: %s" % (name, w.stderr_text()[-2000:]))
        if not w.running():
            return
        # The palette's key must show over the open board or drawing: the first time within
        # the open limit, then again within the draw limit.
        for limit in (OPEN_WITHIN_S, DRAW_WITHIN_S):
            limit *= wd.load_factor()
            settled = w.settled(timeout=5.0)
            started = time.monotonic()
            w.chord("ctrl+p", 0.0)
            drawn = w.wait_for_change(settled, timeout=limit)
            journey.check(drawn and time.monotonic() - started <= limit + 0.5,
                          "%s: the palette did not show within %.0f s of its key" % (name, limit))
            w.chord("Escape", 0.3)
        peak = peak_mib(w.app.pid)
        print("journey_hostile_boards: %s: peak resident memory %d MiB" % (name, peak))
        journey.check(peak <= PEAK_MIB, "%s: peak resident memory %d MiB is over %d MiB" % (name, peak, PEAK_MIB))
        close_limit = CLOSE_WITHIN_S * wd.load_factor()
        started = time.monotonic()
        status = w.close(timeout=max(20.0, close_limit + 5))
        took = time.monotonic() - started
        journey.check(status == 0, "%s: tavrik did not quit cleanly: %s %s" % (name, status, w.stderr_text()[-2000:]))
        journey.check(took <= close_limit, "%s: the window took %.1f s to close (at most %.0f s)"
                      % (name, took, close_limit))
        with open(w.path(name), "rb") as f:
            journey.check(hashlib.sha256(f.read()).hexdigest() == before, "%s was changed on disk" % name)
        journey.check(sorted(os.listdir(w.vault)) == names_before, "%s: the vault's files changed: %r"
                      % (name, os.listdir(w.vault)))
    finally:
        w.stop()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik = sys.argv[1]
    # A stroke of 1,000,000 points is rasterised anew each frame: the software renderer needs
    # its own threads for the palette's deadline, whatever the test run asks of it.
    os.environ.pop("LP_NUM_THREADS", None)
    journey = wd.Journey("journey_hostile_boards")
    only = os.environ.get("TAVRIK_HOSTILE_BOARDS")
    for name, make in CASES:
        if only and name not in only.split(","):
            continue
        run_case(journey, tavrik, name, make)
    return journey.finish("a board at 1e20, 1,000 and 10,000 nested groups, 100,000 stacked groups, 200,000 cards, "
                          "a stroke of 1,000,000 points and a 100 MB drawing each showed within %.0f s of its click, "
                          "drew the palette within %.0f s of its key, and its window closed within %.0f s"
                          % (OPEN_WITHIN_S, DRAW_WITHIN_S, CLOSE_WITHIN_S))


if __name__ == "__main__":
    sys.exit(main())
