#!/usr/bin/env python3
"""Full-text search and the index file in the real window: starts tavrik on a copy of a fixture
vault with notes of its own under a virtual X server, searches the notes' text from the palette
(Ctrl+Shift+F) for a word only one note holds and opens that hit with Return, types a new tag
into it and saves. Another program then writes a new word into a second note while the window
is open: a search for that word opens that note. The vault holds 1,500 more notes, so that the
first search keeps most of their texts as it reads them and the corpus is made from those: a
word in one of them is found and opened too, and so is the last word another program wrote,
several times a second through the first searches, into another. The vault's folder moved
away, a search still answers from the texts it read and makes no folder again; put back, the
window takes it back. Once the window is closed, the vault's index file in the configuration
home names the note and the tag typed just before quitting, and the search's texts left
nothing else there.

    journey_text_search.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import glob
import os
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

WORD = "quixotically"
OUTSIDE_WORD = "okapilike"
TAG = " #typedbeforequit"
NOTES = {
    "Search/Harbour lights.md": f"# Harbour lights\n\nThe lamps burn {WORD} over the quay.\n",
    "Search/Harbour walls.md": "# Harbour walls\n\nStones and the tide.\n",
    "Search/Orchard.md": "# Orchard\n\nApples, pears, a harbour in the distance.\n",
}


BULK = 1500
BULK_WORD = "marigold"
WRITTEN = "Bulk/n1300.md"
LAST_WRITTEN_WORD = "peregrine"


def prepare(w):
    os.makedirs(w.path("Search"), exist_ok=True)
    for rel, text in NOTES.items():
        with open(w.path(rel), "w", encoding="utf-8") as f:
            f.write(text)
    os.makedirs(w.path("Bulk"), exist_ok=True)
    for i in range(BULK):
        with open(w.path(f"Bulk/n{i}.md"), "w", encoding="utf-8") as f:
            f.write(f"# n{i}\n\nBulk note {i}{' with a ' + BULK_WORD if i == 1400 else ''}.\n")


class Writer:
    """Another program rewriting a note five times a second until stopped, the last time with
    LAST_WRITTEN_WORD."""

    def __init__(self, path):
        self.path, self.stop, self.thread = path, threading.Event(), threading.Thread(target=self.run)

    def run(self):
        n = 0
        while not self.stop.wait(0.2):
            n += 1
            with open(self.path, "w", encoding="utf-8") as f:
                f.write(f"# Written\n\nRewritten {n} times.\n")

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()
        with open(self.path, "w", encoding="utf-8") as f:
            f.write(f"# Written\n\nLast written with a {LAST_WRITTEN_WORD}.\n")


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_text_search")
    # Every frame is logged with its parts (TAVRIK_PERF=0): the search waits on them.
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=prepare, env={"TAVRIK_PERF": "0"})
    if not w:
        return journey.finish("")
    with w:
        w.settled()

        def search_and_open(word, marker):
            """Searches the word from the palette and, once the window has read the notes for it
            (the frame log names the corpus taken in after each reading), opens the first hit with
            Return; the note opened."""
            mark = len(w.stderr_text())
            w.chord("Escape", 0.2)
            w.chord("ctrl+shift+f", 0.5)
            w.chord("ctrl+a", 0.1)
            w.type_text("/" + word, 0.05)
            read = wd.wait_for(lambda: "refresh_corpus: taken in" in w.stderr_text()[mark:], wd.scaled(20.0))
            journey.check(bool(read), f"the notes were never read for the search of {word!r}")
            w.wait_frames(3, timeout=2.0)
            w.chord("Return", 0.8)
            return w.note_in_front(marker, timeout=6.0)

        with Writer(w.path(WRITTEN)):
            opened = search_and_open(WORD, TAG)
            journey.check(opened == "Search/Harbour lights.md", f"the search's hit opened {opened!r}")
            # A word in a note whose text the first search kept as it read it.
            bulk = search_and_open(BULK_WORD, " #bulk")
            journey.check(bulk == "Bulk/n1400.md", f"the search for a word in a bulk note opened {bulk!r}")
        # The other program's last write is what the search finds.
        written = search_and_open(LAST_WRITTEN_WORD, " #written")
        journey.check(written == WRITTEN, f"the search for the word written last opened {written!r}")

        # Another program writes into a note the search has read: the new word is found there
        # once the window has seen the change.
        with open(w.path("Search/Orchard.md"), "a", encoding="utf-8") as f:
            f.write(f"\nAn {OUTSIDE_WORD} shape under the trees.\n")
        found = search_and_open(OUTSIDE_WORD, " #outside")
        journey.check(found == "Search/Orchard.md",
                      f"a search for the word another program wrote opened {found!r}")
        # Another program moves the vault's folder away while the search holds its texts: the
        # window says the folder is gone, a search there ends nothing and makes no folder again,
        # and with the folder put back the window goes on to quit as before.
        away = w.vault + " away"
        os.rename(w.vault, away)
        told = wd.wait_for(lambda: "The vault's folder is gone" in w.log_text(), wd.scaled(10.0), 0.2)
        journey.check(told, "no notice said the vault's folder is gone")
        w.chord("Escape", 0.2)
        w.chord("ctrl+shift+f", 0.5)
        w.chord("ctrl+a", 0.1)
        w.type_text("/" + WORD, 0.05)
        w.wait_frames(10, timeout=wd.scaled(5.0))
        w.screenshot(png_out.replace(".png", "_gone.png"))
        journey.check(w.running(), "the window ended on a search in a vault whose folder is gone")
        journey.check(not os.path.exists(w.vault), "the vault's folder was made again by a search")
        w.chord("Escape", 0.2)
        os.rename(away, w.vault)
        back = wd.wait_for(lambda: "The vault's folder is back" in w.log_text(), wd.scaled(15.0), 0.2)
        journey.check(back, "the window never saw the vault's folder back")
        w.settled()
        w.screenshot(png_out)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
        files = glob.glob(os.path.join(w.config, "tavrik", "indexes", "*.tdx"))
        journey.check(len(files) == 1, f"the index files in the configuration home: {files}")
        data = b"".join(open(f, "rb").read() for f in files)
        journey.check(b"Harbour lights.md" in data, "the index file does not name the note")
        journey.check(TAG.strip().lstrip("#").encode() in data, "the tag typed before quitting is not in the index file")
        left = sorted(os.listdir(os.path.join(w.config, "tavrik", "indexes")))
        journey.check(all(name.endswith(".tdx") for name in left), f"the indexes folder holds {left}")
    return journey.finish("a text search opened its one hit and then a word another program wrote, and the index "
                          "written at quit holds the tag typed last")


if __name__ == "__main__":
    sys.exit(main())
