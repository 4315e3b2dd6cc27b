#!/usr/bin/env python3
"""Another program rewrites the open note while it holds unsaved typing: starts tavrik on a copy
of a fixture vault under a virtual X server, types at the end of the open note's last line, and
while the typing is not saved yet another program writes its own text over the file, that line
included (a change that meets the typing: no merge joins them); more typing follows and the
autosave runs. The file then holds every word typed, the other program's text is kept in the
note's History as another program's, and a notice naming the note says so.

With --sync-tool, another program appends a line to the open note every second for 30 s, as
sync tools write: in place, by a temporary file renamed over it, emptied and written whole a
moment later, or held open most of a second between its read and its write, while keys are typed
in the note's third line: the file then holds every line of both, and at most one notice tells
of a change by another program.

    journey_outside_rewrite.py TAVRIK FIXTURE_VAULT PNG_OUT [--sync-tool]

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

FIRST = " typed before"
SECOND = " and after"
OUTSIDE = "# Welcome\n\nA text another program wrote over the note.\n"


def history_files(vault):
    out = {}
    for root, _dirs, files in os.walk(os.path.join(vault, ".tavrik", "history")):
        for f in files:
            with open(os.path.join(root, f), "rb") as fh:
                out[os.path.join(root, f)] = fh.read()
    return out


SYNC_LINES = 30


def sync_tool(path, done):
    """Appends "sync line N" once a second. Every other time the note is opened, read and
    written whole in place most of a second later, as a tool that holds the file open does;
    otherwise in turn by a temporary file renamed over the note (read, written whole, renamed at
    once), by the note emptied in place and written whole a moment later, and by an append."""
    for n in range(1, SYNC_LINES + 1):
        started = time.monotonic()
        line = f"sync line {n}\n"

        def more(text):
            return text + ("" if text.endswith("\n") else "\n") + line

        if n % 4 == 0:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            temporary = path + ".sync-tmp"
            with open(temporary, "w", encoding="utf-8") as f:
                f.write(more(text))
            os.replace(temporary, path)
        elif n % 8 == 2:
            with open(path, encoding="utf-8") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8") as f:
                f.flush()
                time.sleep(0.08)
                f.write(more(text))
        elif n % 8 == 6:
            with open(path, "a", encoding="utf-8") as f:
                f.write(line)
        else:
            with open(path, "r+", encoding="utf-8") as f:
                text = f.read()
                time.sleep(0.7)
                f.seek(0)
                f.truncate()
                f.write(more(text))
            # A write that went into the file an autosave replaced meanwhile is taken in and saved
            # by the window; the tool reads again a second later, not sooner.
            started += 0.7
        # The tool's own pace, not a wait for tavrik.
        time.sleep(max(0.0, 1.0 - (time.monotonic() - started)))
    done.set()


def sync_tool_beside_typing(journey, w, welcome, original, png_out):
    if not original.endswith("\n"):
        with open(welcome, "a", encoding="utf-8") as f:
            f.write("\n")
    third = original.splitlines()[2]
    w.chord("ctrl+Home", 0.1)
    w.chord("Down", 0.1)
    w.chord("Down", 0.1)
    w.chord("End", 0.1)
    done = threading.Event()
    tool = threading.Thread(target=sync_tool, args=(welcome, done), daemon=True)
    tool.start()
    typed = []
    while not done.is_set():
        word = f" w{len(typed) + 1}"
        w.type_text(word, 0.04)
        typed.append(word)
    tool.join()

    def everything_there():
        text = wd.read_text(welcome) or ""
        lines = text.splitlines()
        mine = next((line for line in lines if line.startswith(third)), "")
        if mine != third + "".join(typed):
            return None
        if any(f"sync line {n}" not in lines for n in range(1, SYNC_LINES + 1)):
            return None
        return text

    saved = wd.wait_for(everything_there, wd.scaled(15.0), 0.2)
    text = wd.read_text(welcome) or ""
    journey.check(saved is not None, f"the file lacks lines of the person or of the sync tool: {text!r}")
    lost = [n for n in range(1, SYNC_LINES + 1) if f"sync line {n}" not in text.splitlines()]
    journey.check(not lost, f"the sync tool's lines {lost} are not in the file")
    missing = [word for word in typed if word + " " not in text and word + "\n" not in text]
    journey.check(not missing, f"the typed words {missing} are not in the file")
    for line in original.splitlines():
        journey.check(line in text, f"the note on disk lost its line {line!r}")
    told = w.log_text().count("Changed by another program")
    journey.check(told <= 1, f"{told} notices told of a change by another program")
    w.screenshot(png_out)
    status = w.close()
    journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    after = wd.read_text(welcome) or ""
    journey.check(after == text, f"the file changed at the close: {after!r}")
    return f"a sync tool appending for {SYNC_LINES} s beside typing: every line of both kept"


def rewrite_during_typing(journey, w, welcome, original, png_out):
    w.chord("ctrl+End", 0.1)
    w.chord("Up", 0.1)  # the last line of text, above the empty one its line end makes
    w.chord("End", 0.1)
    w.type_text(FIRST, 0.02)
    # Mid-typing, before any save, another program writes the file as an editor does.
    temporary = w.path(".Welcome.md.swp")
    with open(temporary, "w", encoding="utf-8") as f:
        f.write(OUTSIDE)
    os.replace(temporary, welcome)
    w.type_text(SECOND, 0.02)
    told = wd.wait_for(lambda: "Changed by another program" in w.log_text(), 15.0, 0.2)
    journey.check(told, "no notice said the note was changed by another program")
    journey.check("Welcome" in w.log_text().split("Changed by another program", 1)[-1][:300],
                  "the notice does not name the note")
    saved = wd.wait_for_text(welcome, SECOND.strip(), 10.0) or ""
    journey.check(FIRST + SECOND in saved, f"the typing is not all on disk: {saved!r}")
    for line in original.splitlines():
        journey.check(line in saved, f"the note on disk lost its line {line!r}: {saved!r}")
    history = history_files(w.vault)
    journey.check(any(b"another program wrote over the note" in data for data in history.values()),
                  "the other program's text is not in the note's History")
    journey.check(any(data.rstrip(b"\n").endswith(b"\toutside") or b"\toutside\n" in data
                      for path, data in history.items() if path.endswith(".log")),
                  "no version in the note's History is marked as another program's")
    told_shot = w.settled()
    w.screenshot(png_out)
    # The notice's button, at its card's lower left, opens the two texts side by side.
    w.click(w.width - 245, w.height - 64)
    journey.check(w.wait_for_change(told_shot, 5.0) is not None, "pressing the notice's Compare changed nothing")
    w.settled().save(png_out.replace(".png", "_compare.png"))
    status = w.close()
    journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-3000:]}")
    return "another program's rewrite during typing: both texts kept, and a notice told it"


def main():
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and sys.argv[4] != "--sync-tool"):
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:4]
    sync = len(sys.argv) == 5
    journey = wd.Journey("journey_outside_sync_tool" if sync else "journey_outside_rewrite")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"})
    if not w:
        return journey.finish("")
    with w:
        welcome = w.path("Welcome.md")
        original = wd.read_text(welcome)
        w.settled()
        w.click(int(w.width * 0.6), int(w.height * 0.8))
        passed = (sync_tool_beside_typing if sync else rewrite_during_typing)(journey, w, welcome, original, png_out)
        if journey.failures:
            print(w.log_text()[-3000:], file=sys.stderr)
    return journey.finish(passed)


if __name__ == "__main__":
    sys.exit(main())
