#!/usr/bin/env python3
"""A plugin's items in the sidebar's section heading menu, the tab menu, the editor's and a board's
menus, a click on its section's row, and its card on a note's hover card, in the window: "Places",
installed in a temporary XDG_CONFIG_HOME and approved in its grants.toml, adds the sidebar section
"Places" with one row and a heading button when the person saves a note, with one item in its
heading's right-click menu, one in every tab's menu, two in the editor's menu, two in a board's
menu and a card for notes. The person right-clicks the heading and picks the item: the plugin
writes "From heading.md"; clicks the section's row: its note opens and the plugin, hearing the
click, writes "From item.md" naming the section and the row; clicks the button the plugin put on
the heading: the plugin writes "From button.md"; right-clicks the tab and picks the item: the
plugin writes "From tab.md" naming the tab; right-clicks the note's text and picks the first of the
plugin's items from the submenu named after it: the plugin writes "From editor.md" naming the note;
opens Board.canvas, right-clicks its blank space and picks the same way: the plugin writes "From
board.md" naming the board; hovers a note in the file tree and its card shows the plugin's card
(screenshot). Quitting exits 0.

    journey_plugin_places.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

PLUGIN_ID = "test.places"
PERMISSIONS = '["ui", "notes.read", "notes.write"]'
MANIFEST = f"""id = "{PLUGIN_ID}"
name = "Places"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the plugin places journey."
main = "main.rn"
permissions = {PERMISSIONS}
"""

PLACES = """use tavrik::{events, notes, sections, views, zones, Event, Zone};

pub fn load() {
    views::card("facts", #{ on: "note" }, |item| "Card from Places");
    zones::add(Zone::EditorMenu, "first", "Mark from the editor", |at| {
        notes::create("From editor", `editor ${at.path} line ${at.line}`);
    });
    zones::add(Zone::EditorMenu, "second", "Also from the editor", |at| {});
    zones::add(Zone::BoardMenu, "first", "Mark from the board", |board| {
        notes::create("From board", `board ${board}`);
    });
    zones::add(Zone::BoardMenu, "second", "Also from the board", |board| {});
    zones::add(Zone::TabMenu, "mark", "Mark from the tab", |tab| {
        notes::create("From tab", `tab item ran for ${tab.title}`);
    });
    events::on(Event::SidebarItem, |event| {
        notes::create("From item", `item ${event.section} ${event.item}`);
    });
    events::on(Event::NoteSaved, |_event| {
        let places = sections::add("places", "Places");
        places.set([#{ id: "plan", name: "Plan in places", note: "Projects/Plan.md" }]);
        places.action("tidy", "Tidy places", || {
            notes::create("From button", "heading button ran");
        });
        places.heading_menu("mark", "Mark from the heading", || {
            notes::create("From heading", "heading item ran");
        });
    });
}
"""

SIDEBAR = (8, 44, 250)


def install(w):
    plugins = os.path.join(w.config, "tavrik", "plugins")
    folder = os.path.join(plugins, PLUGIN_ID)
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
        f.write(PLACES)
    with open(os.path.join(w.vault, "Board.canvas"), "w", encoding="utf-8") as f:
        f.write('{"nodes": [], "edges": []}\n')
    with open(os.path.join(plugins, "grants.toml"), "w", encoding="utf-8") as f:
        f.write(f'[plugins."{PLUGIN_ID}"]\nversion = "1.0.0"\nenabled = true\npermissions = {PERMISSIONS}\n')


def changed_rows(a, b, x0, y0, x1, y1):
    """The rows between y0 and y1 whose pixels differ between two shots, between x0 and x1."""
    return [y for y in range(y0, y1) if any(a.pixel(x, y) != b.pixel(x, y) for x in range(x0, x1, 2))]


def changed_box(a, b, x0, y0, least=36):
    """The box (x0, y0, x1, y1) of what differs between two shots right of x0 and below y0, or None.
    A pixel counts when its channels differ by more than `least` in all: a menu's outline and
    text do, the soft shadow around it does not."""
    xs, ys = [], []
    for y in range(y0, a.height - 30, 2):
        for x in range(x0, a.width, 3):
            if sum(abs(p - q) for p, q in zip(a.pixel(x, y), b.pixel(x, y))) > least:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def moved_by(a, b, ys, x0, x1):
    """How far down the rows ys of shot a stand in shot b (0 to 120 pixels), or None."""
    for d in range(0, 121):
        if all(a.pixel(x, y) == b.pixel(x, y + d) for y in ys for x in range(x0, x1, 2)):
            return d
    return None


def pick_from_submenu(w, journey, box, y0, what):
    """Opens the submenu on the last row of the menu in box and clicks its first row."""
    calm = w.settled()
    w.move_to(box[0] + 50, box[3] - 16)
    opened = w.wait_for_change(calm, timeout=3.0, region=(box[2] + 1, y0, w.width, w.height - 30))
    sub = changed_box(calm, w.settled(), box[2] + 1, y0) if opened is not None else None
    journey.check(sub is not None, f"the last row of {what} opened no submenu")
    if sub:
        w.move_to(sub[0] + 40, box[3] - 16)  # across into the submenu, level with its row
        w.click(sub[0] + 40, sub[1] + 18, pause=0.6)
    return sub is not None


def pick_first_row(w, journey, x, y, what):
    """Right-clicks at (x, y) and returns the box of the menu that opened there. The menu opens at the
    pointer, down and to the right; what changes elsewhere (a row's hover, the selection) is left out."""
    before = w.settled()
    w.click(x, y, button=3, pause=0.6)
    shown = w.wait_for_change(before, timeout=3.0)
    box = changed_box(before, w.settled(), x, y) if shown is not None else None
    journey.check(box is not None, f"no menu opened on {what}")
    return box


def note_text(w, rel):
    return wd.note_body(wd.read_text(w.path(rel)) or "").strip()


def top_rows(w):
    """The middle heights of the file tree's top-level rows as the window shows them now: the
    Projects folder, then the files in name order (Welcome last). The rows of an open folder stand
    further right and are left out."""
    x0, y0, x1 = SIDEBAR
    rows = wd.tree_rows(w.settled(region=(0, y0, x1, w.height - 40)))
    return [y for y, left in rows if left <= rows[-1][1] + 4] if rows else []


def tree_holds_the_vault(w):
    """Waits until the tree has a top-level row for each item at the vault's top: the notes the
    plugin wrote have their rows (the rescan after a write may wait for the one before it), and
    whatever stands below the tree has moved down for them. True when it did in time."""
    items = lambda: len([n for n in os.listdir(w.vault) if not n.startswith(".")])
    return bool(wd.wait_for(lambda: len(top_rows(w)) == items(), wd.scaled(10.0), 0.2))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_places")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        x0, y0, x1 = SIDEBAR
        journey.check(wd.wait_for(lambda: f"plugin={PLUGIN_ID}" in w.log_text() or w.running(), 10.0),
                      "tavrik did not start with the plugin")
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        before = w.settled()

        # The person saves the note in front: the plugin hears it and adds its section.
        rel = w.note_in_front(" saved for places")
        journey.check(rel == "Welcome.md", f"the typing was saved to {rel!r}, not Welcome.md")
        shot = w.wait_for_change(before, timeout=10.0, region=(x0, y0, x1, w.height - 40))
        rows = changed_rows(before, w.settled(), x0, y0, x1, w.height - 40) if shot is not None else []
        journey.check(rows, "no section appeared in the sidebar after the save")
        shown_section = w.settled()
        if rows:
            # The section's heading is the topmost band that changed.
            heading = [y for y in rows if y < rows[0] + 20]
            hy = (heading[0] + heading[-1]) // 2
            box = pick_first_row(w, journey, x0 + 60, hy, "the section's heading")
            if box:
                w.click(box[0] + 50, box[1] + 18, pause=0.6)
                journey.check(wd.wait_for(lambda: note_text(w, "From heading.md") == "heading item ran", 10.0),
                              "the heading menu's item did not write From heading.md: "
                              f"{wd.read_text(w.path('From heading.md'))!r}")
            # The section's one row is the next band that changed below its heading; the new
            # note's row in the tree has pushed both down since.
            below = [y for y in rows if y > heading[-1] + 2]
            band = [y for y in below if y < below[0] + 20] if below else []
            journey.check(band, "the section showed no row below its heading")
            w.move_to(int(w.width * 0.6), int(w.height * 0.8))  # off the rows: no hover
            shift = None
            if band:
                journey.check(tree_holds_the_vault(w), "the tree showed no row for From heading.md")
                shift = moved_by(shown_section, w.settled(), heading, x0, x1)
            journey.check(shift is not None, "the section's heading was not found again")
            if band and shift is not None:
                w.click(x0 + 60, (band[0] + band[-1]) // 2 + shift, pause=0.6)
                w.move_to(int(w.width * 0.6), int(w.height * 0.8))  # off the rows: no hover card
                journey.check(wd.wait_for(lambda: note_text(w, "From item.md") == "item places plan", 10.0),
                              "the plugin did not hear the row's click: "
                              f"{wd.read_text(w.path('From item.md'))!r}")
                # The heading's button shows while the pointer is over the heading; the new note's
                # row, and the row of the note opened inside its folder, have pushed it down.
                journey.check(tree_holds_the_vault(w), "the tree showed no row for From item.md")
                again = moved_by(shown_section, w.settled(), heading, x0, x1)
                hy2 = hy + (again if again is not None else shift)
                plain = w.settled()
                w.move_to(x0 + 40, hy2)
                time.sleep(0.5)
                lit = changed_box(plain, w.settled(), (x0 + x1) // 2, hy2 - 14)
                button = lit and lit[1] < hy2 + 14
                journey.check(button, "no button showed on the section's heading")
                if button:
                    w.click((lit[0] + lit[2]) // 2, hy2, pause=0.6)
                    w.move_to(int(w.width * 0.6), int(w.height * 0.8))
                    journey.check(wd.wait_for(lambda: note_text(w, "From button.md") == "heading button ran", 10.0),
                                  "the heading's button did not run the plugin's script: "
                                  f"{wd.read_text(w.path('From button.md'))!r}")

        # The tab of the note in front: its menu ends with the plugin's item.
        box = pick_first_row(w, journey, x1 + 90, 58, "the note's tab")
        if box:
            menu_bottom = box[3]
            w.click(box[0] + 50, menu_bottom - 16, pause=0.6)
            journey.check(wd.wait_for(lambda: note_text(w, "From tab.md").startswith("tab item ran for "), 10.0),
                          f"the tab menu's item did not write From tab.md: {wd.read_text(w.path('From tab.md'))!r}")

        # The editor's menu ends with the plugin's two items under one submenu named after it.
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        box = pick_first_row(w, journey, x1 + 200, 300, "the note's text")
        if box and pick_from_submenu(w, journey, box, y0, "the editor's menu"):
            journey.check(wd.wait_for(lambda: note_text(w, "From editor.md").startswith("editor Projects/Plan.md line "),
                                      10.0),
                          f"the editor menu's item did not write From editor.md: {wd.read_text(w.path('From editor.md'))!r}")

        # The board's menu ends with the plugin's two items the same way. Board is the tree's
        # third top-level row and Café, a note, its fourth: Projects, attachment, Board, Café.
        journey.check(tree_holds_the_vault(w), "the tree showed no row for each note the plugin wrote")
        rows = top_rows(w)
        if journey.check(len(rows) > 3, f"the tree shows {len(rows)} top-level rows, not the vault's"):
            w.click(x0 + 60, rows[2], pause=1.0)
            w.move_to(int(w.width * 0.6), int(w.height * 0.8))  # off the rows: no hover card
            box = pick_first_row(w, journey, x1 + 200, 160, "the board's blank space")
            if box and pick_from_submenu(w, journey, box, y0, "the board's menu"):
                journey.check(wd.wait_for(lambda: note_text(w, "From board.md") == "board Board.canvas", 10.0),
                              "the board menu's item did not write From board.md: "
                              f"{wd.read_text(w.path('From board.md'))!r}")

            # The hover card of a note in the file tree holds the plugin's card.
            w.click(int(w.width * 0.6), int(w.height * 0.8))
            rows = top_rows(w)
            calm = w.settled()
            w.move_to(x0 + 60, rows[3])
            time.sleep(1.5)
            hovered = w.wait_for_change(calm, timeout=4.0, region=(x1, y0, min(w.width, x1 + 320), w.height - 40))
            journey.check(hovered is not None, "no hover card showed beside the file tree")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin's heading, tab, editor and board menu items, its heading button and a click "
                          "on its row ran its script, which wrote notes; a note's hover card showed")


if __name__ == "__main__":
    sys.exit(main())
