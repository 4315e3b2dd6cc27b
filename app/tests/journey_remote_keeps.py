#!/usr/bin/env python3
"""A remote vault never throws away what a person wrote, in the real window. The loopback vault
server holds three notes, which the window mirrors. The server goes away; the person types into
one note and closes it, types into another and renames it, then types into the third, which
stays open; meanwhile another device deletes all three. Back online (the server refusing the
deleted pages' ids from then on), each comes back to the server as a new page with this
computer's text, told, and the status never says the vault was deleted on the server; typing
in the open note afterwards reaches its new page. The server goes away once more, the open note is typed into again, and the server comes
back with no data at all (its change counter from 0): the window deletes nothing, sends nothing,
and shows a notice naming the vault (screenshot); pressing "Send this computer's notes" puts
both notes on the server as they are on disk. Last, the server forgets every sign-in: the
sign-in form shows at once (screenshot), and signing in there brings the vault back in sync.

    journey_remote_keeps.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb, python3-xlib, node or the npm packages are missing, except under
CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_remote_connect import VaultServer, connect, kept_vault_file, need_server_tools, open_note, sync_statuses, team_vault  # noqa: E402

OPEN = "# Open\nSynced."
CLOSED = "# Closed\nSynced."
MOVED = "# Moved\nSynced."


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    need_server_tools()
    journey = wd.Journey("journey_remote_keeps")
    server = VaultServer()
    try:
        team_vault(server)
        ids = {
            "Open.md": server.call(cmd="put", vault="v1", name="Open.md", kind="page", text=OPEN, **{"as": "bob"})["id"],
            "Closed.md": server.call(cmd="put", vault="v1", name="Closed.md", kind="page", text=CLOSED,
                                     **{"as": "bob"})["id"],
            "Moved.md": server.call(cmd="put", vault="v1", name="Moved.md", kind="page", text=MOVED,
                                    **{"as": "bob"})["id"],
        }
        # Where each note is once this computer renamed one offline.
        kept_as = {"Open.md": "Open.md", "Closed.md": "Closed.md", "Moved.md": "Moved here.md"}
        w = journey.start(tavrik, None, settings={"welcome_seen": "true", "autosave_delay": "1", "caret_blink": "false"})
        if not w:
            return journey.finish("")
        with w:
            connect(w, server)
            kept = kept_vault_file(w, server)
            mirror = kept.parent / "vault"

            def on_disk(name):
                return wd.read_text(str(mirror / name)) or ""

            journey.check(wd.wait_for(lambda: on_disk("Open.md") == OPEN and on_disk("Closed.md") == CLOSED and
                                      on_disk("Moved.md") == MOVED, wd.scaled(10)),
                          "the server's notes never reached the mirror")

            def statuses_since(mark):
                return sync_statuses(w, mark)

            def told_since(mark, text):
                return any("notices" in line and text in line for line in w.log_text()[mark:].splitlines())

            def on_server():
                out = {}
                for n in server.call(cmd="nodes", vault="v1")["nodes"]:
                    out[n["name"]] = (n["id"], server.call(cmd="text", vault="v1", page=n["id"])["text"])
                return out

            def go_offline():
                mark = len(w.log_text())
                server.call(cmd="down")
                journey.check(wd.wait_for(lambda: "offline" in [s.split(" ")[0] for s in statuses_since(mark)],
                                          wd.scaled(15)),
                              f"the window never said offline: {statuses_since(mark)}")

            journey.check(wd.wait_for(lambda: (statuses_since(0) or [""])[-1] == "up to date", wd.scaled(10)),
                          f"the vault isn't up to date: {statuses_since(0)}")
            # The corner where notice cards stand, with none shown.
            x0 = w.width - 12 - 340
            corner = (x0, w.height // 3, w.width - 12, w.height - 44)
            no_cards = w.settled(wd.scaled(3.0))

            # Offline: typed into one note, which is closed again, then into the other, left open.
            go_offline()
            open_note(w, "Closed")
            w.after_key("ctrl+End")
            w.type_text(" Typed offline.")
            journey.check(wd.wait_for(lambda: on_disk("Closed.md").endswith("Typed offline."), wd.scaled(8)),
                          f"the closed note's typing never reached its file: {on_disk('Closed.md')!r}")
            w.after_key("ctrl+w")
            open_note(w, "Moved")
            w.after_key("ctrl+End")
            w.type_text(" Typed offline.")
            journey.check(wd.wait_for(lambda: on_disk("Moved.md").endswith("Typed offline."), wd.scaled(8)),
                          f"the moved note's typing never reached its file: {on_disk('Moved.md')!r}")
            w.run_palette_command("Rename note")
            w.type_text("Moved here")
            w.after_key("Return")
            journey.check(wd.wait_for(lambda: on_disk("Moved here.md").endswith("Typed offline."), wd.scaled(8)),
                          f"the rename never reached the mirror: {sorted(os.listdir(mirror))}")
            w.after_key("ctrl+w")
            open_note(w, "Open")
            w.after_key("ctrl+End")
            w.type_text(" Typed offline.")
            journey.check(wd.wait_for(lambda: on_disk("Open.md").endswith("Typed offline."), wd.scaled(8)),
                          f"the open note's typing never reached its file: {on_disk('Open.md')!r}")
            # Another device deletes both meanwhile.
            for page in ids.values():
                server.call(cmd="delete", vault="v1", id=page, **{"as": "bob"})
            mark = len(w.log_text())
            server.call(cmd="up")

            def all_back():
                now = on_server()
                return all(name in now and now[name][1].endswith("Typed offline.") for name in kept_as.values())
            journey.check(wd.wait_for(all_back, wd.scaled(20)), f"the notes never came back as new pages: {on_server()}")
            for was, name in kept_as.items():
                journey.check(on_disk(name).endswith("Typed offline."), f"{name} on disk reads {on_disk(name)!r}")
                journey.check(on_server().get(name, (ids[was], ""))[0] != ids[was],
                              f"{name} went up under the deleted page's id")
                told = f"“{name}” was deleted on the server while you were changing it. It's been kept."
                journey.check(wd.wait_for(lambda: told_since(mark, told), wd.scaled(5)), f"never told: {told}")
            journey.check(wd.wait_for(lambda: (statuses_since(mark) or [""])[-1] == "up to date", wd.scaled(10)),
                          f"the vault isn't up to date again: {statuses_since(mark)}")
            # Typing in the open note afterwards reaches its new page.
            w.type_text(" Typed later.")
            journey.check(wd.wait_for(lambda: on_server().get("Open.md", ("", ""))[1].endswith("Typed later."),
                                      wd.scaled(10)),
                          f"later typing never reached the new page: {on_server().get('Open.md')}")
            journey.check("deleted on the server" not in statuses_since(mark),
                          f"the status said the vault was deleted: {statuses_since(mark)}")

            # The server goes away again and comes back with no data at all.
            go_offline()
            w.type_text(" Second time offline.")
            journey.check(wd.wait_for(lambda: on_disk("Open.md").endswith("Second time offline."), wd.scaled(8)),
                          f"the second typing never reached the file: {on_disk('Open.md')!r}")
            open_text, closed_text = on_disk("Open.md"), on_disk("Closed.md")
            # The earlier cards have run out before the new one comes.
            wd.wait_for(lambda: not w.grab().differs(no_cards, *corner), wd.scaled(15))
            before = w.settled(wd.scaled(3.0))
            mark = len(w.log_text())
            server.call(cmd="wipe", vault="v1")
            server.call(cmd="up")
            lost = "The server no longer has the notes this computer synced with “Team notes”."
            journey.check(wd.wait_for(lambda: told_since(mark, lost), wd.scaled(15)),
                          f"the lost server was never told: {statuses_since(mark)}")
            shot = w.settled(wd.scaled(3.0))
            shot.save(png_out)
            journey.check(on_disk("Open.md") == open_text and on_disk("Closed.md") == closed_text,
                          f"the notes changed on disk: {on_disk('Open.md')!r} / {on_disk('Closed.md')!r}")
            journey.check(on_server() == {}, f"something was sent before the person chose: {on_server()}")
            journey.check("up to date" not in statuses_since(mark), f"said up to date: {statuses_since(mark)}")

            # The card's buttons stand in rows at its bottom; the first, "Send this computer's
            # notes", three rows up from its bottom edge.
            changed = [y for y in range(corner[3], corner[1], -1)
                       if shot.differs(before, x0, y, w.width - 12, y + 1, step=3)]
            journey.check(bool(changed), "the notice card never showed")
            if changed:
                bottom = changed[0]
                w.click(x0 + 48 + 60, bottom - 102)
                journey.check(wd.wait_for(lambda: "Sending this computer's notes" in w.log_text()[mark:], wd.scaled(5)),
                              "pressing the card's first button never sent this computer's notes")

                def sent_as_on_disk():
                    now = on_server()
                    return now.get("Open.md", (0, ""))[1] == open_text and now.get("Closed.md", (0, ""))[1] == closed_text
                journey.check(wd.wait_for(sent_as_on_disk, wd.scaled(20)), f"the server holds {on_server()}")
                journey.check(wd.wait_for(lambda: (statuses_since(mark) or [""])[-1] == "up to date", wd.scaled(10)),
                              f"not up to date after sending: {statuses_since(mark)}")
            # The server forgets every sign-in (set up anew): the sign-in form comes at once,
            # with the server's reason, and signing in there opens the vault again.
            mark = len(w.log_text())
            log_mark = len(server.call(cmd="log")["log"])

            def asked_since(method, path):
                return any(e["method"] == method and e["path"] == path
                           for e in server.call(cmd="log")["log"][log_mark:])
            before = w.settled(wd.scaled(3.0))
            server.call(cmd="forget")
            server.call(cmd="put", vault="v1", name="After.md", kind="page", text="after", **{"as": "bob"})
            journey.check(wd.wait_for(lambda: any(s.startswith("signed out") for s in statuses_since(mark)), wd.scaled(15)),
                          f"the refused session never showed: {statuses_since(mark)}")
            journey.check(wd.wait_for(lambda: asked_since("GET", "/tavrik/v1/info"), wd.scaled(5)),
                          "the sign-in form never asked the server for its info")
            form = w.settled(wd.scaled(3.0))
            form.save(png_out.replace(".png", "-sign-in.png"))
            journey.check(form.differs(before), "the sign-in form never showed")
            w.type_text("ann@example.org")
            w.after_key("Tab")
            w.type_text("secret")
            w.after_key("Return")
            journey.check(wd.wait_for(lambda: asked_since("POST", "/tavrik/v1/session"), wd.scaled(8)),
                          "the form never signed in")
            journey.check(wd.wait_for(lambda: on_disk("After.md") == "after", wd.scaled(15)),
                          f"the vault never synced again after signing in: {statuses_since(mark)}")
            journey.check(w.close() in (0, None), f"tavrik did not quit cleanly: {w.stderr_text()[-2000:]}")
    finally:
        server.stop()
    return journey.finish("kept three notes a peer deleted while they were edited offline (one renamed), sent them back "
                          "as new pages, sent later typing, "
                          "told a server that lost the vault, deleted nothing, and sent the notes only when asked")


if __name__ == "__main__":
    sys.exit(main())
