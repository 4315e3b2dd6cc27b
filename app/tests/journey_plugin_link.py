#!/usr/bin/env python3
"""A plugin someone is making, linked from its folder in the real window. "Tasks" lies in a
source folder outside tavrik's configuration; the person opens Settings, Plugins, and presses
"Choose…" on "Load a plugin folder". The system's folder dialog is zenity: a stand-in zenity
first on PATH answers with the source folder, as a person picking it would. The plugins folder
then holds a link to the source folder, and the approval prompt says Tasks is "linked from a
folder you're working on" (the prompt's words are in the log, the prompt in the screenshot).
Allow: grants.toml (read with tomllib) holds the approval and Tasks' magenta status item draws.
Then its row, the trash button and "Remove it and its data": the link is gone and so is its
grant, while the source folder and its files stay as they were. Quitting exits 0.

    journey_plugin_link.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import shutil
import sys
import tempfile
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import accent, danger, lowest_button, middle, stand_in_zenity  # noqa: E402

PLUGIN_ID = "test.tasks"

MANIFEST = f"""id = "{PLUGIN_ID}"
name = "Tasks"
version = "0.1.0"
author = "Tests"
license = "MIT"
description = "A plugin of the link journey."
main = "main.rn"
permissions = ["ui"]
"""

SCRIPT = """use tavrik::status;

pub fn load() {
    status::add("tasks").set(#{ text: "Tasks linked", color: "#ff00ff", side: "left" });
}
"""

TRUST_LINE = "linked from a folder you're working on"

# Where the settings window puts its parts in the 1180 x 760 window.
PLUGINS_PAGE = (251, 431)
LOAD_FOLDER = (924, 372)  # "Choose…" on the row "Load a plugin folder"
TASKS_ROW = (500, 604)  # the one row under INSTALLED (1)
TRASH = (847, 190)  # the trash button of a linked plugin's page, left of its reload button
AWAY = (700, 720)  # off every row, so no hover card opens


def magenta(px):
    r, g, b = px
    return r - g > 70 and b - g > 70 and abs(r - b) < 50


def status_item_shown(w):
    shot = w.grab()
    return any(magenta(shot.pixel(x, y)) for y in range(w.height - 30, w.height) for x in range(0, w.width // 2, 2))


def grants_of(w):
    try:
        with open(os.path.join(w.config, "tavrik", "plugins", "grants.toml"), "rb") as f:
            return tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError):
        return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_link")
    # The source folder lies outside the journey's homes; zenity is found through PATH.
    source_root = tempfile.mkdtemp(prefix="tavrik-plugin-source-")
    source = os.path.join(source_root, "tasks")
    os.makedirs(source)
    files = {"plugin.toml": MANIFEST, "main.rn": SCRIPT}
    for name, text in files.items():
        with open(os.path.join(source, name), "w", encoding="utf-8") as f:
            f.write(text)
    env = stand_in_zenity(source_root, source)

    try:
        return run(journey, tavrik, fixture, png_out, source, files, env)
    finally:
        shutil.rmtree(source_root, ignore_errors=True)


def run(journey, tavrik, fixture, png_out, source, files, env):
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, env=env)
    if not w:
        return journey.finish("")
    with w:
        link = os.path.join(w.config, "tavrik", "plugins", PLUGIN_ID)

        # Settings (Ctrl+,), Plugins, "Choose…" on "Load a plugin folder": the prompt comes up.
        w.chord("ctrl+comma", 1.0)
        w.click(*PLUGINS_PAGE, pause=1.0)
        w.move_to(*AWAY)
        before = w.settled()
        w.click(*LOAD_FOLDER, pause=1.0)
        w.move_to(*AWAY)
        journey.check(wd.wait_for(lambda: os.path.islink(link), 10.0), "the plugins folder holds no link to Tasks")
        if os.path.islink(link):
            journey.check(os.path.realpath(link) == os.path.realpath(source),
                          f"the link points at {os.path.realpath(link)}, not the source folder")
        asked = wd.wait_for(lambda: next((line for line in w.log_text().splitlines()
                                          if "Asking: Allow Tasks to run?" in line), None), 10.0)
        journey.check(asked and TRUST_LINE in asked, f"the prompt does not say Tasks is {TRUST_LINE!r}: {asked!r}")
        journey.check(any("is linked: it reloads each time you save one of its files" in line or
                          "Linked from " + source in line for line in w.log_text().splitlines()),
                      "the log does not say where Tasks was linked from")
        prompt = w.wait_for_change(before, 5.0)
        journey.check(prompt is not None, "no approval prompt came up")
        w.screenshot(png_out.replace(".png", "_prompt.png"))
        journey.check(not status_item_shown(w), "Tasks ran before it was allowed")

        # Allow, the prompt's lilac button: the grant is kept and the script runs.
        allow = lowest_button(w.settled(), accent)
        journey.check(allow, "the approval prompt has no Allow button")
        w.click(*middle(allow or (0, 0, 0, 0)), pause=1.0)
        w.move_to(*AWAY)
        grant = wd.wait_for(lambda: (grants_of(w) or {}).get("plugins", {}).get(PLUGIN_ID), 10.0)
        journey.check(grant and grant.get("enabled") is True and grant.get("permissions") == ["ui"],
                      f"grants.toml does not hold the approval: {grants_of(w)!r}")
        journey.check(wd.wait_for(lambda: status_item_shown(w), 10.0, 0.3), "Tasks' magenta status item never showed")

        # Its row, the trash button, then "Remove it and its data", left of the red "Remove".
        w.click(*TASKS_ROW, pause=1.0)
        w.move_to(*AWAY)
        w.click(*TRASH, pause=1.0)
        w.move_to(*AWAY)
        question = w.settled()
        w.screenshot(png_out.replace(".png", "_remove.png"))
        remove = lowest_button(question, danger)
        journey.check(remove, "no removal question came up")
        if remove:
            w.click(remove[0] - 80, (remove[1] + remove[3]) // 2, pause=1.0)
        journey.check(wd.wait_for(lambda: not os.path.lexists(link), 10.0), "the link to Tasks is still there")
        # The grants file is written after the link goes, on the state writer's thread.
        def dropped():
            grants = grants_of(w)
            return grants is not None and PLUGIN_ID not in grants.get("plugins", {})
        journey.check(wd.wait_for(dropped, 10.0),
                      f"grants.toml still holds Tasks: {grants_of(w)!r}")
        for name, text in files.items():
            journey.check(wd.read_text(os.path.join(source, name)) == text,
                          f"the source folder's {name} did not stay as it was")
        journey.check(wd.wait_for(lambda: not status_item_shown(w), 5.0, 0.3),
                      "Tasks' status item stayed after it was removed")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin folder linked from the Plugins page was asked about as linked from a folder "
                          "you're working on, ran once allowed, and on removal left its source folder as it was")


if __name__ == "__main__":
    sys.exit(main())
