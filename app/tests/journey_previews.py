#!/usr/bin/env python3
"""Boards and drawings as pictures, in the real window: a note embedding a board (a red picture
card beside a text card) and a drawing (a black 400 x 80 box) shows the board's red picture and the
drawing's dark box in the light look; after "Switch light and dark" from the palette the
drawing's box is light and the board's text card dark. The board, opened from the file
tree, draws its picture card in its own tab. Nothing in the vault changes.

    journey_previews.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

RED = (230, 20, 20)


def near(a, b, tolerance=14):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def luma(c):
    return (c[0] + c[1] + c[2]) / 3


def boxes_of(shot, test, x0, y0, x1, y1):
    """The rectangles (left, top, right, bottom) of runs of rows with at least 8 pixels passing
    `test`, top to bottom; sampled every other pixel."""
    boxes, current = [], None
    for y in range(y0, y1, 2):
        xs = [x for x in range(x0, x1, 2) if test(shot.pixel(x, y))]
        if len(xs) >= 8:
            if current and y - current[3] <= 2:
                current[:] = [min(current[0], xs[0]), current[1], max(current[2], xs[-1]), y]
            else:
                current = [xs[0], y, xs[-1], y]
                boxes.append(current)
    return [tuple(b) for b in boxes if b[3] - b[1] >= 8 and b[2] - b[0] >= 30]


def is_red(c):
    return near(c, RED, 30)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_previews")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "mode": "light"})
    if not w:
        return journey.finish("")
    try:
        editor = (270, 110, w.width - 10, w.height - 30)

        def look_shown(ink, extra=lambda shot: True):
            """A waiter for the board's red picture and, below it, the drawing's box in `ink`;
            it leaves the screenshot and both lists in `seen`."""
            def shown():
                shot = w.grab()
                reds = boxes_of(shot, is_red, *editor)
                below = reds[0][3] + 20 if reds else editor[1]
                inks = boxes_of(shot, ink, editor[0], below, editor[2], editor[3])
                seen[:] = [shot, reds, inks]
                return reds and inks and extra(shot)
            return shown

        seen = [None, [], []]
        light_shown = look_shown(lambda c: luma(c) < 40)  # near-black ink on the light look
        journey.check(wd.wait_for(light_shown, timeout=15.0),
                      f"light look: board picture {seen[1]}, drawing ink {seen[2]} (a failure text shows instead?)")
        shot, reds, inks = seen
        shot.save(os.path.join(out_dir, "previews_light.png"))
        if reds:
            box = reds[0]
            w_, h_ = box[2] - box[0] + 2, box[3] - box[1] + 2
            journey.check(abs(w_ / h_ - 200 / 120) < 0.15, f"the board's red picture {box} is not 200:120")
        if inks:
            box = inks[0]
            w_, h_ = box[2] - box[0] + 2, box[3] - box[1] + 2
            journey.check(abs(w_ / h_ - 400 / 80) < 0.4, f"the drawing's box {box} is not 400:80")
            inside = shot.colours_in(box[0] + 4, box[1] + 4, box[2] - 4, box[3] - 4)
            journey.check(all(luma(c) < 40 for c in inside), "the drawing's box holds other colours")

        # The palette switches the look: the drawing's box turns light, the board's picture stays.
        w.chord("ctrl+shift+p", 0.5)
        w.type_text("Switch light and dark")
        w.chord("Return", 0.8)
        dark_shown = look_shown(lambda c: luma(c) > 200,
                                lambda shot: luma(shot.pixel(editor[0] + 4, editor[3] - 4)) < 100)
        journey.check(wd.wait_for(dark_shown, timeout=10.0),
                      f"dark look: board picture {seen[1]}, light drawing ink {seen[2]}")
        dark, dark_reds, lights = seen
        dark.save(os.path.join(out_dir, "previews_dark.png"))
        if reds and dark_reds:
            # The board's text card, right of its picture: light paper, then the dark board.
            card = (reds[0][2] + 160, (reds[0][1] + reds[0][3]) // 2)
            journey.check(luma(shot.pixel(*card)) > 200 and luma(dark.pixel(*card)) < 100,
                          f"the board's text card at {card} is {shot.pixel(*card)} light, {dark.pixel(*card)} dark")
        if inks and lights:
            journey.check(abs(lights[0][1] - inks[0][1]) < 30 and abs(lights[0][0] - inks[0][0]) < 30,
                          f"the drawing's light box {lights[0]} is not where its dark box {inks[0]} was")

        # The board itself, from the file tree (its first row): its picture card shows the picture.
        w.click(65, 130, pause=1.0)
        board = None

        def board_shown():
            nonlocal board
            board = w.grab()
            found = boxes_of(board, is_red, *editor)
            # The drawing's light box of the note is gone: the board is in front.
            gone = not boxes_of(board, lambda c: luma(c) > 200, editor[0], editor[1], editor[2], editor[3])
            return found and gone

        journey.check(wd.wait_for(board_shown, timeout=10.0), "the board's picture card shows no red picture")
        board.save(os.path.join(out_dir, "previews_board.png"))

        journey.close_keeping(w, fixture, ("red.png", "Plan.canvas", "Sketch.excalidraw", "Welcome.md"))
    finally:
        w.stop()
    return journey.finish(f"board and drawing previews drawn in both looks, the picture card on its board; "
                          f"screenshots in {out_dir}")


if __name__ == "__main__":
    sys.exit(main())
