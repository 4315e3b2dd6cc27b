#!/usr/bin/env python3
"""Plugins' looks in the window: "Looks", a plugin with no script in a temporary
XDG_CONFIG_HOME, brings a kind of syntax ("!!" … "!!", drawn magenta and bold), another ("@@" …
"@@") in a green it declares in [[colors]], and a language ("ledger"). The Welcome note holds a
stretch of each syntax, and the editor draws them magenta and, from the start, green;
below it a ledger block's keywords are highlighted and the same words in a "plain" block are
not. Its drawing library's stamp is offered in the drawing editor and, picked, is written into
the drawing. Then the person
opens Settings with Ctrl+comma, goes to Appearance, opens the theme studio and presses
"New pack": the folder "my-icons" with its pack.toml appears in the configuration folder, the
pack is the one in use, and a second press makes "my-icons-2". Quitting exits 0.

    journey_plugin_looks.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

try:
    import tomllib
except ImportError:
    tomllib = None

LOOKS = """id = "test.looks"
name = "Looks"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the looks journey."

[[syntax]]
name = "shout"
open = "!!"
close = "!!"
color = "#ff00ff"
bold = true

[[syntax]]
name = "glow"
open = "@@"
close = "@@"
color = "glow"

[[colors]]
name = "glow"
label = "Glow"
dark = "#00e676"
light = "#00a050"

[[languages]]
names = ["ledger"]
keywords = ["debit", "credit"]

[[stamps]]
file = "libs/shapes.excalidrawlib"
"""

# The plugin's drawing library: one stamp, a 123 by 45 rectangle.
SHAPES = ('{"type":"excalidrawlib","version":2,"libraryItems":[{"name":"Wide box","elements":'
          '[{"type":"rectangle","id":"lib-box","x":0,"y":0,"width":123,"height":45}]}]}')
SKETCH = '{"type":"excalidraw","version":2,"elements":[],"appState":{},"files":{}}'

SHOUT = "Plugins may !!shout in magenta!! here."
# A stretch drawn in a colour the plugin declares in [[colors]], which the theme holds.
GLOW = "And @@glow in their own colour@@ too."
# The same words in a block of the plugin's language and in one of a language nobody brings.
LEDGER = "```ledger\ndebit credit debit\n```\n\n```plain\ndebit credit debit\n```\n"


def magenta(px):
    r, g, b = px
    return r > 170 and b > 170 and g < 90


def magenta_points(shot, x0, y0, x1, y1):
    return [(x, y) for y in range(max(0, y0), min(shot.height, y1), 2)
            for x in range(max(0, x0), min(shot.width, x1), 2) if magenta(shot.pixel(x, y))]


def glow_green(px):
    r, g, b = px
    return g > 170 and r < 90 and g - b > 50


def green_points(shot, x0, y0, x1, y1):
    return [(x, y) for y in range(max(0, y0), min(shot.height, y1), 2)
            for x in range(max(0, x0), min(shot.width, x1), 2) if glow_green(shot.pixel(x, y))]


def keyword_purple(px):
    r, g, b = px
    return b > 120 and b - g > 40 and r < b - 20


def text_bands(shot, x0, y0, x1, y1):
    """The runs of rows holding bright text between y0 and y1, top to bottom."""
    rows = [y for y in range(y0, min(shot.height, y1))
            if any(max(shot.pixel(x, y)) > 120 for x in range(x0, x1, 2))]
    bands = []
    for y in rows:
        if bands and y == bands[-1][1] + 1:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    return bands


def install(w):
    folder = os.path.join(w.config, "tavrik", "plugins", "test.looks")
    os.makedirs(folder)
    with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(LOOKS)
    os.makedirs(os.path.join(folder, "libs"))
    with open(os.path.join(folder, "libs", "shapes.excalidrawlib"), "w", encoding="utf-8") as f:
        f.write(SHAPES)
    with open(os.path.join(w.vault, "Sketch.excalidraw"), "w", encoding="utf-8") as f:
        f.write(SKETCH)
    welcome = os.path.join(w.vault, "Welcome.md")
    with open(welcome, "a", encoding="utf-8") as f:
        f.write("\n" + SHOUT + "\n\n" + GLOW + "\n\n" + LEDGER)


def read_setting(w, key):
    for line in (wd.read_text(w.settings_path()) or "").splitlines():
        name, _, value = line.partition("\t")
        if name == key:
            return value
    return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_looks")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        # The plugin's syntax kind reaches the editor's parse: its stretch is drawn magenta.
        w.settled()
        points = wd.wait_for(lambda: magenta_points(w.grab(), 260, 40, w.width, w.height - 40), 10.0, 0.3)
        journey.check(points, "the plugin's syntax kind is not drawn in its colour in the editor")
        # The kind whose colour the plugin declares in [[colors]] has it from the first frames,
        # with no switch of theme or of light and dark.
        journey.check(wd.wait_for(lambda: green_points(w.grab(), 260, 40, w.width, w.height - 40), 5.0, 0.3),
                      "the syntax kind coloured by the plugin's [[colors]] entry is drawn without its colour")
        # Its language reaches the code highlighter: the ledger block's keywords take the
        # theme's keyword colour, while the same words in the other block stay plain.
        if points:
            shot = w.settled()
            below = max(y for _, y in points) + 12
            purple = [(x, y) for y in range(below, w.height - 40) for x in range(340, 700, 2)
                      if keyword_purple(shot.pixel(x, y))]
            bands = text_bands(shot, 350, below, 700, w.height - 40)
            journey.check(purple, "the plugin's language did not highlight the keywords of its code block")
            journey.check(len(bands) >= 2 and not any(bands[-1][0] <= y <= bands[-1][1] for _, y in purple),
                          f"the block of a language nobody brings was highlighted too: {bands!r}")

        # The plugin's library reaches the drawing editor: its stamp is offered under the
        # plugin's name and, picked, lands in the drawing's file.
        sketch = w.path("Sketch.excalidraw")
        w.click(*SKETCH_ROW, pause=1.0)
        w.click(*STAMPS_BUTTON, pause=0.8)
        w.click(*FIRST_STAMP, pause=0.8)

        def stamped():
            try:
                drawing = json.loads(wd.read_text(sketch) or "")
            except ValueError:
                return None
            return [e for e in drawing.get("elements", []) if e.get("type") == "rectangle" and e.get("width") == 123
                    and e.get("height") == 45 and e.get("id") != "lib-box"]

        journey.check(wd.wait_for(stamped, 10.0, 0.3), f"the plugin's stamp did not land in the drawing: {wd.read_text(sketch)!r}")

        # Settings, Appearance, the theme studio's "New pack".
        packs = os.path.join(w.config, "tavrik", "icons")
        w.chord("ctrl+comma", 0.8)
        w.click(*APPEARANCE, pause=0.8)
        # "Open studio" is at the page's foot, under the themes.
        w.move_to(*PAGE_MIDDLE)
        for _ in range(20):
            w.click(*PAGE_MIDDLE, button=5, pause=0.05)
        time.sleep(0.8)
        w.move_to(*OPEN_STUDIO)
        time.sleep(0.4)
        w.click(*OPEN_STUDIO, pause=1.0)
        w.click(*ICONS_TAB, pause=0.8)
        w.click(*NEW_PACK, pause=0.8)
        toml = os.path.join(packs, "my-icons", "pack.toml")
        journey.check(wd.wait_for(lambda: os.path.exists(toml), 5.0), "pressing New pack made no my-icons/pack.toml")
        if os.path.exists(toml) and tomllib:
            with open(toml, "rb") as f:
                pack = tomllib.load(f)
            journey.check(pack == {"name": "My icons", "tint": True, "files": {}}, f"the new pack.toml reads {pack!r}")
        journey.check(wd.wait_for(lambda: read_setting(w, "icon_pack") == "my-icons", 5.0),
                      f"the new pack is not the one in use: {read_setting(w, 'icon_pack')!r}")
        w.click(*NEW_PACK, pause=0.8)
        journey.check(wd.wait_for(lambda: os.path.exists(os.path.join(packs, "my-icons-2", "pack.toml")), 5.0),
                      "a second New pack made no my-icons-2")
        journey.check(wd.wait_for(lambda: read_setting(w, "icon_pack") == "my-icons-2", 5.0),
                      f"the second pack is not the one in use: {read_setting(w, 'icon_pack')!r}")
        w.screenshot(png_out)
        w.chord("Escape", 0.5)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin's syntax kinds were drawn in their colours in the editor, its declared one from the "
                          "start, and its language highlighted "
                          "a code block, its stamp was placed in a drawing, and New pack in the theme "
                          "studio made my-icons and then my-icons-2, each with its pack.toml and in use")


# Where the person points in the 1180 by 760 window: the drawing's row in the tree, its stamps
# button and first stamp; the settings rail's Appearance row, the
# middle of the page (to scroll it), the page's "Open studio" button once scrolled to the foot,
# the studio's Icons tab and its "New pack" button.
SKETCH_ROW = (69, 214)  # the tree: Projects, attachment, Café, Sketch, Welcome
STAMPS_BUTTON = (893, 107)  # the drawing's tool bar, after its ten tools
FIRST_STAMP = (1061, 212)  # the stamps panel's first row, under the plugin's name
APPEARANCE = (264, 193)
PAGE_MIDDLE = (680, 500)
OPEN_STUDIO = (909, 492)
ICONS_TAB = (590, 418)
NEW_PACK = (917, 470)

if __name__ == "__main__":
    sys.exit(main())
