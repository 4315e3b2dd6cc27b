#!/usr/bin/env python3
"""A plugin's dialog in the window: "Ask" is installed in a temporary XDG_CONFIG_HOME and
approved in its grants.toml. It adds a command under Ctrl+Alt+J that opens a dialog with the
buttons "Keep" and "Drop". The person presses the chord, the dialog shows over the window and
the person clicks its main button: the script hears "Keep", writes it into the note Answer.md
and opens https://example.com/Keep, which reaches the desktop's opener (a stand-in xdg-open on
PATH that writes down what it was given). A second dialog from the same command is closed by
the person with its other button, "Drop". Quitting exits 0.

    journey_plugin_dialogs.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import atexit
import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

MANIFEST = """id = "test.ask"
name = "Ask"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the plugin dialog journey."
main = "main.rn"
permissions = ["ui", "commands", "notes.read", "notes.write", "links.open"]
"""

ASK = """use tavrik::{commands, dialogs, links, notes};

pub fn load() {
    commands::add("ask", #{ title: "Ask about this", shortcut: "Ctrl+Alt+J" }, |_context| {
        let d = dialogs::open("choice", #{ title: "Keep this?", message: "Pick one", buttons: ["Keep", "Drop"] }, || []);
        d.on_button(|label| {
            if label == "Keep" {
                notes::create("Answer", label);
                links::open(`https://example.com/${label}`);
            } else {
                notes::write("Answer", label);
            }
        });
    });
}
"""

GRANT = """[plugins."test.ask"]
version = "1.0.0"
enabled = true
permissions = ["ui", "commands", "notes.read", "notes.write", "links.open"]
"""

OPENER = """#!/bin/sh
printf '%s\\n' "$1" >> "{record}"
"""


def install(w):
    folder = os.path.join(w.config, "tavrik", "plugins", "test.ask")
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
        f.write(ASK)
    with open(os.path.join(w.config, "tavrik", "plugins", "grants.toml"), "w", encoding="utf-8") as f:
        f.write(GRANT)


def bright_colour(px):
    r, g, b = px
    return max(r, g, b) > 180 and max(r, g, b) - min(r, g, b) > 70


def main_button(before, after, w):
    """The dialog's main button, the lowest brightly coloured thing it brings: its centre and its
    left edge."""
    found = [(x, y) for y in range(40, w.height - 40, 2) for x in range(w.width // 4, w.width * 3 // 4, 2)
             if bright_colour(after.pixel(x, y)) and not bright_colour(before.pixel(x, y))]
    if len(found) < 20:
        return None
    # The buttons stand lowest in the card; the icon above has the same colour.
    lowest = max(y for _, y in found)
    found = [(x, y) for x, y in found if y >= lowest - 30]
    xs = sorted(x for x, _ in found)
    ys = sorted(y for _, y in found)
    return (xs[0] + xs[-1]) // 2, (ys[0] + ys[-1]) // 2, xs[0]


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    bin_dir = tempfile.mkdtemp(prefix="tavrik-opener-")
    atexit.register(shutil.rmtree, bin_dir, True)
    record = os.path.join(bin_dir, "opened.txt")
    opener = os.path.join(bin_dir, "xdg-open")
    with open(opener, "w", encoding="utf-8") as f:
        f.write(OPENER.format(record=record))
    os.chmod(opener, os.stat(opener).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    env = {"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")}
    journey = wd.Journey("journey_plugin_dialogs")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install, env=env)
    if not w:
        return journey.finish("")
    with w:
        answer = w.path("Answer.md")
        plugin_lines = lambda: [line for line in w.log_text().splitlines() if "test.ask" in line]  # noqa: E731
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        before = w.settled()

        # The chord runs the plugin's command; its dialog comes over the window.
        w.chord("ctrl+alt+j", 0.4)
        shown = wd.wait_for(lambda: main_button(before, w.grab(), w), 10.0, 0.3)
        journey.check(shown, f"the plugin's dialog did not show; its log: {plugin_lines()[-8:]}")
        if shown:
            after = w.settled()
            shown = main_button(before, after, w) or shown
            x, y, left = shown
            w.click(x, y, pause=0.6)
            journey.check(wd.wait_for(lambda: wd.note_body(wd.read_text(answer) or "").strip() == "Keep", 10.0),
                          f"the script did not write the button clicked into Answer.md: {wd.read_text(answer)!r}")
            journey.check(wd.wait_for(lambda: (wd.read_text(record) or "") == "https://example.com/Keep\n", 10.0),
                          f"the address the script opened did not reach the desktop: {wd.read_text(record)!r}")

            # Again, and this time the other button, left of the main one.
            w.settled()
            w.chord("ctrl+alt+j", 0.4)
            again = wd.wait_for(lambda: main_button(before, w.grab(), w), 10.0, 0.3)
            journey.check(again, "the plugin's dialog did not show a second time")
            if again:
                w.settled()
                w.click(left - 40, y, pause=0.6)
                journey.check(wd.wait_for(lambda: wd.note_body(wd.read_text(answer) or "").strip() == "Drop", 10.0),
                              f"the other button did not reach the script: {wd.read_text(answer)!r}")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin's dialog opened by its chord was answered by clicks; the script wrote each button "
                          "into a note and opened an address through the desktop")


if __name__ == "__main__":
    sys.exit(main())
