#!/usr/bin/env python3
"""Pictures in a note, in the real window: a note embedding a solid red PNG (200 x 120) and a
solid green JPEG (160 x 100) shows each colour in a rectangle of its picture's proportions, in
the order of the note, a magenta AVIF (140 x 70) is drawn under them and a two-frame GIF below
it blinks blue and yellow; typing a third embed at the end of the note shows a third red rectangle below the
green one and saves the typed line to the note on disk; clicking a second note in the sidebar shows its 301-frame
GIF, too long to hold, playing cyan and orange from its frame stream, and under it a two-frame AVIF
sequence turning teal and pink. The pictures stay byte for byte.

    journey_pictures.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

RED = (230, 20, 20)
GREEN = (0, 170, 0)
BLUE = (20, 40, 230)
YELLOW = (240, 220, 0)
MAGENTA = (200, 0, 200)
CYAN = (0, 200, 200)
ORANGE = (250, 120, 0)
TEAL = (0, 120, 120)
PINK = (255, 150, 200)


def lzw(indices, min_code=2):
    """GIF image data of colour indices: LZW codes packed low bit first, in sub-blocks."""
    clear, end = 1 << min_code, (1 << min_code) + 1
    table = {(i,): i for i in range(clear)}
    width, next_code, bits, nbits = min_code + 1, end + 1, 0, 0
    out = bytearray()

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    put(clear)
    run = ()
    for i in indices:
        if run + (i,) in table:
            run += (i,)
            continue
        put(table[run])
        if next_code < 4096:
            table[run + (i,)] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        run = (i,)
    put(table[run])
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    data = bytearray([min_code])
    for at in range(0, len(out), 255):
        chunk = out[at:at + 255]
        data += bytes([len(chunk)]) + chunk
    return bytes(data + b"\0")


def long_gif(width, height, frames, delay_cs):
    """A GIF of `frames` whole-screen frames, cyan and orange in turn."""
    head = b"GIF89a" + width.to_bytes(2, "little") + height.to_bytes(2, "little") + bytes([0x81, 0, 0])
    head += bytes(CYAN) + bytes(ORANGE) + bytes(6)
    body = bytearray()
    for i in range(frames):
        body += b"\x21\xf9\x04\x00" + delay_cs.to_bytes(2, "little") + b"\x00\x00"
        body += b"\x2c" + bytes(4) + width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\x00"
        body += lzw([i % 2] * (width * height))
    return head + bytes(body) + b"\x3b"


def add_long_gif(window):
    """A second note, last in the sidebar, embedding a GIF too long to hold in memory."""
    with open(os.path.join(window.vault, "long.gif"), "wb") as f:
        f.write(long_gif(120, 80, 301, 30))
    with open(os.path.join(window.vault, "Zoetrope.md"), "w", encoding="utf-8") as f:
        f.write("# Zoetrope\n\n![[long.gif]]\n\n![[flip.avif]]\n")


def near(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def boxes_of(shot, colour, x0=0, y0=0, x1=None, y1=None):
    """The rectangles (left, top, right, bottom) of runs of rows holding `colour`, top to bottom,
    in a region; sampled every other pixel."""
    x1 = shot.width if x1 is None else x1
    y1 = shot.height if y1 is None else y1
    boxes, current = [], None
    for y in range(y0, y1, 2):
        xs = [x for x in range(x0, x1, 2) if near(shot.pixel(x, y), colour)]
        if len(xs) >= 4:
            if current and y - current[3] <= 2:
                current[:] = [min(current[0], xs[0]), current[1], max(current[2], xs[-1]), y]
            else:
                current = [xs[0], y, xs[-1], y]
                boxes.append(current)
    return [tuple(b) for b in boxes]


def proportion_ok(box, width, height):
    w, h = box[2] - box[0] + 2, box[3] - box[1] + 2
    return w >= 40 and abs(w / h - width / height) < 0.08


def played(w, colours, fits, frames=60):
    """The names of the colours (name -> RGB) an animation showed. Its rectangle is found once
    in a whole screenshot (a box of one of the colours that `fits`); then the middle of that
    rectangle is read on its own as the window draws, until every colour was seen or the window
    drew `frames` frames (TAVRIK_PERF=0 prints one line a frame): a busy machine that draws
    slowly gets as many frames to show them as an idle one."""
    editor = (270, 110, w.width, w.height - 30)
    seen, box = set(), None

    def found():
        nonlocal box
        shot = w.grab()
        for name, colour in colours.items():
            for b in boxes_of(shot, colour, *editor):
                if fits(b):
                    seen.add(name)
                    box = b
                    return True
        return False

    if not wd.wait_for(found, wd.scaled(15.0), 0.05):
        return seen
    x, y = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
    start = w.frames_drawn()

    def all_seen():
        here = w.pixel(x, y)
        seen.update(name for name, colour in colours.items() if near(here, colour))
        return seen == set(colours) or w.frames_drawn() - start >= frames

    wd.wait_for(all_seen, wd.scaled(60.0), 0.01)
    return seen


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_pictures")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=add_long_gif,
                      env={"TAVRIK_PERF": "0"})
    if not w:
        return journey.finish("")
    try:
        editor = (270, 110, w.width, w.height - 30)
        shot = None

        def both_shown():
            nonlocal shot
            shot = w.grab()
            return boxes_of(shot, RED, *editor) and boxes_of(shot, GREEN, *editor)

        journey.check(wd.wait_for(both_shown, timeout=wd.scaled(15.0)), "the red and green pictures were not drawn")
        shot.save(os.path.join(out_dir, "pictures_note.png"))
        reds, greens = boxes_of(shot, RED, *editor), boxes_of(shot, GREEN, *editor)
        if reds and greens:
            journey.check(len(reds) == 1 and len(greens) == 1, f"one rectangle each: red {reds}, green {greens}")
            journey.check(proportion_ok(reds[0], 200, 120), f"the red rectangle {reds[0]} is not 200:120")
            journey.check(proportion_ok(greens[0], 160, 100), f"the green rectangle {greens[0]} is not 160:100")
            journey.check(reds[0][3] < greens[0][1], "the PNG is not above the JPEG, as in the note")
            # Nothing but the picture inside its rectangle: no failure text, no frame.
            inner = shot.colours_in(reds[0][0] + 4, reds[0][1] + 4, reds[0][2] - 4, reds[0][3] - 4)
            journey.check(all(near(c, RED) for c in inner), f"the red picture holds other colours: {sorted(inner)[:5]}")

        # The AVIF picture below them.
        found = None

        def avif_shown():
            nonlocal found
            found = [b for b in boxes_of(w.grab(), MAGENTA, *editor) if proportion_ok(b, 140, 70)]
            return found

        journey.check(wd.wait_for(avif_shown, timeout=wd.scaled(6.0)), "the AVIF picture was not drawn")

        # The two-frame GIF below them blinks between blue and yellow, 0.4 s a frame.
        seen = played(w, {"blue": BLUE, "yellow": YELLOW},
                      lambda box: proportion_ok(box, 120, 80) and (not greens or box[1] > greens[0][3]))
        journey.check(seen == {"blue", "yellow"}, f"the GIF showed only {sorted(seen)}")

        # A third embed typed at the end of the note.
        w.click(700, 560)
        w.chord("ctrl+End")
        w.chord("Return")
        w.chord("Return")
        w.type_text("![[red.png]]")
        w.chord("Return")
        journey.check(wd.wait_for_text(w.path("Welcome.md"), lambda t: t.rstrip().endswith("![[red.png]]"),
                                       timeout=wd.scaled(10.0)),
                      "the typed embed did not reach Welcome.md: " + (wd.read_text(w.path("Welcome.md")) or ""))
        typed = None
        first_red_top = reds[0][1] if reds else 0

        def third_shown():
            nonlocal typed
            typed = w.grab()
            # The note scrolls to the caret: a red picture shows away from where the first one was.
            found = boxes_of(typed, RED, *editor)
            return any(proportion_ok(b, 200, 120) and abs(b[1] - first_red_top) > 50 for b in found)

        journey.check(wd.wait_for(third_shown, timeout=wd.scaled(8.0)), "the typed embed shows no red picture")
        typed.save(os.path.join(out_dir, "pictures_typed.png"))

        # The 301-frame GIF of the last note in the sidebar is streamed, and plays all the same.
        w.click(80, 326)
        w.move_to(130, w.height - 80)  # off the row, or its hover card covers the note
        streamed = played(w, {"cyan": CYAN, "orange": ORANGE}, lambda box: proportion_ok(box, 120, 80))
        journey.check(streamed == {"cyan", "orange"}, f"the long GIF showed only {sorted(streamed)}")

        # The AVIF sequence under it plays its two frames, 0.4 s each.
        flipped = played(w, {"teal": TEAL, "pink": PINK}, lambda box: proportion_ok(box, 120, 60))
        journey.check(flipped == {"teal", "pink"}, f"the AVIF sequence showed only {sorted(flipped)}")

        journey.close_keeping(w, fixture, ("red.png", "green.jpg", "blink.gif", "magenta.avif", "flip.avif"))
    finally:
        w.stop()
    return journey.finish(f"pictures drawn in their rectangles; screenshots in {out_dir}")


if __name__ == "__main__":
    sys.exit(main())
