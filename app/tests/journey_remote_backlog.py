#!/usr/bin/env python3
"""A long download doesn't hold back another computer's change, in the real window: the loopback
vault server holds a note, which the window mirrors, opens and closes again; then the server
lists thousands of new pages at once, whose downloads it answers one at a time as this journey
lets them through, and another device changes the closed note meanwhile. The note's mirror file
has the new text while most of the list is still to come, and the status says it is fetching
(the vault menu, shown then: PNG_OUT's "-fetching-menu"); once the rest came, the status is
"up to date" and the note opened again shows the other device's text (screenshot).

    journey_remote_backlog.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb, python3-xlib, node or the npm packages are missing, except under
CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_remote_connect import VaultServer, connect, kept_vault_file, need_server_tools, open_note, sync_statuses, team_vault, vault_menu  # noqa: E402

FIRST = "# Plan\nShip the mirror."
SECOND = "# Plan\nShip the mirror.\n\nChanged on another computer while a long list came down."
# Far more pages than this journey can let through between two of the window's change polls.
PAGES = 3000


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    need_server_tools()
    journey = wd.Journey("journey_remote_backlog")
    server = VaultServer()
    try:
        team_vault(server)
        plan = server.call(cmd="put", vault="v1", name="Plan.md", kind="page", text=FIRST, **{"as": "bob"})["id"]
        w = journey.start(tavrik, None, settings={"welcome_seen": "true", "autosave_delay": "1", "caret_blink": "false"})
        if not w:
            return journey.finish("")
        with w:
            connect(w, server)
            kept = kept_vault_file(w, server)
            mirror = kept.parent / "vault"
            mirrored = mirror / "Plan.md"
            journey.check(wd.wait_for(lambda: wd.read_text(str(mirrored)) == FIRST, 10),
                          f"the server's page never reached {mirrored}")

            def statuses_since(mark):
                return sync_statuses(w, mark)
            journey.check(wd.wait_for(lambda: (statuses_since(0) or [""])[-1] == "up to date", 10),
                          f"the vault isn't up to date: {statuses_since(0)}")

            # Opened once, then closed: the change comes to a note no editor holds.
            w.chord("Escape", 0.2)
            first_shot = open_note(w, "Plan")
            w.chord("ctrl+w", 0.8)
            closed = w.settled()

            # The list comes in one reply; each of its downloads waits for this journey.
            mark = len(w.log_text())
            server.call(cmd="stall_changes", on=True)
            server.call(cmd="many", vault="v1", count=PAGES, prefix="Backlog ", text="page", **{"as": "bob"})
            server.call(cmd="fault", match="/pages/", kind="hold", count=10 * PAGES)
            server.call(cmd="stall_changes", on=False)
            journey.check(wd.wait_for(lambda: server.call(cmd="held")["held"] >= 1, 20),
                          "the long list's downloads never started")
            server.call(cmd="put", vault="v1", id=plan, name="Plan.md", kind="page", text=SECOND, **{"as": "bob"})

            def changed():
                return wd.read_text(str(mirrored)) == SECOND
            released = 0
            while released <= PAGES and not changed():
                if not wd.wait_for(lambda: changed() or server.call(cmd="held")["held"] >= 1, 20):
                    break
                if changed():
                    break
                server.call(cmd="release")
                released += 1
            journey.check(changed(), f"the changed note never reached the mirror ({released} downloads let through)")
            backlog_here = len(list(mirror.glob("Backlog *.md")))
            journey.check(backlog_here < PAGES and not (mirror / f"Backlog {PAGES - 1}.md").exists(),
                          f"the changed note came only after the whole list ({backlog_here} of {PAGES} pages here)")
            journey.check(any(s.startswith("fetching") for s in statuses_since(mark)),
                          f"the long list never showed as fetching: {statuses_since(mark)}")
            vault_menu(w, png_out.replace(".png", "-fetching-menu.png"))

            # The rest of the list comes at the server's pace.
            server.call(cmd="faults_clear")
            server.call(cmd="release")
            journey.check(wd.wait_for(lambda: (mirror / f"Backlog {PAGES - 1}.md").exists()
                                      and (statuses_since(mark) or [""])[-1] == "up to date", 150),
                          f"the long list never came down whole: {statuses_since(mark)[-3:]}")
            journey.check(changed(), f"the mirror lost the changed text: {wd.read_text(str(mirrored))!r}")

            # The closed note, opened again, shows the other device's text.
            shown = open_note(w, "Plan")
            shown = w.settled()
            shown.save(png_out)
            journey.check(shown.differs(closed), "the note never opened again")
            journey.check(shown.differs(first_shot), "the note opened again shows its first text")
            journey.check(w.close() in (0, None), f"tavrik did not quit cleanly: {w.stderr_text()[-2000:]}")
    finally:
        server.stop()
    return journey.finish(f"mirrored a note, had another device's change of it while {PAGES} new pages came down "
                          f"({backlog_here} here by then), and showed its text in the note opened again")


if __name__ == "__main__":
    sys.exit(main())
