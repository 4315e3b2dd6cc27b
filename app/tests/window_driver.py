#!/usr/bin/env python3
"""Starts the built tavrik on a copy of a fixture vault under a virtual X server, waits until
its window shows more than one colour, keeps that screenshot as a PNG, asks the window to close
as a window manager does (WM_DELETE_WINDOW), and checks that tavrik quit cleanly: exit status
0, every fixture file byte-identical (the state folder aside), no temporary files left, and the
log's "Quit in" line naming all six quit steps.

    window_driver.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import filecmp
import os
import pathlib
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

QUIT_STEPS = ["tell plugins", "stop plugins", "save notes", "save the session", "save the index", "finish writing"]


# The shared virtual X server start-up, from the checkout's scripts/testing.
sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402


def missing(what):
    virtual_display.missing("window_driver", what)

try:
    from Xlib import X, display as xdisplay, error as xerror
    from Xlib.protocol import event as xevent
except ImportError:
    missing("python3-xlib")


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + row for row in rgb_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def start_xvfb():
    proc, number = virtual_display.start_or_exit("window_driver")
    for _ in range(100):
        try:
            return proc, number, xdisplay.Display(number)
        except Exception:
            time.sleep(0.1)
    virtual_display.stop_xvfb(proc)
    print("window_driver: the virtual X server took no connection", file=sys.stderr)
    sys.exit(1)


def find_window(disp, title):
    def walk(win):
        try:
            name = win.get_wm_name()
            attrs = win.get_attributes()
        except xerror.XError:
            return None
        if name == title and attrs.map_state == X.IsViewable:
            return win
        try:
            children = win.query_tree().children
        except xerror.XError:
            return None
        for child in children:
            found = walk(child)
            if found:
                return found
        return None

    return walk(disp.screen().root)


def grab(win):
    geometry = win.get_geometry()
    w, h = geometry.width, geometry.height
    image = win.get_image(0, 0, w, h, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    stride = len(data) // h
    rows = []
    colours = set()
    for y in range(h):
        line = data[y * stride:y * stride + w * 4]
        rgb = bytearray()
        for x in range(w):
            b, g, r = line[x * 4], line[x * 4 + 1], line[x * 4 + 2]
            rgb += bytes((r, g, b))
            if x % 7 == 0 and y % 7 == 0:
                colours.add((r, g, b))
        rows.append(bytes(rgb))
    return w, h, rows, colours


def tree_files(root):
    out = {}
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not (folder == root and d == ".tavrik")]
        for name in files:
            full = os.path.join(folder, name)
            out[os.path.relpath(full, root)] = full
    return out


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    failures = []
    work = tempfile.mkdtemp(prefix="tavrik-window-")
    xvfb = None
    app = None
    try:
        vault = os.path.join(work, "vault")
        shutil.copytree(fixture, vault, symlinks=True)
        home = os.path.join(work, "home")
        config = os.path.join(work, "config")
        os.makedirs(home)
        os.makedirs(config)
        xvfb, name, disp = start_xvfb()
        env = dict(os.environ, DISPLAY=name, HOME=home, XDG_CONFIG_HOME=config, LIBGL_ALWAYS_SOFTWARE="1")
        env.pop("APPDATA", None)
        app = subprocess.Popen([tavrik, vault], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)

        win = None
        shot = None
        deadline = time.time() + 20
        while time.time() < deadline and app.poll() is None:
            win = win or find_window(disp, "tavrik")
            if win:
                try:
                    shot = grab(win)
                except xerror.XError:
                    shot = None
                if shot and len(shot[3]) > 1:
                    break
            time.sleep(0.2)
        if app.poll() is not None:
            failures.append(f"tavrik ended before the window was shown (status {app.returncode})")
        elif not win:
            failures.append("no window titled tavrik appeared within 20 s")
        elif not shot or len(shot[3]) <= 1:
            failures.append("the window stayed one colour for 20 s")
        if shot:
            write_png(png_out, shot[0], shot[1], shot[2])
            if len(shot[3]) < 10:
                failures.append(f"the window shows only {len(shot[3])} colours")

        if win and app.poll() is None:
            protocols = disp.intern_atom("WM_PROTOCOLS")
            delete = disp.intern_atom("WM_DELETE_WINDOW")
            message = xevent.ClientMessage(window=win, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            win.send_event(message, event_mask=X.NoEventMask)
            disp.flush()
        try:
            out, err = app.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            app.kill()
            out, err = app.communicate()
            failures.append("tavrik did not quit within 20 s of WM_DELETE_WINDOW")
        if app.returncode != 0:
            failures.append(f"exit status {app.returncode}: {err.decode(errors='replace')}")

        before = tree_files(fixture)
        after = tree_files(vault)
        for rel, path in before.items():
            if rel not in after:
                failures.append(f"{rel} is gone")
            elif not filecmp.cmp(path, after[rel], shallow=False):
                failures.append(f"{rel} changed")
        for rel in after:
            if rel not in before:
                failures.append(f"{rel} appeared in the vault")
        for folder in (vault, config):
            for root, _dirs, files in os.walk(folder):
                for f in files:
                    if f.endswith(".tavrik-tmp"):
                        failures.append(f"a temporary file was left: {os.path.join(root, f)}")

        logs = os.path.join(config, "tavrik", "logs")
        text = ""
        if os.path.isdir(logs):
            for f in sorted(os.listdir(logs)):
                with open(os.path.join(logs, f), encoding="utf-8", errors="replace") as fh:
                    text += fh.read()
        quit_lines = [line for line in text.splitlines() if "Quit in " in line or "Quitting took " in line]
        if not quit_lines:
            failures.append("the log has no quit line:\n" + text)
        else:
            for step in QUIT_STEPS:
                if f"{step} " not in quit_lines[-1]:
                    failures.append(f"the quit line does not name \u201c{step}\u201d: {quit_lines[-1]}")
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        if xvfb:
            virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)

    for f in failures:
        print(f"window_driver: {f}", file=sys.stderr)
    if not failures:
        print(f"window_driver: window shown, closed and quit cleanly; screenshot in {png_out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
