#!/usr/bin/env python3
"""Plugins as their author ships them and a person meets them, in the real window. "Asker" and
"Spinner" (app/tests/data/plugin_author, written from docs/plugins and script/LANGUAGE.md alone)
are packed by `tavrik plugin pack --unsigned` and installed by `tavrik plugin install` into a
temporary XDG_CONFIG_HOME, their permissions approved in its grants.toml. The person types into
Welcome.md: Asker's status item shows the note's word count and follows the typing, while
Waiter, left to be allowed, is named in a notice whose Review puts up its approval prompt, and
Spinner, which loops forever on each change, is stopped with a notice naming it and the typing
still reaches the file. The palette (Ctrl+P, ">") opens Asker's side panel, whose view gets the
note in front and whose lilac button opens Ideas.md (the title bar's panels button then lists
the panels over it), whose red Add habit button reads in one click what was typed into the field
above it, and runs its command, which asks tavrik eleven questions (a search, tagged notes, a
folder note, hiding a path, the hidden paths, the board in front, showing a board, the drawing in
front, showing a drawing, a note's properties, and a paste of what xclip put on the clipboard) and writes the answers to answers.json in its
files folder, read back here. Then `tavrik plugin uninstall ada.asker` with the window open: it is
stopped as removed, and typing that Asker would have heard brings its data folder no more back.
Quitting exits 0.

    journey_plugin_author.py TAVRIK DATA PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

ASKER, SPINNER, WAITER = "ada.asker", "ada.spinner", "ada.waiter"
PERMISSIONS = {ASKER: ["commands", "ui", "notes.read", "clipboard.read"], SPINNER: ["notes.read"]}
# What another program put on the clipboard before Asker's paste.
CLIPBOARD = "copied elsewhere: ünïcode"


def magenta(px):
    r, g, b = px
    return r > 180 and b > 180 and g < 110


def magenta_points(shot, x0, y0, x1, y1):
    return frozenset((x, y) for y in range(max(0, y0), min(shot.height, y1))
                     for x in range(max(0, x0), min(shot.width, x1)) if magenta(shot.pixel(x, y)))


def red_in(shot, box):
    return any(wd.danger(shot.pixel(x, y)) for y in range(box[1], box[3], 2) for x in range(box[0], box[2], 2))


def lilac_box(shot, box):
    """The box of the lilac (a primary button's colour) inside `box`, if any."""
    points = [(x, y) for y in range(box[1], min(shot.height, box[3]), 2)
              for x in range(box[0], min(shot.width, box[2]), 2) if wd.accent(shot.pixel(x, y))]
    if len(points) < 20:
        return None
    return (min(x for x, _ in points), min(y for _, y in points), max(x for x, _ in points), max(y for _, y in points))


def red_box(shot, box):
    """The box of the red (a danger button's colour) inside `box`, if any."""
    points = [(x, y) for y in range(box[1], min(shot.height, box[3]), 2)
              for x in range(box[0], min(shot.width, box[2]), 2) if wd.danger(shot.pixel(x, y))]
    if len(points) < 20:
        return None
    return (min(x for x, _ in points), min(y for _, y in points), max(x for x, _ in points), max(y for _, y in points))


def tree_rows(shot):
    """How many rows of the sidebar's file tree show a name: bands of light text right of the icons."""
    bands, inside = 0, False
    for y in range(116, 330):
        lit = any(sum(shot.pixel(x, y)) > 420 for x in range(66, 140))
        bands += lit and not inside
        inside = lit
    return bands


def cli(w, tavrik, *args):
    """Runs `tavrik ARGS` as the person would in a terminal, with the window's homes."""
    env = dict(os.environ, HOME=w.home, XDG_CONFIG_HOME=w.config)
    env.pop("DISPLAY", None)
    done = subprocess.run([tavrik, *args], env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"tavrik {' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return done.stdout


def install(w, tavrik, data):
    out = os.path.join(w.work, "packages")
    for plugin_id in (ASKER, SPINNER, WAITER):
        cli(w, tavrik, "plugin", "pack", os.path.join(data, plugin_id), "--unsigned", "--out", out)
        cli(w, tavrik, "plugin", "install", os.path.join(out, f"{plugin_id}-1.0.0.tavrik-plugin"))
    # The approval the prompt would keep, as the other plugin journeys give it; Waiter is left
    # to be allowed in the window.
    grants = "".join(f'[plugins."{plugin_id}"]\nversion = "1.0.0"\nenabled = true\npermissions = {json.dumps(p)}\n\n'
                     for plugin_id, p in PERMISSIONS.items())
    with open(os.path.join(w.config, "tavrik", "plugins", "grants.toml"), "w", encoding="utf-8") as f:
        f.write(grants)


# What the vault of the test data holds, as Asker's questions should find it.
EXPECTED = {
    "search": ["Lighthouse.md"],
    "tagged": ["Ideas.md", "Lighthouse.md"],
    "folder_note": "Projects/Projects.md",
    "properties": {"status": "draft", "rating": 4, "tags": ["idea"]},
    "hidden": ["Secret.md"],
    "no_board_before": True,
    "no_drawing_before": True,
    "board": {"path": "Plans.canvas", "selected": []},
    "drawing": {"path": "Sketch.excalidraw", "selected": []},
    "pasted": CLIPBOARD,
}


def palette(w, name):
    """Ctrl+P, ">" and the name of a command: Return runs the row it finds."""
    w.chord("ctrl+p", 0.4)
    w.type_text(">" + name)
    time.sleep(0.3)
    w.chord("Return", 0.6)


def palette_open(w, name):
    """Ctrl+P and a note's name: Return opens it."""
    w.chord("ctrl+p", 0.4)
    w.type_text(name)
    time.sleep(0.3)
    w.chord("Return", 0.6)


def read_json(path):
    text = wd.read_text(path)
    try:
        return json.loads(text) if text else None
    except ValueError:
        return None


def plugin_lines(w, plugin_id):
    return [line for line in w.log_text().splitlines() if f"plugin={plugin_id}" in line]


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, data, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_author")
    try:
        w = journey.start(tavrik, os.path.join(data, "vault"), settings={"welcome_seen": "true"},
                          prepare=lambda w: install(w, tavrik, data))
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    if not w:
        return journey.finish("")
    with w:
        data_folder = os.path.join(w.config, "tavrik", "plugin-data", ASKER)
        asker_file = lambda name: os.path.join(data_folder, "files", name)  # noqa: E731
        status_bar = (0, w.height - 30, w.width, w.height)
        corner = (w.width - 360, w.height - 110, w.width, w.height - 30)
        journey.check(not red_in(w.grab(), corner), "something red is in the notices' corner before any notice")
        # Waiter, installed from the command line and not yet allowed, is named in a notice; its
        # Review puts up the approval prompt, which Escape leaves for later.
        journey.check(wd.wait_for(lambda: "Waiter is installed and waits for you to allow it" in w.log_text(), 10.0),
                      "no notice named Waiter as waiting to be allowed")
        w.screenshot(png_out.replace(".png", "_waiting.png"))
        w.click(w.width - 268, w.height - 64, pause=0.5)
        journey.check(wd.wait_for(lambda: any("Asking: " in line for line in plugin_lines(w, WAITER)), 10.0),
                      f"the notice's Review put up no approval prompt: {plugin_lines(w, WAITER)[-3:]}")
        w.screenshot(png_out.replace(".png", "_review.png"))
        w.chord("Escape", 0.5)
        journey.check(wd.wait_for(lambda: os.path.exists(os.path.join(data_folder, "store.toml")), 15.0),
                      f"Asker's ready() kept nothing in its store: {plugin_lines(w, ASKER)[-5:]}")
        # Typing: Asker's magenta item shows the word count once the note changed; Spinner,
        # hearing the same change, loops and is stopped; the typing goes on.
        w.click(int(w.width * 0.6), int(w.height * 0.7))
        w.chord("ctrl+End", 0.1)
        typed = " one two three"
        w.type_text(typed)
        counted = wd.wait_for(lambda: wd.read_text(asker_file("typing.txt")), 10.0)
        journey.check(counted and counted.startswith("Welcome.md: "), f"Asker did not hear the typing: {counted!r}")
        first = wd.wait_for(lambda: magenta_points(w.grab(), *status_bar), 5.0, 0.2)
        journey.check(first, "Asker's magenta status item is not on the status bar")
        # Each pause in the typing sends note.changed, which Spinner spins on: it is halted each
        # time and stopped at its third halt in a minute, while the person types on.
        stopped = lambda: any("Stopped: " in line for line in plugin_lines(w, SPINNER))  # noqa: E731
        for word in (" four", " five", " six", " seven", " eight", " nine", " ten", " eleven"):
            if wd.wait_for(stopped, 1.5):
                break
            w.type_text(word)
            typed += word
        journey.check(wd.wait_for(stopped, 10.0), f"Spinner was not stopped: {plugin_lines(w, SPINNER)[-5:]}")
        # The notice names it: its card, with its red sign, in the lower right corner.
        journey.check(wd.wait_for(lambda: any("tavrik::notices: Spinner: It stopped: " in line
                                              for line in w.log_text().splitlines()), 5.0),
                      "no notice named Spinner as stopped")
        journey.check(wd.wait_for(lambda: red_in(w.grab(), corner), 5.0, 0.2), "no notice card shows in the corner")
        w.screenshot(png_out.replace(".png", "_stopped.png"))
        w.type_text(" and on")
        typed += " and on"
        recount = wd.wait_for(lambda: (lambda t: t if t and t != counted else None)(wd.read_text(asker_file("typing.txt"))),
                              10.0)
        journey.check(recount, f"Asker did not hear the later typing: {recount!r}")
        journey.check(wd.wait_for(lambda: (lambda p: p and p != first)(magenta_points(w.grab(), *status_bar)), 5.0, 0.2),
                      "Asker's status item did not follow the typing")
        w.chord("ctrl+s", 0.2)
        welcome = wd.wait_for_text(w.path("Welcome.md"), typed)
        journey.check(welcome and welcome.rstrip("\n").endswith(typed),
                      f"the typing did not reach Welcome.md while Spinner spun: {welcome!r}")
        w.screenshot(png_out.replace(".png", "_typing.png"))

        # Ctrl+P, ">" and the panel's name: Asker's panel opens beside the note, its view given it.
        side = (w.width - 300, 80, w.width, w.height - 40)
        before = w.settled()
        palette(w, "Asker facts")
        journey.check(wd.wait_for(lambda: wd.read_text(asker_file("panel.txt")) == "Welcome.md", 10.0),
                      f"Asker's panel view was not given the note in front: {wd.read_text(asker_file('panel.txt'))!r}")
        journey.check(w.wait_for_change(before, 5.0, side), "no panel opened at the side")
        w.screenshot(png_out.replace(".png", "_panel.png"))
        # Its lilac "Open Ideas" button: the panel's on_click hears its target and opens the
        # note, which the panel then shows.
        button = wd.wait_for(lambda: lilac_box(w.settled(), side), 5.0, 0.2)
        journey.check(button, "Asker's panel shows no lilac button")
        if button:
            w.click(*wd.middle(button), pause=0.5)
        journey.check(wd.wait_for(lambda: wd.read_text(asker_file("clicked.txt")) == "Ideas.md", 10.0),
                      f"the panel's button was not heard: {plugin_lines(w, ASKER)[-5:]}")
        journey.check(wd.wait_for(lambda: any("Opened Ideas.md" in line for line in plugin_lines(w, ASKER)), 10.0),
                      f"the button did not open Ideas.md: {plugin_lines(w, ASKER)[-5:]}")
        journey.check(wd.wait_for(lambda: wd.read_text(asker_file("panel.txt")) == "Ideas.md", 10.0),
                      f"the panel does not show the note the button opened: {wd.read_text(asker_file('panel.txt'))!r}")
        w.screenshot(png_out.replace(".png", "_opened.png"))
        # The red "Add habit" button under the "New habit" field: typed into the field, one click
        # on the button gives its on_click the text, which its on_change was handed first.
        add = wd.wait_for(lambda: red_box(w.settled(), (side[0], side[1], side[2], w.height - 120)), 5.0, 0.2)
        journey.check(add, "Asker's panel shows no red Add habit button")
        if add:
            x, _ = wd.middle(add)
            w.click(x, add[1] - 20, pause=0.3)
            w.type_text("Run daily")
            w.click(*wd.middle(add), pause=0.5)
            habit = wd.wait_for(lambda: wd.read_text(asker_file("habit.txt")), 10.0)
            journey.check(habit == "Run daily", f"one click on Add habit found {habit!r} in the field, not 'Run daily'")
            w.screenshot(png_out.replace(".png", "_habit.png"))
        # The title bar's panels button over the open panel: the picker lists the panels (its
        # lilac pins at the right), not a strip drawn over the side panel.
        pins = (w.width - 50, 80, w.width - 15, 190)
        journey.check(not lilac_box(w.settled(), pins), "something lilac is where the picker's pins go before it opens")
        w.click(w.width - 141, 20, pause=0.5)
        journey.check(wd.wait_for(lambda: lilac_box(w.settled(), pins), 5.0, 0.2),
                      "the panels button drew no picker with its pins over the side panel")
        w.screenshot(png_out.replace(".png", "_picker.png"))
        w.chord("Escape", 0.5)
        palette_open(w, "Welcome")

        # The same way, Asker's command: its eleven questions' answers land in answers.json, and the
        # note it hid leaves the sidebar.
        rows_before = tree_rows(w.grab())
        # Another program holds the clipboard: Asker's paste reads it without the window's help.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=CLIPBOARD.encode(), check=True, timeout=10,
                       env=dict(os.environ, DISPLAY=w.disp.get_display_name()))
        palette(w, "Ask the vault questions")
        answers = wd.wait_for(lambda: read_json(asker_file("answers.json")), 20.0, 0.2) or {}
        journey.check(answers, f"Asker's command wrote no answers: {plugin_lines(w, ASKER)[-5:]}")
        for key, want in EXPECTED.items():
            journey.check(answers.get(key) == want, f"Asker's {key} question was answered {answers.get(key)!r}, not {want!r}")
        w.screenshot(png_out.replace(".png", "_answers.png"))
        rows_after = tree_rows(w.settled())
        journey.check(rows_after == rows_before - 1,
                      f"hiding Secret.md did not take its row out of the sidebar ({rows_before} rows, then {rows_after})")

        # `tavrik plugin uninstall` with the window open: Asker is stopped as removed, and the
        # typing it heard brings back no data folder.
        removed = cli(w, tavrik, "plugin", "uninstall", ASKER)
        journey.check(f"Removed {ASKER}" in removed, f"the uninstall said {removed!r}")
        journey.check(not os.path.exists(data_folder), "the uninstall left Asker's data folder")
        journey.check(wd.wait_for(lambda: any("Stopped: it was removed" in line for line in plugin_lines(w, ASKER)), 10.0),
                      f"Asker was not stopped as removed: {plugin_lines(w, ASKER)[-3:]}")
        palette_open(w, "Welcome")
        w.click(int(w.width * 0.4), int(w.height * 0.7))
        w.chord("ctrl+End", 0.1)
        w.type_text(" after")
        # The autosave writes it after the typing's pause, when note.changed goes out: Asker,
        # were it running, would write its files folder then.
        after = wd.wait_for_text(w.path("Welcome.md"), typed + " after", 15.0)
        journey.check(after and after.rstrip("\n").endswith(typed + " after"), f"the typing after the uninstall did not reach Welcome.md: {after!r}")
        journey.check(not wd.wait_for(lambda: os.path.exists(data_folder), 2.0),
                      "Asker's data folder came back after the uninstall")
        journey.check(not magenta_points(w.grab(), *status_bar), "Asker's status item stayed after the uninstall")
        journey.check(not any("doesn't compile" in line for line in plugin_lines(w, ASKER)),
                      f"the removed plugin was taken for a broken one: {plugin_lines(w, ASKER)[-3:]}")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("two plugins written from the reference were packed and installed; one's status item followed "
                          "the typing, its panel showed the note in front and its palette command's eleven questions were "
                          "answered; the other, looping, was stopped with a notice while the typing went on; uninstalled "
                          "with the window open, the first stopped and left no data folder; a third, waiting to be allowed, was named in a "
                          "notice whose Review raised its approval prompt")


if __name__ == "__main__":
    sys.exit(main())
