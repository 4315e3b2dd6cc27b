#!/usr/bin/env python3
"""A log-out or shutdown while a note holds unsaved typing: starts tavrik on a copy of a fixture
vault under a virtual X server, types into the open note and sends the process SIGTERM or SIGHUP,
once in a folder vault and once after the vault's folder was renamed away. The program ends by
itself, cleanly; in the folder vault every word typed is in the note's file, and with the folder
gone every word is in the text kept under the configuration home (owner-only), which the next
start offers back in a notice whose "Open them" opens it. A SIGKILL after the folder went loses nothing typed more than the keeping's
half second before it.

    journey_quit_signals.py TAVRIK FIXTURE_VAULT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import glob
import os
import signal
import stat
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

# (signal, what happens to the vault's folder before it, how the program should end)
CASES = (
    (signal.SIGTERM, "kept", "quits"),
    (signal.SIGHUP, "kept", "quits"),
    (signal.SIGTERM, "renamed", "quits"),
    (signal.SIGHUP, "renamed", "quits"),
    (signal.SIGKILL, "renamed", "killed"),
)
# Long enough that no autosave comes before the signal: the quit must save.
SETTINGS = {"welcome_seen": "true", "autosave_delay": "30"}


def kept_files(w, name):
    return glob.glob(os.path.join(w.config, "tavrik", "unsaved", "vault *", name))


def run_case(journey, tavrik, fixture, sig, folder, end):
    label = f"{signal.Signals(sig).name} with the folder {folder}"
    w = journey.start(tavrik, fixture, settings=SETTINGS)
    if not w:
        return
    words = [f" {signal.Signals(sig).name.lower()} words before", " and after"]
    try:
        original = wd.read_text(w.path("Welcome.md"))
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(words[0], 0.02)
        if folder == "renamed":
            os.rename(w.vault, w.vault + " renamed")
            told = wd.wait_for(lambda: "The vault's folder is gone" in w.log_text(), 10.0, 0.2)
            journey.check(told, f"{label}: no notice said the vault's folder is gone")
        w.type_text(words[1], 0.02)
        typed = "".join(words)
        if end == "killed":
            # The words reach the kept text without any save, then the process dies at once.
            landed = wd.wait_for(lambda: any(typed in (wd.read_text(p) or "") for p in kept_files(w, "Welcome.md")),
                                 wd.scaled(5.0), 0.1)
            journey.check(landed, f"{label}: the words typed never reached a kept text")
            w.app.send_signal(sig)
            w.app.wait(timeout=10)
        else:
            # Drawn once more, so the words are in the tab when the signal comes.
            w.settled()
            sent = time.monotonic()
            w.app.send_signal(sig)
            try:
                status = w.app.wait(timeout=wd.scaled(20.0))
            except Exception:
                status = None
            took = time.monotonic() - sent
            journey.check(status == 0, f"{label}: exit status {status} ({w.stderr_text()[-2000:]})")
            print(f"{label}: ended {took:.2f} s after the signal", flush=True)
            log = w.log_text()
            journey.check("Quitting on SIG" in log, f"{label}: the quit never said it came from the signal")
            journey.check("Quit in " in log or "Quitting took " in log, f"{label}: the exit hook didn't run")

        if folder == "kept":
            text = wd.read_text(w.path("Welcome.md")) or ""
            journey.check(typed in text, f"{label}: the note lacks words typed: {text!r}")
            for line in original.splitlines():
                journey.check(line in text, f"{label}: the note lost its line {line!r}")
            journey.check(not glob.glob(os.path.join(w.config, "tavrik", "unsaved", "*")),
                          f"{label}: texts were kept though the vault saved them")
            return
        journey.check(not os.path.exists(w.vault), f"{label}: the vault's folder was made again")
        kept = kept_files(w, "Welcome.md")
        journey.check(len(kept) == 1, f"{label}: kept texts {kept}")
        if kept:
            text = wd.read_text(kept[0]) or ""
            journey.check(typed in text, f"{label}: the kept text lacks words typed: {text!r}")
            for line in original.splitlines():
                journey.check(line in text, f"{label}: the kept text lost its line {line!r}")
            mode = stat.S_IMODE(os.stat(kept[0]).st_mode)
            journey.check(mode == 0o600, f"{label}: the kept text's mode is {oct(mode)}")
            for d in (os.path.dirname(kept[0]), os.path.dirname(os.path.dirname(kept[0]))):
                mode = stat.S_IMODE(os.stat(d).st_mode)
                journey.check(mode == 0o700, f"{label}: the folder {d} has mode {oct(mode)}")
        if end != "quits":
            return
        # The next start offers the kept text back, once.
        w.stop(keep=True)
        os.rename(w.vault + " renamed", w.vault)
        again = journey.start(tavrik, None, work=w.work)
        if not again:
            return
        w = again
        offered = wd.wait_for(lambda: "Notes kept from last time" in w.log_text(), 10.0, 0.2)
        journey.check(offered, f"{label}: the next start didn't offer the kept text")
        # The notice's "Open them", its left-hand button, opens the kept text in a tab.
        w.settled()
        w.click(w.width - 261, w.height - 64)
        opened = wd.wait_for(lambda: "Opened 1 kept note" in w.log_text(), 10.0, 0.2)
        journey.check(opened, f"{label}: \"Open them\" opened no kept note")
        status = w.close()
        journey.check(status == 0, f"{label}: the second window's exit status {status}")
    finally:
        w.stop()


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture = sys.argv[1:]
    journey = wd.Journey("journey_quit_signals")
    for sig, folder, end in CASES:
        run_case(journey, tavrik, fixture, sig, folder, end)
    return journey.finish("TERM and HUP save every word, in the vault or, with its folder gone, kept outside it")


if __name__ == "__main__":
    sys.exit(main())
