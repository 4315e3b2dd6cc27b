#!/usr/bin/env python3
"""An encrypted vault's key kept in a real secret service and read back by secret-tool.

Runs a private D-Bus session with gnome-keyring-daemon unlocked, then: keychain_probe keeps a
vault's key; `secret-tool lookup account vault/<id>` must print 64 lower-case hex digits; the
vault opens with the kept key alone; after forgetting, secret-tool finds nothing and opening asks
for the passphrase. Usage: keychain_roundtrip.py PROBE. Missing programs fail under CI=true.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../../../scripts/testing"))
from secret_service import keyring_home, main, run  # noqa: E402

NAME = "keychain_roundtrip"


def inner(probe):
    with keyring_home(NAME, "tavrik-keychain-") as (home, env):
        if env is None:
            return 1
        vault = os.path.join(home, "Secret.tvault")
        kept = run([probe, "keep", vault], env=env)
        if kept.returncode != 0:
            print(f"{NAME}: keeping failed: {kept.stderr}", file=sys.stderr)
            return 1
        account = kept.stdout.strip().splitlines()[-1]
        if not re.fullmatch(r"vault/[0-9a-f]{32}", account):
            print(f"{NAME}: unexpected entry name {account!r}", file=sys.stderr)
            return 1
        looked = run(["secret-tool", "lookup", "account", account], env=env)
        if looked.returncode != 0 or not re.fullmatch(r"[0-9a-f]{64}", looked.stdout.strip()):
            print(f"{NAME}: secret-tool found no kept key under {account} "
                  f"(status {looked.returncode}, {len(looked.stdout.strip())} characters)", file=sys.stderr)
            return 1
        opened = run([probe, "open", vault], env=env)
        if opened.stdout.strip() != "opened":
            print(f"{NAME}: the kept key didn't open the vault: {opened.stdout}{opened.stderr}", file=sys.stderr)
            return 1
        forgot = run([probe, "forget", vault], env=env)
        if forgot.returncode != 0:
            print(f"{NAME}: forgetting failed: {forgot.stderr}", file=sys.stderr)
            return 1
        gone = run(["secret-tool", "lookup", "account", account], env=env)
        if gone.stdout.strip():
            print(f"{NAME}: the key is still kept after forgetting", file=sys.stderr)
            return 1
        asks = run([probe, "open", vault], env=env)
        if asks.stdout.strip() != "asks":
            print(f"{NAME}: a forgotten key still opened the vault: {asks.stdout}{asks.stderr}", file=sys.stderr)
            return 1
        print(f"{NAME}: kept, read by secret-tool, opened, forgotten")
        return 0


if __name__ == "__main__":
    sys.exit(main(NAME, __file__, inner))
