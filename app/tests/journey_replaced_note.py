#!/usr/bin/env python3
"""Another program puts something no save may write over in the open note's place while it holds
unsaved typing: for each of a folder, a 2 GB sparse file and a pipe, starts tavrik on a copy of a
fixture vault under a virtual X server, types into the open note, replaces the note's file, and
presses Ctrl+S. The thing put there stays as it was, the typing is in "Welcome (this computer's
copy).md" beside it, and a notice says so, once.

    journey_replaced_note.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

TYPED = " typed before the note was replaced"
COPY = "Welcome (this computer's copy).md"
HEADING = "Replaced by another program"


def put_folder(path):
    os.remove(path)
    os.mkdir(path)
    with open(os.path.join(path, "inside.txt"), "w", encoding="utf-8") as f:
        f.write("the other program's")


def folder_stays(path):
    return os.path.isdir(path) and not os.path.islink(path) and \
        wd.read_text(os.path.join(path, "inside.txt")) == "the other program's"


def put_sparse(path):
    os.remove(path)
    with open(path, "wb") as f:
        f.write(b"the other program's head")
        f.truncate(2 << 30)


def sparse_stays(path):
    st = os.lstat(path)
    return stat.S_ISREG(st.st_mode) and st.st_size == 2 << 30


def put_pipe(path):
    os.remove(path)
    os.mkfifo(path)


def pipe_stays(path):
    return stat.S_ISFIFO(os.lstat(path).st_mode)


KINDS = [("a folder", put_folder, folder_stays), ("a 2 GB sparse file", put_sparse, sparse_stays),
         ("a pipe", put_pipe, pipe_stays)]


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_replaced_note")
    for n, (kind, put, stays) in enumerate(KINDS):
        # No autosave during the run: the save is the Ctrl+S pressed.
        w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "600"})
        if not w:
            return journey.finish("")
        with w:
            welcome = w.path("Welcome.md")
            original = wd.read_text(welcome)
            w.settled()
            w.click(int(w.width * 0.6), int(w.height * 0.8))
            w.chord("ctrl+End", 0.1)
            w.type_text(TYPED, 0.02)
            put(welcome)
            w.chord("ctrl+s", 0.3)
            copy = w.path(COPY)
            saved = wd.wait_for_text(copy, TYPED.strip(), 15.0) or ""
            journey.check(TYPED in saved, f"{kind}: the typing is not beside the note: {saved!r}")
            for line in original.splitlines():
                journey.check(line in saved, f"{kind}: the copy lost the line {line!r}: {saved!r}")
            journey.check(stays(welcome), f"{kind}: what the other program put there was changed")
            told = wd.wait_for(lambda: HEADING in w.log_text(), 10.0, 0.2)
            journey.check(told, f"{kind}: no notice said the note was replaced")
            # Typing on goes into the copy; nothing more is said.
            w.type_text(" more", 0.02)
            w.chord("ctrl+s", 0.3)
            journey.check(wd.wait_for_text(copy, TYPED.strip() + " more", 10.0) is not None,
                          f"{kind}: typing after the save didn't go into the copy")
            journey.check(w.log_text().count(HEADING) == 1, f"{kind}: the person was told more than once")
            journey.check(stays(welcome), f"{kind}: a second save changed what the other program put there")
            shot = w.settled()
            if n == 0:
                w.screenshot(png_out)
            else:
                shot.save(png_out.replace(".png", f"_{n}.png"))
            status = w.close()
            journey.check(status == 0, f"{kind}: exit status {status}: {w.stderr_text()[-3000:]}")
            if journey.failures:
                print(w.log_text()[-3000:], file=sys.stderr)
    return journey.finish("a note replaced under typing by a folder, a huge file or a pipe: both kept, told once")


if __name__ == "__main__":
    sys.exit(main())
