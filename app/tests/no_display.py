#!/usr/bin/env python3
"""The program started with no display (no DISPLAY or WAYLAND_DISPLAY, as over SSH or in a
container) says so and ends at once, rather than drawing off screen with nothing shown.

no_display.py TAVRIK
"""

import os
import subprocess
import sys
import tempfile
import time

TAVRIK = sys.argv[1]
MESSAGE = "Cannot start the window system (is a display available?)"

with tempfile.TemporaryDirectory() as tmp:
    home, runtime, vault = (os.path.join(tmp, d) for d in ("home", "run", "vault"))
    for d in (home, runtime, vault):
        os.makedirs(d, mode=0o700)
    with open(os.path.join(vault, "Note.md"), "w") as f:
        f.write("# Note\n")
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER") and not k.startswith(("TAVRIK_", "XDG_"))}
    # An empty runtime folder holds no Wayland socket; the bus address refuses at once.
    env.update(HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_STATE_HOME=os.path.join(home, ".local/state"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(tmp, "no-bus"))
    started = time.monotonic()
    try:
        p = subprocess.run([TAVRIK, vault], env=env, capture_output=True, timeout=2)
    except subprocess.TimeoutExpired:
        print("FAIL the program ran on for 2 s with no display")
        sys.exit(1)
    took = time.monotonic() - started
    err = p.stderr.decode(errors="replace")
    failures = []
    if p.returncode == 0:
        failures.append("it ended with 0")
    if MESSAGE not in err:
        failures.append("no message; stderr was: " + err)
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print(f"ok   ended with {p.returncode} in {took:.2f} s, saying: {MESSAGE}")
    sys.exit(1 if failures else 0)
