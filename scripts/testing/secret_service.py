"""A private D-Bus session with an unlocked gnome-keyring, for tests of the system keychain.

`main(name, script, inner)` re-runs `script --inner PROBE` inside `dbus-run-session` (missing
programs fail under CI=true); `inner(probe)` then calls `keyring_home` to get a fresh HOME with its
keyring unlocked, and `run` for each command.
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile

from virtual_display import missing


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kw)


@contextlib.contextmanager
def keyring_home(name, prefix):
    """Yields (home, env) with gnome-keyring-daemon unlocked there, or (home, None) when it failed."""
    home = tempfile.mkdtemp(prefix=prefix)
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        os.makedirs(env["XDG_DATA_HOME"])
        daemon = run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="test", env=env)
        if daemon.returncode != 0:
            print(f"{name}: gnome-keyring-daemon failed: {daemon.stderr}", file=sys.stderr)
            env = None
        yield home, env
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main(name, script, inner):
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        return inner(sys.argv[2])
    if len(sys.argv) != 2:
        print(f"usage: {name}.py PROBE", file=sys.stderr)
        return 2
    for program, what in (("dbus-run-session", "dbus-run-session (dbus-daemon)"),
                          ("gnome-keyring-daemon", "gnome-keyring-daemon (gnome-keyring)"),
                          ("secret-tool", "secret-tool (libsecret-tools)")):
        if shutil.which(program) is None:
            missing(name, what)
    done = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(script), "--inner",
                           os.path.abspath(sys.argv[1])], timeout=240)
    return done.returncode
