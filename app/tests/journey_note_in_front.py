#!/usr/bin/env python3
"""Commands act on the note in front, and the palette opens the note named: starts tavrik under a
virtual X server on a temporary vault, clicks Inbox's row in the file tree (which opens it),
makes a new note with Ctrl+N (the note in front) and renames it with the palette's "Rename note"
and then with F2 typed in its editor: each time the new note gets the name and Inbox keeps its
own, though the tree's selection stayed on Inbox. The tree's own menu on Inbox's row renames
Inbox. Then "Note 777" typed in the palette with Return opens "Folder 77/Note 777", not "Folder
0/Note 77700" listed first in the tree. Last, the graph opened from the palette shows the tab a
note named "Graph" shows, pixel for pixel but for its icon: its title is "Graph", not its id.

    journey_note_in_front.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTES = {"Inbox.md": "# Inbox\n\nWaiting.\n", "Graph.md": "A note named as the graph view is.\n",
         "Folder 0/Note 77700.md": "The longer name.\n", "Folder 77/Note 777.md": "The name typed.\n"}
# Where the file tree's rows are clicked across, and its menu's Rename as x and the height below
# the menu's top.
ROW_X = 72
MENU_RENAME = (132, 188)
# The tab strip, above the formatting bar.
TABS = (262, 42, None, 72)


def prepare(w):
    for rel, text in NOTES.items():
        os.makedirs(os.path.dirname(w.path(rel)), exist_ok=True)
        with open(w.path(rel), "w", encoding="utf-8") as f:
            f.write(text)


def exists(w, rel, timeout=5.0):
    return wd.wait_for(lambda: os.path.isfile(w.path(rel)), wd.scaled(timeout))


def tree_rows(w):
    """The middle heights of the tree's top-level rows, once the tree has settled."""
    shot = w.settled(wd.scaled(3.0), (0, 80, 260, w.height - 40))
    rows = wd.tree_rows(shot)
    return [y for y, left in rows if rows and left <= rows[-1][1] + 4]


def menu_top(before, after, x):
    """The top of the menu opened right of x: the first line that changed nearly all across it."""
    xs = range(x + 5, x + 255, 3)
    for y in range(after.height):
        changed = sum(1 for c in xs if sum(abs(p - q) for p, q in zip(before.pixel(c, y), after.pixel(c, y))) > 9)
        if changed >= 0.9 * len(xs):
            return y
    return None


def rename_field(w, row_y, press):
    """Does what opens a row's name field (press()), waits for the row to change, then types."""
    row = (ROW_X - 40, row_y - 10, ROW_X + 120, row_y + 10)
    before = w.settled(wd.scaled(3.0))
    press()
    return w.wait_for_change(before, wd.scaled(5.0), row) is not None


def tabs_differ_only_at_an_icon(a, b, right):
    """The columns of the tab strip where two shots differ: none, or one narrow band (an icon)."""
    x0, y0, _, y1 = TABS
    cols = [x for x in range(x0, right) if any(a.pixel(x, y) != b.pixel(x, y) for y in range(y0, y1))]
    return (not cols or cols[-1] - cols[0] <= 22), cols


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_note_in_front")
    w = journey.start(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare)
    if not w:
        return journey.finish("")
    with w:
        # The tree's rows: Folder 0, Folder 77, Graph, Inbox.
        rows = tree_rows(w)
        journey.check(len(rows) == 4, f"the tree shows {len(rows)} top-level rows, not 4")
        inbox = rows[-1] if rows else 0
        w.click(ROW_X, inbox, pause=0.5)
        # A new note in front; Inbox's row stays the tree's selection.
        w.click(int(w.width * 0.6), int(w.height * 0.5), pause=0.3)
        w.chord("ctrl+n", 0.8)
        journey.check(exists(w, "Untitled.md"), f"Ctrl+N made no Untitled.md: {sorted(w.notes())}")
        rows = tree_rows(w)
        untitled = rows[-1] if rows else 0  # Untitled sorts after Inbox

        # The palette's Rename note names the note in front.
        opened = rename_field(w, untitled, lambda: w.run_palette_command("Rename note"))
        journey.check(opened, "the palette's Rename note opened no name field on the new note's row")
        w.chord("ctrl+a", 0.1)
        w.type_text("Fresh", pause=0.05)
        w.chord("Return", 0.3)
        journey.check(exists(w, "Fresh.md"), f"Rename note from the palette didn't rename Untitled: {sorted(w.notes())}")
        journey.check(os.path.isfile(w.path("Inbox.md")), f"Rename note from the palette renamed Inbox: {sorted(w.notes())}")

        # F2 in the editor names the note in front too.
        rows = tree_rows(w)
        fresh = rows[2] if len(rows) == 5 else 0  # Folder 0, Folder 77, Fresh, Graph, Inbox
        w.click(int(w.width * 0.6), int(w.height * 0.5), pause=0.3)
        opened = rename_field(w, fresh, lambda: w.chord("F2", 0.05))
        journey.check(opened, "F2 in the editor opened no name field on the note in front's row")
        w.chord("ctrl+a", 0.1)
        w.type_text("Fresher", pause=0.05)
        w.chord("Return", 0.3)
        journey.check(exists(w, "Fresher.md"), f"F2 didn't rename the note in front: {sorted(w.notes())}")
        journey.check(os.path.isfile(w.path("Inbox.md")), f"F2 renamed Inbox: {sorted(w.notes())}")

        # The tree's menu on Inbox's row renames Inbox.
        rows = tree_rows(w)
        inbox = rows[-1] if rows else 0
        before = w.settled(wd.scaled(3.0))
        w.click(ROW_X, inbox, button=3, pause=0.2)
        top = None
        if wd.wait_for(lambda: menu_top(before, w.screenshot(), ROW_X) is not None, wd.scaled(5.0)):
            top = menu_top(before, w.settled(wd.scaled(3.0)), ROW_X)
        journey.check(top is not None, "no menu opened on Inbox's row")
        if top is not None:
            opened = rename_field(w, inbox, lambda: w.click(MENU_RENAME[0], top + MENU_RENAME[1], pause=0.05))
            journey.check(opened, "the row menu's Rename opened no name field on Inbox's row")
            w.chord("ctrl+a", 0.1)
            w.type_text("Mailbox", pause=0.05)
            w.chord("Return", 0.3)
            journey.check(exists(w, "Mailbox.md"), f"the row menu's Rename didn't rename Inbox: {sorted(w.notes())}")
            journey.check(os.path.isfile(w.path("Fresher.md")), f"the row menu's Rename renamed another note: "
                                                                f"{sorted(w.notes())}")

        # The note named exactly opens, though a longer name comes first in the tree.
        w.click(int(w.width * 0.6), int(w.height * 0.5), pause=0.3)
        palette = (w.width // 2 - 250, 30, w.width // 2 + 250, 240)
        journey.check(w.shown_after("ctrl+p", palette) is not None, "Ctrl+P showed no palette")
        w.type_text("Note 777", pause=0.05)
        w.settled(wd.scaled(3.0), palette)
        w.after_key("Return")
        front = w.note_in_front(" qqzz")
        journey.check(front == os.path.join("Folder 77", "Note 777.md"),
                      f"\u201cNote 777\u201d in the palette opened {front!r}, not Folder 77/Note 777.md")

        # The graph's tab reads "Graph": the tab a note named "Graph" shows, but for the icon.
        journey.check(w.shown_after("ctrl+p", palette) is not None, "Ctrl+P showed no palette")
        w.type_text("Graph", pause=0.05)
        w.settled(wd.scaled(3.0), palette)
        w.after_key("Return")
        # Typed into and saved, so that it is a kept tab as the graph's is, not a preview.
        journey.check(w.note_in_front(" kept") == "Graph.md", "“Graph” in the palette didn't open Graph.md")
        w.move_to(w.width // 2, w.height - 60)
        named = w.settled(wd.scaled(3.0))
        w.after_key("ctrl+w")
        w.run_palette_command("Graph")
        w.move_to(w.width // 2, w.height - 60)
        graph = w.settled(wd.scaled(3.0), TABS[:2] + (w.width, TABS[3]))
        graph.save(png_out)
        alike, cols = tabs_differ_only_at_an_icon(named, graph, w.width - 300)
        journey.check(cols, "the graph's tab looks as the note's did: the graph didn't open in its place")
        journey.check(alike, f"the graph's tab title differs from a note's named \u201cGraph\u201d across "
                             f"x {cols[0] if cols else 0}..{cols[-1] if cols else 0}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return journey.finish("the palette's Rename note and F2 renamed the note in front, the row menu its row; "
                          "\u201cNote 777\u201d opened that note; the graph's tab read \u201cGraph\u201d")


if __name__ == "__main__":
    sys.exit(main())
