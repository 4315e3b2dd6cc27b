#!/usr/bin/env python3
"""A plugin's switches, settings page, theme and formatting-bar button in the real window. "Sync"
is installed in a temporary XDG_CONFIG_HOME and approved in its grants.toml; its script puts a
magenta item on the status bar, a cyan button on the formatting bar that runs its own command
(which writes "pressed" into "Tool pressed.md"), and, when one of its settings changes, writes the value it
reads into a note of the vault ("Setting seen.md"); its manifest brings a dark theme, "Ember".
The person opens Settings, turns Sync off on the Plugins page (its status item and its settings
page go, grants.toml keeps it off), turns it on again (the approval prompt asks about all it asks
for; after Allow the item comes back while the pointer rests), opens Sync's own page and turns its "Loud sync" switch on: the plugin hears it and the
note holds the new value. On the Appearance page the person picks Ember among the dark themes:
the setting names it and the window takes its colours. Back in the note, a click on the
plugin's button makes its script write its note. grants.toml is read with tomllib after each
step. Quitting exits 0.

    journey_plugin_settings.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import accent  # noqa: E402

MANIFEST = """id = "test.sync"
name = "Sync"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin with a settings page."
main = "main.rn"
permissions = ["ui", "notes.read", "notes.write", "commands"]

[contributes]
themes = ["themes/ember.toml"]

[[settings]]
key = "loud"
type = "switch"
label = "Loud sync"
description = "Says more when it syncs."
default = false
"""

SCRIPT = """use tavrik::{commands, notes, settings, status, tools};

pub fn load() {
    status::add("sync").set(#{ text: "Synced by Sync", color: "#ff00ff", side: "left" });
    commands::add("stamp", #{ title: "Stamp the note" }, |_context| {
        notes::write("Tool pressed.md", "pressed\\n");
    });
    tools::add("stamp").set(#{ icon: "plugin", hint: "Stamp", command: "plugin.test.sync.stamp",
                               color: "#00e0ff", zone: "right", order: 5000 });
}

pub fn setting_changed(key) {
    let value = settings::get(key);
    notes::write("Setting seen.md", `${key} = ${value}\\n`);
}
"""

PERMISSIONS = ["ui", "notes.read", "notes.write", "commands"]

# The plugin's theme: a dark green page no built-in theme has.
EMBER = '''name = "Ember"
base = "dark"

[colors]
bg = "#1e5a1e"
'''
EMBER_BG = (0x1e, 0x5a, 0x1e)

# Where the settings window puts its parts in the 1180 x 760 window.
PLUGINS_PAGE = (251, 431)
SYNC_SWITCH = (950, 604)  # the Plugins page's row of Sync
SYNC_PAGE = (245, 552)  # under PLUGINS in the window's list of pages
SYNC_PAGE_LIST = (200, 540, 376, 566)
LOUD_SWITCH = (950, 196)
APPEARANCE = (264, 193)
PAGE_MIDDLE = (680, 500)


def install(w):
    # notes::write changes a note that is there; it makes none.
    with open(os.path.join(w.vault, "Setting seen.md"), "w", encoding="utf-8") as f:
        f.write("nothing yet\n")
    with open(os.path.join(w.vault, "Tool pressed.md"), "w", encoding="utf-8") as f:
        f.write("not yet\n")
    plugins = os.path.join(w.config, "tavrik", "plugins")
    folder = os.path.join(plugins, "test.sync")
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    os.makedirs(os.path.join(folder, "themes"))
    with open(os.path.join(folder, "themes", "ember.toml"), "w", encoding="utf-8") as f:
        f.write(EMBER)
    with open(os.path.join(plugins, "grants.toml"), "w", encoding="utf-8") as f:
        f.write('[plugins."test.sync"]\nversion = "1.0.0"\nenabled = true\n'
                'permissions = ["ui", "notes.read", "notes.write", "commands"]\n')


def magenta(px):
    """Magenta text, also under the settings window's dimming of the window behind it."""
    r, g, b = px
    return r - g > 70 and b - g > 70 and abs(r - b) < 50


def status_item_shown(w, shot=None):
    shot = shot or w.grab()
    return any(magenta(shot.pixel(x, y)) for y in range(w.height - 30, w.height) for x in range(0, w.width // 2, 2))


def ember_points(shot, x0, y0, x1, y1):
    return [(x, y) for y in range(max(0, y0), min(shot.height, y1), 3)
            for x in range(max(0, x0), min(shot.width, x1), 3) if shot.pixel(x, y) == EMBER_BG]


def cyan_points(shot, x0, y0, x1, y1):
    """The plugin button's cyan icon."""
    return [(x, y) for y in range(max(0, y0), min(shot.height, y1))
            for x in range(max(0, x0), min(shot.width, x1)) if cyan(shot.pixel(x, y))]


def cyan(px):
    r, g, b = px
    return r < 90 and g > 150 and b > 170


def lilac_button(shot):
    """The middle of the approval prompt's Allow button: the lowest patch of a primary button's
    lilac in the window's middle."""
    points = [(x, y) for y in range(200, 560, 2) for x in range(380, 800, 2) if accent(shot.pixel(x, y))]
    if not points:
        return None
    low = max(y for _, y in points)
    near = [(x, y) for x, y in points if y > low - 30]
    return ((min(x for x, _ in near) + max(x for x, _ in near)) // 2, (min(y for _, y in near) + low) // 2)


def read_setting(w, key):
    for line in (wd.read_text(w.settings_path()) or "").splitlines():
        name, _, value = line.partition("\t")
        if name == key:
            return value
    return None


def read_grants(w):
    try:
        with open(os.path.join(w.config, "tavrik", "plugins", "grants.toml"), "rb") as f:
            return tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError):
        return None


def sync_grant(w):
    grants = read_grants(w) or {}
    return grants.get("plugins", {}).get("test.sync")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_settings")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        journey.check(wd.wait_for(lambda: status_item_shown(w), 10.0, 0.3), "Sync's magenta status item never showed")

        w.chord("ctrl+comma", 1.0)
        w.click(*PLUGINS_PAGE, pause=0.8)
        pages_before = w.settled().colours_in(*SYNC_PAGE_LIST)
        journey.check(len(pages_before) > 4, "the settings window lists no page under PLUGINS for Sync")

        # Off on the Plugins page: the script stops, its item and page go, and grants.toml says so.
        w.click(*SYNC_SWITCH, pause=0.8)
        journey.check(wd.wait_for(lambda: (sync_grant(w) or {}).get("enabled") is False, 5.0),
                      f"turning Sync off was not kept in grants.toml: {sync_grant(w)!r}")
        journey.check(wd.wait_for(lambda: not status_item_shown(w), 5.0, 0.3),
                      "Sync's status item stayed after it was turned off")
        off = w.settled()
        journey.check(len(off.colours_in(*SYNC_PAGE_LIST)) <= 4, "Sync's settings page stayed after it was turned off")
        journey.check(not status_item_shown(w, off), "the screenshot still shows Sync's status item")

        # On again: the approval prompt asks about all it asks for once more, still off; Allow
        # starts the script, which sets its item again, and nothing it was granted was lost.
        w.click(*SYNC_SWITCH, pause=0.8)
        asked = wd.wait_for(lambda: any("Asking: Allow Sync to run?" in line for line in w.log_text().splitlines()),
                            5.0)
        journey.check(asked, "turning Sync on again did not ask whether it may run")
        journey.check((sync_grant(w) or {}).get("enabled") is False, "Sync was turned on before it was allowed")
        allow = wd.wait_for(lambda: lilac_button(w.settled()), 5.0, 0.2)
        journey.check(allow, "the approval prompt has no Allow button")
        w.click(*(allow or (0, 0)), pause=0.8)
        w.move_to(*PAGE_MIDDLE)
        journey.check(wd.wait_for(lambda: (sync_grant(w) or {}).get("enabled") is True, 5.0),
                      f"turning Sync on again was not kept in grants.toml: {sync_grant(w)!r}")
        # The pointer rests: the window draws the item the script sets without being nudged.
        journey.check(wd.wait_for(lambda: status_item_shown(w), 10.0, 0.4),
                      "Sync's status item did not come back when it was turned on")
        grant = sync_grant(w) or {}
        journey.check(sorted(grant.get("permissions", [])) == sorted(PERMISSIONS) and grant.get("version") == "1.0.0",
                      f"grants.toml lost what Sync was granted: {grant!r}")

        # Its own page: the switch stores the value, and the plugin hears it and writes it down.
        w.click(*SYNC_PAGE, pause=0.8)
        w.click(*LOUD_SWITCH, pause=0.8)
        seen = w.path("Setting seen.md")
        journey.check(wd.wait_for(lambda: (wd.read_text(seen) or "").strip() == "loud = true", 10.0),
                      f"the plugin did not write the setting it was told of: {wd.read_text(seen)!r}")
        store = os.path.join(w.config, "tavrik", "plugin-data", "test.sync", "store.toml")
        try:
            with open(store, "rb") as f:
                stored = tomllib.load(f)
        except (OSError, tomllib.TOMLDecodeError) as e:
            stored = {"unreadable": str(e)}
        journey.check(stored.get("settings", {}).get("loud") is True, f"store.toml does not hold the setting: {stored!r}")
        journey.check(any("Told it its setting loud changed" in line for line in w.log_text().splitlines()),
                      "the log does not say Sync was told of its setting")
        # The plugin's theme among the dark themes of the Appearance page: its card's preview is
        # the theme's page colour, found on the page and clicked.
        w.click(*APPEARANCE, pause=0.8)
        card = None
        for _ in range(8):
            card = ember_points(w.settled(), 380, 0, w.width, w.height)
            if len(card) > 200:
                break
            w.move_to(*PAGE_MIDDLE)
            for _ in range(4):
                w.click(*PAGE_MIDDLE, button=5, pause=0.05)
            time.sleep(0.5)
        journey.check(len(card) > 200, "the Appearance page shows no card of the plugin's theme")
        if len(card) > 200:
            xs, ys = [x for x, _ in card], [y for _, y in card]
            w.click((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, pause=1.0)
        journey.check(wd.wait_for(lambda: read_setting(w, "dark_theme") == "test.sync/ember", 5.0),
                      f"picking the plugin's theme was not kept: {read_setting(w, 'dark_theme')!r}")
        w.chord("Escape", 0.8)
        journey.check(wd.wait_for(lambda: len(ember_points(w.grab(), 0, 0, w.width, w.height)) > 20000, 5.0, 0.3),
                      "the window did not take the plugin theme's colours")

        # The plugin's button on the formatting bar over the note runs its command.
        pressed = w.path("Tool pressed.md")
        button = wd.wait_for(lambda: cyan_points(w.grab(), 260, 0, w.width, 160), 10.0, 0.3)
        journey.check(button, "the plugin's button is not drawn on the formatting bar")
        if button:
            xs, ys = [x for x, _ in button], [y for _, y in button]
            w.click((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, pause=0.8)
        journey.check(wd.wait_for(lambda: (wd.read_text(pressed) or "").strip() == "pressed", 10.0),
                      f"a click on the plugin's button did not run its command: {wd.read_text(pressed)!r}")
        w.screenshot(png_out)
        if os.environ.get("JOURNEY_DEBUG"):
            print(w.log_text()[-4000:])
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin turned off in Settings lost its status item and page, came back when turned on, "
                          "heard its own page's switch, writing the value into a note, brought a theme that was "
                          "picked on the Appearance page and took the window, and put a button on the formatting "
                          "bar whose click ran its command")


if __name__ == "__main__":
    sys.exit(main())
