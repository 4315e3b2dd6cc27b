#!/usr/bin/env python3
"""Markdown typed in the order it is written: starts tavrik under a virtual X server on a
temporary vault with an empty note open and types, with real keys, a table row by row
("| a | b |", Return, "|---|---|", Return, "| 1 | 2 |"), Return twice to leave it, then a list
item with a fenced block inside it (Return, three backticks, Return, "code", Return, three
backticks). Saves with Ctrl+S and reads the file: the table's three rows with no escaped pipe,
and the fence, backticks as typed, indented into the item.

    journey_typed_markdown.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTE = "Typed.md"
TABLE = [r"\|\s*a\s*\|\s*b\s*\|", r"\|\s*:?-+:?\s*\|\s*:?-+:?\s*\|", r"\|\s*1\s*\|\s*2\s*\|"]
ITEM = ["- item", "  ```", "  code", "  ```"]


def prepare(w):
    with open(w.path(NOTE), "w", encoding="utf-8") as f:
        f.write("")
    with open(os.path.join(w.config, "tavrik", "session"), "w", encoding="utf-8") as f:
        f.write(f"vault\t{w.vault}\ngroup\t0\t{w.path(NOTE)}\n")


def problems(body):
    lines = body.split("\n")
    out = []
    for i, pattern in enumerate(TABLE):
        if i >= len(lines) or not re.fullmatch(pattern, lines[i]):
            out.append(f"table line {i + 1} is {lines[i] if i < len(lines) else None!r}")
    if "\\|" in body:
        out.append("a typed pipe was escaped")
    tail = [l for l in lines[3:] if l.strip()]
    if tail != ITEM:
        out.append(f"the item reads {tail!r}, not {ITEM!r}")
    return out


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_typed_markdown")
    try:
        w = wd.Window(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare)
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    with w:
        w.click(int(w.width * 0.6), int(w.height * 0.4))
        w.type_text("| a | b |\n|---|---|\n| 1 | 2 |\n\n", pause=0.08)
        w.type_text("- item\n```\ncode\n```", pause=0.08)
        w.chord("ctrl+s", 0.1)
        path = w.path(NOTE)
        body = [None]

        def saved():
            body[0] = wd.note_body(wd.read_text(path))
            return body[0] is not None and body[0].rstrip().endswith("```")

        wd.wait_for(saved, timeout=10.0, interval=0.1)
        w.screenshot(png_out)
        found = problems(body[0] or "")
        journey.check(not found, f"the note was saved as {body[0]!r}: {'; '.join(found)}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("a table typed row by row and a fence typed in a list item were saved as typed")


if __name__ == "__main__":
    sys.exit(main())
