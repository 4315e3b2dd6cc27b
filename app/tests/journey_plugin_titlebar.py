#!/usr/bin/env python3
"""A plugin's button in the title bar, in the window: "Title bar", installed in a temporary
XDG_CONFIG_HOME and approved in its grants.toml, puts a button left of the search box when the
person saves a note, with a card below it and one item in its own right-click menu. The button
shows in the title bar; a click on it runs the plugin's script, which writes "From title bar.md";
resting the pointer on it shows its card below it (screenshot); a right-click opens its menu at the
pointer and picking the item writes "From title menu.md". Quitting exits 0.

    journey_plugin_titlebar.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

PLUGIN_ID = "test.titlebar"
PERMISSIONS = '["ui", "notes.read", "notes.write"]'
MANIFEST = f"""id = "{PLUGIN_ID}"
name = "Title bar"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the title bar journey."
main = "main.rn"
permissions = {PERMISSIONS}
"""

SCRIPT = """use tavrik::{events, notes, zones, Event, Side, Zone};

pub fn load() {
    events::on(Event::NoteSaved, |_event| {
        let mark = zones::add(Zone::TitlebarLeft, "mark",
            #{ title: "Mark from the title bar", icon: "star", card: "Card from the title bar", card_at: Side::Below },
            || { notes::create("From title bar", "title bar item ran"); });
        mark.menu("more", "More from the title bar", || {
            notes::create("From title menu", "title bar menu ran");
        });
    });
}
"""

TITLE_BAR = 40


def install(w):
    plugins = os.path.join(w.config, "tavrik", "plugins")
    folder = os.path.join(plugins, PLUGIN_ID)
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    with open(os.path.join(plugins, "grants.toml"), "w", encoding="utf-8") as f:
        f.write(f'[plugins."{PLUGIN_ID}"]\nversion = "1.0.0"\nenabled = true\npermissions = {PERMISSIONS}\n')


def changed_box(a, b, x0, y0, x1, y1, step=2):
    """The box (x0, y0, x1, y1) of what differs between two shots within the given one, or None."""
    xs, ys = [], []
    for y in range(y0, y1, step):
        for x in range(x0, x1, step):
            if a.pixel(x, y) != b.pixel(x, y):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def note_text(w, rel):
    return wd.note_body(wd.read_text(w.path(rel)) or "").strip()


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_titlebar")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        journey.check(wd.wait_for(lambda: f"plugin={PLUGIN_ID}" in w.log_text() or w.running(), 10.0),
                      "tavrik did not start with the plugin")
        away = (int(w.width * 0.6), int(w.height * 0.8))
        w.click(*away)
        before = w.settled()

        # The person saves the note in front: the plugin hears it and puts its button in the bar.
        rel = w.note_in_front(" saved for the title bar")
        journey.check(rel is not None, "the typing was not saved")
        shot = w.wait_for_change(before, timeout=10.0, region=(0, 0, w.width, TITLE_BAR), least=4)
        box = changed_box(before, w.settled(), 0, 0, w.width, TITLE_BAR) if shot is not None else None
        journey.check(box is not None, "no button appeared in the title bar after the save")
        if box:
            journey.check(box[2] - box[0] <= 30 and box[2] < w.width // 2,
                          f"what changed in the title bar is no one button left of its middle: {box}")
            cx, cy = (box[0] + box[2]) // 2, TITLE_BAR // 2

            # A click runs the plugin's item.
            w.click(cx, cy, pause=0.6)
            w.move_to(*away)
            journey.check(wd.wait_for(lambda: note_text(w, "From title bar.md") == "title bar item ran", 10.0),
                          "the title bar's button did not run the plugin's script: "
                          f"{wd.read_text(w.path('From title bar.md'))!r}")

            # Resting on it shows its card below it.
            calm = w.settled()
            w.move_to(cx, cy)
            time.sleep(1.2)
            under = (max(0, box[0] - 20), TITLE_BAR + 1, min(w.width, box[0] + 360), w.height // 2)
            shown = w.wait_for_change(calm, timeout=4.0, region=under)
            card = changed_box(calm, w.settled(), *under) if shown is not None else None
            journey.check(card is not None and card[3] - card[1] > 20,
                          f"no card showed below the title bar's button: {card}")
            w.screenshot(png_out)
            w.move_to(*away)
            time.sleep(0.8)

            # Its own menu opens at the pointer; its item runs the plugin's script.
            calm = w.settled()
            w.click(cx, cy, button=3, pause=0.6)
            opened = w.wait_for_change(calm, timeout=3.0, region=(cx, cy, w.width, w.height - 30))
            menu = changed_box(calm, w.settled(), cx, cy, w.width, w.height - 30) if opened is not None else None
            journey.check(menu is not None, "no menu opened on the title bar's button")
            if menu:
                w.click(menu[0] + 50, menu[1] + 18, pause=0.6)
                journey.check(wd.wait_for(lambda: note_text(w, "From title menu.md") == "title bar menu ran", 10.0),
                              "the button's menu item did not run the plugin's script: "
                              f"{wd.read_text(w.path('From title menu.md'))!r}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin's title-bar button showed, ran its script when clicked, showed its card "
                          "below it and opened its own menu, whose item ran the script")


if __name__ == "__main__":
    sys.exit(main())
