#!/usr/bin/env python3
"""A plugin removed with its data leaves nothing in a real secret service.

Runs a private D-Bus session with gnome-keyring-daemon unlocked, then: plugin_removal_probe keeps
a plugin whose store lists a secret; `secret-tool lookup account test.keys/token` must print it;
removing the plugin with its data deletes its folders and the secret, so secret-tool then finds
nothing. Usage: plugin_removal_keychain.py PROBE. Missing programs fail under CI=true.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../scripts/testing"))
from virtual_display import missing  # noqa: E402

NAME = "plugin_removal_keychain"


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kw)


def inner(probe):
    home = tempfile.mkdtemp(prefix="tavrik-plugin-keys-")
    try:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        os.makedirs(env["XDG_DATA_HOME"])
        config = os.path.join(home, "tavrik")
        daemon = run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input="test", env=env)
        if daemon.returncode != 0:
            print(f"{NAME}: gnome-keyring-daemon failed: {daemon.stderr}", file=sys.stderr)
            return 1
        kept = run([probe, "keep", config], env=env)
        if kept.returncode != 0:
            print(f"{NAME}: installing failed: {kept.stderr}", file=sys.stderr)
            return 1
        account = kept.stdout.strip().splitlines()[-1]
        looked = run(["secret-tool", "lookup", "account", account], env=env)
        if looked.returncode != 0 or looked.stdout.strip() != "s3cret":
            print(f"{NAME}: secret-tool found no secret under {account} (status {looked.returncode})", file=sys.stderr)
            return 1
        removed = run([probe, "remove", config], env=env)
        if removed.stdout.strip() != "removed":
            print(f"{NAME}: removing failed: {removed.stdout}{removed.stderr}", file=sys.stderr)
            return 1
        for left in (os.path.join(config, "plugins", "test.keys"), os.path.join(config, "plugin-data", "test.keys")):
            if os.path.exists(left):
                print(f"{NAME}: {left} is still there after removing with its data", file=sys.stderr)
                return 1
        gone = run(["secret-tool", "lookup", "account", account], env=env)
        if gone.stdout.strip():
            print(f"{NAME}: the secret is still kept after removing the plugin with its data", file=sys.stderr)
            return 1
        print(f"{NAME}: kept, read by secret-tool, removed with its data and its secret")
        return 0
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--inner":
        return inner(sys.argv[2])
    if len(sys.argv) != 2:
        print(f"usage: {NAME}.py PROBE", file=sys.stderr)
        return 2
    for program, what in (("dbus-run-session", "dbus-run-session (dbus-daemon)"),
                          ("gnome-keyring-daemon", "gnome-keyring-daemon (gnome-keyring)"),
                          ("secret-tool", "secret-tool (libsecret-tools)")):
        if shutil.which(program) is None:
            missing(NAME, what)
    done = subprocess.run(["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), "--inner",
                           os.path.abspath(sys.argv[1])], timeout=240)
    return done.returncode


if __name__ == "__main__":
    sys.exit(main())
