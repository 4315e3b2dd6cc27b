#!/usr/bin/env python3
"""A formula and a picture shown large, in the real window: a note with a fenced math block and a
red PNG (200 x 120) shows the formula drawn as a centred picture with its fraction rule above
the red picture; a click on the picture opens the lightbox, which shows it at 100% centred on
its dark backdrop with the caption; the arrow keys leave a lone picture in place; Escape
closes it and the note is back as it was. The files on disk stay byte for byte.

    journey_lightbox.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import filecmp
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_pictures import RED, boxes_of, near, proportion_ok  # noqa: E402

BACKDROP = (8, 8, 10)


def ink_box(shot, x0, y0, x1, y1, gap=10):
    """The bounding box of the lowest run of rows holding light ink (the dark theme's text and
    formula colour, antialiased) in a region (runs part at `gap` clear rows), and that run's
    widest row: its ink count and its y."""
    box, widest, last = None, (0, None), None
    for y in range(y0, y1):
        xs = [x for x in range(x0, x1) if sum(shot.pixel(x, y)) > 300]
        if not xs:
            continue
        if last is not None and y - last > gap:
            box, widest = None, (0, None)
        last = y
        widest = max(widest, (len(xs), y))
        box = (min(box[0], xs[0]), box[1], max(box[2], xs[-1]), y) if box else (xs[0], y, xs[-1], y)
    return box, widest


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_lightbox")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
    if not w:
        return journey.finish("")
    try:
        editor = (270, 60, w.width - 20, w.height - 30)
        shot = None

        def note_drawn():
            nonlocal shot
            shot = w.grab()
            reds = boxes_of(shot, RED, *editor)
            if not reds:
                return False
            box, _ = ink_box(shot, editor[0], editor[1], editor[2], reds[0][1] - 2)
            return box is not None and box[3] - box[1] > 12
        journey.check(wd.wait_for(note_drawn, timeout=15.0), "the formula and the red picture were not drawn")
        shot.save(os.path.join(out_dir, "lightbox_note.png"))
        reds = boxes_of(shot, RED, *editor)
        journey.check(len(reds) == 1 and proportion_ok(reds[0], 200, 120), f"the red picture: {reds}")
        red = reds[0] if reds else (0, 0, 0, 0)
        formula, (rule_ink, rule_y) = ink_box(shot, editor[0], editor[1], editor[2], red[1] - 2)
        if formula:
            width, height = formula[2] - formula[0] + 1, formula[3] - formula[1] + 1
            # A drawn fraction: a compact picture a little wider than tall whose widest row is its
            # rule, with ink above and below it, not the block's source text.
            journey.check(width < 160 and 20 < height < 110, f"the formula's ink {formula} is not a fraction picture")
            journey.check(rule_y is not None and formula[1] + 4 < rule_y < formula[3] - 4,
                          f"no rule inside the formula's ink {formula} (widest row {rule_y})")
            journey.check(rule_ink >= width * 0.8, f"the widest row ({rule_ink}) is not a rule across {width}")
            text_centre = (editor[0] + editor[2]) / 2
            journey.check(abs((formula[0] + formula[2]) / 2 - text_centre) < 200,
                          f"the formula {formula} is not centred in the note")

        # A click on the picture opens the lightbox.
        w.click((red[0] + red[2]) // 2, (red[1] + red[3]) // 2)
        opened = None

        def lightbox_shown():
            nonlocal opened
            opened = w.grab()
            return near(opened.pixel(5, w.height // 2), BACKDROP, 6) and boxes_of(opened, RED)
        journey.check(wd.wait_for(lightbox_shown, timeout=6.0), "the lightbox did not open on a click")
        opened.save(os.path.join(out_dir, "lightbox_open.png"))
        big = boxes_of(opened, RED)
        if big:
            b = big[0]
            cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
            journey.check(abs(cx - w.width / 2) < 6 and abs(cy - w.height / 2) < 6, f"the picture {b} is not centred")
            journey.check(abs(b[2] - b[0] + 2 - 200) <= 4 and abs(b[3] - b[1] + 2 - 120) <= 4,
                          f"the picture {b} is not shown at 100%")
            caption = opened.colours_in(24, 14, 200, 34)
            journey.check(any(sum(c) > 400 for c in caption), "no caption at the top left")
        # A lone picture: the arrows leave it in place.
        w.chord("Right")
        w.chord("Left")
        stepped = w.grab()
        journey.check(boxes_of(stepped, RED) == big, "the arrows moved a lone picture")
        w.chord("Escape")

        def closed():
            s = w.grab()
            return not near(s.pixel(5, w.height // 2), BACKDROP, 6) and boxes_of(s, RED, *editor) == reds
        journey.check(wd.wait_for(closed, timeout=6.0), "Escape did not close the lightbox")

        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        for name in ("red.png", "Welcome.md"):
            journey.check(filecmp.cmp(os.path.join(fixture, name), w.path(name), shallow=False), f"{name} changed")
    finally:
        w.stop()
    return journey.finish(f"formula drawn, lightbox opened, stepped and closed; screenshots in {out_dir}")


if __name__ == "__main__":
    sys.exit(main())
