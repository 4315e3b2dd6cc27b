#!/usr/bin/env python3
"""Starts the built tavrik once under a virtual X server on a hostile vault with a damaged
configuration home, every fixture made here: in the vault a pipe named like a note, a note
that links to /dev/zero, links to a note and a folder outside, a 50 MB note and a state
folder whose files are garbage; in the home a folder named "device", a session whose widths
are "nan" and "inf" and whose window is 520 x 57600, and a settings file with odd lines. The
window must draw within 5 s, the process stay under a memory ceiling, the window close with
exit 0, the damaged files be kept aside, and the outside text never reach the vault's state.

    journey_hostile_vaults.py TAVRIK

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import window_driver  # noqa: E402  (the shared X helpers; it exits 77 itself when they're missing)
from window_driver import X, xevent, xerror  # noqa: E402

DRAW_WITHIN_S = window_driver.time_limit("TAVRIK_DRAW_WITHIN_S", "5")
# Resident memory the process may reach: the sanitizer build's own overhead included, far
# below what reading /dev/zero or a whole 50 MB note into the editor would take.
PEAK_MIB = 1024


def make_vault(work):
    vault = os.path.join(work, "vault")
    outside = os.path.join(work, "outside")
    os.makedirs(os.path.join(outside, "folder"))
    os.makedirs(os.path.join(vault, ".tavrik"))
    with open(os.path.join(outside, "secret.md"), "w") as f:
        f.write("outside text #secretword\n")
    with open(os.path.join(outside, "folder", "inner.md"), "w") as f:
        f.write("inner #secretword\n")
    with open(os.path.join(vault, "Welcome.md"), "w") as f:
        f.write("# Welcome\n\nA plain note.\n")
    os.mkfifo(os.path.join(vault, "pipe.md"))
    os.symlink("/dev/zero", os.path.join(vault, "zero.md"))
    os.symlink(os.path.join(outside, "secret.md"), os.path.join(vault, "secret.md"))
    os.symlink(os.path.join(outside, "folder"), os.path.join(vault, "folder"))
    line = b"a line of a note far too long to edit #huge\n"
    with open(os.path.join(vault, "Big.md"), "wb") as f:
        f.write(line * (50 * 1024 * 1024 // len(line)))
    for name, data in [("hidden", b"\xff\xfe\n"), ("order.tdo", b"garbage"), ("workspace", b"\xc3\x28")]:
        with open(os.path.join(vault, ".tavrik", name), "wb") as f:
            f.write(data)
    return vault


def make_home(work, vault):
    config = os.path.join(work, "config")
    own = os.path.join(config, "tavrik")
    os.makedirs(os.path.join(own, "device", "inside"))
    with open(os.path.join(own, "session"), "w") as f:
        f.write(f"vault\t{vault}\nsidebar_width\tnan\npanel_width\tinf\nwindow\t520\t57600\t-\t-\tfalse\n"
                f"group\t0\t{os.path.join(vault, 'Big.md')}\n")
    with open(os.path.join(own, "settings"), "w") as f:
        f.write("font_size\tnan\nline_width\t1e39\nautosave_delay\t-inf\nnot_a_key\tkept\n\tno key\n")
    return config


def peak_mib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) // 1024
    except OSError:
        pass
    return 0


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik = sys.argv[1]
    failures = []
    work = tempfile.mkdtemp(prefix="tavrik-hostile-")
    xvfb = app = None
    try:
        vault = make_vault(work)
        config = make_home(work, vault)
        home = os.path.join(work, "home")
        os.makedirs(home)
        xvfb, name, disp = window_driver.start_xvfb()
        env = dict(os.environ, DISPLAY=name, HOME=home, XDG_CONFIG_HOME=config, LIBGL_ALWAYS_SOFTWARE="1")
        started = time.time()
        app = subprocess.Popen([tavrik, vault], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        win = shot = None
        while time.time() < started + DRAW_WITHIN_S and app.poll() is None:
            win = win or window_driver.find_window(disp, "tavrik")
            if win:
                try:
                    shot = window_driver.grab(win)
                except xerror.XError:
                    shot = None
                if shot and len(shot[3]) > 10:
                    break
            time.sleep(0.1)
        drawn_after = time.time() - started
        if app.poll() is not None:
            failures.append(f"tavrik ended before its window drew (status {app.returncode})")
        elif not shot or len(shot[3]) <= 10:
            failures.append(f"the window did not draw within {DRAW_WITHIN_S:.0f} s")
        else:
            print(f"journey_hostile_vaults: the window drew after {drawn_after:.1f} s, "
                  f"{shot[0]}x{shot[1]} pixels")
            window_driver.write_png(os.path.join(tempfile.gettempdir(), "tavrik_hostile_vault.png"), *shot[:3])
            if shot[1] > 16384 or shot[0] > 16384:
                failures.append(f"the window is {shot[0]}x{shot[1]}")
        time.sleep(1.0)  # the scan and the note it opened settle
        peak = peak_mib(app.pid)
        print(f"journey_hostile_vaults: peak resident memory {peak} MiB")
        if peak > PEAK_MIB:
            failures.append(f"the process grew to {peak} MiB")

        if win and app.poll() is None:
            protocols = disp.intern_atom("WM_PROTOCOLS")
            delete = disp.intern_atom("WM_DELETE_WINDOW")
            win.send_event(xevent.ClientMessage(window=win, client_type=protocols,
                                                data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                           event_mask=X.NoEventMask)
            disp.flush()
        try:
            _out, err = app.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            app.kill()
            _out, err = app.communicate()
            failures.append("tavrik did not quit within 20 s of WM_DELETE_WINDOW")
        if app.returncode != 0:
            failures.append(f"exit status {app.returncode}: {err.decode(errors='replace')[-3000:]}")

        own = os.path.join(config, "tavrik")
        names = os.listdir(own)
        if not any(n.startswith("device.damaged-") for n in names):
            failures.append(f"the device folder was not kept aside: {sorted(names)}")
        with open(os.path.join(own, "session"), encoding="utf-8", errors="replace") as f:
            session = f.read()
        # The values, less the paths: a temporary folder's random name can hold "nan" or "inf".
        values = [v for line in session.splitlines() for v in line.split("\t")[1:] if "/" not in v]
        if any("nan" in v.lower() or "inf" in v.lower() or "57600" in v for v in values):
            failures.append("the session was written back with its damaged numbers:\n" + session)
        state = os.path.join(vault, ".tavrik")
        for name in ("hidden", "order.tdo", "workspace"):
            if not any(n.startswith(name + ".damaged-") for n in os.listdir(state)):
                failures.append(f".tavrik/{name} was not kept aside")
        for folder, _dirs, files in os.walk(state):
            for f in files:
                with open(os.path.join(folder, f), "rb") as fh:
                    if b"secretword" in fh.read():
                        failures.append(f"outside text reached {os.path.join(folder, f)}")
        if os.path.getsize(os.path.join(vault, "Big.md")) < 50 * 1024 * 1024 - 64:
            failures.append("the 50 MB note was written over")
    finally:
        window_driver.end_run(app, xvfb, work)

    for f in failures:
        print(f"journey_hostile_vaults: {f}", file=sys.stderr)
    if not failures:
        print("journey_hostile_vaults: drew, stayed small, kept the damage aside and quit cleanly")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
