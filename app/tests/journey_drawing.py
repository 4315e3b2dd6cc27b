#!/usr/bin/env python3
"""Drawings in the real tavrik window. A drawing of every element kind, as another program wrote
it, opens from the file tree and shows its ink without being written over; everything in it
deleted by keys, it keeps the file's own top-level fields and members, and undone it is the bytes it
was. A drawing with an
element that can't be read opens read-only: a drag leaves its file as it was. Then the New
drawing command from the palette writes Drawing.excalidraw and opens it; a rectangle and an
ellipse are dragged out with the R and O tools, a text is typed with the T tool, and Ctrl+Z takes
the text back. The file on disk is read after each step (autosave); the window's pictures are
kept.

    journey_drawing.py TAVRIK DRAWING_SVG FIXTURE_VAULT PNG

DRAWING_SVG is the tool that writes a drawing's SVG; rsvg-convert renders it for the canvas to be
compared with (every SVG ink pixel, texts aside, has canvas ink within 2 pixels).

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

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


def read_png_rgba(path):
    """The rows of an 8-bit RGB or RGBA PNG (no interlace) as lists of (r, g, b, a)."""
    data = open(path, "rb").read()
    pos, idat, width, height, bpp = 8, b"", 0, 0, 4
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            bpp = 4 if body[9] == 6 else 3
        if kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            cc = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                pv = a + b - cc
                pa, pb, pc = abs(pv - a), abs(pv - b), abs(pv - cc)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else cc)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + bpp]) + ((255,) if bpp == 3 else ()) for x in range(width)])
        prev = line
    return rows


def element_box(e):
    x, y = e.get("x", 0), e.get("y", 0)
    pts = e.get("points") or []
    if e["type"] in ("arrow", "line", "freedraw") and pts:
        xs, ys = [x + p[0] for p in pts], [y + p[1] for p in pts]
        return min(xs), min(ys), max(xs), max(ys)
    w, h = e.get("width", 0), e.get("height", 0)
    return min(x, x + w), min(y, y + h), max(x, x + w), max(y, y + h)


def canvas_matches_svg(shot, drawing_path, svg_tool, work):
    """The share of the SVG's ink (texts left out) with canvas ink within 2 pixels, the canvas
    placed as a first view places it; None when the canvas can't be found."""
    width, rows = shot[0], shot[2]
    bg = bytes((0x12, 0x12, 0x12))  # white, as a dark canvas shows it
    probe_y = len(rows) - 60
    xs = [x for x in range(width) if rows[probe_y][x * 3:x * 3 + 3] == bg]
    probe_x = width - 20
    ys = [y for y in range(len(rows)) if rows[y][probe_x * 3:probe_x * 3 + 3] == bg]
    if not xs or not ys:
        return None
    left, top, right, bottom = xs[0], ys[0], xs[-1] + 1, ys[-1] + 1
    with open(drawing_path, encoding="utf-8") as f:
        drawing = json.load(f)
    live = [e for e in drawing["elements"] if not e.get("isDeleted")]
    boxes = [element_box(e) for e in live]
    minx, miny = min(b[0] for b in boxes), min(b[1] for b in boxes)
    maxx, maxy = max(b[2] for b in boxes), max(b[3] for b in boxes)
    cw, ch = right - left, bottom - top
    bw, bh = max(maxx - minx, 1), max(maxy - miny, 1)
    zoom = min(max(min((cw - 160) / bw, (ch - 160) / bh), 0.1), 1.0)
    pan_x, pan_y = cw / 2 - (minx + maxx) / 2 * zoom, ch / 2 - (miny + maxy) / 2 * zoom
    drawing["elements"] = [e for e in live if e["type"] != "text"]
    plain = os.path.join(work, "no_text.excalidraw")
    with open(plain, "w", encoding="utf-8") as f:
        json.dump(drawing, f)
    margin = 40
    svg = subprocess.run([svg_tool, plain, "dark", str(margin)], capture_output=True, check=True).stdout
    svg_path, png_path = os.path.join(work, "drawing.svg"), os.path.join(work, "drawing_svg.png")
    with open(svg_path, "wb") as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", "-z", repr(zoom), "-o", png_path, svg_path], check=True)
    svg_rows = read_png_rgba(png_path)

    def canvas_ink(x, y):
        for yy in range(y - 2, y + 3):
            if 0 <= yy < len(rows):
                line = rows[yy]
                for xx in range(x - 2, x + 3):
                    if 0 <= xx < width and sum(abs(a - b) for a, b in zip(line[xx * 3:xx * 3 + 3], bg)) > 40:
                        return True
        return False

    inked = matched = 0
    for sy in range(0, len(svg_rows), 2):
        for sx in range(0, len(svg_rows[sy]), 2):
            if svg_rows[sy][sx][3] < 200:
                continue
            # SVG pixel (sx, sy) is world (sx / zoom + minx - margin, ...).
            x = int(round(left + pan_x + sx + (minx - margin) * zoom))
            y = int(round(top + pan_y + sy + (miny - margin) * zoom))
            inked += 1
            matched += canvas_ink(x, y)
    return matched / inked if inked else 0.0


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, svg_tool, fixture, png = sys.argv[1:]
    if shutil.which("rsvg-convert") is None:
        wd.missing("rsvg-convert")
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
        # As another program may write it: no "source", no grid size in its app state.
        with open(every, encoding="utf-8") as f:
            every_kind = json.load(f)
        del every_kind["source"]
        del every_kind["appState"]["gridSize"]
        with open(os.path.join(vault, "Every kind.excalidraw"), "w", encoding="utf-8") as f:
            json.dump(every_kind, f)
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
        w.move(ROW_X, w.height - 80)  # off the row, or its hover card covers the canvas
        time.sleep(1.5)
        shot = w.shot(png.replace(".png", "_every_kind.png"))
        if ink_pixels(shot, (300, 150, w.width - 40, w.height - 60)) < 500:
            failures.append("the drawing of every kind shows almost no ink")
        share = canvas_matches_svg(shot, every_path, svg_tool, work)
        if share is None or share < 0.99:
            failures.append(f"the canvas doesn't show the drawing's SVG: {share} of its ink matched")
        # Panned by the wheel and back, the drawing at rest shows the pixels it showed: what a
        # pan moves as a whole is put back where it was painted.
        canvas = (300, 150, w.width - 40, w.height - 60)
        w.move(cx, cy)
        time.sleep(0.5)
        still = w.region(*canvas)
        for button, times in ((5, 3), (7, 2), (4, 3), (6, 2)):
            w.wheel(button, times)
        def off(now):  # bytes off by more than antialiasing's rounding
            return sum(1 for a, b in zip(now, still) if abs(a - b) > 2)
        if not wait_for(lambda: off(w.region(*canvas)) == 0, seconds=10.0):
            w.shot(png.replace(".png", "_panned_back.png"))
            failures.append(f"panned and back, the drawing shows other pixels: {off(w.region(*canvas))} bytes off")
        time.sleep(1.5)
        if read(every_path) != every_before:
            failures.append("opening the drawing of every kind wrote it over")

        # Everything selected and deleted by keys: the file keeps its own top level and each
        # element what the delete didn't set; undone, it is the bytes it was.
        w.click(w.width - 80, w.height - 110)  # empty canvas: it takes the keyboard
        w.key("a", ("Control_L",))
        w.key("Delete")
        if not wait_for(lambda: read(every_path) != every_before, seconds=10.0):
            failures.append("deleting every element of the drawing of every kind wrote nothing")
        else:
            wait_for(lambda: elements(every_path) is not None)
            saved = json.loads(read(every_path))
            before = json.loads(every_before)
            for top in (saved, before):
                top.pop("elements")
            # The writer adds the format's defaults (version, source, files, a grid size); what
            # the file had stays as it was.
            changed = {k: saved.get(k) for k, v in before.items() if k != "appState" and saved.get(k) != v}
            changed.update({"appState." + k: saved.get("appState", {}).get(k)
                            for k, v in before.get("appState", {}).items() if saved.get("appState", {}).get(k) != v})
            if changed:
                failures.append(f"a delete changed the drawing's top level: {changed} (was {before})")
            touched = {"isDeleted", "version", "versionNonce", "updated"}
            for was, now in zip(every_kind["elements"], json.loads(read(every_path))["elements"]):
                lost = sorted(k for k in was if k not in now)
                if lost or any(now[k] != v for k, v in was.items() if k not in touched and not isinstance(v, (int, float))):
                    failures.append(f"a delete changed element {was['id']}'s members: lost {lost}")
        w.key("z", ("Control_L",))
        if not wait_for(lambda: read(every_path) == every_before, seconds=10.0):
            failures.append("undoing the delete didn't leave the drawing of every kind as it was")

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
        # On a busy machine the palette takes a while to open: type once it shows, and press
        # Return once the query has been drawn.
        before = wd.grab(w.win)
        w.key("p", ("Control_L", "Shift_L"))
        wait_for(lambda: wd.grab(w.win).differs(before) > 200, seconds=10.0)
        opened = wd.grab(w.win)
        w.type("New drawing")
        wait_for(lambda: wd.grab(w.win).differs(opened) > 20, seconds=10.0)
        time.sleep(0.5)
        w.key("Return")
        if not wait_for(lambda: kinds(drawing) == [], seconds=20.0):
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
