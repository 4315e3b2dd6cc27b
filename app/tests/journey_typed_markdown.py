#!/usr/bin/env python3
"""Markdown typed in the order it is written: starts tavrik under a virtual X server on a
temporary vault with an empty note open and types, with real keys, a table row by row
("| a | b |", Return, "|---|---|", Return, "| 1 | 2 |"), Return twice to leave it, then a list
item with a fenced block inside it (Return, three backticks, Return, "code", Return, three
backticks), a line of text after it, a nested item with a fence and text of its own, then a
numbered list nested with Tab with a fence and text in its inner item. Saves with Ctrl+S and
reads the file: the table's three rows with no escaped pipe, and the fences, backticks as typed,
indented into their items. Then reads the screenshot's ink: every line of an item starts where
its item's text does, each level one step further in, and each code panel starts under its
item's text. Then, over the whole note, types a table in a list item, a numbered item long
enough to wrap, and an item with items nested two levels in, and presses Up twice from the
end of the innermost item's text: the file holds the table indented into its item and the
caret's letter where the drawn column put it, a nesting step past the outer text's same
letters; the table's cells stand under the item's text.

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
ITEM = ["- item", "  ```", "  code", "  ```", "  after code", "  - inner", "    ```", "    nested code", "    ```",
        "    more text", "1. one", "\t1. two", "\t   ```", "\t   x", "\t   ```", "\t   after"]
# The rows of ink below the table, top to bottom, and whether each starts with a marker.
ROWS = [("item", True), ("code", False), ("after code", False), ("inner", True), ("nested code", False),
        ("more text", False), ("one", True), ("two", True), ("x", False), ("after", False)]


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


def ink_rows(shot, x0, x1, y0, y1):
    """Rows of text ink (light on the dark theme) as (top, bottom, clusters of x), clusters being
    runs of ink columns with gaps of at most 4 pixels."""
    def ink(x, y):
        return max(shot.pixel(x, y)) > 110
    out = []
    y = y0
    while y < y1:
        xs = {x for x in range(x0, x1) if ink(x, y)}
        if not xs:
            y += 1
            continue
        top = y
        while y < y1:
            row = {x for x in range(x0, x1) if ink(x, y)}
            if not row:
                break
            xs |= row
            y += 1
        clusters = []
        for x in sorted(xs):
            if clusters and x - clusters[-1][1] <= 4:
                clusters[-1][1] = x
            else:
                clusters.append([x, x])
        out.append((top, y, clusters))
    return out


def panel_left(shot, x, y):
    """Where the code panel holding (x, y) starts: the first column left of it of another colour."""
    colour = shot.pixel(x, y)
    while x > 0 and shot.pixel(x - 1, y) == colour:
        x -= 1
    return x


def indentation_problems(shot):
    rows = ink_rows(shot, int(shot.width * 0.25), shot.width - 80, 140, shot.height - 40)[2:]  # past the table
    if len(rows) != len(ROWS):
        return [f"{len(rows)} rows of ink below the table, not {len(ROWS)}: {[(t, c[:3]) for t, _, c in rows]}"]
    at = {}
    for (name, marked), (top, bottom, clusters) in zip(ROWS, rows):
        if marked and len(clusters) < 2:
            return [f"the row of {name!r} shows no marker before its text: {clusters}"]
        at[name] = {"marker": clusters[0][0] if marked else None, "text": clusters[1 if marked else 0][0],
                    "mid": (top + bottom) // 2}
    out = []

    def same(a, b, what):
        if abs(at[a]["text"] - at[b]["text"]) > 2:
            out.append(f"{what}: {a!r} starts at x {at[a]['text']}, {b!r} at {at[b]['text']}")

    for item, lines in (("item", ["code", "after code"]), ("inner", ["nested code", "more text"]),
                        ("two", ["x", "after"])):
        for line in lines:
            same(item, line, "a line of an item stands under its text")
    step = at["inner"]["marker"] - at["item"]["marker"]
    if not 20 <= step <= 28:
        out.append(f"the nested bullet stands {step} pixels in from its parent's, not one step (24)")
    if at["two"]["text"] - at["one"]["text"] < 15:
        out.append(f"the nested numbered item's text at x {at['two']['text']} is not further in than {at['one']['text']}")
    outer = panel_left(shot, at["code"]["text"] - 4, at["code"]["mid"])
    inner = panel_left(shot, at["nested code"]["text"] - 4, at["nested code"]["mid"])
    # Each panel stands as far out from its item's text as one outside lists does from the text.
    if not 20 <= inner - outer <= 28 or abs((at["item"]["text"] - outer) - (at["inner"]["text"] - inner)) > 2:
        out.append(f"the code panels start at x {outer} and {inner}, not under their items' text "
                   f"({at['item']['text']}, {at['inner']['text']})")
    return out


LONG = "a numbered item whose text goes on for long enough that it wraps onto a second row of the window's text column"
SECOND = [r"- item", r"  \| x\s*\| y\s*\|", r"  \|\s*:?-+:?\s*\|\s*:?-+:?\s*\|", r"  \| 1\s*\| 2\s*\|",
          r"1\. " + re.escape(LONG), r"- abcdefghij (?P<up>[k-p]*)X[k-p]*", r"\t- x", r"\t\t- abcdefghij"]


def second_problems(body):
    lines = [l for l in body.split("\n") if l.strip()]
    if len(lines) != len(SECOND):
        return [f"{len(lines)} lines, not {len(SECOND)}"]
    out = [f"line {i + 1} is {l!r}" for i, (l, p) in enumerate(zip(lines, SECOND)) if not re.fullmatch(p, l)]
    # Up twice from the end of "abcdefghij" two levels in (its source shown, "- " and all, one
    # nesting step left of where its rendered text stands) lands a nesting step right of the
    # outer "- abcdefghij"'s end: some letters into "klmnop", not at its "k" as a column that
    # left out the indentation would.
    up = re.fullmatch(SECOND[5], lines[5])
    if up and len(up.group("up")) < 3:
        out.append(f"Up landed {len(up.group('up'))} letters into 'klmnop', not a nesting step (3 or more) in")
    return out


def second_ink_problems(shot):
    rows = ink_rows(shot, int(shot.width * 0.25), shot.width - 80, 140, shot.height - 40)
    # The item, the table's header and body, and the numbered item's two rows at least.
    if len(rows) < 5:
        return [f"{len(rows)} rows of ink, not at least 5"]
    item, header, body = rows[:3]
    out = []
    if len(item[2]) < 2:
        return [f"no marker before the item's text: {item[2][:3]}"]
    # The cells' text stands its cell's padding (12) right of the table's edge.
    for name, row in (("header", header), ("body", body)):
        pad = row[2][0][0] - item[2][1][0]
        if not 6 <= pad <= 20:
            out.append(f"the table's {name} text starts {pad} pixels from the item's text, not under it")
    return out


# A quote typed in an item (Return, then "> "), and in items nested one and two levels in with Tab.
QUOTES = ["- one", "- > quoted", "\t- > nested", "\t\t- > deep"]


def quote_problems(body):
    lines = [l for l in body.split("\n") if l.strip()]
    return [] if lines == QUOTES else [f"the quotes read {lines!r}, not {QUOTES!r}"]


def quote_ink_problems(shot):
    """Each quoted item shows its bullet, one step (24) in per level, then a quote's bar, then its
    text: a quote's step (20) further right than an item's text stands from its bullet."""
    rows = ink_rows(shot, int(shot.width * 0.25), shot.width - 80, 140, shot.height - 40)
    if len(rows) != len(QUOTES):
        return [f"{len(rows)} rows of ink, not {len(QUOTES)}: {[(t, c[:3]) for t, _, c in rows]}"]
    ground = shot.pixel(shot.width - 100, rows[0][0])
    out = []
    bullets = []
    for name, (top, bottom, clusters) in zip(["quoted", "nested", "deep"], rows[1:]):
        if len(clusters) < 2:
            return [f"the row of {name!r} shows no bullet before its text: {clusters}"]
        bullet, text = clusters[0][1], clusters[1][0]
        bullets.append(clusters[0][0])
        if not 28 <= text - bullet <= 44:
            out.append(f"{name!r} starts {text - bullet} pixels right of its bullet, not past a quote's bar (28-44)")

        def bar(x):
            lit = sum(1 for y in range(top, bottom) if sum(abs(a - b) for a, b in zip(shot.pixel(x, y), ground)) > 20)
            return lit >= 0.8 * (bottom - top)

        if not any(bar(x) for x in range(bullet + 4, text - 4)):
            out.append(f"no quote bar between {name!r}'s bullet and its text")
    steps = [b - a for a, b in zip(bullets, bullets[1:])]
    if any(not 20 <= s <= 28 for s in steps):
        out.append(f"the quoted items' bullets step {steps} pixels in, not one nesting step (24) each")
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
        w.type_text("- item\n```\ncode\n```\nafter code\n- inner\n```\nnested code\n```\nmore text\n", pause=0.08)
        # Out of the item's text to a line of its own: its blanks taken back, then Return.
        w.chord("shift+Tab", 0.1)
        w.chord("shift+Tab", 0.1)
        w.type_text("\n1. one\n\ttwo\n```\nx\n```\nafter", pause=0.08)
        # The caret to the table, so that the lists show rendered.
        w.chord("ctrl+Home", 0.2)
        w.chord("ctrl+s", 0.1)
        path = w.path(NOTE)
        body = [None]

        def saved():
            body[0] = wd.note_body(wd.read_text(path))
            return body[0] is not None and body[0].rstrip().endswith("after")

        wd.wait_for(saved, timeout=10.0, interval=0.1)
        found = problems(body[0] or "")
        journey.check(not found, f"the note was saved as {body[0]!r}: {'; '.join(found)}")
        # The caret's row is drawn once the frame after Ctrl+Home is shown; the rows below the
        # table settle with it.
        shot = [None]

        def drawn():
            shot[0] = w.screenshot()
            return not indentation_problems(shot[0])

        wd.wait_for(drawn, timeout=5.0, interval=0.2)
        shot[0].save(png_out)
        found = indentation_problems(shot[0])
        journey.check(not found, "; ".join(found))

        # Over the whole note: a table in an item, a wrapping numbered item, Up across a nesting.
        w.chord("ctrl+a", 0.2)
        w.type_text("- item\n", pause=0.08)
        w.chord("BackSpace", 0.1)
        w.type_text("  | x | y |\n|---|---|\n| 1 | 2 |\n\n\n1. " + LONG + "\n\n", pause=0.03)
        w.type_text("- abcdefghij klmnop\n\tx\n\tabcdefghij", pause=0.08)
        w.chord("Up", 0.2)
        w.chord("Up", 0.2)
        w.type_text("X", pause=0.1)
        w.chord("ctrl+End", 0.2)
        w.chord("ctrl+s", 0.1)

        def saved_again():
            body[0] = wd.note_body(wd.read_text(path))
            return body[0] is not None and body[0].rstrip().endswith("\t\t- abcdefghij") and "X" in body[0]

        wd.wait_for(saved_again, timeout=10.0, interval=0.1)
        found = second_problems(body[0] or "")
        journey.check(not found, f"the second note was saved as {body[0]!r}: {'; '.join(found)}")

        def drawn_again():
            shot[0] = w.screenshot()
            return not second_ink_problems(shot[0])

        wd.wait_for(drawn_again, timeout=5.0, interval=0.2)
        shot[0].save(png_out.replace(".png", "-blocks.png"))
        found = second_ink_problems(shot[0])
        journey.check(not found, "; ".join(found))

        # Over the whole note: a quote typed in an item, then in items one and two levels in.
        w.chord("ctrl+a", 0.2)
        w.type_text("- one\n> quoted\n", pause=0.08)
        w.chord("Tab", 0.1)
        w.type_text("> nested\n", pause=0.08)
        w.chord("Tab", 0.1)
        w.type_text("> deep", pause=0.08)
        # The caret to the first item, so that the quoted ones show rendered.
        w.chord("ctrl+Home", 0.2)
        w.chord("ctrl+s", 0.1)

        def saved_quotes():
            body[0] = wd.note_body(wd.read_text(path))
            return body[0] is not None and body[0].rstrip().endswith("> deep")

        wd.wait_for(saved_quotes, timeout=10.0, interval=0.1)
        found = quote_problems(body[0] or "")
        journey.check(not found, f"the quotes were saved as {body[0]!r}: {'; '.join(found)}")

        def drawn_quotes():
            shot[0] = w.screenshot()
            return not quote_ink_problems(shot[0])

        wd.wait_for(drawn_quotes, timeout=5.0, interval=0.2)
        shot[0].save(png_out.replace(".png", "-quotes.png"))
        found = quote_ink_problems(shot[0])
        journey.check(not found, "; ".join(found))
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("a table typed row by row and fences and text typed in nested list items were saved as typed "
                          "and drawn under their items' text; a table in an item stood under the item's text, Up "
                          "kept the drawn column, and a quote typed in an item was drawn as one at each depth")


if __name__ == "__main__":
    sys.exit(main())
