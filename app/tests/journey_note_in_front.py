#!/usr/bin/env python3
"""Commands act on the note in front, and the palette opens the note named: starts tavrik under a
virtual X server on a temporary vault, makes a new note with Ctrl+N, clicks Inbox's row in the
file tree (which opens it), brings the new note back to the front from the palette and renames
it with the palette's "Rename note", and again with F2 typed in its editor: each time the note
in front gets the name and Inbox keeps its own, though the tree's selection stayed on Inbox. The tree's own menu on Inbox's row renames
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


def tree_rows(w, count=5):
    """The middle heights of the tree's top-level rows once the tree shows `count` of them (or
    what it shows when it doesn't within the time)."""
    def rows():
        shot = w.settled(wd.scaled(3.0), (0, 80, 260, w.height - 40))
        found = wd.tree_rows(shot)
        return [y for y, left in found if left <= found[-1][1] + 4]

    return wd.wait_for(lambda: (lambda r: r if len(r) == count else None)(rows()), wd.scaled(5.0)) or rows()


def rename(journey, w, row_y, press, how, old, new):
    """Does what opens a row's name field (press()), waits for the row to change, types the new
    name over the old one and checks the files: the old note renamed, Inbox (or, when Inbox is
    the one renamed, Fresher) left as it was."""
    row = (ROW_X - 40, row_y - 10, ROW_X + 120, row_y + 10)
    before = w.settled(wd.scaled(3.0))
    press()
    journey.check(w.wait_for_change(before, wd.scaled(5.0), row) is not None, f"{how} opened no name field on {old}'s row")
    w.chord("ctrl+a", 0.1)
    w.type_text(new, pause=0.05)
    w.chord("Return", 0.3)
    journey.check(exists(w, new + ".md"), f"{how} didn't rename {old}: {sorted(w.notes())}")
    other = "Fresher.md" if old == "Inbox" else "Inbox.md"
    journey.check(os.path.isfile(w.path(other)), f"{how} renamed {other} too: {sorted(w.notes())}")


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
        # A new note, then Inbox clicked in the tree (its row the tree's selection), then the new
        # note brought back to the front from the palette, with no click outside the tree.
        w.click(int(w.width * 0.6), int(w.height * 0.5), pause=0.3)
        w.chord("ctrl+n", 0.8)
        journey.check(exists(w, "Untitled.md"), f"Ctrl+N made no Untitled.md: {sorted(w.notes())}")
        # The tree's rows: Folder 0, Folder 77, Graph, Inbox, Untitled.
        rows = tree_rows(w)
        journey.check(len(rows) == 5, f"the tree shows {len(rows)} top-level rows, not 5")
        palette = (w.width // 2 - 250, 30, w.width // 2 + 250, 240)

        def to_front(name):
            """Clicks Inbox's row, then opens the note from the palette: Inbox stays selected."""
            rows = tree_rows(w)
            w.click(ROW_X, rows[3] if len(rows) == 5 else 0, pause=0.5)
            journey.check(w.shown_after("ctrl+p", palette) is not None, "Ctrl+P showed no palette")
            w.type_text(name, pause=0.05)
            w.settled(wd.scaled(3.0), palette)
            w.after_key("Return")

        # The palette's Rename note names the note in front.
        to_front("Untitled")
        rows = tree_rows(w)
        rename(journey, w, rows[-1] if rows else 0, lambda: w.run_palette_command("Rename note"),
               "the palette's Rename note", "Untitled", "Fresh")

        # F2 in the editor names the note in front too.
        to_front("Fresh")
        rows = tree_rows(w)
        fresh = rows[2] if len(rows) == 5 else 0  # Folder 0, Folder 77, Fresh, Graph, Inbox
        rename(journey, w, fresh, lambda: w.chord("F2", 0.05), "F2 in the editor", "Fresh", "Fresher")

        # The tree's menu on Inbox's row renames Inbox.
        rows = tree_rows(w)
        inbox = rows[-1] if rows else 0
        before = w.settled(wd.scaled(3.0))
        w.click(ROW_X, inbox, button=3, pause=0.2)
        top = None
        if wd.wait_for(lambda: wd.menu_top(before, w.screenshot(), ROW_X) is not None, wd.scaled(5.0)):
            top = wd.menu_top(before, w.settled(wd.scaled(3.0)), ROW_X)
        journey.check(top is not None, "no menu opened on Inbox's row")
        if top is not None:
            rename(journey, w, inbox, lambda: w.click(MENU_RENAME[0], top + MENU_RENAME[1], pause=0.05),
                   "the row menu's Rename", "Inbox", "Mailbox")

        # The note named exactly opens, though a longer name comes first in the tree.
        w.click(int(w.width * 0.6), int(w.height * 0.5), pause=0.3)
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
