"""A private D-Bus session bus for a test's programs, so that none of them reaches the session
of the person running the tests (their keyring, their file chooser) or starts one on the test's
X display (dbus-x11's autolaunch, when no bus address is set).

The bus activates no services: a secret service, portal or input method a test wants it starts
itself. `start(folder)` returns (process, address); without dbus-daemon the process is None and
the address names a socket that doesn't exist, which every client refuses at once.
"""
import os
import shutil
import subprocess

import child_process

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def start(folder, timeout=30.0):
    os.makedirs(folder, exist_ok=True)
    socket = os.path.join(folder, "bus")
    daemon = shutil.which("dbus-daemon")
    if not daemon:
        return None, "unix:path=" + os.path.join(folder, "no-session-bus")
    config = os.path.join(folder, "bus.conf")
    with open(config, "w") as f:
        f.write(CONFIG.format(socket=socket))
    read_end, write_end = os.pipe()
    proc = subprocess.Popen([daemon, "--config-file=" + config, "--nofork", "--nopidfile",
                             "--print-address=%d" % write_end],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    address = child_process.read_ready_line(read_end, proc, timeout)
    if not address:
        stop(proc)
        raise RuntimeError("no private session bus could be started")
    return proc, address


def stop(proc):
    child_process.terminate(proc)
