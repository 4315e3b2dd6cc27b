#!/usr/bin/env python3
"""A note of one very long line (15 MB; over 64 KiB in any build) stays editable in the window:
starts tavrik under a virtual X server on a temporary vault holding such a note (made here) and
opened at start, types a character at the line's start (Ctrl+Home) and one at its end
(Ctrl+End). The window must redraw within 2 s of each key, the process stay under a memory
ceiling, the autosave must write the note with both characters and its line otherwise
unchanged, and the window must close within 3 s.

    journey_long_line.py TAVRIK

The build sets the limits and the note's size (TAVRIK_DRAW_WITHIN_S, TAVRIK_CLOSE_WITHIN_S,
TAVRIK_PEAK_MIB, TAVRIK_LONG_LINE_KIB): a sanitizer build is many times slower and larger on
such a note, and takes a smaller one.

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

from journey_hostile_vaults import peak_mib  # noqa: E402

NOTE = "One line.md"
WORDS = "lorem ipsum **dolor** sit amét, consectetur `adipiscing` elit "
END = "THE END"
REDRAW_WITHIN_S = wd.time_limit("TAVRIK_DRAW_WITHIN_S", "2")
CLOSE_WITHIN_S = wd.time_limit("TAVRIK_CLOSE_WITHIN_S", "3")
PEAK_MIB = int(os.environ.get("TAVRIK_PEAK_MIB", "1536"))
START_WITHIN_S = wd.time_limit("TAVRIK_START_WITHIN_S", "60")
# The line must be longer than the 64 KiB the editor lays out at once.
LINE_KIB = max(int(os.environ.get("TAVRIK_LONG_LINE_KIB", str(15 * 1024))), 128)


def one_line_text():
    words = WORDS.encode()
    return words * (LINE_KIB * 1024 // len(words)) + END.encode()


def prepare(w):
    with open(w.path(NOTE), "wb") as f:
        f.write(one_line_text())
    with open(os.path.join(w.config, "tavrik", "session"), "w", encoding="utf-8") as f:
        f.write(f"vault\t{w.vault}\ngroup\t0\t{w.path(NOTE)}\n")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik = sys.argv[1]
    journey = wd.Journey("journey_long_line")
    try:
        # The note is read and parsed before the first frame.
        w = wd.Window(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare, size_timeout=START_WITHIN_S)
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    with w:
        editor = (264, 80, w.width - 8, w.height - 8)
        w.click(int(w.width * 0.6), int(w.height * 0.5))

        def timed(what, press):
            before = w.settled(timeout=10.0)
            started = time.monotonic()
            press()
            limit = REDRAW_WITHIN_S * wd.load_factor()
            shot = w.wait_for_change(before, timeout=limit, region=editor)
            journey.check(shot is not None, f"the window did not redraw within {limit:.0f} s of {what}")
            print(f"journey_long_line: redrawn {time.monotonic() - started:.2f} s after {what}")

        timed("Ctrl+Home", lambda: w.chord("ctrl+Home", 0.0))
        timed("typing at the start", lambda: w.type_text("A", 0.0))
        timed("Ctrl+End", lambda: w.chord("ctrl+End", 0.0))
        timed("typing at the end", lambda: w.type_text("Z", 0.0))

        # A save may add front matter (the time it was updated); the body is the note's line.
        want = "A" + one_line_text().decode() + "Z"
        path = w.path(NOTE)
        body = [None]

        def saved():
            body[0] = wd.note_body(wd.read_text(path))
            return body[0] == want

        if not wd.wait_for(saved, timeout=20.0, interval=0.25):
            now = body[0] or ""
            first = next((i for i, (x, y) in enumerate(zip(now, want)) if x != y), min(len(now), len(want)))
            journey.check(False, f"the autosave did not write the note with the typed characters at its ends "
                                 f"({len(now)} characters, {len(want)} wanted; first difference at {first}: "
                                 f"{now[max(first - 20, 0):first + 60]!r})")
        peak = peak_mib(w.app.pid)
        print(f"journey_long_line: peak resident memory {peak} MiB")
        journey.check(peak <= PEAK_MIB, f"peak resident memory {peak} MiB is over {PEAK_MIB} MiB")
        started = time.monotonic()
        status = w.close(timeout=CLOSE_WITHIN_S * wd.load_factor())
        took = time.monotonic() - started
        journey.check(status == 0, f"exit status {status} after {took:.1f} s: {w.stderr_text()[-3000:]}")
        print(f"journey_long_line: closed {took:.2f} s after the window manager's close")
    return journey.finish(f"a one-line note of {LINE_KIB} KiB took a key at each end, saved them and closed in time")


if __name__ == "__main__":
    sys.exit(main())
