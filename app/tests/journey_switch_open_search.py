#!/usr/bin/env python3
"""A vault switch with the palette's text search open: a search for a word is open and answered
in the first vault when a second start hands the window another folder. With the palette never
closed, the open search reads the new vault's notes, and Return opens the new vault's hit, into
which typing and Ctrl+S write.

    journey_switch_open_search.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import atexit
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

WORD = "nebulous"
MARKER = " typed after the switch"


def second_start(w, tavrik, args):
    """Starts tavrik again in the running one's configuration; it hands over and ends."""
    environ = dict(os.environ, DISPLAY=w.disp.get_display_name(), HOME=w.home, XDG_CONFIG_HOME=w.config,
                   LIBGL_ALWAYS_SOFTWARE="1")
    environ.pop("APPDATA", None)
    done = subprocess.run([tavrik, *args], env=environ, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                          timeout=30)
    return done.returncode, done.stderr.decode(errors="replace")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    journey = wd.Journey("journey_switch_open_search")
    work = tempfile.mkdtemp(prefix="tavrik-switch-search-")
    atexit.register(shutil.rmtree, work, True)
    other = os.path.join(work, "Second vault")
    os.makedirs(other)
    fresh = os.path.join(other, "Fresh.md")
    with open(fresh, "w", encoding="utf-8") as f:
        f.write(f"# Fresh\n\nA {WORD} sky over the second vault.\n")

    def prepare(w):
        for i in range(40):
            with open(w.path(f"Old {i}.md"), "w", encoding="utf-8") as f:
                f.write(f"# Old {i}\n\nThe {WORD} ledger of the first vault, entry {i}.\n")

    # Every frame is logged with its parts (TAVRIK_PERF=0): the journey waits on the corpus's.
    w = journey.start(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare, env={"TAVRIK_PERF": "0"})
    if not w:
        return journey.finish("")
    with w:
        w.settled()
        mark = len(w.stderr_text())
        w.chord("ctrl+shift+f", 0.5)
        w.chord("ctrl+a", 0.1)
        w.type_text("/" + WORD, 0.05)
        read = wd.wait_for(lambda: "refresh_corpus: taken in" in w.stderr_text()[mark:], wd.scaled(20.0))
        journey.check(bool(read), "the first vault's notes were never read for the search")
        w.wait_frames(3, timeout=2.0)

        mark = len(w.stderr_text())
        status, err = second_start(w, tavrik, [other])
        journey.check(status == 0, f"the second start ended with {status}: {err}")
        opened = wd.wait_for(lambda: "Opened vault Second vault" in w.log_text(), wd.scaled(20.0), 0.2)
        journey.check(bool(opened), "the second start's folder did not open as the vault")
        # The palette stays open: the new vault's notes are read for the search shown.
        read = wd.wait_for(lambda: "refresh_corpus: taken in" in w.stderr_text()[mark:], wd.scaled(20.0))
        journey.check(bool(read), "the open search never read the new vault's notes (it still says it is reading)")
        w.wait_frames(3, timeout=2.0)
        w.screenshot(png_out)
        w.chord("Return", 0.8)
        w.settled()
        w.chord("ctrl+End", 0.1)
        w.type_text(MARKER)
        w.chord("ctrl+s", 0.3)
        text = wd.wait_for_text(fresh, MARKER, timeout=wd.scaled(8.0)) or ""
        journey.check(text.rstrip("\n").endswith(MARKER), f"Return did not open the new vault's hit: {text!r}")
        changed = [rel for rel, body in w.notes().items() if MARKER in body]
        journey.check(not changed, f"notes of the closed vault changed: {changed}")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-6000:]}")
    return journey.finish("a vault switched with the text search open: the search read the new vault and opened its hit")


if __name__ == "__main__":
    sys.exit(main())
