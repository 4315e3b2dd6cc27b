"""A virtual X server for the tests that show a real window.

Xvfb picks a free display number itself (-displayfd), so parallel tests never race for one,
and it is stopped with SIGTERM so that it removes its own lock file.

With the display comes a private session bus (session_bus.py), stopped with it: from then on
this process's environment names that bus, so every program the test starts on the display
talks to it, never to the session of the person running the tests, and none autolaunches a
bus of its own on the display.
"""
import os
import shutil
import subprocess
import sys
import tempfile

import child_process
import session_bus


def start_xvfb(screen="1280x800x24", timeout=60.0):
    """Returns (process, display name) or None when Xvfb is missing; raises RuntimeError when
    the server does not come up in time."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None
    read_end, write_end = os.pipe()
    proc = subprocess.Popen([xvfb, "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = child_process.read_ready_line(read_end, proc, timeout)
    if not number.isdigit():
        stop_xvfb(proc)
        raise RuntimeError("no virtual X server could be started")
    folder = tempfile.mkdtemp(prefix="tavrik-bus-")
    proc.session_bus_folder = folder
    try:
        proc.session_bus, address = session_bus.start(folder)
    except RuntimeError:
        stop_xvfb(proc)
        raise
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    return proc, ":" + number


def stop_xvfb(proc):
    if proc is None:
        return
    session_bus.stop(getattr(proc, "session_bus", None))
    if getattr(proc, "session_bus_folder", None):
        shutil.rmtree(proc.session_bus_folder, ignore_errors=True)
    child_process.terminate(proc)


def missing(program, what):
    """Ends a test whose tool is missing: a failure under CI=true, else skipped (exit 77)."""
    if os.environ.get("CI") == "true":
        print(f"{program}: {what} is missing", file=sys.stderr)
        sys.exit(1)
    print(f"{program}: skipped, {what} is missing")
    sys.exit(77)


def start_or_exit(program, screen="1280x800x24"):
    """start_xvfb for a test driver: (process, display name), or the driver ends."""
    try:
        started = start_xvfb(screen)
    except RuntimeError:
        print(f"{program}: no virtual X server could be started", file=sys.stderr)
        sys.exit(1)
    if started is None:
        missing(program, "Xvfb")
    return started
