#!/usr/bin/env python3
"""Types into the note editor of a real tavrik window and checks the note on disk: starts tavrik
on a copy of a fixture vault under a virtual X server, clicks below the first note's text,
types "hi", waits past the autosave delay (3 s), and checks that the file ends with the typed text
while tavrik still runs; checks in a screenshot that the window draws its own title bar, the
sidebar and a tab; then types "x" and closes the window at once, and checks that it quit cleanly
and that the quit saved the "x".

    window_typing.py TAVRIK FIXTURE_VAULT NOTE PNG_OUT

NOTE is the note shown first, relative to the vault. Exit 77 (skipped) when Xvfb or
python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import X, xevent, xerror  # noqa: E402

try:
    from Xlib import XK
    from Xlib.ext import xtest
except ImportError:
    wd.missing("python3-xlib")


def press(disp, keysym):
    code = disp.keysym_to_keycode(keysym)
    xtest.fake_input(disp, X.KeyPress, code)
    xtest.fake_input(disp, X.KeyRelease, code)
    disp.sync()
    time.sleep(0.1)


def click(disp, win, x, y):
    origin = win.translate_coords(disp.screen().root, 0, 0)
    xtest.fake_input(disp, X.MotionNotify, x=-origin.x + x, y=-origin.y + y)
    disp.sync()
    time.sleep(0.2)
    xtest.fake_input(disp, X.ButtonPress, 1)
    xtest.fake_input(disp, X.ButtonRelease, 1)
    disp.sync()
    time.sleep(0.3)


def regions_drawn(shot):
    """What of the title bar, the sidebar and the tab row the screenshot lacks (empty: all drawn)."""
    w, h, rows, _ = shot

    def pixel(x, y):
        row = rows[y]
        return tuple(row[x * 3:x * 3 + 3])

    def colours(x0, y0, x1, y1):
        return {pixel(x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)}

    missing = []
    # The window buttons at the title bar's right end: an icon on the bar's fill.
    if len(colours(w - 124, 4, w - 4, 36)) < 2:
        missing.append("the title bar's window buttons")
    # The sidebar (260 wide) lists the vault's notes: text on its fill.
    if len(colours(8, 44, 250, 200)) < 2:
        missing.append("the sidebar's rows")
    # The tab row under the title bar, right of the sidebar, shows the open note's tab.
    if len(colours(264, 42, min(w - 4, 700), 72)) < 2:
        missing.append("a tab in the tab row")
    # The sidebar's fill differs from the editor's near the bottom, where neither has text.
    if pixel(130, h - 40) == pixel(int(w * 0.6), h - 40):
        missing.append("a sidebar distinct from the editor")
    return missing


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, note_rel, png_out = sys.argv[1:]
    failures = []
    work = tempfile.mkdtemp(prefix="tavrik-typing-")
    xvfb = None
    app = None
    try:
        vault = os.path.join(work, "vault")
        shutil.copytree(fixture, vault, symlinks=True)
        note = os.path.join(vault, note_rel)
        with open(note, encoding="utf-8") as f:
            before = f.read()
        home = os.path.join(work, "home")
        config = os.path.join(work, "config")
        os.makedirs(home)
        os.makedirs(config)
        # The welcome tour has been seen, so the first click reaches the note.
        os.makedirs(os.path.join(config, "tavrik"))
        with open(os.path.join(config, "tavrik", "settings"), "w", encoding="utf-8") as f:
            f.write("welcome_seen\ttrue\n")
        xvfb, name, disp = wd.start_xvfb()
        env = dict(os.environ, DISPLAY=name, HOME=home, XDG_CONFIG_HOME=config, LIBGL_ALWAYS_SOFTWARE="1")
        app = subprocess.Popen([tavrik, vault], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

        win = None
        deadline = time.time() + 20
        while time.time() < deadline and app.poll() is None:
            win = win or wd.find_window(disp, "tavrik")
            if win:
                try:
                    shot = wd.grab(win)
                    if len(shot[3]) > 10:
                        break
                except xerror.XError:
                    pass
            time.sleep(0.2)
        if not win or app.poll() is not None:
            failures.append("no tavrik window appeared")
            return 1
        geometry = win.get_geometry()
        # Below the note's last line, in the editor's column: the caret goes to the end.
        click(disp, win, int(geometry.width * 0.6), int(geometry.height * 0.8))
        for key in ("h", "i"):
            press(disp, XK.string_to_keysym(key))
        saved = ""
        deadline = time.time() + 15
        while time.time() < deadline and not saved.rstrip("\n").endswith("hi"):
            time.sleep(0.5)
            with open(note, encoding="utf-8") as f:
                saved = f.read()
        if not saved.rstrip("\n").endswith("hi"):
            failures.append(f"the note wasn't saved with the typed text: {saved!r}")
        # The save may add automatic properties to the front matter; the body stays.
        body = before.split("---\n", 2)[-1].rstrip("\n")
        if body not in saved:
            failures.append(f"the note's text before the caret changed: {saved!r}")
        shot = wd.grab(win)
        wd.write_png(png_out, shot[0], shot[1], shot[2])
        for what in regions_drawn(shot):
            failures.append(f"the screenshot shows no {what}")
        # Typed and closed at once: the quit saves it.
        press(disp, XK.string_to_keysym("x"))

        protocols = disp.intern_atom("WM_PROTOCOLS")
        delete = disp.intern_atom("WM_DELETE_WINDOW")
        win.send_event(xevent.ClientMessage(window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                       event_mask=X.NoEventMask)
        disp.flush()
        try:
            _out, err = app.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            app.kill()
            _out, err = app.communicate()
            failures.append("tavrik did not quit within 20 s")
        if app.returncode != 0:
            failures.append(f"exit status {app.returncode}: {err.decode(errors='replace')}")
        with open(note, encoding="utf-8") as f:
            at_quit = f.read()
        if not at_quit.rstrip("\n").endswith("hix"):
            failures.append(f"the quit didn't save what was typed just before it: {at_quit!r}")
        for root, _dirs, files in os.walk(vault):
            for f in files:
                if ".tavrik-tmp" in f:
                    failures.append(f"a temporary file was left: {os.path.join(root, f)}")
    finally:
        wd.end_run(app, xvfb, work)
        for f in failures:
            print(f"window_typing: {f}", file=sys.stderr)
    if not failures:
        print(f"window_typing: typed, saved and quit; screenshot in {png_out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
