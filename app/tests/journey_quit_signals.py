#!/usr/bin/env python3
"""A log-out, a shutdown or Ctrl+C while a note holds unsaved typing: starts tavrik on a copy of
a fixture vault under a virtual X server, types into the open note and sends the process
SIGTERM, SIGHUP or SIGINT: with the note writable, with the note made read-only (mode 0444) or
its folder made read-only while it is typed into, and after the vault's folder was renamed
away. The program ends by itself, cleanly; every word typed is in the note's file or in the
text kept under the configuration home (owner-only), which the next start offers back in a
notice whose "Open them" puts it back into its note (closing that window saves it there). A
second SIGINT right after the first may end the program at once, with every word kept. Where the
text can't be kept either, the program's status says so. A SIGKILL after the folder went loses
nothing typed more than the keeping's half second before it; after one with the folder moved
away, the next start's "Find the folder" (the folder picked) or "Save them elsewhere" puts
every word into that folder.

Run as root, tavrik runs without the right to write past a file's mode (setpriv drops it), so
that a read-only note is one for it.

    journey_quit_signals.py TAVRIK FIXTURE_VAULT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import glob
import os
import shutil
import signal
import stat
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

# (signal, what happens to the note or the vault's folder before it, how the program should end)
CASES = tuple((sig, place, "quits") for place in ("kept", "read-only note", "read-only folder")
              for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT)) + (
    (signal.SIGINT, "read-only note", "interrupted twice"),
    (signal.SIGTERM, "read-only note", "nowhere to keep"),
    (signal.SIGTERM, "renamed", "quits"),
    (signal.SIGHUP, "renamed", "quits"),
    (signal.SIGKILL, "renamed", "killed"),
)
# The status of a program a second SIGINT ended at once.
INTERRUPTED = 130
# Long enough that no autosave comes before the signal: the quit must save.
SETTINGS = {"welcome_seen": "true", "autosave_delay": "30"}


def kept_files(w, name):
    return glob.glob(os.path.join(w.config, "tavrik", "unsaved", "vault *", name))


def make_read_only(w, place):
    if place == "read-only note":
        os.chmod(w.path("Welcome.md"), 0o444)
    elif place == "read-only folder":
        os.chmod(w.vault, 0o555)


def make_writable(w):
    os.chmod(w.vault, 0o755)
    os.chmod(w.path("Welcome.md"), 0o644)


def run_case(journey, tavrik, fixture, sig, folder, end):
    label = f"{signal.Signals(sig).name} with the {'folder ' + folder if folder in ('kept', 'renamed') else folder}"
    if end != "quits":
        label += f", {end}"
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
        make_read_only(w, folder)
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
            if end == "nowhere to keep":
                # A file where the kept texts' folder goes.
                with open(os.path.join(w.config, "tavrik", "unsaved"), "w", encoding="utf-8") as f:
                    f.write("in the way\n")
            # Drawn once more, so the words are in the tab when the signal comes.
            w.settled()
            sent = time.monotonic()
            w.app.send_signal(sig)
            if end == "interrupted twice":
                # Once the quit has kept every text, as soon as it says it heard the first.
                wd.wait_for(lambda: "Quitting on SIG" in w.log_text(), 10.0, 0.02)
                w.app.send_signal(sig)
            try:
                status = w.app.wait(timeout=wd.scaled(20.0))
            except Exception:
                status = None
            took = time.monotonic() - sent
            ends = {"interrupted twice": (0, INTERRUPTED), "nowhere to keep": (1,)}.get(end, (0,))
            journey.check(status in ends, f"{label}: exit status {status} ({w.stderr_text()[-2000:]})")
            print(f"{label}: ended {took:.2f} s after the signal, status {status}", flush=True)
            log = w.log_text()
            journey.check("Quitting on SIG" in log, f"{label}: the quit never said it came from the signal")
            if status == 0:
                journey.check("Quit in " in log or "Quitting took " in log, f"{label}: the exit hook didn't run")

        if end == "nowhere to keep":
            journey.check("neither saved nor kept" in w.log_text(), f"{label}: the loss wasn't told")
            return
        if folder != "renamed":
            make_writable(w)
            text = wd.read_text(w.path("Welcome.md")) or ""
            kept = kept_files(w, "Welcome.md")
            if folder == "kept" and end == "quits":
                journey.check(typed in text, f"{label}: the note lacks words typed: {text!r}")
                for line in original.splitlines():
                    journey.check(line in text, f"{label}: the note lost its line {line!r}")
                journey.check(not glob.glob(os.path.join(w.config, "tavrik", "unsaved", "*")),
                              f"{label}: texts were kept though the vault saved them")
                return
            print(f"{label}: the words are {'in the note' if typed in text else 'kept'}", flush=True)
            if typed in text:
                journey.check(not kept, f"{label}: the note was saved, yet its text is kept too: {kept}")
                return
            journey.check(folder != "kept", f"{label}: the note lacks words typed: {text!r}")
            journey.check(len(kept) == 1, f"{label}: the words are neither in the note nor kept: {kept}")
            if not kept:
                return
            check_kept(journey, label, kept[0], typed, original)
            put_back(journey, label, tavrik, w, typed)
            return
        journey.check(not os.path.exists(w.vault), f"{label}: the vault's folder was made again")
        kept = kept_files(w, "Welcome.md")
        journey.check(len(kept) == 1, f"{label}: kept texts {kept}")
        if kept:
            check_kept(journey, label, kept[0], typed, original)
        if end != "quits":
            return
        os.rename(w.vault + " renamed", w.vault)
        put_back(journey, label, tavrik, w, typed)
    finally:
        w.stop()


def run_next_start(journey, tavrik, fixture, choice):
    """The vault's folder moved away, then SIGKILL: the next start finds the folder gone from
    the start and offers the kept text; "Open them" opens it, and the gone folder's notice's
    "Find the folder" (the folder picked in a stand-in zenity) or "Save them elsewhere" puts
    every word into that folder, the kept text gone."""
    label = f"SIGKILL with the folder moved away, then {choice}"
    w = journey.start(tavrik, fixture, settings=SETTINGS)
    if not w:
        return
    words = (" typed before it moved", " and after")
    try:
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        w.chord("ctrl+End", 0.1)
        w.type_text(words[0], 0.02)
        moved = os.path.join(w.work, "Elsewhere", "away")
        os.makedirs(os.path.dirname(moved))
        os.rename(w.vault, moved)
        told = wd.wait_for(lambda: "The vault's folder is gone" in w.log_text(), 10.0, 0.2)
        journey.check(told, f"{label}: no notice said the vault's folder is gone")
        w.type_text(words[1], 0.02)
        typed = "".join(words)
        landed = wd.wait_for(lambda: any(typed in (wd.read_text(p) or "") for p in kept_files(w, "Welcome.md")),
                             wd.scaled(5.0), 0.1)
        journey.check(landed, f"{label}: the words typed never reached a kept text")
        w.app.send_signal(signal.SIGKILL)
        w.app.wait(timeout=10)
        w.stop(keep=True)

        into = moved if choice == "found" else os.path.join(w.work, "Rescue")
        os.makedirs(into, exist_ok=True)
        picks = os.path.join(w.work, "picks")
        os.makedirs(picks)
        again = journey.start(tavrik, None, work=w.work, env=wd.stand_in_zenity(picks, into))
        if not again:
            return
        with again as w:
            offered = wd.wait_for(lambda: "Notes kept from last time" in w.log_text() and
                                  "isn't there: it was renamed" in w.log_text(), 10.0, 0.2)
            journey.check(offered, f"{label}: the next start didn't offer the kept text and the folder's choices")
            # The kept notice's "Open them", above the gone folder's notice at the bottom.
            open_kept(journey, label, w, 222)
            # "Find the folder" on the left, "Save them elsewhere" on the right.
            w.click(w.width - 261 if choice == "found" else w.width - 120, w.height - 64)
            reopened = wd.wait_for(lambda: f"Opened vault {os.path.basename(into)}" in w.log_text(), 10.0, 0.2)
            journey.check(reopened, f"{label}: {into} didn't open as the vault: {w.log_text()[-1500:]}")
            status = w.close()
            journey.check(status == 0, f"{label}: the second window's exit status {status}: {wd.error_tail(w.stderr_text())}")
            text = wd.read_text(os.path.join(into, "Welcome.md")) or ""
            journey.check(typed in text, f"{label}: the words didn't reach {into}: {text!r}")
            journey.check("Saved 0 notes" not in w.log_text(), f"{label}: nothing was saved")
            left = glob.glob(os.path.join(w.config, "tavrik", "unsaved", "*"))
            journey.check(not left, f"{label}: texts still kept after they were saved: {left}")
            journey.check(not os.path.exists(w.vault), f"{label}: the vault's folder was made again")
    finally:
        w.stop()


def open_kept(journey, label, w, above_bottom):
    """Presses the kept notice's "Open them" (its left-hand button, `above_bottom` pixels over
    the window's foot) and waits for the kept note to open."""
    # A busy machine may draw the notice after the window first settles: a press that found
    # no button yet is made again.
    opened = False
    for _ in range(3):
        w.settled()
        w.click(w.width - 261, w.height - above_bottom)
        opened = wd.wait_for(lambda: "Opened 1 kept note" in w.log_text(), wd.scaled(4.0), 0.2)
        if opened:
            break
    journey.check(opened, f"{label}: \"Open them\" opened no kept note: {w.log_text()[-1500:]}")
    w.settled()


def check_kept(journey, label, kept, typed, original):
    text = wd.read_text(kept) or ""
    journey.check(typed in text, f"{label}: the kept text lacks words typed: {text!r}")
    for line in original.splitlines():
        journey.check(line in text, f"{label}: the kept text lost its line {line!r}")
    mode = stat.S_IMODE(os.stat(kept).st_mode)
    journey.check(mode == 0o600, f"{label}: the kept text's mode is {oct(mode)}")
    for d in (os.path.dirname(kept), os.path.dirname(os.path.dirname(kept))):
        mode = stat.S_IMODE(os.stat(d).st_mode)
        journey.check(mode == 0o700, f"{label}: the folder {d} has mode {oct(mode)}")


def put_back(journey, label, tavrik, w, typed):
    """The next start offers the kept text; "Open them" puts it into its note, and closing
    the window saves it there, the kept text gone."""
    w.stop(keep=True)
    again = journey.start(tavrik, None, work=w.work)
    if not again:
        return
    with again as w:
        offered = wd.wait_for(lambda: "Notes kept from last time" in w.log_text(), 10.0, 0.2)
        journey.check(offered, f"{label}: the next start didn't offer the kept text")
        # The notice's "Open them", its left-hand button.
        open_kept(journey, label, w, 64)
        status = w.close()
        journey.check(status == 0, f"{label}: the second window's exit status {status}: {wd.error_tail(w.stderr_text(), 3000)}")
        text = wd.read_text(w.path("Welcome.md")) or ""
        journey.check(typed in text, f"{label}: the kept words didn't reach the note: {text!r}")
        left = glob.glob(os.path.join(w.config, "tavrik", "unsaved", "*"))
        journey.check(not left, f"{label}: texts still kept after they were saved in the note: {left}")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture = sys.argv[1:]
    journey = wd.Journey("journey_quit_signals")
    # A SIGINT ignored here (a background job of a shell) would stay ignored in tavrik too.
    signal.signal(signal.SIGINT, signal.default_int_handler)
    scripts = tempfile.mkdtemp(prefix="tavrik-signals-")
    runs = wd.bound_by_file_modes(tavrik, scripts)
    journey.check(runs is not None, "run as root, but no setpriv to run tavrik without its override rights")
    if runs:
        for sig, folder, end in CASES:
            run_case(journey, runs, fixture, sig, folder, end)
        for choice in ("found", "saved elsewhere"):
            run_next_start(journey, runs, fixture, choice)
    shutil.rmtree(scripts, ignore_errors=True)
    return journey.finish("TERM, HUP and INT save every word, in the note or, where it can't be written, kept outside it")


if __name__ == "__main__":
    sys.exit(main())
