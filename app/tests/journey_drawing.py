#!/usr/bin/env python3
"""Drawings in the real tavrik window. A drawing of every element kind, as another program wrote
it, opens from the file tree and shows its ink without being written over; a drawing with an
element that can't be read opens read-only: a drag leaves its file as it was. Then the New
drawing command from the palette writes Drawing.excalidraw and opens it; a rectangle and an
ellipse are dragged out with the R and O tools, a text is typed with the T tool, and Ctrl+Z takes
the text back. The file on disk is read after each step (autosave); the window's pictures are
kept.

    journey_drawing.py TAVRIK FIXTURE_VAULT PNG

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_wiring import Window, read, wait_for  # noqa: E402


def elements(path):
    """The live elements of the drawing file, or None while it can't be read."""
    text = read(path)
    if not text:
        return None
    try:
        drawing = json.loads(text)
    except ValueError:
        return None
    return [e for e in drawing.get("elements", []) if not e.get("isDeleted")]


def kinds(path):
    live = elements(path)
    return None if live is None else sorted(e["type"] for e in live)


def ink_pixels(shot, box):
    """Pixels in the box that differ clearly from the canvas colour at the box's corner."""
    width, rows = shot[0], shot[2]
    x0, y0, x1, y1 = box
    row = rows[y0]
    base = row[x0 * 3:x0 * 3 + 3]
    count = 0
    for y in range(y0, y1, 2):
        line = rows[y]
        for x in range(x0, min(x1, width), 2):
            px = line[x * 3:x * 3 + 3]
            if sum(abs(a - b) for a, b in zip(px, base)) > 90:
                count += 1
    return count


# The file tree's rows: the folder first, then the files by name, 28 points apart.
ROW_X = 72
ROW_DAMAGED, ROW_EVERY_KIND = 214, 242


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png = sys.argv[1:]
    failures = []
    work = tempfile.mkdtemp(prefix="tavrik-drawing-")
    xvfb = None
    w = None
    try:
        xvfb, name, disp = wd.start_xvfb()
        vault = os.path.join(work, "vault")
        shutil.copytree(fixture, vault, symlinks=True)
        here = os.path.dirname(os.path.abspath(__file__))
        every = os.path.join(here, "..", "..", "core", "excalidraw", "tests", "data", "every_kind.excalidraw")
        shutil.copy(every, os.path.join(vault, "Every kind.excalidraw"))
        damaged_text = ('{"elements": [{"type": "rectangle", "id": "a", "x": 0, "y": 0, "width": 100, "height": 60},'
                        ' {"id": "no type"}]}\n')
        with open(os.path.join(vault, "Damaged.excalidraw"), "w", encoding="utf-8") as f:
            f.write(damaged_text)
        w = Window(disp, name, tavrik, vault, os.path.join(work, "home"))
        drawing = os.path.join(vault, "Drawing.excalidraw")
        cx, cy = w.width * 2 // 3, w.height // 2

        # Another program's drawing: every kind shows, and only looking writes nothing.
        every_path = os.path.join(vault, "Every kind.excalidraw")
        every_before = read(every_path)
        w.click(ROW_X, ROW_EVERY_KIND)
        time.sleep(1.5)
        shot = w.shot(png.replace(".png", "_every_kind.png"))
        if ink_pixels(shot, (300, 150, w.width - 40, w.height - 60)) < 500:
            failures.append("the drawing of every kind shows almost no ink")
        time.sleep(1.5)
        if read(every_path) != every_before:
            failures.append("opening the drawing of every kind wrote it over")

        # A drawing with an element tavrik can't read: a drag draws nothing into its file.
        damaged_path = os.path.join(vault, "Damaged.excalidraw")
        status = (30, w.height - 22, w.width // 2, w.height - 4)
        quiet = ink_pixels(wd.grab(w.win), status)
        w.click(ROW_X, ROW_DAMAGED, pause=0.3)
        shot = w.shot(png.replace(".png", "_damaged_notice.png"))
        if ink_pixels(shot, status) < quiet + 20:
            failures.append("opening the damaged drawing put no notice on the status line")
        time.sleep(0.5)
        w.click(cx, cy + 200)
        w.key("r")
        w.drag((cx - 100, cy + 150), (cx + 50, cy + 250))
        time.sleep(2.5)
        w.shot(png.replace(".png", "_damaged.png"))
        if read(damaged_path) != damaged_text:
            failures.append(f"the damaged drawing was written over: {read(damaged_path)!r}")

        # The palette runs New drawing: an empty drawing on disk, open in a tab.
        w.key("p", ("Control_L", "Shift_L"))
        time.sleep(0.5)
        w.type("New drawing")
        time.sleep(0.5)
        w.key("Return")
        if not wait_for(lambda: kinds(drawing) == []):
            failures.append(f"New drawing wrote no empty Drawing.excalidraw: {read(drawing)!r}")
            raise RuntimeError("no drawing to draw in")
        time.sleep(0.8)

        # Shapes in the right half of the canvas, clear of the tool bar and the style panel.
        w.click(cx, cy - 150)  # gives the canvas the keyboard
        w.key("r")
        w.drag((cx - 120, cy - 120), (cx + 60, cy - 20))
        w.key("o")
        w.drag((cx - 120, cy + 20), (cx + 60, cy + 120))
        if not wait_for(lambda: kinds(drawing) == ["ellipse", "rectangle"]):
            failures.append(f"the dragged rectangle and ellipse aren't in the file: {kinds(drawing)}")

        w.key("t")
        w.click(cx + 110, cy - 70)
        time.sleep(0.4)
        w.type("Hello")
        time.sleep(0.3)
        w.key("Escape")
        def texts():
            return [e.get("text") for e in elements(drawing) or [] if e["type"] == "text"]
        if not wait_for(lambda: texts() == ["Hello"]):
            failures.append(f"the typed text isn't in the file: {kinds(drawing)}, texts {texts()}")
        w.shot(png)
        shot = wd.grab(w.win)
        if ink_pixels(shot, (cx - 130, cy - 130, cx + 70, cy + 130)) < 200:
            failures.append("the canvas shows no ink where the shapes were drawn")
        if ink_pixels(shot, (cx + 100, cy - 80, cx + 200, cy - 40)) < 10:
            failures.append("the canvas shows no text where Hello was typed")

        # Undo takes the text back; the file follows.
        w.key("z", ("Control_L",))
        if not wait_for(lambda: kinds(drawing) == ["ellipse", "rectangle"]):
            failures.append(f"Ctrl+Z didn't take the text back in the file: {kinds(drawing)}")
        for e in elements(drawing) or []:
            if len(e.get("id", "")) != 20 or e.get("version", 0) < 2:
                failures.append(f"an element was written without a fresh id or a touched version: {e}")

        problem = w.close()
        if problem:
            failures.append(problem)
    except RuntimeError as e:
        failures.append(str(e))
    finally:
        if w:
            w.kill()
        if xvfb:
            wd.virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("journey_drawing: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
