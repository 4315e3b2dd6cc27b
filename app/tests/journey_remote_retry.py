#!/usr/bin/env python3
"""A download that fails is fetched again, in the real window: the loopback vault server holds a
note, which the window mirrors, opens and closes again (and a page whose name no file here can
take, told on screen as the vault opens); another device changes it while the
server answers the first downloads of the change with an error. The vault's status says it is
fetching, not "up to date", and names the page with the server's error (the vault menu, shown
then: PNG_OUT's "-fetching-menu"), until the download tried again has brought the server's text
into the mirror; opened again, the note shows that text (screenshot).

    journey_remote_retry.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb, python3-xlib, node or the npm packages are missing, except under
CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_remote_connect import VaultServer, connect, kept_vault_file, need_server_tools, sync_statuses, team_vault, vault_menu  # noqa: E402

FIRST = "# Plan\nShip the mirror."
SECOND = "# Plan\nShip the mirror.\n\nThe server's second text, which came on the second try."


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    need_server_tools()
    journey = wd.Journey("journey_remote_retry")
    server = VaultServer()
    try:
        team_vault(server)
        plan = server.call(cmd="put", vault="v1", name="Plan.md", kind="page", text=FIRST, **{"as": "bob"})["id"]
        # A name no file here can take, there before the vault is opened: told while it opens.
        too_long = "n" * 297 + ".md"
        server.call(cmd="put", vault="v1", name=too_long, kind="page", text="x", **{"as": "bob"})
        w = journey.start(tavrik, None, settings={"welcome_seen": "true", "autosave_delay": "1", "caret_blink": "false"})
        if not w:
            return journey.finish("")
        with w:
            connect(w, server)
            kept = kept_vault_file(w, server)
            mirrored = kept.parent / "vault" / "Plan.md"
            journey.check(wd.wait_for(lambda: wd.read_text(str(mirrored)) == FIRST, 10),
                          f"the server's page never reached {mirrored}")

            told = f"“{too_long}” on the server has a name this computer can't hold, so it isn't here."
            journey.check(wd.wait_for(lambda: any("notices" in line and told in line
                                                  for line in w.log_text().splitlines()), 8),
                          "the notice raised while the vault opened never reached the window")

            def statuses_since(mark):
                return sync_statuses(w, mark)
            journey.check(wd.wait_for(lambda: (statuses_since(0) or [""])[-1] == "up to date", 10),
                          f"the vault isn't up to date: {statuses_since(0)}")

            # Opened once, then closed: the change comes to a note no editor holds.
            w.chord("Escape", 0.2)
            w.chord("ctrl+p", 0.4)
            w.type_text("Plan")
            w.chord("Return", 1.0)
            first_shot = w.settled()
            w.chord("ctrl+w", 0.8)
            closed = w.settled()

            # Three failures: 2, 4 and 8 seconds of back-off, time to look at the vault menu.
            server.call(cmd="fault", match=f"/pages/{plan}", kind="status", status=500, body='{"error":"Broken."}', count=3)
            mark = len(w.log_text())
            server.call(cmd="put", vault="v1", id=plan, name="Plan.md", kind="page", text=SECOND, **{"as": "bob"})
            fetching = wd.wait_for(lambda: any(s.startswith("fetching") for s in statuses_since(mark)), 15)
            journey.check(fetching, f"the failed download never showed as fetching: {statuses_since(mark)}")
            journey.check(wd.read_text(str(mirrored)) != SECOND, "the mirror had the text before the download came")
            named = "fetching (“Plan.md” can't be fetched: Broken.)"
            journey.check(named in statuses_since(mark), f"the failing page wasn't named with its error: {statuses_since(mark)}")
            failing_menu = vault_menu(w, png_out.replace(".png", "-fetching-menu.png"))

            def up_to_date_after_fetching():
                seen = statuses_since(mark)
                return "fetching" in [s.split(" ")[0] for s in seen] and seen[-1] == "up to date"
            journey.check(wd.wait_for(up_to_date_after_fetching, 20),
                          f"the vault never came back to up to date: {statuses_since(mark)}")
            # "Up to date" is said only once the download tried again has written the mirror.
            journey.check(wd.read_text(str(mirrored)) == SECOND,
                          f"up to date while the mirror holds {wd.read_text(str(mirrored))!r}")
            seen = statuses_since(mark)
            journey.check("up to date" not in seen[:seen.index("fetching") if "fetching" in seen else 0],
                          f"up to date before the failed download was fetched again: {seen}")
            tries = [e for e in server.call(cmd="log")["log"] if f"/pages/{plan}" in e["path"]]
            journey.check(len(tries) >= 2, f"the page was fetched {len(tries)} times")
            settled_menu = vault_menu(w, png_out.replace(".png", "-menu.png"))
            journey.check(settled_menu.differs(failing_menu), "the vault menu read the same while the page failed")

            # The closed note, opened again, shows the server's second text.
            w.chord("ctrl+p", 0.4)
            w.type_text("Plan")
            w.chord("Return", 1.0)
            shown = w.settled()
            shown.save(png_out)
            journey.check(shown.differs(closed), "the note never opened again")
            journey.check(shown.differs(first_shot), "the note opened again shows its first text")
            journey.check(w.close() in (0, None), f"tavrik did not quit cleanly: {w.stderr_text()[-2000:]}")
    finally:
        server.stop()
    return journey.finish("mirrored a note, saw its changed text's failed download as fetching, fetched it again, "
                          "said up to date only then, and showed the server's text in the note opened again")


if __name__ == "__main__":
    sys.exit(main())
