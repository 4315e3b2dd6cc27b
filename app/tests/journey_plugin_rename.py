#!/usr/bin/env python3
"""A plugin's rename is a name, never a path: "Renamer", approved in a temporary
XDG_CONFIG_HOME's grants.toml, adds a command under Ctrl+Alt+R that renames Scratch.md first
to "a/b" and then to "Tidy". The person presses the chord. The first is refused as names with
other characters that can't be are: the status line says names can't contain "/", Scratch.md
is not made "ab.md" nor moved into a folder "a", and the plugin's log says it didn't rename
it (never "Renamed Scratch.md to a/b"). The second renames Scratch.md to Tidy.md in its folder
and the log says so. Quitting exits 0.

    journey_plugin_rename.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

PLUGIN_ID = "test.renamer"

MANIFEST = f"""id = "{PLUGIN_ID}"
name = "Renamer"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the rename journey."
main = "main.rn"
permissions = ["notes.read", "notes.write", "commands"]
"""

SCRIPT = """use tavrik::{commands, log, notes};

pub fn load() {
    log::info("Renamer runs");
    commands::add("tidy", #{ title: "Tidy the scratch note", shortcut: "Ctrl+Alt+R" }, |_context| {
        notes::rename("Scratch.md", "a/b");
        notes::rename("Scratch.md", "Tidy");
    });
}
"""

REFUSED = "Names can't contain \u201c/\u201d: a rename keeps the note in its folder"


def install(w):
    wd.approved_plugin(w, PLUGIN_ID, MANIFEST, SCRIPT, ["notes.read", "notes.write", "commands"])
    with open(os.path.join(w.vault, "Scratch.md"), "w", encoding="utf-8") as f:
        f.write("# Scratch\n\nbits\n")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_rename")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        lines = lambda: [line for line in w.log_text().splitlines() if f"plugin={PLUGIN_ID}" in line]  # noqa: E731
        has = lambda text: any(text in line for line in lines())  # noqa: E731
        journey.check(wd.wait_for(lambda: has("Renamer runs"), 15.0), f"Renamer did not start: {lines()[-5:]}")
        w.click(int(w.width * 0.6), int(w.height * 0.5))
        w.chord("ctrl+alt+r", 0.4)
        journey.check(wd.wait_for(lambda: os.path.exists(w.path("Tidy.md")), 10.0),
                      f"the command's second rename did not make Tidy.md: {lines()[-5:]}")
        journey.check(wd.wait_for(lambda: has("Didn't rename Scratch.md to a/b: " + REFUSED), 5.0),
                      f"the plugin's log does not say the rename to a/b was refused: {lines()[-5:]}")
        journey.check(not has("Renamed Scratch.md to a/b"), "the log says the note was renamed to a/b")
        journey.check(has("Renamed Scratch.md to Tidy"), f"the log does not say it was renamed to Tidy: {lines()[-5:]}")
        journey.check(not os.path.exists(w.path("ab.md")), "the name a/b was made ab.md")
        journey.check(not os.path.exists(w.path("a")), "a folder a was made")
        journey.check(not os.path.exists(w.path("Scratch.md")), "Scratch.md is still there after the rename to Tidy")
        journey.check(wd.read_text(w.path("Tidy.md")) == "# Scratch\n\nbits\n", "Tidy.md does not hold the note")
        w.settled(timeout=5.0, region=(0, 100, 260, 300))  # the tree takes the new name
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin's rename to a/b was refused on the status line and in its log, leaving the note "
                          "in its folder under its name, and its rename to Tidy renamed it there")


if __name__ == "__main__":
    sys.exit(main())
