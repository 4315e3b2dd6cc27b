#!/usr/bin/env python3
"""A plugin removed with its data leaves nothing in a real secret service.

Runs a private D-Bus session with gnome-keyring-daemon unlocked, then: plugin_removal_probe keeps
a plugin whose store lists a secret; `secret-tool lookup account test.keys/token` must print it;
removing the plugin with its data deletes its folders and the secret, so secret-tool then finds
nothing. Usage: plugin_removal_keychain.py PROBE. Missing programs fail under CI=true.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../scripts/testing"))
from secret_service import keyring_home, main, run  # noqa: E402

NAME = "plugin_removal_keychain"


def inner(probe):
    with keyring_home(NAME, "tavrik-plugin-keys-") as (home, env):
        if env is None:
            return 1
        config = os.path.join(home, "tavrik")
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


if __name__ == "__main__":
    sys.exit(main(NAME, __file__, inner))
