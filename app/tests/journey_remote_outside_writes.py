#!/usr/bin/env python3
"""Another program writes into a connected remote vault's mirror folder while the window has one
of its notes open: every second it appends a line to the open note, now and then it makes a new
note, and once it deletes one. Meanwhile a peer appends to the same note on the server and the
person types in it. In the end every line, typed word and new note is on the server and in the
mirror, each once, the deleted note is gone from the server, and the window shows the lines. A
note no tab holds gets the same appends and peer edits, and keeps every line too.

    journey_remote_outside_writes.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb, python3-xlib, node or the npm packages are missing, except under
CI=true, where that fails.
"""

import os
import pathlib
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_remote_connect import VaultServer, connect, need_server_tools, open_note, team_vault  # noqa: E402

LINES = 12


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    need_server_tools()
    journey = wd.Journey("journey_remote_outside_writes")
    server = VaultServer()
    try:
        team_vault(server)
        page = server.call(cmd="put", vault="v1", name="Log.md", kind="page", text="# Log\n", **{"as": "bob"})["id"]
        server.call(cmd="put", vault="v1", name="Old.md", kind="page", text="old\n", **{"as": "bob"})
        closed = server.call(cmd="put", vault="v1", name="Closed.md", kind="page", text="closed\n", **{"as": "bob"})["id"]
        settings = {"welcome_seen": "true", "autosave_delay": "1", "caret_blink": "false"}
        w = journey.start(tavrik, None, settings=settings)
        if not w:
            return journey.finish("")
        with w:
            connect(w, server)
            mirror = pathlib.Path(w.config) / "tavrik" / "remote" / f"127.0.0.1_{server.port}" / "v1" / "vault"
            log = mirror / "Log.md"
            journey.check(wd.wait_for(lambda: wd.read_text(str(log)) == "# Log\n"
                                      and wd.read_text(str(mirror / "Old.md")) == "old\n"
                                      and wd.read_text(str(mirror / "Closed.md")) == "closed\n", 10),
                          "the mirror never got the server's notes")
            w.chord("Escape", 0.2)
            open_note(w, "Log")

            def server_text(of=page):
                return server.call(cmd="text", vault="v1", page=of)["text"]

            def names():
                return {n["name"] for n in server.call(cmd="nodes", vault="v1")["nodes"]}
            # The person types on the heading's line, the other program and the peer add lines.
            w.chord("ctrl+Home", 0.2)
            w.chord("End", 0.2)
            typed, outside, peer, made, elsewhere = [], [], [], [], []
            for n in range(LINES):
                started = time.monotonic()
                if n % 3 == 0:
                    typed.append(f" Typed{n:02d}")
                    w.type_text(typed[-1], 0.01)
                outside.append(f"outside {n:02d}")
                with open(log, "a", encoding="utf-8") as f:
                    f.write(outside[-1] + "\n")
                if n % 2 == 1:
                    peer.append(f"peer {n:02d}")
                    server.call(cmd="put", vault="v1", id=page, name="Log.md", kind="page", append=peer[-1] + "\n",
                                **{"as": "bob"})
                # A note no tab has open gets the same.
                elsewhere.append(f"closed outside {n:02d}")
                with open(mirror / "Closed.md", "a", encoding="utf-8") as f:
                    f.write(elsewhere[-1] + "\n")
                if n % 2 == 0:
                    elsewhere.append(f"closed peer {n:02d}")
                    server.call(cmd="put", vault="v1", id=closed, name="Closed.md", kind="page",
                                append=elsewhere[-1] + "\n", **{"as": "bob"})
                if n % 4 == 0:
                    made.append(f"New {n}.md")
                    (mirror / made[-1]).write_text(f"made {n}\n", encoding="utf-8")
                if n == 6:
                    (mirror / "Old.md").unlink()
                # Another program writing once a second, whatever the window is doing.
                time.sleep(max(0.0, 1.0 - (time.monotonic() - started)))
            words = outside + peer + [t.strip() for t in typed]

            def all_once(text):
                return text is not None and all(text.count(word) == 1 for word in words)
            journey.check(wd.wait_for(lambda: all_once(server_text()), wd.scaled(20)),
                          f"not every line reached the server once: {server_text()!r}")
            journey.check(wd.wait_for(lambda: wd.read_text(str(log)) == server_text(), wd.scaled(15)),
                          f"the mirror and the server differ: {wd.read_text(str(log))!r} / {server_text()!r}")
            journey.check(all_once(wd.read_text(str(log))), f"the mirror lost a line: {wd.read_text(str(log))!r}")

            def all_closed(text):
                return text is not None and all(text.count(line + "\n") == 1 for line in elsewhere)
            journey.check(wd.wait_for(lambda: all_closed(server_text(closed))
                                      and wd.read_text(str(mirror / "Closed.md")) == server_text(closed), wd.scaled(20)),
                          f"the closed note lost a line: {server_text(closed)!r} / "
                          f"{wd.read_text(str(mirror / 'Closed.md'))!r}")
            journey.check(wd.wait_for(lambda: set(made) <= names() and "Old.md" not in names(), wd.scaled(15)),
                          f"the new notes or the deletion never reached the server: {sorted(names())}")
            for name in made:
                node = next(n for n in server.call(cmd="nodes", vault="v1")["nodes"] if n["name"] == name)
                text = server.call(cmd="text", vault="v1", page=node["id"])["text"]
                journey.check(text == f"made {name[4:-3]}\n", f"{name} on the server holds {text!r}")
            journey.check(not (mirror / "Old.md").exists(), "the deleted note came back")
            # The window's tab follows: what it saves now keeps every line.
            w.type_text(" Last", 0.01)
            journey.check(wd.wait_for(lambda: "Last" in server_text() and all_once(server_text()), wd.scaled(15)),
                          f"the tab's last typing lost lines on the server: {server_text()!r}")
            journey.check(wd.wait_for(lambda: wd.read_text(str(log)) == server_text(), wd.scaled(10)),
                          f"the mirror and the server differ at the end: {wd.read_text(str(log))!r} / "
                          f"{server_text()!r}")
            w.screenshot(png_out)
            journey.check(w.close() in (0, None), f"the window did not quit cleanly: {w.stderr_text()[-2000:]}")
    finally:
        server.stop()
    return journey.finish(f"another program appended {LINES} lines to an open remote note, made {len(made)} notes and "
                          "deleted one while a peer and the person edited it: all on the server and in the mirror, once")


if __name__ == "__main__":
    sys.exit(main())
