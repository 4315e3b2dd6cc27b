#!/usr/bin/env python3
"""A plugin's sidebar section and template function in the window: "Shelf", installed in a
temporary XDG_CONFIG_HOME and approved in its grants.toml, offers the template function
"shout" and, when the person saves a note, adds the sidebar section "Shelf" with one item
that leads to Projects/Plan.md. The person sees the section appear, clicks its item and types
into the note it opens; then makes a note from the template "Loud" through the palette and
the template picker, and the new note on disk holds the plugin's answer. Quitting exits 0.

    journey_plugin_sections.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

PLUGIN_ID = "test.shelf"
MANIFEST = """id = "test.shelf"
name = "Shelf"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the plugin sections journey."
main = "main.rn"
permissions = ["ui", "templates", "notes.read"]
"""

SHELF = """use tavrik::{events, sections, templates, Event};

pub fn load() {
    templates::add("shout", |call| {
        `SHOUTED ${call.args[0]} into ${call.note.title}`
    });
    events::on(Event::NoteSaved, |_event| {
        let shelf = sections::add("shelf", "Shelf");
        shelf.set([#{ id: "plan", name: "Plan on the shelf", note: "Projects/Plan.md" }]);
    });
}
"""

TEMPLATE = 'Made from Loud: <% tp.shelf.shout("quietly") %>\n'
SIDEBAR = (8, 44, 250)


def install(w):
    os.makedirs(os.path.join(w.vault, "Templates"), exist_ok=True)
    with open(os.path.join(w.vault, "Templates", "Loud.md"), "w", encoding="utf-8") as f:
        f.write(TEMPLATE)
    plugins = os.path.join(w.config, "tavrik", "plugins")
    folder = os.path.join(plugins, PLUGIN_ID)
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
        f.write(SHELF)
    with open(os.path.join(plugins, "grants.toml"), "w", encoding="utf-8") as f:
        f.write(f'[plugins."{PLUGIN_ID}"]\nversion = "1.0.0"\nenabled = true\n'
                'permissions = ["ui", "templates", "notes.read"]\n')


def changed_rows(a, b, x0, y0, x1):
    """The rows of the sidebar whose pixels differ between two shots."""
    return [y for y in range(y0, a.height - 40)
            if any(a.pixel(x, y) != b.pixel(x, y) for x in range(x0, x1, 2))]


def made_notes(w):
    return {rel: text for rel, text in w.notes().items()
            if os.path.basename(rel).startswith("Untitled") and text and "Made from Loud" in text}


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_sections")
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
        rel = w.note_in_front(" saved for the shelf")
        journey.check(rel == "Welcome.md", f"the typing was saved to {rel!r}, not Welcome.md")
        shot = w.wait_for_change(before, timeout=10.0, region=(x0, y0, x1, w.height - 40))
        rows = changed_rows(before, w.settled(), x0, y0, x1) if shot is not None else []
        journey.check(rows, "no section appeared in the sidebar after the save; the plugin's log: "
                      f"{[line for line in w.log_text().splitlines() if PLUGIN_ID in line][-5:]}")
        if rows:
            # The section's heading, then its item: the lowest band that changed is the item.
            band_end = rows[-1]
            band = [y for y in rows if y > band_end - 20]
            w.click((x0 + x1) // 3, (band[0] + band[-1]) // 2)
            w.settled()
            w.click(int(w.width * 0.6), int(w.height * 0.8))
            opened = w.note_in_front(" opened from the shelf")
            journey.check(opened == os.path.join("Projects", "Plan.md"),
                          f"the section's item did not open Projects/Plan.md: the typing went to {opened!r}")

        # A note from the template "Loud": the palette's command, then the template picker.
        w.chord("ctrl+shift+p", 0.5)
        w.type_text("New note from template")
        w.chord("Return", 0.8)
        w.type_text("Loud")
        w.chord("Return", 0.8)
        made = wd.wait_for(lambda: made_notes(w), 10.0)
        journey.check(bool(made), f"no note was made from the template: {sorted(w.notes())}")
        if made:
            rel, text = next(iter(made.items()))
            title = os.path.splitext(os.path.basename(rel))[0]
            journey.check(f"Made from Loud: SHOUTED quietly into {title}\n" in text,
                          f"the new note {rel} lacks the plugin's answer: {text!r}")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin's section appeared in the sidebar and its item opened its note; a note made "
                          "from a template held the plugin's answer")


if __name__ == "__main__":
    sys.exit(main())
