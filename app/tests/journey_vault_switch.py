#!/usr/bin/env python3
"""A vault switch while a text search still reads the old vault, then Replace in all notes: a
vault of 2,000 notes that all hold a word is searched from the palette (Ctrl+Shift+F), and
while its notes are read another folder is opened as the vault ("Open folder", the system's
file dialog a stand-in zenity that answers with the other folder). Replace in all notes then
rewrites the word in the open vault's one note, and no file of the closed vault changes.

    journey_vault_switch.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import atexit
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

WORD = "comet"
NOTES = 2000
FILLER = "Lines of an old ledger, kept long. " * 20


def busy_seconds(pid):
    """The processor time the process used so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def quiet(w, timeout=60.0):
    """Waits until the window's process is idle: the closed vault's reads have ended."""
    last = [busy_seconds(w.app.pid)]

    def idle():
        time.sleep(0.5)
        now = busy_seconds(w.app.pid)
        used, last[0] = now - last[0], now
        return used < 0.1

    return wd.wait_for(idle, timeout, 0.0)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_vault_switch")
    work = tempfile.mkdtemp(prefix="tavrik-switch-")
    atexit.register(shutil.rmtree, work, True)
    other = os.path.join(work, "Other vault")
    os.makedirs(other)
    with open(os.path.join(other, "Fresh.md"), "w", encoding="utf-8") as f:
        f.write(f"# Fresh\n\nA {WORD} in the open vault.\n")
    old_texts = {}

    def prepare(w):
        for i in range(NOTES):
            text = f"# Ledger {i}\n\nThe {WORD} of entry {i}.\n\n{FILLER}\n"
            old_texts[f"Ledger {i}.md"] = text
            with open(w.path(f"Ledger {i}.md"), "w", encoding="utf-8") as f:
                f.write(text)

    w = journey.start(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare,
                      env=wd.stand_in_zenity(work, other))
    if not w:
        return journey.finish("")
    with w:
        w.settled()
        # The search starts reading every note of the old vault...
        w.chord("ctrl+shift+f", 0.3)
        w.type_text(WORD, 0.02)
        w.chord("Escape", 0.2)
        # ...and another vault opens while it reads.
        journey.check(w.run_palette_command("Open folder"), "the palette didn't open for \"Open folder\"")
        if not journey.check(wd.wait_for(lambda: "Opened vault Other vault" in w.log_text(), wd.scaled(20.0), 0.2),
                             "the other folder did not open as the vault"):
            # A replace now would rewrite the first vault's notes: the rest checks nothing.
            w.screenshot(png_out)
            return journey.finish("")
        w.settled()
        journey.check(w.run_palette_command("Replace in all notes"),
                      "the palette didn't open for \"Replace in all notes\"")
        w.type_text(WORD, 0.03)
        w.chord("Tab", 0.2)
        w.type_text("planet", 0.03)
        # Enter replaces once the open vault's notes are read and the match is found.
        ok = False
        deadline = time.monotonic() + wd.scaled(30.0)
        while not ok and time.monotonic() < deadline:
            w.chord("Return", 0.8)
            ok = "planet" in (wd.wait_for_text(os.path.join(other, "Fresh.md"), "planet", 1.0) or "")
        journey.check(ok, "Replace in all notes did not rewrite the open vault's note")
        w.screenshot(png_out)
        journey.check(quiet(w), "the window never went idle")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-6000:]}")
        changed = [rel for rel, text in w.notes().items() if old_texts.get(rel) != text]
        journey.check(not changed, f"files of the closed vault changed: {changed[:5]}")
        journey.check(len(w.notes()) == NOTES, f"the closed vault holds {len(w.notes())} notes")
        with open(os.path.join(other, "Fresh.md"), encoding="utf-8") as f:
            journey.check(f.read() == "# Fresh\n\nA planet in the open vault.\n", "the open vault's note reads wrong")
        if journey.failures:
            print(w.log_text()[-4000:], file=sys.stderr)
    return journey.finish("a vault switched during a text search: Replace in all notes changed only the open vault")


if __name__ == "__main__":
    sys.exit(main())
