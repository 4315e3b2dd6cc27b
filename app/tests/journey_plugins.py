#!/usr/bin/env python3
"""Installed plugins run in the window: five plugins in a temporary XDG_CONFIG_HOME, approved in
its grants.toml. "Hello" hears the person save a note, keeps a line in its own files folder and
asks the window to open its own file, which the person then edits and saves; "Boards" hears
the same save and adds a card to a board and a rectangle to a drawing of the vault, whose files
keep what another program put in them; "Loop" spins
forever each second and, at its third failure in a minute, is stopped while the window goes on
taking keys; "Bridge" talks to a program of this computer through the local socket its
manifest names, greeting it and echoing what it sends. "Bar" puts a magenta item on the status
bar, opens a zone and puts an entry into it, adds a command under Ctrl+Alt+G that runs that
entry, and adds a side panel (a magenta progress bar over a field) that hears the keys typed
into its field. "Cards" registers a kind of board card that it draws as a cyan bar: the person
opens Plans.canvas, right-clicks its blank space and picks the kind from "Add a plugin's card";
the card shows the plugin's bar and reaches the file with the kind's size and data. Quitting
exits 0.

    journey_plugins.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import X  # noqa: E402

try:
    from Xlib.ext import xtest
except ImportError:
    wd.missing("python3-xlib")

MANIFEST = """id = "{id}"
name = "{name}"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the plugin journey."
main = "main.rn"
permissions = [{permissions}]
"""

HELLO = """use tavrik::events;
use tavrik::files;
use tavrik::Event;

pub fn load() {
    files::write("hello.md", "# Hello from a plugin\\n");
    events::on(Event::NoteSaved, |_event| {
        files::append("saved.txt", "saved\\n");
        files::open("hello.md");
    });
}
"""

BOARDS = """use tavrik::boards;
use tavrik::drawings;
use tavrik::events;
use tavrik::Event;

pub fn load() {
    events::on(Event::NoteSaved, |_event| {
        boards::add("Plans", #{ text: "Added by a plugin", x: 300, y: 40 });
        drawings::add("Sketch", #{ "type": "rectangle", x: 10, y: 10, width: 80, height: 40 });
    });
}
"""

# A board and a drawing another program wrote, each with a member of its own.
PLANS = ('{"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":100,"height":50,"mood":"calm"}],'
         '"edges":[],"made_by":"other app"}')
SKETCH = ('{"type":"excalidraw","version":2,"elements":[{"id":"r1","type":"ellipse","x":1,"y":2,"width":3,'
          '"height":4}],"appState":{},"files":{"f":{"kept":true}}}')

LOOP = """use tavrik::time;

pub fn load() {
    time::every(1, || { loop { } });
}
"""

BAR = """use tavrik::{commands, events, files, status, views, zones, Event};

pub fn load() {
    status::add("sync").set(#{ text: "Synced by Bar", color: "#ff00ff", side: "left" });
    let zone = zones::open("tools", "Tools");
    zones::add("test.bar/tools", "count", "Count", || { files::write("zone.txt", "ran\\n"); });
    commands::add("gather", #{ title: "Gather by chord", shortcut: "Ctrl+Alt+G" }, |_context| {
        files::write("chord.txt", "ran\\n");
        zone.run("test.bar", "count");
    });
    views::panel("keys", "Bar keys", |_context| [
        #{ kind: "progress", value: 1.0, color: "#ff00ff" },
        #{ kind: "input", hint: "Type for Bar", target: "typed" },
    ]);
    events::on(Event::KeyDown, |event| {
        files::append("keys.txt", `${event.place} ${event.key}\\n`);
    });
}
"""

BRIDGE = """use tavrik::ipc;

pub fn load() {
    let socket = ipc::connect("own:bridge.sock", |happening| {
        if happening.says == "data" {
            happening.socket.send(happening.bytes);
        }
    });
    socket.send("hello from a plugin");
}
"""

CARDS = """use tavrik::boards;

pub fn load() {
    boards::card("swatch", #{ title: "Swatch", width: 240, height: 160, data: #{ shade: "cyan" } }, |_card| [
        #{ kind: "progress", value: 1.0, color: "#00ffff" },
    ]);
}
"""

PLUGINS = {
    "test.hello": ("Hello", '"ui", "notes.read"', HELLO),
    "test.boards": ("Boards", '"notes.read", "notes.write"', BOARDS),
    "test.loop": ("Loop", "", LOOP),
    "test.bridge": ("Bridge", "", BRIDGE),
    "test.bar": ("Bar", '"ui", "commands", "keys", "keys.which"', BAR),
    "test.cards": ("Cards", '"ui", "notes.read"', CARDS),
}
SOCKETS = {"test.bridge": '"own:bridge.sock"'}


class BridgePeer:
    """The program on the other end of Bridge's socket: it waits for the greeting, sends
    "ping" and waits for the echo."""

    def __init__(self, path):
        self.got = b""
        self.server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.server.bind(path)
        self.server.listen(1)
        self.server.settimeout(30.0)
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        try:
            conn, _ = self.server.accept()
            conn.settimeout(30.0)
            while b"hello from a plugin" not in self.got:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                self.got += chunk
            conn.sendall(b"ping")
            while not self.got.endswith(b"ping"):
                chunk = conn.recv(4096)
                if not chunk:
                    return
                self.got += chunk
            conn.close()
        except OSError:
            pass


PEERS = {}


def read_json(path):
    text = wd.read_text(path)
    try:
        return json.loads(text) if text else None
    except ValueError:
        return None


def magenta(px):
    r, g, b = px
    return r > 180 and b > 180 and g < 110


def cyan(px):
    r, g, b = px
    return r < 90 and g > 180 and b > 180


def cyan_points(shot, x0, y0, x1, y1):
    return [(x, y) for y in range(max(0, y0), min(shot.height, y1), 2)
            for x in range(max(0, x0), min(shot.width, x1), 2) if cyan(shot.pixel(x, y))]


def magenta_rows(shot, x0, y0, x1, y1):
    """The rows of the rectangle holding magenta pixels."""
    return sorted({y for y in range(max(0, y0), min(shot.height, y1))
                   for x in range(max(0, x0), min(shot.width, x1), 2) if magenta(shot.pixel(x, y))})


def install(w):
    with open(os.path.join(w.vault, "Plans.canvas"), "w", encoding="utf-8") as f:
        f.write(PLANS)
    with open(os.path.join(w.vault, "Sketch.excalidraw"), "w", encoding="utf-8") as f:
        f.write(SKETCH)
    plugins = os.path.join(w.config, "tavrik", "plugins")
    grants = []
    for plugin_id, (name, permissions, script) in PLUGINS.items():
        folder = os.path.join(plugins, plugin_id)
        os.makedirs(folder)
        sockets = SOCKETS.get(plugin_id)
        with open(os.path.join(folder, "plugin.toml"), "w", encoding="utf-8") as f:
            f.write(MANIFEST.format(id=plugin_id, name=name, permissions=permissions))
            if sockets:
                f.write(f"\n[ipc]\nsockets = [{sockets}]\n")
        with open(os.path.join(folder, "main.rn"), "w", encoding="utf-8") as f:
            f.write(script)
        granted = permissions if not sockets else '"ipc"'
        grant = f'[plugins."{plugin_id}"]\nversion = "1.0.0"\nenabled = true\npermissions = [{granted}]\n'
        if sockets:
            grant += f"sockets = [{sockets}]\n"
            data = os.path.join(w.config, "tavrik", "plugin-data", plugin_id)
            os.makedirs(data, exist_ok=True)
            PEERS[plugin_id] = BridgePeer(os.path.join(data, "bridge.sock"))
        grants.append(grant)
    with open(os.path.join(plugins, "grants.toml"), "w", encoding="utf-8") as f:
        f.write("\n".join(grants))


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugins")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        files = os.path.join(w.config, "tavrik", "plugin-data", "test.hello", "files")
        hello = os.path.join(files, "hello.md")
        journey.check(wd.wait_for(lambda: os.path.exists(hello), 10.0), "Hello's script did not write its file")
        peer = PEERS.get("test.bridge")
        journey.check(peer is not None and wd.wait_for(lambda: peer.got.endswith(b"ping"), 15.0),
                      f"Bridge did not greet and echo through its socket: {peer.got if peer else None!r}")
        journey.check(wd.wait_for(lambda: any("Stopped: " in line and "plugin=test.loop" in line
                                              for line in w.log_text().splitlines()), 20.0),
                      "the looping plugin was not stopped")

        # The person saves the note in front: Hello hears it and opens its own file in a tab.
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        rel = w.note_in_front(" typed while plugins ran")
        journey.check(rel == "Welcome.md", f"the typing was saved to {rel!r}, not Welcome.md")
        saved = os.path.join(files, "saved.txt")
        journey.check(wd.wait_for(lambda: (wd.read_text(saved) or "") == "saved\n", 10.0),
                      "Hello did not hear the note being saved")
        plans, sketch = w.path("Plans.canvas"), w.path("Sketch.excalidraw")

        def card_added():
            board = read_json(plans)
            return board and any(n.get("text") == "Added by a plugin" for n in board.get("nodes", []))

        def box_added():
            drawing = read_json(sketch)
            return drawing and any(e.get("type") == "rectangle" and e.get("width") == 80
                                   for e in drawing.get("elements", []))

        journey.check(wd.wait_for(card_added, 10.0), f"the plugin's card is not on the board: {wd.read_text(plans)!r}; its log: "
                      f"{[line for line in w.log_text().splitlines() if 'test.boards' in line][-5:]}")
        journey.check(wd.wait_for(box_added, 10.0), f"the plugin's rectangle is not in the drawing: {wd.read_text(sketch)!r}")
        board, drawing = read_json(plans) or {}, read_json(sketch) or {}
        journey.check(board.get("made_by") == "other app" and board["nodes"][0].get("mood") == "calm",
                      f"the board lost another program's members: {board!r}")
        journey.check(drawing.get("files") == {"f": {"kept": True}} and drawing["elements"][0]["id"] == "r1",
                      f"the drawing lost another program's members: {drawing!r}")
        before = w.settled()
        w.wait_for_change(before, timeout=3.0)
        w.settled()

        # Its file is the tab in front now: the person's typing and Ctrl+S land in it.
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(" edited")
        w.chord("ctrl+s", 0.3)
        journey.check(wd.wait_for(lambda: (wd.read_text(hello) or "").rstrip("\n").endswith(" edited"), 5.0),
                      f"the plugin's file in front did not take the typing: {wd.read_text(hello)!r}")
        bar_files = os.path.join(w.config, "tavrik", "plugin-data", "test.bar", "files")
        bar_file = lambda name: os.path.join(bar_files, name)  # noqa: E731
        # Bar's status item: magenta text on the status bar's left.
        shot = w.settled()
        journey.check(magenta_rows(shot, 0, w.height - 40, w.width // 2, w.height),
                      "Bar's magenta status item is not on the status bar")

        # Ctrl+Alt+G, pressed by the person, runs Bar's command, which runs the entry of its zone.
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+alt+g", 0.4)
        journey.check(wd.wait_for(lambda: wd.read_text(bar_file("chord.txt")) == "ran\n", 5.0),
                      "Ctrl+Alt+G did not run Bar's command")
        journey.check(wd.wait_for(lambda: wd.read_text(bar_file("zone.txt")) == "ran\n", 5.0),
                      "the entry Bar put into its zone was not run")
        journey.check(wd.wait_for(lambda: "editor g" in (wd.read_text(bar_file("keys.txt")) or ""), 5.0),
                      f"Bar did not hear the G pressed in the editor: {wd.read_text(bar_file('keys.txt'))!r}")

        # The palette toggles Bar's panel: its magenta bar shows at the side, and the keys typed
        # into its field reach Bar as typed into a plugin's view.
        w.chord("ctrl+shift+p", 0.5)
        w.type_text("Bar keys")
        w.chord("Return", 0.8)
        # The script's view comes a few frames after the panel opens; a busy machine takes longer.
        side = None
        rows = wd.wait_for(lambda: magenta_rows(w.grab(), w.width - 360, 40, w.width, w.height - 40), 10.0, 0.3)
        if rows:
            side = w.settled()
            rows = magenta_rows(side, w.width - 360, 40, w.width, w.height - 40)
        journey.check(rows, "Bar's panel does not show its magenta bar at the side")
        if rows:
            xs = [x for x in range(w.width - 360, w.width, 2) if magenta(side.pixel(x, rows[0]))]
            w.click((xs[0] + xs[-1]) // 2, rows[-1] + 24)
            w.type_text("k")
            journey.check(wd.wait_for(lambda: "plugin k" in (wd.read_text(bar_file("keys.txt")) or ""), 5.0),
                          f"Bar's panel did not hear the key typed into it: {wd.read_text(bar_file('keys.txt'))!r}")
        # Cards' kind of board card: the person opens the board and places one from its menu.
        w.click(69, 214, pause=1.0)  # the board's row in the tree: Projects, attachment, Café, Plans
        shot = w.settled()
        mx, my = 420, int(w.height * 0.55)  # blank space left of the plugin's card, below A
        journey.check(not cyan_points(shot, 260, 40, w.width, w.height - 40), "cyan shows before any card is placed")
        w.click(mx, my, button=3, pause=0.6)
        w.click(mx + 60, my + 82, pause=0.6)  # "Add a plugin's card", the menu's third row
        w.click(mx + 330, my + 90, pause=0.8)  # its one kind, in the submenu at the right

        def swatch_on_disk():
            board = read_json(plans) or {}
            return next((n for n in board.get("nodes", []) if (n.get("tavrik") or {}).get("card") == "test.cards/swatch"),
                        None)

        card = wd.wait_for(swatch_on_disk, 10.0, 0.3)
        journey.check(card is not None, f"no card of Cards' kind reached Plans.canvas: {wd.read_text(plans)!r}")
        if card:
            journey.check((card.get("type"), card.get("text"), card.get("width"), card.get("height"))
                          == ("text", "Swatch", 240, 160), f"the card has not the kind's title and size: {card!r}")
            journey.check(card["tavrik"].get("data") == {"shade": "cyan"}, f"the card lacks the kind's data: {card!r}")
        # The card is centred on the right-click, 240 x 160 at about 86 %: the bar is inside it.
        drawn = wd.wait_for(lambda: cyan_points(w.grab(), mx - 110, my - 75, mx + 110, my + 75), 10.0, 0.3)
        journey.check(drawn, "the placed card does not show Cards' cyan bar")
        # Dragged by the middle of the plugin's drawing, the card moves like any card.
        if card:
            w.move_to(mx, my + 20)
            xtest.fake_input(w.disp, X.ButtonPress, 1)
            w.disp.sync()
            time.sleep(0.15)
            for i in range(1, 9):
                w.move_to(mx + 10 * i, my + 20)
                time.sleep(0.03)
            time.sleep(0.15)
            xtest.fake_input(w.disp, X.ButtonRelease, 1)
            w.disp.sync()
            moved = wd.wait_for(lambda: (lambda c: c if c and c["x"] > card["x"] + 60 else None)(swatch_on_disk()),
                                10.0, 0.3)
            journey.check(moved, f"the plugin's card did not move with the drag: {swatch_on_disk()!r} from {card!r}")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a plugin heard a save and opened its own file for editing; another added a card to a board "
                          "and a rectangle to a drawing; a looping one was stopped; one talked through its local socket; "
                          "a status item, a zone entry, a chord and a panel hearing keys worked; a plugin's board card was "
                          "placed from the board's menu and drawn by its plugin")


if __name__ == "__main__":
    sys.exit(main())
