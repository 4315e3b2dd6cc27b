#!/usr/bin/env python3
"""A plugin package reaches the window as a person drops it: "Sync", packed and signed by
`tavrik plugin pack` with a key `tavrik plugin keygen` made, is dropped on the window through
the X drag-and-drop protocol (the journey plays the program the file is dragged from). The
review says the key is new to tavrik; the person clicks Install, then Allow on the approval
prompt; grants.toml (read with tomllib) holds the approval and the pinned key, and the plugin's
magenta status item draws. Then Settings, Plugins, the plugin's row, "Remove…" and "Remove it
and its data": its folder, its data folder (with the store that listed its secret) and its
grant are gone. Then `tavrik plugin install` of the same package in a terminal, the window
open: it says the window was told, the window names Sync in a notice, its Review puts up the
approval prompt and Allow runs it. Quitting exits 0.

    journey_plugin_install.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import subprocess
import sys
import time
import tomllib
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import accent, danger, lowest_button, middle  # noqa: E402
from window_driver import X  # noqa: E402

try:
    from Xlib.protocol import event
except ImportError:
    wd.missing("python3-xlib")

PLUGIN_ID = "test.sync"

MANIFEST = f"""id = "{PLUGIN_ID}"
name = "Sync"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the install journey."
main = "main.rn"
permissions = ["ui"]
"""

SCRIPT = """use tavrik::{secrets, status};

pub fn load() {
    secrets::set("token", "s3cret");
    status::add("sync").set(#{ text: "Synced by Sync", color: "#ff00ff", side: "left" });
}
"""


def magenta(px):
    r, g, b = px
    return r > 180 and b > 180 and g < 110


def magenta_rows(shot, x0, y0, x1, y1):
    return sorted({y for y in range(max(0, y0), min(shot.height, y1))
                   for x in range(max(0, x0), min(shot.width, x1), 2) if magenta(shot.pixel(x, y))})


def pack(w):
    """Packs the plugin's source folder with a fresh key; the package's path."""
    source = os.path.join(w.work, "source", PLUGIN_ID)
    os.makedirs(source)
    with open(os.path.join(source, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(MANIFEST)
    with open(os.path.join(source, "main.rn"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    keys = os.path.join(w.work, "keys")
    os.makedirs(keys)
    env = dict(os.environ, XDG_CONFIG_HOME=keys, HOME=keys)
    env.pop("TAVRIK_SIGNING_KEY", None)
    out = os.path.join(w.work, "out")
    for args in (["plugin", "keygen"], ["plugin", "pack", source, "--out", out]):
        done = subprocess.run([w.tavrik_program, *args], env=env, capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise RuntimeError(f"tavrik {' '.join(args)}: {done.stderr}")
    made = [name for name in os.listdir(out) if name.endswith(".tavrik-plugin")]
    if len(made) != 1:
        raise RuntimeError(f"tavrik plugin pack made {made}")
    return os.path.join(out, made[0])


def drop_files(w, paths, x, y, timeout=10.0):
    """Drags `paths` from a window of the journey's own and drops them at (x, y) of tavrik's
    window (XDND: enter, position, status, drop, the selection as text/uri-list, finished).
    None when the window finished the drop, else what went wrong."""
    d = w.disp
    atom = d.intern_atom
    aware = w.win.get_full_property(atom("XdndAware"), X.AnyPropertyType)
    if not aware or not aware.value:
        return "the window does not take drops (no XdndAware)"
    version = min(5, int(aware.value[0]))
    root = d.screen().root
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    selection = atom("XdndSelection")
    uri_list = atom("text/uri-list")
    source.set_selection_owner(selection, X.CurrentTime)
    origin = w.win.translate_coords(root, 0, 0)
    rx, ry = -origin.x + int(x), -origin.y + int(y)

    def send(kind, data):
        message = event.ClientMessage(window=w.win, client_type=atom(kind),
                                      data=(32, (data + [0, 0, 0, 0, 0])[:5]))
        w.win.send_event(message, event_mask=X.NoEventMask)
        d.flush()

    uris = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in paths).encode()
    send("XdndEnter", [source.id, version << 24, uri_list])
    send("XdndPosition", [source.id, 0, (rx << 16) | ry, X.CurrentTime, atom("XdndActionCopy")])
    dropped = False
    deadline = time.monotonic() + timeout
    outcome = "the window did not finish the drop"
    while time.monotonic() < deadline:
        if not d.pending_events():
            time.sleep(0.02)
            continue
        ev = d.next_event()
        if ev.type == X.ClientMessage and ev.client_type == atom("XdndStatus") and not dropped:
            if not ev.data[1][1] & 1:
                outcome = "the window refused the drop"
                break
            send("XdndDrop", [source.id, 0, X.CurrentTime])
            dropped = True
        elif ev.type == X.SelectionRequest:
            ev.requestor.change_property(ev.property, ev.target, 8, uris)
            notify = event.SelectionNotify(time=ev.time, requestor=ev.requestor, selection=ev.selection,
                                           target=ev.target, property=ev.property)
            ev.requestor.send_event(notify, event_mask=X.NoEventMask)
            d.flush()
        elif ev.type == X.ClientMessage and ev.client_type == atom("XdndFinished"):
            outcome = None
            break
    source.destroy()
    d.flush()
    return outcome


def cli_install(w, package):
    """`tavrik plugin install PACKAGE` as the person types it in a terminal, with the window's
    homes; what it printed."""
    env = dict(os.environ, HOME=w.home, XDG_CONFIG_HOME=w.config)
    env.pop("DISPLAY", None)
    done = subprocess.run([w.tavrik_program, "plugin", "install", package], env=env, capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"tavrik plugin install: {done.stderr}")
    return done.stdout


def NOTICES(w):
    """The notices' corner, right and above the status bar."""
    return (w.width - 360, w.height - 200, w.width, w.height - 28)


def REVIEW(w):
    """Review on the lowest notice card, under its text."""
    return (w.width - 268, w.height - 64)


def grants_of(w):
    path = os.path.join(w.config, "tavrik", "plugins", "grants.toml")
    try:
        with open(path, "rb") as f:
            return tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError):
        return None


def log_has(w, text):
    return any(text in line for line in w.log_text().splitlines())


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_install")
    packages = []

    def prepare(w):
        w.tavrik_program = tavrik
        packages.append(pack(w))

    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare)
    if not w:
        return journey.finish("")
    with w:
        plugins = os.path.join(w.config, "tavrik", "plugins")
        folder = os.path.join(plugins, PLUGIN_ID)
        data = os.path.join(w.config, "tavrik", "plugin-data", PLUGIN_ID)
        cx, cy = w.width // 2, w.height // 2

        # Dropped on the window: the review comes up and names the key as new to tavrik.
        before = w.settled()
        failed = drop_files(w, packages, cx, cy)
        journey.check(failed is None, f"the drop: {failed}")
        journey.check(wd.wait_for(lambda: log_has(w, "Reviewing version 1.0.0: Signed by a key new to tavrik"), 10.0),
                      "the review does not say the key is new to tavrik")
        review = w.wait_for_change(before, 5.0)
        journey.check(review is not None, "no review dialog came up")
        w.screenshot(png_out.replace(".png", "_review.png"))
        journey.check(not os.path.exists(folder), "the plugin was installed before the person said so")

        # Install, then Allow on the prompt that follows: each the dialog's lilac button.
        install = lowest_button(w.settled(), accent)
        journey.check(install, "the review has no Install button")
        w.click(*middle(install or (0, 0, 0, 0)), pause=1.0)
        journey.check(wd.wait_for(lambda: os.path.exists(os.path.join(folder, "plugin.toml")), 10.0),
                      "Install did not put the plugin in the plugins folder")
        journey.check(not os.path.exists(os.path.join(data, "store.toml")), "the plugin ran before it was allowed")
        w.screenshot(png_out.replace(".png", "_prompt.png"))
        # The prompt takes the review's place once the review has faded out and it has faded in.
        wd.wait_for(lambda: lowest_button(w.grab(), accent) not in (None, install), 5.0, 0.2)
        allow = lowest_button(w.settled(), accent)
        journey.check(allow, "the approval prompt has no Allow button")
        w.click(*middle(allow or (0, 0, 0, 0)), pause=1.0)
        grants = wd.wait_for(lambda: (grants_of(w) or {}).get("plugins", {}).get(PLUGIN_ID), 10.0)
        journey.check(grants and grants.get("enabled") is True and "ui" in grants.get("permissions", []),
                      f"grants.toml does not hold the approval: {grants_of(w)!r}")
        signers = (grants_of(w) or {}).get("signers", {}).get(PLUGIN_ID)
        journey.check(signers, f"grants.toml does not pin the package's key: {grants_of(w)!r}")
        rows = wd.wait_for(lambda: magenta_rows(w.grab(), 0, w.height - 40, w.width // 2, w.height), 10.0, 0.3)
        journey.check(rows, "Sync's magenta status item is not on the status bar")
        journey.check(wd.wait_for(lambda: "token" in (wd.read_text(os.path.join(data, "store.toml")) or ""), 10.0),
                      "Sync did not keep its secret")

        # Settings (Ctrl+,), Plugins, its row, the trash button "Remove…", then "Remove it and
        # its data", left of the red "Remove".
        w.chord("ctrl+comma", 1.0)
        w.click(251, 431, pause=1.0)  # Plugins, in the settings window's list of pages
        w.click(500, 604, pause=1.0)  # Sync, the one row under INSTALLED (1)
        w.click(883, 190, pause=1.0)  # the trash button of its page
        question = w.settled()
        w.screenshot(png_out.replace(".png", "_remove.png"))
        remove = lowest_button(question, danger)
        journey.check(remove, "no removal question came up")
        if remove:
            w.click(remove[0] - 80, (remove[1] + remove[3]) // 2, pause=1.0)
        journey.check(wd.wait_for(lambda: not os.path.exists(folder), 10.0), "the plugin's folder is still there")
        journey.check(not os.path.exists(data), "its data folder (and the store listing its secret) is still there")
        left = grants_of(w) or {}
        journey.check(PLUGIN_ID not in left.get("plugins", {}) and PLUGIN_ID not in left.get("signers", {}),
                      f"grants.toml still holds the plugin: {left!r}")
        journey.check(wd.wait_for(lambda: not magenta_rows(w.grab(), 0, w.height - 40, w.width // 2, w.height), 5.0),
                      "the status item stayed after the plugin was removed")
        w.chord("Escape", 0.8)  # the settings window

        # The same package installed from a terminal while the window runs: the command line
        # says the window was told, and the window names Sync in a notice whose Review puts up
        # its approval prompt; Allow, and it runs.
        said = cli_install(w, packages[0])
        journey.check("The open tavrik window was told: press Review on its notice to turn it on." in said,
                      f"the command line did not say the window was told: {said!r}")
        journey.check(wd.wait_for(lambda: log_has(w, "Sync is installed and waits for you to allow it"), 10.0),
                      "no notice named Sync as installed and waiting")
        journey.check(not log_has(w, "Another start handed over"), "the install was taken for a second start")
        w.settled(region=NOTICES(w))
        w.screenshot(png_out.replace(".png", "_told.png"))
        w.click(*REVIEW(w), pause=1.0)
        journey.check(wd.wait_for(lambda: any("Asking: " in line and f"plugin={PLUGIN_ID}" in line
                                              for line in w.log_text().splitlines()), 10.0),
                      "Review put up no approval prompt")
        allow = wd.wait_for(lambda: lowest_button(w.settled(), accent), 5.0, 0.2)
        journey.check(allow, "the approval prompt has no Allow button")
        w.click(*middle(allow or (0, 0, 0, 0)), pause=1.0)
        grants = wd.wait_for(lambda: (grants_of(w) or {}).get("plugins", {}).get(PLUGIN_ID), 10.0)
        journey.check(grants and grants.get("enabled") is True, f"Allow did not record the approval: {grants_of(w)!r}")
        journey.check(wd.wait_for(lambda: magenta_rows(w.grab(), 0, w.height - 40, w.width // 2, w.height), 10.0, 0.3),
                      "Sync installed from the command line did not run once allowed")
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a signed package dropped on the window was reviewed as signed by a new key, installed, "
                          "allowed and drawn; removed with its data it left no folder, no data and no grant; installed "
                          "again from the command line, the window was told, named it in a notice whose Review put "
                          "up its prompt, and Allow ran it")


if __name__ == "__main__":
    sys.exit(main())
