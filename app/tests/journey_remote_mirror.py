#!/usr/bin/env python3
"""Two windows on one remote vault, each its own computer, both with one note open: round after
round the first types, then the second, each a moment after the other. After every round the
second window's mirror file holds the server's text within the autosave delay (and a moment for
the saves to travel), and in the end the server, both mirrors and one front matter agree. Then
another program deletes the second window's copy of the vault: the window fetches it again,
keeps what its tab holds, and a page made on the server after that still arrives.

    journey_remote_mirror.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb, python3-xlib, node or the npm packages are missing, except under
CI=true, where that fails.
"""

import os
import pathlib
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_remote_connect import VaultServer, connect, need_server_tools, team_vault  # noqa: E402

ROUNDS = 5
# The autosave delay set below, the save's write, its trip through the server and the other
# window's frame: what the mirror may lag behind the server's text.
FOLLOWS_WITHIN = wd.time_limit("TAVRIK_MIRROR_FOLLOWS", 1.0 + 4.0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    need_server_tools()
    journey = wd.Journey("journey_remote_mirror")
    server = VaultServer()
    try:
        team_vault(server)
        page = server.call(cmd="put", vault="v1", name="Both.md", kind="page", text="# Both\nStart.", **{"as": "bob"})["id"]
        settings = {"welcome_seen": "true", "autosave_delay": "1", "caret_blink": "false"}
        w1 = journey.start(tavrik, None, settings=settings)
        if not w1:
            return journey.finish("")
        with w1:
            w2 = journey.start(tavrik, None, settings=settings)
            if not w2:
                return journey.finish("")
            with w2:
                mirrors = []
                for win in (w1, w2):
                    connect(win, server)
                    mirror = (pathlib.Path(win.config) / "tavrik" / "remote" / f"127.0.0.1_{server.port}" / "v1" /
                              "vault" / "Both.md")
                    journey.check(wd.wait_for(lambda: wd.read_text(str(mirror)) == "# Both\nStart.", 10),
                                  f"{mirror} never got the server's note")
                    mirrors.append(mirror)
                for win in (w1, w2):
                    win.chord("Escape", 0.2)
                    win.chord("ctrl+p", 0.4)
                    win.type_text("Both")
                    win.chord("Return", 1.0)
                    win.chord("ctrl+End", 0.2)

                def server_text():
                    return server.call(cmd="text", vault="v1", page=page)["text"]
                lagged = []
                for n in range(1, ROUNDS + 1):
                    w1.type_text(f" One{n}.", 0.01)
                    time.sleep(0.3)
                    w2.type_text(f" Two{n}.", 0.01)
                    # Both saves reach the server; then the second window's mirror follows it.
                    journey.check(wd.wait_for(lambda: f"One{n}." in server_text() and f"Two{n}." in server_text(), 10),
                                  f"round {n} never reached the server: {server_text()}")
                    settled = wd.wait_for(lambda: wd.read_text(str(mirrors[1])) == server_text(), FOLLOWS_WITHIN)
                    if not settled:
                        lagged.append((n, server_text(), wd.read_text(str(mirrors[1]))))
                journey.check(not lagged, f"the second window's mirror lagged the server: {lagged}")
                journey.check(wd.wait_for(lambda: wd.read_text(str(mirrors[0])) == server_text()
                                          == wd.read_text(str(mirrors[1])), 10),
                              f"the server and the mirrors differ: {server_text()!r} / "
                              f"{wd.read_text(str(mirrors[0]))!r} / {wd.read_text(str(mirrors[1]))!r}")
                text = server_text()
                journey.check(text.startswith("---\n") and text.count("---\n") == 2 and text.count("updated:") == 1,
                              f"the page's front matter isn't one stamp: {text}")
                copy = mirrors[1].parent
                w2.type_text(" Kept.", 0.01)
                journey.check(wd.wait_for(lambda: "Kept." in server_text(), 10), "the last typing never reached the server")
                shutil.rmtree(copy)
                journey.check(wd.wait_for(lambda: "Kept." in (wd.read_text(str(mirrors[1])) or ""), wd.scaled(20)),
                              f"the deleted copy never came back with the note: {wd.read_text(str(mirrors[1]))!r}")
                server.call(cmd="put", vault="v1", name="After.md", kind="page", text="made after", **{"as": "bob"})
                journey.check(wd.wait_for(lambda: wd.read_text(str(copy / "After.md")) == "made after", wd.scaled(20)),
                              "a page made on the server after the copy was deleted never arrived")
                journey.check(wd.wait_for(lambda: wd.read_text(str(mirrors[1])) == server_text(), 10),
                              f"the copy fetched again differs from the server: {wd.read_text(str(mirrors[1]))!r} / "
                              f"{server_text()!r}")
                journey.check("copy on this computer is gone" in w2.log_text(), "the window never said its copy was gone")
                w2.screenshot(png_out)
                journey.check(w2.close() in (0, None), f"the second window did not quit cleanly: {w2.stderr_text()[-2000:]}")
            journey.check(w1.close() in (0, None), f"the first window did not quit cleanly: {w1.stderr_text()[-2000:]}")
    finally:
        server.stop()
    return journey.finish(f"two windows typed in one note for {ROUNDS} rounds; the second's mirror followed the server "
                          "every round, and the page kept one front matter")


if __name__ == "__main__":
    sys.exit(main())
