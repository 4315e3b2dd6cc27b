#!/usr/bin/env python3
"""A mermaid flowchart drawn in the real window: a note with a fenced `flowchart LR` block of
three nodes above a red picture shows three filled boxes side by side in one row, left to right,
with the links drawn between them (not the block's source text on its code backing), above the
red picture; a click on the drawing's open button (its top right corner) shows it large on the
lightbox's dark backdrop, still three boxes; Escape closes it. A second block that is no
diagram shows one short line of text on its backing ("Not a diagram mermaid can draw", wider
than its one-line source would be) and no boxes. Then a fenced `typst` block typed key by key
into a new note is set as a picture once the caret has left it: a large heading and, centred
below it, a formula, not lines of code; the note is saved with the block's text. The
fixture's files on disk stay byte for byte.

    journey_diagrams.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import filecmp
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_pictures import RED, boxes_of, near  # noqa: E402

BACKDROP = (8, 8, 10)


def runs_in_row(shot, y, x0, x1):
    """Runs, 30 to 300 pixels long, of one colour that is not the row's background (its leftmost
    pixel), by colour."""
    back = shot.pixel(x0, y)
    runs, start, colour = {}, None, None
    for x in range(x0, x1 + 1):
        c = shot.pixel(x, y) if x < x1 else None
        if c is not None and colour is not None and all(abs(a - b) <= 1 for a, b in zip(c, colour)):
            continue
        if colour is not None and sum(abs(a - b) for a, b in zip(colour, back)) >= 6 and 30 <= x - start <= 300:
            runs.setdefault(colour, []).append((start, x - 1))
        start, colour = x, c
    return runs


def node_row(shot, x0, y0, x1, y1):
    """The middle row of the first band of rows holding three or more such runs of one colour:
    (y, [(left, right), ...], top of the band) or None."""
    band = []
    for y in range(y0, y1):
        found = [spans for spans in runs_in_row(shot, y, x0, x1).values() if len(spans) >= 3]
        if found:
            band.append((y, found[0]))
        elif band:
            break
    if not band:
        return None
    y, spans = band[len(band) // 2]
    return y, spans, band[0][0]


def failure_line(shot, x0, y0, x1, y1):
    """Below y0: the first band of rows whose colour at x0 + 80 differs from the editor's
    background, and the bounding box of the ink inside it (pixels far from the band's colour)."""
    back = shot.pixel(x0, y0)
    band = [y for y in range(y0, y1) if sum(abs(a - b) for a, b in zip(shot.pixel(x0 + 80, y), back)) >= 6]
    if not band:
        return None
    top = band[0]
    bottom = top
    while bottom + 1 < y1 and bottom + 1 in band:
        bottom += 1
    fill = shot.pixel(x0 + 80, top + 1)
    ink = [(x, y) for y in range(top, bottom + 1) for x in range(x0, x1)
           if sum(abs(a - b) for a, b in zip(shot.pixel(x, y), fill)) > 60]
    if not ink:
        return (top, bottom, None)
    xs, ys = [p[0] for p in ink], [p[1] for p in ink]
    return (top, bottom, (min(xs), min(ys), max(xs), max(ys)))


TYPST_BLOCK = "```typst\n= Typed\n$ x^2 + pi $\n```\nafter"


def ink_bands(shot, x0, y0, x1, y1, back):
    """Bands of rows with ink (far from the background), each (top, bottom, left, right)."""
    bands, current = [], None
    for y in range(y0, y1):
        xs = [x for x in range(x0, x1, 2) if sum(abs(a - b) for a, b in zip(shot.pixel(x, y), back)) > 90]
        if xs:
            if current and y - current[1] <= 2:
                current = (current[0], y, min(current[2], xs[0]), max(current[3], xs[-1]))
            else:
                if current:
                    bands.append(current)
                current = (y, y, xs[0], xs[-1])
    if current:
        bands.append(current)
    return bands


def typeset_picture(shot, x0, y0, x1, y1):
    """The typst block as a picture: a band of heading ink taller than a line of code, and
    below it a band of formula ink centred well away from both sides (the block's source would
    be lines of code from the left edge). Gives the bands or None."""
    back = shot.pixel(x1 - 6, y1 - 6)
    bands = ink_bands(shot, x0, y0, x1 - 40, y1, back)
    for i, (top, bottom, left, right) in enumerate(bands):
        if bottom - top < 16:
            continue
        below = [b for b in bands[i + 1:] if b[2] > left + 100 and b[3] < x1 - 140 and b[1] - b[0] >= 6]
        if below:
            return bands
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_diagrams")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    try:
        editor = (270, 60, w.width - 20, w.height - 30)
        shot, row = None, None

        def drawn():
            nonlocal shot, row
            shot = w.grab()
            reds = boxes_of(shot, RED, *editor)
            if not reds:
                return False
            row = node_row(shot, editor[0], editor[1], editor[2], reds[0][1] - 2)
            return row is not None
        journey.check(wd.wait_for(drawn, timeout=20.0), "the flowchart's three boxes were not drawn above the picture")
        shot.save(os.path.join(out_dir, "diagram_note.png"))
        red = boxes_of(shot, RED, *editor)[0]
        broken = failure_line(shot, editor[0] + 64, red[3] + 60, editor[2] - 40, editor[3])
        journey.check(broken is not None and broken[2] is not None, f"no text shown for the broken block: {broken}")
        if broken and broken[2]:
            left, top_ink, right, bottom_ink = broken[2]
            journey.check(bottom_ink - top_ink < 20 and 140 <= right - left <= 320,
                          f"the broken block's text {broken[2]} is not one line of the failure message")
            # Boxes make a band of rows as tall as a node; a line of text can leave three long
            # gaps in its top rows, where only the tall letters have ink.
            boxes = node_row(shot, editor[0], broken[0], editor[2], broken[1] + 1)
            journey.check(boxes is None or 2 * (boxes[0] - boxes[2]) + 1 < 16,
                          "the broken block was drawn as boxes")
        if row:
            y, spans, top = row
            lefts = [s[0] for s in spans]
            journey.check(lefts == sorted(lefts), f"the boxes {spans} are not left to right")
            journey.check(all(b[0] - a[1] > 20 for a, b in zip(spans, spans[1:])), f"the boxes {spans} touch")
            # The lines between the boxes carry ink.
            gap = range(spans[0][1] + 3, spans[1][0] - 3)
            back = shot.pixel(editor[0], y)
            journey.check(any(not near(shot.pixel(x, yy), back, 20) for x in gap for yy in range(top, top + 40)),
                          "no link drawn between the first two boxes")

            # The open button sits in the drawing's top right corner; the drawing has a margin of
            # 8 points around its boxes.
            right, above = spans[-1][1] + 9, top - 9
            w.click(right - 20, above + 20)
            opened = None

            def lightbox_shown():
                nonlocal opened
                opened = w.grab()
                return near(opened.pixel(5, w.height // 2), BACKDROP, 6) and \
                    node_row(opened, 10, 40, w.width - 10, w.height - 40) is not None
            journey.check(wd.wait_for(lightbox_shown, timeout=8.0), "the lightbox did not show the diagram on a click")
            opened.save(os.path.join(out_dir, "diagram_lightbox.png"))
            w.chord("Escape")

            def closed():
                s = w.grab()
                return not near(s.pixel(5, w.height // 2), BACKDROP, 6)
            journey.check(wd.wait_for(closed, timeout=6.0), "Escape did not close the lightbox")

        # A typst block typed into a new note, key by key.
        w.chord("ctrl+n", 1.0)
        w.type_text(TYPST_BLOCK)
        w.chord("ctrl+s", 1.0)
        typed = None

        def typeset():
            nonlocal typed
            typed = w.grab()
            return typeset_picture(typed, *editor) is not None
        journey.check(wd.wait_for(typeset, timeout=20.0),
                      "the typed typst block was not set as a picture (a heading and a centred formula)")
        typed.save(os.path.join(out_dir, "typst_note.png"))
        saved = [n for n in os.listdir(w.path("")) if n.endswith(".md") and n != "Welcome.md"]
        texts = [open(w.path(n), encoding="utf-8").read() for n in saved]
        journey.check(any(TYPST_BLOCK in t for t in texts), f"no saved note holds the typed block: {saved} {texts}")

        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        for name in ("red.png", "Welcome.md"):
            journey.check(filecmp.cmp(os.path.join(fixture, name), w.path(name), shallow=False), f"{name} changed")
    finally:
        w.stop()
    return journey.finish(f"flowchart drawn and shown large; screenshots in {out_dir}")


if __name__ == "__main__":
    sys.exit(main())
