#!/usr/bin/env python3
"""Connecting to a vault server in the real window: the loopback vault server (Node) holds a
user and a vault; the Connect dialog is opened from the command palette, the server's address
typed, the user signs in with name and password, the shared vault is listed (screenshot), and
Open keeps the first vault on this computer and opens it: its descriptor is read back from the
configuration home, and the server's page from the vault's local mirror; typing in the note
reaches the server, and the settled window draws no more than its once-a-second look; a second
device (a Node peer with ws and yjs) joins the note's live room
and types above the front matter: the open note takes its text, the user's own typing stays
where the caret was and reaches the peer (screenshot of the other caret) with no second front
matter; a second window (another computer) opens one note with the first: the one that only
watches sends nothing, and after both type the page holds one front matter with one stamp; the
server stops answering change polls: a note made in the window reaches the server, and so do its
rename (as the same node) and its deletion, while the vault menu turns to "Offline" once the
stalled poll runs out and stays so through the sends, and to "Up to date" once the server answers
again; a folder renamed on another device
moves in the mirror with its note, which opens in the window; signing out ends the session there.

    journey_remote_connect.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb, python3-xlib, node or the npm packages are missing, except under
CI=true, where that fails.
"""

import json
import os
import pathlib
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]
MODULES = CHECKOUT / "third_party" / "npm" / "node_modules"


class VaultServer:
    def __init__(self):
        self.proc = subprocess.Popen(["node", str(CHECKOUT / "remote/tests/server/vault_server.mjs"), str(MODULES)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.port = json.loads(self.proc.stdout.readline())["port"]

    def call(self, **command):
        self.proc.stdin.write(json.dumps(command) + "\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def stop(self):
        self.proc.stdin.close()
        self.proc.wait(5)


class LivePeer(VaultServer):
    """Another device on the vault's live socket (remote/tests/server/live_peer.mjs)."""

    def __init__(self):
        self.proc = subprocess.Popen(["node", str(CHECKOUT / "remote/tests/server/live_peer.mjs"), str(MODULES)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


# Motion off: the empty editor's greeting, animated behind the Connect dialog and the palette
# until a note opens, would keep every settled() waiting to its deadline.
WINDOW_SETTINGS = {"welcome_seen": "true", "autosave_delay": "1", "caret_blink": "false", "motion": "off"}

# The vault entry at the sidebar's top, and the status in the summary line of the menu it opens.
VAULT_ENTRY = (60, 60)
MENU_STATUS = (60, 110, 290, 130)
MENU_SUMMARY = (10, 90, 290, 135)


def vault_menu(w, png=None):
    """The vault menu opened from the sidebar's vault entry, as shown once it settled, then
    closed again."""
    before = w.grab()
    w.click(*VAULT_ENTRY, pause=0.05)
    # The menu's summary row drawn, not only the entry's hover, before the pointer leaves.
    w.wait_for_change(before, wd.scaled(5.0), MENU_SUMMARY)
    # Off the entry, so that its tooltip, shown or not by the time the menu settles, never
    # covers the menu's rows.
    w.move_to(w.width * 0.75, w.height * 0.5)
    shot = w.settled(wd.scaled(3.0))
    if png:
        shot.save(png)
    w.after_key("Escape")
    return shot


def server_asked(server, path, session=False):
    """Whether the server's log holds a request for the path (with a session when asked)."""
    return any(e["path"] == path and (not session or (e["authorization"] or "").startswith("Bearer "))
               for e in server.call(cmd="log")["log"])


def sign_in(w, server):
    """The Connect dialog by keyboard, each step once the window took the one before: the
    loopback server's address, then (once the server was asked for its info) ann's name and
    password; true once the vaults were listed with a session."""
    w.run_palette_command("Connect to a server")
    w.type_text(f"http://127.0.0.1:{server.port}")
    w.after_key("Return")
    asked = wd.wait_for(lambda: server_asked(server, "/tavrik/v1/info"), wd.scaled(5))
    w.settled(wd.scaled(3.0))
    w.type_text("ann@example.org")
    w.after_key("Tab")
    w.type_text("secret")
    w.after_key("Return")
    listed = wd.wait_for(lambda: server_asked(server, "/tavrik/v1/vaults", session=True), wd.scaled(8))
    w.settled(wd.scaled(3.0))
    return asked, listed


def connect(w, server):
    """Signs in through the Connect dialog, then Open on the first vault listed."""
    sign_in(w, server)
    w.after_key("Return")


def open_note(w, name):
    """Opens the note by name from the palette once the palette shows; the settled window."""
    palette = (w.width // 2 - 250, 30, w.width // 2 + 250, 240)
    w.shown_after("ctrl+p", palette)
    w.type_text(name)
    w.settled(wd.scaled(3.0), palette)
    return w.after_key("Return")


def need_server_tools():
    """The test server runs on node with yjs, ws and @noble/hashes; a journey without them is missing a tool."""
    if subprocess.call(["node", "--version"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) != 0:
        wd.missing("node")
    if not all((MODULES / p).exists() for p in ("yjs", "ws", "@noble/hashes")):
        wd.missing("the npm packages yjs, ws and @noble/hashes (run scripts/setup)")


def team_vault(server, **fields):
    """The vault "Team notes" (v1) on the server, with Ann as an editor of it."""
    server.call(cmd="user", name="ann@example.org", password="secret")
    server.call(cmd="vault", id="v1", name="Team notes", **fields)
    server.call(cmd="role", user="ann@example.org", vault="v1", role="editor")


def kept_vault_file(w, server):
    """The file in the window's configuration home that keeps the team vault "v1" of SERVER."""
    return pathlib.Path(w.config) / "tavrik" / "remote" / f"127.0.0.1_{server.port}" / "v1" / "Team notes.tremote"


def sync_statuses(w, mark=0):
    """The sync statuses the window's log has said since the log offset MARK, in order."""
    return [l.split("Sync status: ", 1)[1] for l in w.log_text()[mark:].splitlines() if "Sync status: " in l]


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    need_server_tools()
    journey = wd.Journey("journey_remote_connect")
    server = VaultServer()
    try:
        team_vault(server, about="What we share")
        plan = server.call(cmd="put", vault="v1", name="Plan.md", kind="page", text="# Plan\nShip the mirror.",
                           **{"as": "bob"})["id"]
        server.call(cmd="vault", id="v2", name="Handbook")
        server.call(cmd="role", user="ann@example.org", vault="v2", role="reader")
        server.call(cmd="put", vault="v2", name="Welcome.md", kind="page", text="Hello", **{"as": "bob"})
        # TAVRIK_PERF=0: every frame drawn is a line on stderr, so a settled window is seen to stay still.
        w = journey.start(tavrik, None, settings=WINDOW_SETTINGS, env={"TAVRIK_PERF": "0"})
        if not w:
            return journey.finish("")
        with w:
            before = w.settled()
            asked, listed = sign_in(w, server)
            journey.check(asked, "the server was never asked for its info")
            journey.check(listed, "the vaults were never listed with a session")
            shot = w.screenshot(png_out)
            journey.check(shot.differs(before), "the dialog never showed")

            w.after_key("Return")
            kept = kept_vault_file(w, server)
            journey.check(wd.wait_for(kept.exists, wd.scaled(5)), f"{kept} was not written")
            if kept.exists():
                descriptor = json.loads(kept.read_text(encoding="utf-8"))
                journey.check(descriptor == {"server": f"http://127.0.0.1:{server.port}", "vault": "v1",
                                             "name": "Team notes", "user": ""}, f"the descriptor reads {descriptor}")
            mirrored = kept.parent / "vault" / "Plan.md"
            journey.check(wd.wait_for(lambda: wd.read_text(str(mirrored)) == "# Plan\nShip the mirror.", wd.scaled(8)),
                          f"the server's page never reached {mirrored}")
            # Something the mirror can't hold, made on the server: the window tells the user.
            server.call(cmd="put", vault="v1", name=".hidden", kind="page", text="x", **{"as": "bob"})
            told = "“.hidden” on the server has a name this computer can't hold, so it isn't here."
            journey.check(wd.wait_for(lambda: any("notices" in line and told in line
                                                  for line in w.log_text().splitlines()), wd.scaled(8)),
                          "the sync's notice never reached the window")
            w.settled(wd.scaled(3.0))
            # Typing in the mirrored note reaches the server.
            open_note(w, "Plan")
            w.after_key("ctrl+End")
            w.type_text(" Typed here.")
            sent = wd.wait_for(lambda: server.call(cmd="text", vault="v1", page=plan)["text"].endswith("Typed here."),
                               wd.scaled(10))
            journey.check(sent, "the typing never reached the server: " + server.call(cmd="text", vault="v1", page=plan)["text"])
            opened = w.screenshot(png_out.replace(".png", "-opened.png"))
            # The vault's own state (the open tabs, the note's undo) is kept in the mirror, as in
            # a folder vault.
            state = kept.parent / "vault" / ".tavrik"
            journey.check(wd.wait_for(lambda: (state / "workspace").exists() and any((state / "undo").glob("*.json")),
                                      wd.scaled(8)),
                          "the remote vault's workspace and undo were never written: " +
                          " | ".join(l for l in w.log_text().splitlines() if "folder is gone" in l)[-400:])

            # Settled, the window on the remote vault asks for no frames: the vault wakes it only
            # when something changed. What is drawn is the window's own once-a-second look for a
            # wake it might have missed.
            def frames():
                return w.stderr_text().count("tavrik: frame ")

            def quiet_for(seconds):
                before = frames()
                time.sleep(seconds)
                return frames() - before <= seconds + 1
            journey.check(wd.wait_for(lambda: quiet_for(3.0), 20, 0.0),
                          "the settled window on the remote vault kept drawing frames, at " +
                          " ".join(l.rsplit(" at ", 1)[-1] for l in w.stderr_text().splitlines()
                                   if "tavrik: frame " in l)[-400:])

            # A second device joins the note's live room and types at the top.
            server.call(cmd="user", name="bob@example.org", password="pw")
            server.call(cmd="role", user="bob@example.org", vault="v1", role="editor")
            server.call(cmd="token", user="bob@example.org", token="bob-token")
            peer = LivePeer()
            try:
                url = f"ws://127.0.0.1:{server.port}/tavrik/v1/vaults/v1/live"
                journey.check(peer.call(cmd="open", url=url, token="bob-token").get("ok"), "the peer couldn't open")
                peer.call(cmd="join", page=plan)
                caught_up = wd.wait_for(lambda: peer.call(cmd="text", page=plan)["text"].endswith("Typed here."), wd.scaled(8))
                journey.check(caught_up, "the peer never got the note: " + peer.call(cmd="text", page=plan)["text"])
                peer.call(cmd="insert", page=plan, index=0, text="Bob was here. ")
                peer.call(cmd="caret", page=plan, index=3)
                # The peer typed above the front matter the first save wrote.
                def took_peer():
                    text = wd.read_text(str(mirrored)) or ""
                    return text.startswith("Bob was here. ") and "# Plan\nShip the mirror. Typed here." in text
                joined = wd.wait_for(took_peer, wd.scaled(10))
                journey.check(joined, "the open note never took the peer's typing: " + str(wd.read_text(str(mirrored))))
                journey.check(wd.wait_for(lambda: "Someone else's caret came in" in w.log_text(), wd.scaled(5)),
                              "the peer's caret never came in")
                live = w.settled(wd.scaled(3.0))
                live.save(png_out.replace(".png", "-live.png"))
                journey.check(live.differs(opened), "the window never showed the peer's text and caret")
                # The user's caret stayed after "Typed here.": more typing lands there and reaches the peer.
                w.type_text(" More.")
                # Saving keeps the one "updated" line where it is, below the peer's text: no
                # second front matter is made above it.
                def peer_text():
                    return peer.call(cmd="text", page=plan)["text"]
                reached = wd.wait_for(lambda: peer_text().startswith("Bob was here. ") and
                                      peer_text().endswith("# Plan\nShip the mirror. Typed here. More."), wd.scaled(10))
                journey.check(reached, "the window's typing never reached the peer: " + peer_text())
                time.sleep(2.0)
                journey.check(peer_text().count("updated:") == 1, "the page holds more than one stamp: " + peer_text())
                journey.check(wd.wait_for(lambda: server.call(cmd="text", vault="v1", page=plan)["text"] == peer_text()
                                          == wd.read_text(str(mirrored)), wd.scaled(5)),
                              "the server's page, the peer's and the window's note differ")
            finally:
                peer.stop()

            # Two windows on one note, each its own computer: only the first types. The second
            # takes the typing without making it its own edit: it sends nothing, and the page
            # keeps the one stamp the first wrote.
            both = server.call(cmd="put", vault="v1", name="Both.md", kind="page", text="# Both\nStart.",
                               **{"as": "bob"})["id"]
            seen_tokens = {e.get("authorization") for e in server.call(cmd="log")["log"] if e.get("authorization")}
            w2 = journey.start(tavrik, None, settings=WINDOW_SETTINGS)
            if w2:
                with w2:
                    connect(w2, server)
                    kept2 = (pathlib.Path(w2.config) / "tavrik" / "remote" / f"127.0.0.1_{server.port}" / "v1" /
                             "vault" / "Both.md")
                    journey.check(wd.wait_for(lambda: wd.read_text(str(kept2)) == "# Both\nStart.", wd.scaled(10)),
                                  "the second window's mirror never got Both.md")
                    for win in (w, w2):
                        win.after_key("Escape")
                        open_note(win, "Both")
                        win.after_key("ctrl+End")
                    w.type_text(" Only one types.")

                    def both_text():
                        return server.call(cmd="text", vault="v1", page=both)["text"]
                    journey.check(wd.wait_for(lambda: both_text().endswith("Start. Only one types.")
                                              and both_text().count("updated:") == 1, wd.scaled(10)),
                                  "the typing never reached the server with one stamp: " + both_text())
                    journey.check(wd.wait_for(lambda: (wd.read_text(str(kept2)) or "").endswith("Only one types."), wd.scaled(10)),
                                  "the second window never took the typing: " + str(wd.read_text(str(kept2))))
                    time.sleep(3.0)
                    wrote = [e for e in server.call(cmd="log")["log"]
                             if e["method"] in ("POST", "PUT", "DELETE") and e.get("authorization")
                             and e.get("authorization") not in seen_tokens and "/pages/" in e["path"]]
                    journey.check(not wrote, f"the window that only watched wrote to the server: {wrote}")
                    # Both type in the same second, each saving a moment after the other: the page
                    # still has one front matter with one well-formed stamp.
                    w.type_text(" One.", 0.01)
                    time.sleep(0.3)
                    w2.type_text(" Two.", 0.01)

                    def one_stamp():
                        text = both_text()
                        lines = text.split("\n")
                        stamps = [l for l in lines if l.startswith("updated:")]
                        return (text.startswith("---\nupdated: ") and text.count("\n---\n") == 1 and len(stamps) == 1
                                and len(stamps[0]) == len("updated: 2026-12-29T14:39:15+00:00")
                                and "One." in text and "Two." in text)
                    journey.check(wd.wait_for(one_stamp, wd.scaled(10)), "the page's front matter isn't one stamp: " + both_text())
                    journey.check(w2.close() in (0, None), f"the second window did not quit cleanly: {w2.stderr_text()[-2000:]}")

            # The server stops answering the change polls, the one waiting now included, while the
            # window goes on sending: a note made, renamed and deleted reaches the server. Once
            # the stalled poll runs out (45 s after it was asked) the vault menu says "Offline",
            # and a send alone doesn't take that back; once the server answers again it says "Up
            # to date".
            def page_with(text):
                for n in server.call(cmd="nodes", vault="v1")["nodes"]:
                    if n["kind"] == "page" and text in server.call(cmd="text", vault="v1", page=n["id"])["text"]:
                        return n
                return None

            def statuses_since(mark):
                return sync_statuses(w, mark)
            w.after_key("Escape")
            journey.check(wd.wait_for(lambda: (statuses_since(0) or [""])[-1] == "up to date", wd.scaled(10)),
                          f"the vault isn't up to date before the stall: {statuses_since(0)}")
            up_to_date = vault_menu(w, png_out.replace(".png", "-menu.png"))
            server.call(cmd="stall_changes", on=True)
            stalled_from = len(w.log_text())
            # A note made in the window reaches the server; renamed, the same node follows.
            w.after_key("ctrl+n")
            w.type_text("Made in the window")
            w.after_key("ctrl+s")
            made = wd.wait_for(lambda: page_with("Made in the window"), wd.scaled(10))
            journey.check(made, "the new note never reached the server")
            if made:
                w.run_palette_command("Rename note")
                w.type_text("Renamed")
                w.after_key("Return")
                renamed = wd.wait_for(lambda: (page_with("Made in the window") or {}).get("name") == "Renamed.md",
                                      wd.scaled(10))
                journey.check(renamed, f"the rename never reached the server: {page_with('Made in the window')}")
                journey.check((page_with("Made in the window") or {}).get("id") == made["id"],
                              "the renamed note was sent as another node")
                journey.check(wd.wait_for(lambda: (kept.parent / "vault" / "Renamed.md").exists(), wd.scaled(5)),
                              "the mirror doesn't hold Renamed.md")
            offline = wd.wait_for(lambda: any(s.startswith("offline") for s in statuses_since(stalled_from)),
                              wd.scaled(50))
            journey.check(offline, f"the stalled poll never showed as offline: {statuses_since(stalled_from)}")
            offline_at = len(w.log_text())
            offline_menu = vault_menu(w, png_out.replace(".png", "-offline.png"))
            journey.check(offline_menu.differs(up_to_date, *MENU_STATUS), "the vault menu still reads as up to date")
            if made:
                # Deleted in the window (to the vault's trash, which stays on this computer): gone
                # from the server too.
                # Return on the palette's row opens the confirmation; Return there, once it
                # shows, deletes.
                w.run_palette_command("Delete note")
                w.after_key("Return")
                gone = wd.wait_for(lambda: page_with("Made in the window") is None, wd.scaled(10))
                journey.check(gone, "the deletion never reached the server")
                journey.check(not (kept.parent / "vault" / "Renamed.md").exists(), "Renamed.md is still in the mirror")
            time.sleep(1.0)
            journey.check(statuses_since(offline_at) == [], f"a send replaced the offline status: {statuses_since(offline_at)}")
            still = vault_menu(w)
            if not journey.check(not still.differs(offline_menu, *MENU_STATUS), "the vault menu no longer says offline"):
                still.save(png_out.replace(".png", "-menu-still.png"))
            server.call(cmd="stall_changes", on=False)
            journey.check(wd.wait_for(lambda: "up to date" in statuses_since(offline_at), wd.scaled(10)),
                          f"the vault never came back from offline: {statuses_since(offline_at)}")
            again = vault_menu(w)
            if not journey.check(not again.differs(up_to_date, *MENU_STATUS), "the vault menu doesn't say up to date again"):
                again.save(png_out.replace(".png", "-menu-again.png"))

            # Another device makes a folder with a note, then renames the folder: the mirror's
            # folder moves with the note, none of the old name stays behind to be sent back, and
            # the window opens the note at its new place.
            w.after_key("Escape")
            server.call(cmd="put", vault="v1", id="z-trip", name="Trip", kind="folder", **{"as": "bob"})
            server.call(cmd="put", vault="v1", id="a-day", parent="z-trip", name="Day one.md", kind="page",
                        text="# Day one\nPacked.", **{"as": "bob"})
            day = kept.parent / "vault" / "Trip" / "Day one.md"
            journey.check(wd.wait_for(lambda: wd.read_text(str(day)) == "# Day one\nPacked.", wd.scaled(10)),
                          f"the other device's note never reached {day}")
            server.call(cmd="put", vault="v1", id="z-trip", name="Journey", kind="folder", **{"as": "bob"})
            moved = kept.parent / "vault" / "Journey" / "Day one.md"
            journey.check(wd.wait_for(lambda: wd.read_text(str(moved)) == "# Day one\nPacked.", wd.scaled(10)),
                          f"the renamed folder never reached {moved}")
            journey.check(not (kept.parent / "vault" / "Trip").exists(), "the folder's old name stayed in the mirror")
            before_open = w.settled(wd.scaled(3.0))
            before_open.save(png_out.replace(".png", "-before-trip.png"))
            trip = open_note(w, "Day one")
            trip.save(png_out.replace(".png", "-trip.png"))
            journey.check(trip.differs(before_open), "the moved note never opened in the window")
            time.sleep(1.5)
            folders = sorted(n["name"] for n in server.call(cmd="nodes", vault="v1")["nodes"] if n["kind"] == "folder")
            journey.check(folders == ["Journey"], f"the server's folders are {folders}")
            w.after_key("Escape")

            # Signing out from the command palette ends the session on the server.
            w.after_key("Escape")
            w.run_palette_command("Sign out of this vault's server")
            signed_out = wd.wait_for(lambda: any(e["method"] == "DELETE" and e["path"] == "/tavrik/v1/session"
                                                 for e in server.call(cmd="log")["log"]), wd.scaled(5))
            journey.check(signed_out, "signing out never reached the server")
            journey.check(w.close() in (0, None), f"tavrik did not quit cleanly: {w.stderr_text()[-2000:]}")
    finally:
        server.stop()
    return journey.finish("signed in to the loopback server, listed its vaults, kept one, mirrored its page, showed the sync's notice, sent the typing, took a live peer's typing and caret, sent a new note, its rename and its deletion while the stalled poll showed as offline, followed a folder renamed elsewhere, and signed out")


if __name__ == "__main__":
    sys.exit(main())
