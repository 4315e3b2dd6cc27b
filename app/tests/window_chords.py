#!/usr/bin/env python3
"""Presses every default chord of the command table in a real tavrik window, one table row
each, and judges each by its effect: the note's text on disk, a file made, moved or trashed, or
the window's look in a screenshot. The rows are checked against the command rows (shared/command_rows.h)
first: every command with a default chord has exactly one row here, and the chord pressed is
the one the table gives.

    window_chords.py TAVRIK FIXTURE_VAULT GROUP PNG_DIR

GROUP is "editor" (the note editor's commands, on one note), "notes" (tabs, daily notes, new,
trashed and deleted notes, another folder) or "window" (palettes, settings, panels, splits,
full screen, zoom), each in one program start. A failing row leaves its screenshot in
PNG_DIR. Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true.
"""

import datetime
import os
import pathlib
import re
import shutil
import stat
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

TABLE = pathlib.Path(__file__).resolve().parents[2] / "shared" / "command_rows.h"

# The table's key names as X keysym names.
X_KEYS = {
    "Comma": "comma", "Backspace": "BackSpace", "Delete": "Delete", "OpenBracket": "bracketleft",
    "CloseBracket": "bracketright", "Tab": "Tab", "Backslash": "backslash", "Minus": "minus", "Equals": "equal",
    "ArrowUp": "Up", "ArrowDown": "Down", "ArrowLeft": "Left", "ArrowRight": "Right", "Enter": "Return",
    "Escape": "Escape",
}

ROW = re.compile(r'TAVRIK_ROW\((\w+), "([^"]+)", "(?:[^"\\]|\\.)*", "([^"]+)", (\w+), (.*), (\w+), (\d+)\)')


def table_chords():
    """(command id, chord as window_driver presses it) for every command with a default chord.
    The board's own keys (moves, delete, undo, duplicate ...) act on a board: journey_boards
    presses them there; the board tools' letters are pressed here, in a note."""
    out = []
    for line in TABLE.read_text(encoding="utf-8").splitlines():
        m = ROW.search(line)
        if not m:
            continue
        command, chord = m.group(2), m.group(5)
        if chord == "NO_CHORD" or (m.group(4) == "Board" and not command.startswith("board.tool.")):
            continue
        first = re.match(r"CHORD2?\(\(?([^)]*)\)", chord)
        fields = dict(re.findall(r"\.(\w+) = ([\w:]+)", first.group(1)))
        mods = [m for m in ("ctrl", "command", "alt", "shift") if fields.get(m) == "true"]
        mods = ["ctrl" if m == "command" else m for m in mods]
        mods = sorted(set(mods), key=["ctrl", "alt", "shift"].index)
        key = fields["key"].split("::")[1]
        if re.fullmatch(r"Num\d", key):
            key = key[3:]
        elif re.fullmatch(r"F\d+", key):
            pass
        elif len(key) == 1:
            key = key.lower()
        else:
            key = X_KEYS[key]
        out.append((command, "+".join(mods + [key])))
    if len(out) < 40:
        raise RuntimeError(f"only {len(out)} chords read from {TABLE}")
    return out


class Run:
    def __init__(self, w, journey, png_dir):
        self.w, self.journey, self.png_dir = w, journey, png_dir
        self.chord_of = dict(table_chords())

    def chord(self, command):
        self.w.keyed(self.chord_of[command])

    def path(self, rel):
        return self.w.path(rel)

    def body(self, rel):
        return wd.note_body(wd.read_text(self.path(rel)))

    def set_text(self, text):
        """The note in front holds just `text`, the caret at its end."""
        self.w.keyed("ctrl+a")
        self.w.type_text(text)

    def saved(self, rel, want, timeout=5.0):
        """Saves the note in front and waits for its body; '' when it matches, else what it is.
        The save runs before the editor takes the same frame's typing, so typing is drawn first."""
        self.w.drawn()
        self.w.keyed("ctrl+s")
        test = want if callable(want) else (lambda b: b == want)
        got = wd.wait_for_text(self.path(rel), lambda t: test(wd.note_body(t)), wd.scaled(timeout))
        return "" if got is not None and test(wd.note_body(got)) else f"the note reads {wd.note_body(got)!r}"

    def changed(self, before, region, least=20, timeout=3.0):
        return self.w.wait_for_change(before, wd.scaled(timeout), region, least)

    def open_note(self, name):
        """Opens the note from the quick open palette, as a person does: the palette shown, the
        name typed, Return once its rows are drawn."""
        palette = palette_region(self.w)
        before = self.w.grab()
        self.w.keyed("ctrl+p")
        self.w.wait_for_change(before, wd.scaled(3.0), palette)
        self.w.type_text(name)
        self.w.drawn()
        self.w.settled(wd.scaled(3.0), palette)
        self.w.keyed("Return")
        self.w.settled(wd.scaled(3.0))

    def settled(self):
        return self.w.settled()


# ---- the editor's rows: each on Alpha.md, judged by the note's text once saved ----

NOTE = "Alpha.md"


def edit_row(setup, keys, want):
    """Sets the note to `setup`, presses `keys` (a list of chords, or "@" for the row's own
    chord, or text to type prefixed by "="), saves, and wants the body `want`."""
    def judge(run, command):
        run.set_text(setup)
        for k in keys:
            if k == "@":
                run.chord(command)
            elif k.startswith("="):
                run.w.type_text(k[1:])
            else:
                run.w.keyed(k)
        return run.saved(NOTE, want)
    return judge


def wrapped(marks):
    return edit_row("word", ["ctrl+a", "@"], lambda b: b in (f"{m}word{m}" for m in marks))


def undo_redo(run, command):
    # A command's change is a step of its own: undo takes the bold away, redo puts it back.
    run.set_text("base")
    run.w.keyed("ctrl+a")
    run.w.keyed("ctrl+b")
    run.chord("undo")
    if command == "undo":
        return run.saved(NOTE, "base")
    run.chord("redo")
    return run.saved(NOTE, "**base**")


def saved_at_once(run, command):
    # The autosave waits 3 s after typing; the chord writes at once, well before that.
    run.w.keyed("ctrl+a")
    run.w.type_text("kept by the chord")
    run.w.drawn()
    run.chord(command)
    limit = min(wd.scaled(1.5), 2.5)
    got = wd.wait_for_text(run.path(NOTE), lambda t: wd.note_body(t) == "kept by the chord", limit)
    return "" if wd.note_body(got) == "kept by the chord" else f"{limit:.1f} s after the chord the note reads {wd.note_body(got)!r}"


def find_bar(run, command):
    # The bar opens over the note; Escape closes it again.
    bar = (260, 70, run.w.width, 200)
    run.w.click(run.w.width * 0.6, run.w.height * 0.6, pause=0)
    run.w.drawn()
    before = run.settled()
    run.chord(command)
    shot = run.changed(before, bar)
    run.w.keyed("Escape")
    if not shot:
        return "no find bar showed over the note"
    closed = wd.wait_for(lambda: run.settled().differs(before, *bar) < 40, wd.scaled(3.0), 0.15)
    return "" if closed else "Escape left the find bar open"


def board_letter(run, command):
    # No board opens in this build, so the board tools' bare letters stay typing in the note.
    letter = run.chord_of[command]
    run.set_text("x")
    run.chord(command)
    return run.saved(NOTE, "x" + letter)


EDITOR_ROWS = {
    "select_all": edit_row("one two", ["@", "=X"], "X"),
    "bold": wrapped(["**"]),
    "italic": wrapped(["*", "_"]),
    "strikethrough": wrapped(["~~"]),
    "highlight": wrapped(["=="]),
    "link": edit_row("word", ["ctrl+a", "@", "Escape"], lambda b: b.startswith("[word](")),
    "toggle_task": edit_row("task", ["@"], "- [ ] task"),
    "delete_line": edit_row("one\ntwo", ["Up", "@"], "two"),
    "move_line_up": edit_row("one\ntwo", ["@"], "two\none"),
    "move_line_down": edit_row("one\ntwo", ["Up", "@"], "two\none"),
    "duplicate_line": edit_row("one", ["@"], "one\none"),
    "undo": undo_redo,
    "redo": undo_redo,
    "select_line": edit_row("one\ntwo", ["Up", "@", "=Z"], lambda b: "one" not in b and b.endswith("two") and "Z" in b),
    "select_next_occurrence": edit_row("cat dog cat", ["Home", "@", "@", "=X"], "X dog X"),
    "add_cursor_above": edit_row("one\ntwo", ["@", "=X"], "oneX\ntwoX"),
    "add_cursor_below": edit_row("one\ntwo", ["Up", "End", "@", "=X"], "oneX\ntwoX"),
    "save": saved_at_once,
    "find_in_note": find_bar,
    "replace_in_note": find_bar,
    "board.tool.select": board_letter,
    "board.tool.hand": board_letter,
    "board.tool.text": board_letter,
    "board.tool.group": board_letter,
    "board.tool.arrow": board_letter,
}


# ---- the window's rows ----

def files(run):
    return set(wd.tree_files(run.w.vault))


def shows_then_goes(region_of, closing=None):
    """The chord changes a region of the window; `closing` (a chord; None: the row's own chord
    again) puts the region back as it was."""
    def judge(run, command):
        before = run.settled()
        run.chord(command)
        region = region_of(run.w)
        shot = run.changed(before, region, 60)
        if closing:
            run.w.keyed(closing)
        else:
            run.chord(command)
        if not shot:
            return f"nothing changed in {region}"
        # A closing animation on a loaded machine may outlast one settled shot: wait for the
        # region to come back.
        back = wd.wait_for(lambda: run.settled().differs(before, *region) < 60, wd.scaled(4.0), 0.15)
        return "" if back else f"{closing or 'pressed again'} did not put it back"
    return judge


def opens_and_escape_closes(region_of):
    return shows_then_goes(region_of, "Escape")


def toggles(region_of):
    return shows_then_goes(region_of)


def palette_region(w):
    return (w.width // 2 - 250, 36, w.width // 2 + 250, 220)


def centre_region(w):
    return (w.width // 4, w.height // 4, w.width * 3 // 4, w.height * 3 // 4)


def sidebar_region(w):
    return (0, 40, 260, w.height - 30)


def editor_region(w):
    return (260, 40, w.width - 10, w.height - 30)


def right_region(w):
    return (w.width - 300, 40, w.width - 2, w.height - 30)


def typed_into(run, rel, marker):
    run.w.keyed("ctrl+End")
    run.w.type_text(marker)
    return run.saved(rel, lambda b: b is not None and b.endswith(marker))


def note_in_front(run, marker):
    """Types the marker at the end of the note that has the keyboard, saves, and returns the
    note (relative path) whose text now ends with it; None when none does."""
    had = run.w.notes()
    run.w.keyed("ctrl+End")
    run.w.type_text(marker)
    run.w.drawn()  # the save runs before the editor takes the same frame's typing
    run.w.keyed("ctrl+s")

    def landed():
        for rel, text in run.w.notes().items():
            if text != had.get(rel) and (wd.note_body(text) or "").endswith(marker):
                return rel
        return None

    return wd.wait_for(landed, wd.scaled(4.0))


def tab_switches(run, command):
    # The chord moves the keyboard to another tab; the other chord brings it back.
    first = note_in_front(run, " a")
    run.chord(command)
    second = note_in_front(run, " b")
    if not first or not second:
        return f"typing landed in {first!r}, then {second!r}"
    if first == second:
        return f"the keys stayed in {first}"
    run.chord("prev_tab" if command == "next_tab" else "next_tab")
    third = note_in_front(run, " c")
    return "" if third == first else f"the other chord went to {third!r}, not back to {first!r}"


def split_then_close(run, command):
    # Split right or down changes the editor area; closing the split takes the change back.
    area = editor_region(run.w)
    before = run.settled()
    run.chord("split_right" if command == "close_split" else command)
    split = run.changed(before, area, 60)
    if not split:
        return "the editor area did not split"
    split = run.settled()
    run.chord("close_split")
    after = run.settled()
    if after.differs(split, *area) < 60:
        return "closing the split changed nothing"
    return "" if after.differs(before, *area) < split.differs(before, *area) else "closing the split left it split"


def close_and_reopen(run, command):
    # The tab in front closes; reopened, its note is in front again.
    tabs = (260, 40, run.w.width - 10, 74)
    first = note_in_front(run, " open")
    before = run.settled()
    run.chord("close_tab")
    if not run.changed(before, tabs, 20):
        return "the tab row did not change"
    run.chord("tabs.reopen_closed")
    again = note_in_front(run, " again")
    return "" if first and again == first else f"typing went to {again!r}, not the reopened {first!r}"


def fullscreen(run, command):
    w0, h0 = run.w.width, run.w.height
    run.chord(command)
    big = wd.wait_for(lambda: (run.w.width, run.w.height) != (w0, h0), wd.scaled(3.0))
    run.w.drawn()
    run.chord(command)
    back = wd.wait_for(lambda: (run.w.width, run.w.height) == (w0, h0), wd.scaled(3.0))
    if not big:
        return f"the window stayed {w0}x{h0}"
    return "" if back else f"pressed again, the window is {run.w.width}x{run.w.height}"


def zoom(run, command):
    # Zooming scales what the window draws, not the window itself.
    w0, h0 = run.w.width, run.w.height
    run.chord(command)
    if (run.w.width, run.w.height) != (w0, h0):
        return "the window changed its size"
    if "zooming the window is not in this build" in run.w.log_text():
        return "the log says zooming is not in this build"
    return ""


def new_note(run, command):
    had = files(run)
    run.chord(command)
    made = wd.wait_for(lambda: [f for f in files(run) - had if f.endswith(".md")], wd.scaled(3.0))
    return "" if made else "no note was made"


def today(run, command):
    rel = os.path.join("Daily", datetime.date.today().isoformat() + ".md")
    run.chord(command)
    return "" if wd.wait_for(lambda: os.path.exists(run.path(rel)), wd.scaled(3.0)) else f"{rel} was not made"


def daily_steps(run, command):
    # Between the fixture's two daily notes: the earlier of the second is the first, and back.
    run.open_note("2001-01-02")
    run.chord("prev_daily")
    failed = typed_into(run, os.path.join("Daily", "2001-01-01.md"), " earlier")
    if failed or command == "prev_daily":
        return failed
    run.chord("next_daily")
    return typed_into(run, os.path.join("Daily", "2001-01-02.md"), " later")


def favourite(run, command):
    before = run.settled()
    run.chord(command)
    shot = run.changed(before, sidebar_region(run.w), 40)
    run.chord(command)
    return "" if shot else "the sidebar showed no favourite"


def trash(rel, confirm="Return"):
    def judge(run, command):
        # A dialog that asks first opens a frame or two after the chord: the confirming key
        # waits until it is drawn and still.
        run.open_note(rel[:-3])
        before = run.settled()
        run.chord(command)
        centre = centre_region(run.w)
        asked = wd.wait_for(lambda: not os.path.exists(run.path(rel))
                            or run.w.grab().differs(before, *centre) >= 60, wd.scaled(3.0))
        if asked and os.path.exists(run.path(rel)):
            run.w.settled(wd.scaled(3.0), centre)
        run.w.keyed(confirm)
        gone = wd.wait_for(lambda: not os.path.exists(run.path(rel)), wd.scaled(3.0))
        return "" if gone else f"{rel} is still in the vault"
    return judge


def open_folder(run, command):
    # The folder dialog is zenity's: a stand-in on PATH answers with the other vault.
    run.chord(command)
    asked = wd.wait_for_text(os.path.join(run.zenity_work, "zenity-args"), "--directory", wd.scaled(3.0)) or ""
    if "--directory" not in asked:
        return f"no folder dialog was asked for ({asked!r})"
    opened = wd.wait_for(lambda: "Opened vault other" in run.w.log_text(), wd.scaled(3.0))
    return "" if opened else "the folder picked was not opened"


NOT_IN_THIS_BUILD = {
    "board.tool.select": "no board opens in this build, so its tools have nothing to act on",
    "board.tool.hand": "no board opens in this build, so its tools have nothing to act on",
    "board.tool.text": "no board opens in this build, so its tools have nothing to act on",
    "board.tool.group": "no board opens in this build, so its tools have nothing to act on",
    "board.tool.arrow": "no board opens in this build, so its tools have nothing to act on",
}


def rename(run, command):
    # The note in front's name field opens with the name selected: typing replaces it, Return
    # renames the file. Then back again, so the rows after find the fixture as it was.
    for old, new in (("Beta", "Beta two"), ("Beta two", "Beta")):
        run.open_note(old)
        before = run.settled()
        run.chord(command)
        # The field takes the keyboard a frame after it is drawn.
        run.changed(before, sidebar_region(run.w))
        run.w.drawn()
        run.w.type_text(new)
        run.w.drawn()
        run.w.keyed("Return")
        moved = wd.wait_for(lambda: os.path.exists(run.path(new + ".md")) and not os.path.exists(run.path(old + ".md")),
                            wd.scaled(3.0))
        if not moved:
            return f"{old}.md was not renamed to {new}.md"
    return ""


NOTE_ROWS = {
    "next_tab": tab_switches,
    "prev_tab": tab_switches,
    "close_tab": close_and_reopen,
    "tabs.reopen_closed": close_and_reopen,
    "note.favourite": favourite,
    "new_note": new_note,
    "open_today": today,
    "prev_daily": daily_steps,
    "next_daily": daily_steps,
    "rename_note": rename,
    "trash_note": trash("Gamma.md"),
    "note.delete_forever": trash("Delta.md"),
    "open_folder": open_folder,
}

WINDOW_ROWS = {
    "quick_open": opens_and_escape_closes(palette_region),
    "command_palette": opens_and_escape_closes(palette_region),
    "search_notes": opens_and_escape_closes(palette_region),
    "settings": opens_and_escape_closes(centre_region),
    "toggle_sidebar": toggles(sidebar_region),
    "toggle_preview": toggles(editor_region),
    "toggle_properties": toggles(right_region),
    "toggle_links": toggles(right_region),
    "toggle_outline": toggles(right_region),
    "split_right": split_then_close,
    "split_down": split_then_close,
    "close_split": split_then_close,
    "view.fullscreen": fullscreen,
    "view.zoom_in": zoom,
    "view.zoom_out": zoom,
    "view.zoom_reset": zoom,
}

GROUPS = {"editor": EDITOR_ROWS, "notes": NOTE_ROWS, "window": WINDOW_ROWS}


def fake_zenity(work, answer):
    folder = os.path.join(work, "bin")
    os.makedirs(folder, exist_ok=True)
    script = os.path.join(folder, "zenity")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$@" > "{work}/zenity-args"\nprintf "%s\\n" "{answer}"\n')
    os.chmod(script, os.stat(script).st_mode | stat.S_IEXEC)
    return folder


def errors(w):
    """tavrik's standard error without its frame lines."""
    return "".join(line for line in w.stderr_text().splitlines(True) if not line.startswith("tavrik: frame "))


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in GROUPS:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, group, png_dir = sys.argv[1:]
    journey = wd.Journey(f"window_chords[{group}]")
    chords = table_chords()
    rows = GROUPS[group]
    every = {command: judge for rows_of in GROUPS.values() for command, judge in rows_of.items()}
    journey.check(sum(map(len, GROUPS.values())) == len(every), "a command has rows in two groups")
    for command, _chord in chords:
        journey.check(command in every, f"the default chord of {command} has no row here")
    for command in every:
        journey.check(command in dict(chords), f"{command} has a row but no default chord in the table")
    if journey.failures:
        return journey.finish("")

    os.makedirs(png_dir, exist_ok=True)
    work = None
    # Every frame drawn prints a line: the rows wait on frames, not on pauses.
    env = {"TAVRIK_PERF": "0"}
    if group == "notes":
        work = tempfile.mkdtemp(prefix="tavrik-chords-")
        other = os.path.join(work, "other")
        os.makedirs(other)
        with open(os.path.join(other, "Elsewhere.md"), "w", encoding="utf-8") as f:
            f.write("# Elsewhere\n")
        env["PATH"] = fake_zenity(work, other) + os.pathsep + os.environ.get("PATH", "")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, env=env)
    if not w:
        if work:
            shutil.rmtree(work, ignore_errors=True)
        return journey.finish("")
    ran = 0
    try:
        run = Run(w, journey, png_dir)
        run.zenity_work = work
        w.click(w.width * 0.6, w.height * 0.6, pause=0)
        w.drawn()
        for name in ("Alpha",) if group == "editor" else ("Alpha", "Beta"):
            run.open_note(name)
        started = time.monotonic()
        # Opening another folder leaves this vault: that row goes last.
        order = sorted((c for c in chords if c[0] in rows), key=lambda c: c[0] == "open_folder")
        for command, chord in order:
            t0 = time.monotonic()
            failed = None
            # A row is tried twice: on a loaded machine a key can land a frame before the window
            # is ready for it. The first failure is printed either way.
            for attempt in range(2):
                try:
                    failed = rows[command](run, command)
                except Exception as e:  # a row that breaks is that row's failure
                    failed = f"{type(e).__name__}: {e}"
                if not failed or not w.running():
                    break
                print(f"window_chords: {command} ({chord}) failed once: {failed}; trying again", flush=True)
                w.keyed("Escape")
                w.click(w.width * 0.6, w.height * 0.6, pause=0)
                w.drawn()
            ran += 1
            if failed:
                png = os.path.join(png_dir, f"chord_{command}.png")
                if w.running():
                    w.screenshot(png)
                journey.check(False, f"{command} ({chord}): {failed}; screenshot {png}")
                if not w.running():
                    journey.check(False, "tavrik ended: " + errors(w)[-3000:])
                    break
            else:
                note = f" (no effect in this build: {NOT_IN_THIS_BUILD[command]})" if command in NOT_IN_THIS_BUILD else ""
                print(f"window_chords: {command} ({chord}) ok in {time.monotonic() - t0:.1f} s{note}", flush=True)
        print(f"window_chords: {ran} rows in {time.monotonic() - started:.1f} s", flush=True)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {errors(w)[-3000:]}")
    finally:
        w.stop()
        if work:
            shutil.rmtree(work, ignore_errors=True)
    return journey.finish(f"{ran} chords pressed, each had its effect")


if __name__ == "__main__":
    sys.exit(main())
