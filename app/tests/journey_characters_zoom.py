#!/usr/bin/env python3
"""Characters beyond the text font and the window's zoom, in the real window: a note holding
"😀 🎉 𝔸 漢字 é" shows each glyph (the emoji in colour, each character its own shape, not one
replacement box); Ctrl+= three times makes the line 1.3 times as tall and Ctrl+0 brings it back;
letters first typed into the palette show as a frame painted whole shows them; the note file
stays byte for byte.

    journey_characters_zoom.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import filecmp
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402


def is_yellow(p):
    r, g, b = p
    return r > 200 and g > 140 and b < 110 and r - b > 110


def yellow_box(shot):
    """The bounding box of the first emoji's yellow face (the leftmost run of columns holding
    yellow), or None."""
    columns = {}
    for y in range(0, shot.height):
        row = shot.rows[y]
        for x in range(0, shot.width):
            if is_yellow((row[x * 3], row[x * 3 + 1], row[x * 3 + 2])):
                columns.setdefault(x, []).append(y)
    if sum(len(v) for v in columns.values()) < 20:
        return None
    x0 = min(columns)
    x1 = x0
    while x1 + 1 in columns or x1 + 2 in columns:
        x1 += 1 if x1 + 1 in columns else 2
    ys = [y for x in range(x0, x1 + 1) for y in columns.get(x, [])]
    return x0, min(ys), x1 + 1, max(ys) + 1


def column_ink(shot, box, background, start, end):
    """The ink of each column from start to end (offsets from the box's left) along the row."""
    x0, y0, x1, y1 = box
    height = y1 - y0
    top, bottom = max(0, y0 - height // 3), min(shot.height, y1 + height // 3)
    return [sum(1 for y in range(top, bottom) if sum(abs(a - b) for a, b in zip(shot.pixel(x0 + x, y), background)) > 90)
            for x in range(start, end)]


def ink_blobs(shot, box, background):
    """Runs of columns with ink along the text row through `box`, each with its ink count."""
    x0, y0, x1, y1 = box
    height = y1 - y0
    top, bottom = max(0, y0 - height // 3), min(shot.height, y1 + height // 3)
    def inked(p):
        return sum(abs(a - b) for a, b in zip(p, background)) > 90
    counts = []
    for x in range(x0, min(shot.width, x0 + height * 12)):
        counts.append(sum(1 for y in range(top, bottom) if inked(shot.pixel(x, y))))
    blobs, start, gap = [], None, 0
    for i, n in enumerate(counts + [0] * 4):
        if n:
            if start is None:
                start, ink = i, 0
            ink += n
            gap = 0
        elif start is not None:
            gap += 1
            if gap >= 3:
                blobs.append((start, i - gap + 1, ink))
                start = None
    return blobs


def painted_whole(w):
    """Covers the window with a black one and takes that away: the screen has lost the window's
    pixels, so its next frame is painted whole. Returns the window once it shows itself again
    and settles, or None."""
    root = w.disp.screen().root
    origin = w.win.translate_coords(root, 0, 0)
    cover = root.create_window(-origin.x, -origin.y, w.width, w.height, 0, w.disp.screen().root_depth,
                               wd.X.InputOutput, wd.X.CopyFromParent, background_pixel=w.disp.screen().black_pixel,
                               override_redirect=True)
    cover.map()
    w.disp.sync()
    black = wd.wait_for(lambda: w.pixel(w.width // 2, w.height // 2) == (0, 0, 0), wd.scaled(5.0), 0.05)
    cover.unmap()
    cover.destroy()
    w.disp.sync()
    if not black:
        return None
    if not wd.wait_for(lambda: w.pixel(w.width // 2, w.height // 2) != (0, 0, 0), wd.scaled(5.0), 0.05):
        return None
    return w.settled(wd.scaled(3.0))


def caret_only(a, b):
    """Whether two shots differ at most in one caret-wide run of columns."""
    columns = set()
    for y in range(a.height):
        ra, rb = a.rows[y], b.rows[y]
        if ra == rb:
            continue
        columns.update(x for x in range(a.width) if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3])
    return not columns or max(columns) - min(columns) <= 3


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_characters_zoom")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    try:
        shot = None

        def emoji_shown():
            nonlocal shot
            shot = w.grab()
            return yellow_box(shot)

        box = wd.wait_for(emoji_shown, timeout=15.0)
        shot.save(os.path.join(out_dir, "characters.png"))
        journey.check(box, "no emoji drawn in colour")
        if box:
            background = shot.pixel(max(0, box[0] - 4), box[1] - 4)
            blobs = ink_blobs(shot, box, background)
            # 😀, 🎉, 𝔸, 漢字 (side by side, one run of ink) and é.
            journey.check(len(blobs) >= 5, f"expected five runs of glyphs on the line, found {len(blobs)}: {blobs}")
            if len(blobs) >= 5:
                inks = [b[2] for b in blobs[2:5]]
                journey.check(len(set(inks)) == 3, f"the characters are drawn alike: {blobs}")
                # 漢 has twice the strokes of 字: two replacement boxes would hold the same ink.
                start, end, _ = blobs[3]
                mid = start + (end - start) // 2
                halves = [sum(c for c in column_ink(shot, box, background, x0, x1)) for x0, x1 in ((start, mid), (mid, end))]
                journey.check(halves[0] > halves[1] * 1.2, f"漢 and 字 hold alike ink {halves}: replacement boxes?")

        for _ in range(3):
            w.chord("ctrl+equal", 0.3)
        zoomed = None

        def grew():
            nonlocal zoomed
            zoomed = yellow_box(w.grab())
            return zoomed and box and (zoomed[3] - zoomed[1]) > (box[3] - box[1]) * 1.15

        wd.wait_for(grew, timeout=8.0)
        w.grab().save(os.path.join(out_dir, "characters_zoomed.png"))
        if box and zoomed:
            ratio = (zoomed[3] - zoomed[1]) / (box[3] - box[1])
            journey.check(abs(ratio - 1.3) <= 1.3 * 0.05, f"three zoom steps made the line {ratio:.3f} times as tall, not 1.3")
        else:
            journey.check(False, "the emoji is not drawn after zooming")

        w.chord("ctrl+0", 0.3)
        back = None

        def reset():
            nonlocal back
            back = yellow_box(w.grab())
            return back and box and abs((back[3] - back[1]) - (box[3] - box[1])) <= max(1, 0.05 * (box[3] - box[1]))

        journey.check(wd.wait_for(reset, timeout=8.0), f"Ctrl+0 did not bring the line back: {box} then {back}")

        # Letters typed into the palette that nothing showed before are rasterized into the
        # atlas as they first show, on a frame painted in part: the screen must hold what a
        # frame painted whole shows.
        palette = (w.width // 2 - 250, 30, w.width // 2 + 250, 240)
        journey.check(w.shown_after("ctrl+p", palette) is not None, "Ctrl+P showed no palette")
        w.type_text("QZJX~^|{}qzjx")
        typed = w.settled(wd.scaled(3.0))
        whole = painted_whole(w)
        if whole is None:
            journey.check(False, "the window did not paint itself again after it was covered")
        else:
            same = caret_only(typed, whole)
            if not same:
                typed.save(os.path.join(out_dir, "palette_typed.png"))
                whole.save(os.path.join(out_dir, "palette_painted_whole.png"))
            journey.check(same, "new letters painted in part differ from the same frame painted whole")
        w.chord("Escape", 0.3)
        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        journey.check(filecmp.cmp(os.path.join(fixture, "Welcome.md"), w.path("Welcome.md"), shallow=False),
                      "Welcome.md changed")
    finally:
        w.stop()
    return journey.finish(f"every character drawn and zoomed; screenshots in {out_dir}")


if __name__ == "__main__":
    sys.exit(main())
