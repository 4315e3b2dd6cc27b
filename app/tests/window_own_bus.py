#!/usr/bin/env python3
"""The window driver keeps the program off the session bus of the person running the tests: with
such a bus named in the environment and a `dbus-launch` in PATH that would autolaunch another on
the display, the program started by the driver names the display's private bus, connects only to
it, never to the person's, and autolaunches nothing.

    window_own_bus.py TAVRIK FIXTURE_VAULT

Exit 77 (skipped) when Xvfb, python3-xlib or dbus-daemon and its tools are missing, except under CI=true, where
that fails.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
import session_bus  # noqa: E402  (beside virtual_display, on the path window_driver set)


class NameWatch:
    """The connections made to a bus while it is watched: the unique names dbus-monitor sees come."""

    def __init__(self, address, log):
        self.log = log
        self.proc = subprocess.Popen(["dbus-monitor", "--address", address,
                                      "type='signal',interface='org.freedesktop.DBus',member='NameOwnerChanged'"],
                                     stdout=open(log, "w"), stderr=subprocess.STDOUT)
        # The monitor prints its own connection's name first: the watch starts after that.
        if not wd.wait_for(lambda: self._text() or self.proc.poll() is not None, 10.0):
            raise RuntimeError("dbus-monitor printed nothing on " + address)
        self.before = set(self._names())

    def _text(self):
        with open(self.log) as f:
            return f.read()

    def _names(self):
        # NameOwnerChanged(name, old, new): a connection's unique name given to it.
        return re.findall(r'string "(:[0-9.]+)"\s+string ""\s+string "\1"', self._text())

    def new_names(self):
        return sorted(set(self._names()) - self.before)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)


def connected_pids(address):
    """The process ids of the connections a bus has now."""
    def call(*args):
        return subprocess.run(["dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus",
                               "/org/freedesktop/DBus", *args], capture_output=True, text=True, timeout=10).stdout
    pids = set()
    for name in re.findall(r'string "(:[0-9.]+)"', call("org.freedesktop.DBus.ListNames")):
        m = re.search(r"uint32 (\d+)", call("org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name))
        if m:
            pids.add(int(m.group(1)))
    return pids


def bus_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        pairs = [p.split(b"=", 1) for p in f.read().split(b"\0") if b"=" in p]
    return {k.decode(): v.decode() for k, v in pairs}.get("DBUS_SESSION_BUS_ADDRESS")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture = sys.argv[1:]
    for tool in ("dbus-daemon", "dbus-monitor", "dbus-send"):
        if not shutil.which(tool):
            wd.missing(tool)
    journey = wd.Journey("window_own_bus")
    work = tempfile.mkdtemp(prefix="tavrik-own-bus-")
    person_bus = None
    watches = []
    try:
        # The person's session: a bus of their own, and an autolauncher that notes being run.
        person_bus, person_address = session_bus.start(os.path.join(work, "person"))
        launched = os.path.join(work, "autolaunched")
        stub = os.path.join(work, "bin")
        os.makedirs(stub)
        with open(os.path.join(stub, "dbus-launch"), "w") as f:
            f.write(f"#!/bin/sh\necho \"$@\" >> '{launched}'\nexit 1\n")
        os.chmod(os.path.join(stub, "dbus-launch"), 0o755)
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = person_address
        os.environ["PATH"] = stub + os.pathsep + os.environ.get("PATH", "")
        person = NameWatch(person_address, os.path.join(work, "person.log"))
        watches.append(person)

        w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"})
        if not w:
            return journey.finish("")
        try:
            own_address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
            journey.check(own_address != person_address, "the driver left the person's bus in the environment")
            journey.check(bus_of(w.app.pid) == own_address,
                          f"the program's bus is {bus_of(w.app.pid)!r}, not the display's own {own_address!r}")
            # A note opened and the palette shown: the window's start-up has done what it does.
            w.chord("ctrl+p")
            w.settled()
            w.chord("Escape")
            w.settled()
            journey.check(w.app.pid in connected_pids(own_address), "the program holds no connection to its own bus")
            status = w.close()
            journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
        finally:
            w.stop()
        # The person's bus heard from no one.
        journey.check(person.new_names() == [], f"connections to the person's bus: {person.new_names()}")
        journey.check(not os.path.exists(launched), "a session bus was autolaunched on the display")
    finally:
        for watch in watches:
            watch.stop()
        session_bus.stop(person_bus)
        shutil.rmtree(work, ignore_errors=True)
    return journey.finish("the program talked only to its own session bus")


if __name__ == "__main__":
    sys.exit(main())
