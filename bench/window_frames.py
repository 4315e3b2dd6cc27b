#!/usr/bin/env python3
"""The frames a person waits on, measured in the real window: the Release tavrik under Xvfb,
driven through XTEST (app/tests/window_driver.py) on generated vaults, its per-frame log
(TAVRIK_PERF=0: one "tavrik: frame N ms, ..." line on stderr per frame) cut into the steps
below. Each step gives the median, the 95th percentile and the slowest of its UI frames.

    window_frames.py TAVRIK [--keep DIR] [--steps REGEX] [--million]

The generated vaults are kept in DIR (made once; --keep, default build/bench/window-vaults); the
large ones hold notes of 1-4 KB of mixed Markdown, their make-up in bench/realistic_vault.py.
The 1,000,000-note start runs only with --million (the vault is 3.4 GB). The warm start quits
the 100,000-note window and starts it again on the same vault; its step carries the time from
the launch until the first frame, which shows the vault's notes, is drawn (to_content_s). A
start's steps count the frames after that first one, whose whole frame goes to the time to
content (first_frame_drawn_ms).
Prints one JSON object: {step: {"frames": [ms, ...], "drawn": [ms, ...], "goal_ms": float, "what":
text, ...}}; a step with "goal_of": "p95" is held to its 95th percentile, the others to their
slowest frame. "frames" are the update's times; "drawn" the UI thread's whole frames (update, the
ImGui render and the GL calls: what delays the next frame), each frame's line giving the one
before it, and both are held to the step's goal. A group of steps that failed is an entry
{"failed": text} under the group's name; the groups after it still run.
"""
import argparse
import json
import os
import pathlib
import random
import re
import shutil
import subprocess
import sys
import time

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "app" / "tests"))
import window_driver as wd  # noqa: E402
import realistic_vault  # noqa: E402

FRAME = re.compile(r"^tavrik: frame ([0-9.]+) ms.*$", re.M)
DRAWN = re.compile(r"\(the frame before, drawn: ([0-9.]+) ms\)")
HEAP = re.compile(r"allocations, heap ([0-9.]+) MB")
STARTED = re.compile(r"^tavrik: started: (.*launch to first frame ([0-9.]+) ms.*)$", re.M)
SETTLE_S = 8.0
# The first frame's line ("started: ...; heap X MB (most Y MB)") and the heap's most in any line.
STARTED_HEAP = re.compile(r"; heap ([0-9.]+) MB \(most ([0-9.]+) MB\)")
MOST = re.compile(r"heap [0-9.]+ MB \(most ([0-9.]+) MB\)")
# The work after a warm start's content ends within this, then the window is idle (% of one
# processor).
DONE_GOAL_S = 10.0
IDLE_CPU_GOAL = 3.0
SETTINGS = {"welcome_seen": "true", "autosave_delay": "1"}
WORDS = ("river stone garden lamp paper window orbit maple quiet signal harbor amber field "
         "copper meadow lantern thread pebble cloud ember winter summit velvet compass").split()


# Generated inputs.

def make_vault(folder, count, folders=100):
    """The large vaults: notes of 1-4 KB of mixed Markdown (their make-up: bench/realistic_vault.py)."""
    return realistic_vault.make_vault(folder, count, folders)


def megabyte_note(rng):
    """About 1 MB under many headings, with a marker line three quarters down."""
    parts, size, section = [], 0, 0
    while size < 1_000_000:
        words = " ".join(rng.choice(WORDS) for _ in range(14))
        piece = f"## Section {section}\n\n{words}\n{words}\n\n- {words}\n\n"
        if section == 1500:
            piece += "three quarters mark\n\n"
        parts.append(piece)
        size += len(piece)
        section += 1
    return "".join(parts)


def board_text(cards):
    nodes, edges = [], []
    for i in range(cards):
        nodes.append({"id": f"c{i}", "type": "text", "text": f"Card {i}", "x": (i % 100) * 300,
                      "y": (i // 100) * 200, "width": 260, "height": 140})
        if i:
            edges.append({"id": f"e{i}", "fromNode": f"c{i - 1}", "toNode": f"c{i}"})
    return json.dumps({"nodes": nodes, "edges": edges})


def drawing_text(elements):
    out = []
    for i in range(elements):
        out.append({"id": f"r{i}", "type": "rectangle", "x": (i % 100) * 12, "y": (i // 100) * 8, "width": 10,
                    "height": 6, "angle": 0, "strokeColor": "#1e1e1e", "backgroundColor": "transparent",
                    "fillStyle": "solid", "strokeWidth": 1, "strokeStyle": "solid", "roughness": 0, "opacity": 100,
                    "seed": i + 1, "roundness": None, "boundElements": None, "version": 1, "versionNonce": i,
                    "updated": 1700000000000, "groupIds": [], "isDeleted": False, "locked": False, "link": None,
                    "frameId": None})
    return json.dumps({"type": "excalidraw", "version": 2, "source": "tavrik", "elements": out,
                       "appState": {}, "files": {}})


def nested_groups_text(groups):
    nodes = []
    for i in range(groups):
        side = (groups - i) * 40 + 400
        nodes.append({"id": f"g{i}", "type": "group", "label": f"Group {i}", "x": i * 20, "y": i * 20,
                      "width": side, "height": side})
    return json.dumps({"nodes": nodes, "edges": []})


def make_boards_vault(folder):
    """A board of 200,000 cards and one of 1,000 groups each inside the one before."""
    if (folder / ".complete").exists():
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    (folder / "Huge board.canvas").write_text(board_text(200_000), encoding="utf-8")
    (folder / "Nested groups.canvas").write_text(nested_groups_text(1000), encoding="utf-8")
    (folder / ".complete").write_text("")
    return folder


def stacked_groups_text(groups):
    nodes = [{"id": f"g{i}", "type": "group", "label": f"Group {i}", "x": 0, "y": 0, "width": 400, "height": 400}
             for i in range(groups)]
    return json.dumps({"nodes": nodes, "edges": []})


def make_stack_vault(folder):
    """A board of 100,000 groups of one place and size: each lies inside every other."""
    if (folder / ".complete").exists():
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    (folder / "Stacked groups.canvas").write_text(stacked_groups_text(100_000), encoding="utf-8")
    (folder / ".complete").write_text("")
    return folder


def make_documents_vault(folder):
    if (folder / ".complete").exists():
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    rng = random.Random(1)
    (folder / "Big note.md").write_text(megabyte_note(rng), encoding="utf-8")
    (folder / "Big board.canvas").write_text(board_text(5000), encoding="utf-8")
    (folder / "Big drawing.excalidraw").write_text(drawing_text(10000), encoding="utf-8")
    (folder / ".complete").write_text("")
    return folder


# The window.

class Run:
    """One tavrik on a hard-linked copy of a generated vault (its saves replace files whole, so
    the originals are never written)."""

    def __init__(self, tavrik, vault, settings=None, before=None, env=None):
        def prepare(w):
            os.rmdir(w.vault)
            subprocess.run(["cp", "-al", str(vault), w.vault], check=True)
            if before:
                before(w)
        self.w = wd.start(tavrik, None, settings=dict(SETTINGS, **(settings or {})),
                          env=dict({"TAVRIK_PERF": "0"}, **(env or {})), prepare=prepare)
        self.w.tavrik_path = tavrik
        self.mark = 0
        self.lines = []

    def frames_since_mark(self):
        text = self.w.stderr_text()
        found = list(FRAME.finditer(text, self.mark))
        self.mark = len(text)
        frames = [float(m.group(1)) for m in found]
        self.lines = [m.group(0) for m in found]
        return frames

    def drawn(self):
        """The whole frames the lines taken last report (each line gives the frame before its own)."""
        return [float(m.group(1)) for m in map(DRAWN.search, self.lines) if m]

    def start_frames(self):
        """A start's frames after its first, which makes the window, with their whole frames, and
        that first frame's own whole frame (which the second frame's line reports), or None when
        the lines taken do not begin at the start."""
        frames = self.frames_since_mark()
        drawn = self.drawn()
        first = drawn[0] if self.lines and drawn and not DRAWN.search(self.lines[0]) else None
        return frames[1:], drawn[1:] if first is not None else drawn, first

    def start_mark(self):
        self.frames_since_mark()

    def quiet(self, seconds=0.7, timeout=60.0):
        """Waits until no frame has been logged for `seconds` (an idle window still draws about
        once a second)."""
        deadline = time.monotonic() + timeout
        last, size = time.monotonic(), len(self.w.stderr_text())
        while time.monotonic() < deadline:
            time.sleep(0.1)
            now = len(self.w.stderr_text())
            if now != size:
                size, last = now, time.monotonic()
            elif time.monotonic() - last >= seconds:
                return

    def rss_mb(self):
        for line in pathlib.Path(f"/proc/{self.w.app.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
        return None

    def open_quickly(self, name):
        self.w.chord("ctrl+p", 0.5)
        self.w.type_text(name, 0.05)
        time.sleep(1.0)
        self.w.chord("Return", 1.0)
        self.quiet()

    def open_from_sidebar(self, row):
        """Clicks the sidebar's row (0: the first below the "Notes" heading): boards and
        drawings are not among quick open's notes."""
        self.w.click(90, 130 + 28 * row, pause=1.0)
        self.quiet()

    def wheel(self, button, times, x, y):
        self.w.move_to(x, y)
        for _ in range(times):
            wd.xtest.fake_input(self.w.disp, wd.X.ButtonPress, button)
            wd.xtest.fake_input(self.w.disp, wd.X.ButtonRelease, button)
            self.w.disp.sync()
            time.sleep(0.05)

    def relaunch(self, while_closed=None, cpus=None):
        """Quits tavrik (its index file is written as it quits), calls `while_closed`, and starts
        it again on the same vault, configuration and display (pinned to the last `cpus`
        processors this process may use, when given): a warm start. Returns the seconds from the
        launch to the window's first frame, as tavrik measured it."""
        self.w.close(60.0)
        if while_closed:
            while_closed()
        w = self.w
        w._err.close()
        w._err = open(os.path.join(w.work, "stderr.txt"), "wb")
        self.mark = 0
        environ = dict(os.environ, DISPLAY=w.disp.get_display_name(), HOME=w.home, XDG_CONFIG_HOME=w.config,
                       LIBGL_ALWAYS_SOFTWARE="1", TAVRIK_PERF="0")
        environ.pop("APPDATA", None)
        pinned = sorted(os.sched_getaffinity(0))[-cpus:] if cpus else None
        w.app = subprocess.Popen([w.tavrik_path, w.vault], env=environ, stdout=subprocess.DEVNULL, stderr=w._err,
                                 preexec_fn=(lambda: os.sched_setaffinity(0, pinned)) if pinned else None)
        w.win = wd.wait_for(w._shown, 60.0, 0.2)
        if not w.win:
            raise RuntimeError("no tavrik window was drawn on the warm start")
        started = wd.wait_for(lambda: STARTED.search(w.stderr_text()), 60.0, 0.1)
        self.started = started.group(1)[:600] if started else ""
        self.started_heap = STARTED_HEAP.search(started.group(1)) if started else None
        return float(started.group(2)) / 1000.0 if started else None

    def close(self):
        """Closes the window; returns the seconds until it left the screen and until tavrik
        ended."""
        began = time.monotonic()
        self.w.ask_to_close()
        off_screen = None
        while self.w.running() and time.monotonic() - began < 60.0:
            if off_screen is None and not self.w.on_screen():
                off_screen = time.monotonic() - began
            time.sleep(0.02)
        self.w.close(max(1.0, 60.0 - (time.monotonic() - began)))
        ended = time.monotonic() - began
        self.w.stop()
        return {"off_screen_s": round(off_screen if off_screen is not None else ended, 2),
                "ended_s": round(ended, 2)}


# The steps.

def with_first_frame(to_content_s, first_drawn_ms):
    """The time to content with the first frame's own whole frame: tavrik times the launch to
    its first frame's update, and the window shows nothing until that frame is drawn."""
    if to_content_s is None or first_drawn_ms is None:
        return to_content_s
    return to_content_s + first_drawn_ms / 1000.0


def step(run, out, name, frames, goal_ms, what, drawn=None, **extra):
    out[name] = dict(frames=frames, drawn=run.drawn() if drawn is None else drawn, goal_ms=goal_ms, what=what,
                     **extra)
    # The slowest frame's own report line: what it spent its time on.
    if frames:
        slowest = max(frames)
        out[name]["slowest"] = next((line[len("tavrik: "):1500] for line in run.lines
                                     if float(FRAME.match(line).group(1)) == slowest), "")


def make_tags_vault(folder):
    """One folder of 20,000 notes carrying 50,001 tags between them (note I has tags I, I +
    20,000 and I + 40,000 when under 50,001; one tag in ten nested, under 500 groups)."""
    if (folder / ".complete").exists():
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    inbox = folder / "Inbox"
    inbox.mkdir(parents=True)

    def tag(i):
        return f"area{i % 500}/topic{i}" if i % 10 == 0 else f"tag{i}"
    for n in range(20_000):
        tags = " ".join("#" + tag(k) for k in range(n, 50_001, 20_000))
        (inbox / f"Note {n}.md").write_text(f"# Note {n}\n\nA line of text. {tags}\n", encoding="utf-8")
    (folder / ".complete").write_text("")
    return folder


def sidebar_tag_steps(tavrik, vault, out, wanted):
    """The sidebar over 20,000 notes and 50,001 tags: the frames while the first scan lands and
    after it, the sidebar scrolled by the wheel down and back, and a save that brings in a tag."""
    run = Run(tavrik, vault)
    try:
        wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text(), 300.0, 0.5)
        run.quiet(1.0)
        frames, drawn, first_drawn = run.start_frames()
        step(run, out, "sidebar_tags_start", frames, 16.0,
             "a first start on 20,000 notes and 50,001 tags: the frames while the scan lands and after",
             drawn=drawn, first_frame_drawn_ms=first_drawn)
        run.start_mark()
        run.wheel(5, 30, 100, 400)
        run.wheel(4, 30, 100, 400)
        run.quiet()
        step(run, out, "sidebar_tags_scroll", run.frames_since_mark(), 16.0, "the sidebar scrolled down and back")
        run.open_quickly("Note 7")
        run.w.chord("ctrl+End", 0.2)
        run.start_mark()
        run.w.type_text(" #brandnew", 0.05)
        saved = pathlib.Path(run.w.vault) / "Inbox" / "Note 7.md"
        if not wd.wait_for(lambda: "#brandnew" in saved.read_text(encoding="utf-8"), 30.0, 0.2):
            raise RuntimeError(f"the typed tag never reached {saved}")
        run.quiet()
        step(run, out, "sidebar_tags_save", run.frames_since_mark(), 16.0,
             "typing a new tag into a note, and the autosave that brings it into the sidebar")
    finally:
        run.w.stop()


def large_vault_steps(tavrik, vault, count, folders, out, wanted_anywhere):
    label = f"{count // 1000}k"

    def wanted(name):
        # A step is picked by its name or by its name with the vault's size ("warm_start_1000k").
        return wanted_anywhere(name) or wanted_anywhere(f"{name}_{label}")
    run = Run(tavrik, vault)
    # What this window did before its warm start: the settle step says which session it follows.
    session = ["first start"]
    try:
        # The first frame makes the window: the start's own figure is elsewhere. The scan has
        # landed once a frame took its result in.
        wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text(), 300.0, 0.5)
        run.quiet(0.7)
        frames, drawn, first_drawn = run.start_frames()
        if count >= 100_000 and wanted("first_start"):
            step(run, out, f"first_start_{label}", frames, 16.0, "a first start: the frames while the scan lands",
                 drawn=drawn, first_frame_drawn_ms=first_drawn)
        if count >= 100_000 and wanted("palette"):
            run.w.chord("ctrl+p", 0.2)
            run.quiet(0.5)
            run.start_mark()
            run.w.type_text("n", 0.01)
            run.quiet()
            step(run, out, f"palette_first_key_{label}", run.frames_since_mark(), 8.0, "quick open's first key")
            run.w.chord("Escape", 0.3)
            run.quiet(0.5)
        corpus_read = False
        if count >= 100_000 and wanted("search_common"):
            common_word_step(run, out, label, vault)
            corpus_read = True
            session.append(f"a search for \"{COMMON_WORD}\"")
        if count >= 100_000 and wanted("search"):
            session.append("a search for \"lantern\"")
            run.quiet(0.5)
            before = run.rss_mb()
            run.start_mark()
            run.w.chord("ctrl+shift+f", 0.3)
            run.w.type_text("lantern", 0.05)
            # Unless the search before this one read them, the notes are read for it, and the
            # window takes the corpus in over the frames that follow: the search's step ends at
            # the first frame that takes it in.
            if not corpus_read:
                wd.wait_for(lambda: "refresh_corpus: taken in" in run.w.stderr_text()[run.mark:], 300.0, 0.2)
            run.quiet(0.7, 120.0)
            frames, lines = run.frames_since_mark(), run.lines
            cut = next((i for i, line in enumerate(lines) if "refresh_corpus: taken in" in line), len(lines))
            run.lines = lines[:cut]
            step(run, out, f"search_{label}", frames[:cut], 16.0, "full-text search, typed and shown")
            run.lines = lines[cut:]
            during = run.rss_mb()
            if cut < len(lines):
                step(run, out, f"search_refresh_{label}", frames[cut:], 16.0,
                     "the search's corpus taken in once its worker has read it")
            run.start_mark()
            run.w.chord("Escape", 0.3)
            run.quiet()
            after = run.rss_mb()
            step(run, out, f"search_close_{label}", run.frames_since_mark(), 16.0, "closing the search",
                 rss_mb=[before, during, after])
        if wanted("autosave"):
            session.append("an edit saved")
            run.open_quickly(f"Note {count // 2}")
            run.w.chord("ctrl+End", 0.2)
            run.w.type_text(" edit", 0.05)
            # The last key's own frame is typing's, not what follows it: drawn before the mark.
            run.w.drawn(1)
            run.start_mark()
            time.sleep(3.0)  # the autosave's delay is a second
            run.quiet()
            step(run, out, f"autosave_{label}", run.frames_since_mark(), 2.0,
                 "the frames after typing stops: the autosave and what follows it")
        if count >= 100_000 and wanted("rename"):
            session.append("a rename")
            # A note renamed through its dialog: the links to it rewritten, the index, the
            # search corpus and the link lookup told, then the rescan that follows.
            i = count // 3
            run.open_quickly(f"Note {i}")
            run.quiet(1.0)
            renamed = pathlib.Path(run.w.vault) / f"Folder {i % folders}" / f"Renamed {i}.md"
            run.start_mark()
            run.w.run_palette_command("Rename note")
            run.quiet(0.5)  # the name's field, once the sidebar has shown the note
            run.w.type_text(f"Renamed {i}")
            run.quiet(0.5)
            run.w.after_key("Return")
            if not wd.wait_for(renamed.exists, 60.0, 0.1):
                made = sorted(str(p) for p in pathlib.Path(run.w.vault).glob("*/*enamed*"))
                raise RuntimeError(f"the rename never reached the disk: no {renamed} (made: {made})")
            wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text()[run.mark:], 120.0, 0.2)
            run.quiet(0.7)
            step(run, out, f"rename_{label}", run.frames_since_mark(), 16.0,
                 "renaming a note through its dialog (two notes link to it), and the rescan that follows")
        if count >= 100_000 and wanted("warm_start"):
            # Quit and start again: the vault opens from its index file, and the scan that
            # follows looks for what changed since.
            to_content = run.relaunch()
            at_content = time.monotonic()
            if wanted("settle"):
                settle = settle_after_start(run, at_content)
            wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text(), 120.0, 0.2)
            run.quiet(0.7)
            frames, drawn, first_drawn = run.start_frames()
            to_content = with_first_frame(to_content, first_drawn)
            lines = run.lines
            heaps = [float(m.group(1)) for m in map(HEAP.search, lines) if m]
            # Settled: what the heap holds once the structures the scan replaced are freed on
            # their thread, from the frames drawn SETTLE_S seconds after it landed.
            time.sleep(SETTLE_S)
            resident = run.rss_mb()
            run.frames_since_mark()
            settled = [float(m.group(1)) for m in map(HEAP.search, run.lines) if m]
            run.lines = lines
            started_heap = run.started_heap
            if wanted("settle"):
                out[f"settle_{label}"] = dict(frames=[], drawn=[], goal_ms=0.0, what=(
                    "the work after a warm start's content: done once the CPU stays under the idle goal "
                    "for 2 s; the heap then, the idle CPU over the 5 s after, the most the heap held"),
                    done_after_content_s=settle["done_s"], done_goal_s=DONE_GOAL_S,
                    heap_content_mb=float(started_heap.group(1)) if started_heap else None,
                    heap_done_mb=settle["heap_mb"], heap_done_goal_mb=1536.0 if count >= 1_000_000 else None,
                    heap_peak_mb=max([settle["most_mb"] or 0.0] + heaps + settled) or None,
                    idle_cpu_percent=settle["idle_cpu"], idle_cpu_goal_percent=IDLE_CPU_GOAL,
                    cpu_after_content=settle["cpu"], session_before=", ".join(session))
            step(run, out, f"warm_start_{label}", frames, 16.0,
                 "a warm start: the frames after the first until its scan has landed", drawn=drawn,
                 first_frame_drawn_ms=first_drawn,
                 to_content_s=to_content, to_content_goal_s=2.0 if count >= 1_000_000 else 0.5,
                 started=run.started, heap_landed_mb=heaps[-1] if heaps else None,
                 heap_most_mb=max(heaps) if heaps else None,
                 heap_settled_mb=settled[-1] if settled else None,
                 heap_settled_goal_mb=1536.0 if count >= 1_000_000 else None, rss_settled_mb=resident)
        if count >= 1_000_000 and wanted("warm_start_2cpus"):
            # The same warm start with tavrik on 2 processors: its index file's entries are
            # decoded after the folder listing, and the first frame waits for the listing alone.
            to_content = run.relaunch(cpus=2)
            wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text(), 120.0, 0.2)
            run.quiet(0.7)
            frames, drawn, first_drawn = run.start_frames()
            heaps = [float(m.group(1)) for m in map(HEAP.search, run.lines) if m]
            started_heap = run.started_heap
            step(run, out, f"warm_start_2cpus_{label}", frames, 16.0,
                 "a warm start with tavrik pinned to 2 processors: the frames after the first until its "
                 "scan has landed", drawn=drawn, first_frame_drawn_ms=first_drawn,
                 to_content_s=with_first_frame(to_content, first_drawn), to_content_goal_s=2.0,
                 started=run.started, heap_content_mb=float(started_heap.group(1)) if started_heap else None,
                 heap_landed_mb=heaps[-1] if heaps else None, heap_most_mb=max(heaps) if heaps else None)
        if count >= 100_000 and wanted("warm_start_changed"):
            # The same with 20 notes changed while tavrik was closed: the scan finds them and
            # the index file is saved again. Files are replaced whole: the copy's notes are
            # hard links to the generated vault's.
            def change_notes():
                for i in range(0, count, count // 20):
                    note = pathlib.Path(run.w.vault) / f"Folder {i % folders}" / f"Note {i}.md"
                    fresh = note.with_name(note.name + ".new")
                    fresh.write_text(f"# Note {i}\n\nchanged while closed #changed\n", encoding="utf-8")
                    os.replace(fresh, note)
            to_content = run.relaunch(change_notes)
            wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text(), 120.0, 0.2)
            run.quiet(0.7)
            frames, drawn, first_drawn = run.start_frames()
            step(run, out, f"warm_start_changed_{label}", frames, 16.0,
                 "a warm start after 20 notes changed on disk: the frames after the first until its scan "
                 "has landed and the index file is saved", drawn=drawn, first_frame_drawn_ms=first_drawn,
                 to_content_s=with_first_frame(to_content, first_drawn),
                 to_content_goal_s=2.0 if count >= 1_000_000 else 0.5,
                 started=run.started)
    finally:
        closed = run.close()
        if wanted("close"):
            out[f"close_{label}"] = dict(frames=[], goal_ms=3000.0, ended_goal_s=3.0,
                                        what="closing the window: until it leaves the screen, and until tavrik ended",
                                        **closed)
    # A rare word's first search, in a window of its own started after this one closed.
    if count >= 100_000 and wanted("search_rare"):
        rare_word_step(tavrik, vault, out, label)


# The word most notes hold (realistic_vault.py puts it in 97 %), one in 0.1 % of them, and the
# marks the window's timing line carries while a text search shows its hits, once it is
# answered, and in the frame that takes the search's corpus in.
COMMON_WORD = "budget"
RARE_WORD = "xylograph"
HITS_SO_FAR = "show_palette: text hits so far"
HITS_ANSWERED = "show_palette: text hits answered"
TAKEN_IN = "refresh_corpus: taken in"
# Resident memory a search may add while it runs, and what it may keep 10 s after its palette
# closed (the corpus's entries stay, as every search after the first starts from them).
SEARCH_RESIDENT_GOAL_MB = 1024.0
SEARCH_KEPT_GOAL_MB = 512.0
FIRST_HITS_GOAL_S = 0.5
# The search's whole work (until its last work frame) may take this much beyond `rg -l`.
WHOLE_WORK_MARGIN_S = 0.5
# What the heap may hold 10 s after the palette closed above the heap before the query.
SEARCH_HEAP_KEPT_GOAL_MB = 16.0
# The search's work is over once the process used less than this share of a processor for
# QUIET_CPU_S seconds (its window, with the palette open, draws now and then).
QUIET_CPU_SHARE = 0.05
QUIET_CPU_S = 1.5


def ripgrep_files_s(vault, word):
    """Seconds `rg -l` takes to list the files holding the word, and how many it lists."""
    began = time.monotonic()
    found = subprocess.run(["rg", "-l", "--no-messages", word, str(vault)], stdout=subprocess.PIPE, check=False)
    return time.monotonic() - began, found.stdout.count(b"\n")


def last_heap_mb(text):
    heaps = HEAP.findall(text)
    return float(heaps[-1]) if heaps else None


def heap_now_mb(run):
    """The heap in a frame drawn now: the pointer moved over the window so that one is."""
    seen = len(run.w.stderr_text())
    for x in (300, 320, 300):
        run.w.move_to(x, 300)
        if wd.wait_for(lambda: HEAP.search(run.w.stderr_text()[seen:]), 1.5, 0.05):
            break
    return last_heap_mb(run.w.stderr_text()[seen:])


def first_search_step(run, out, name, vault, word, what):
    """The first text search since the start: the seconds from the word's last key to its first
    hits, to its whole answer, and to the search's last work frame (the first frame that shows
    the answer once the search's corpus is taken in, or once the process is quiet when it takes
    none in), beside `rg -l` on the same files from the same page cache (run just before, so that
    both find the files read); the most resident memory above the settled window until 10 s
    after that last frame, what is left then and 10 s after closing, and the heap before the
    query and 10 s after closing."""
    run.quiet(0.5)
    rg_s, rg_files = ripgrep_files_s(run.w.vault, word)
    run.quiet(0.5)
    before = run.rss_mb()
    heap_before = heap_now_mb(run)
    run.start_mark()
    run.w.chord("ctrl+shift+f", 0.3)
    run.w.type_text(word, 0.05)
    typed = time.monotonic()
    seen, first_s, answered_s, most = len(run.w.stderr_text()), None, None, before
    taken_in_s, whole_s = None, None
    pid = run.w.app.pid
    cpu = [(time.monotonic(), cpu_seconds(pid))]
    pending = ""
    while time.monotonic() - typed < 300.0:
        text = run.w.stderr_text()
        fresh, seen = pending + text[seen:], len(text)
        # Only whole lines: a line being written is looked at once it ends.
        cut = fresh.rfind("\n") + 1
        fresh, pending = fresh[:cut], fresh[cut:]
        now = time.monotonic() - typed
        for line in fresh.splitlines():
            if not FRAME.match(line):
                continue
            if first_s is None and (HITS_SO_FAR in line or HITS_ANSWERED in line):
                first_s = now
            if answered_s is None and HITS_ANSWERED in line:
                answered_s = now
            if TAKEN_IN in line and taken_in_s is None:
                taken_in_s = now
            if taken_in_s is not None and whole_s is None and HITS_ANSWERED in line:
                whole_s = now
        most = max(most, run.rss_mb() or 0.0)
        if whole_s is not None:
            break
        cpu.append((time.monotonic(), cpu_seconds(pid)))
        # Answered and quiet with no corpus taken in: the work ended as the quiet began.
        quiet_from = next((t for t, c in cpu if cpu[-1][0] - t >= QUIET_CPU_S and
                           cpu[-1][1] - c <= QUIET_CPU_SHARE * (cpu[-1][0] - t)), None)
        if answered_s is not None and taken_in_s is None and quiet_from is not None:
            whole_s = max(answered_s, quiet_from - typed)
            break
        cpu = [(t, c) for t, c in cpu if cpu[-1][0] - t <= 2 * QUIET_CPU_S]
        time.sleep(0.02)
    # The resident size 10 s after the last work frame, the palette still open.
    settled_at = typed + (whole_s if whole_s is not None else time.monotonic() - typed)
    while time.monotonic() < settled_at + 10.0:
        most = max(most, run.rss_mb() or 0.0)
        time.sleep(0.1)
    after_work = run.rss_mb()
    most = max(most, after_work or 0.0)
    frames = run.frames_since_mark()
    drawn, lines = run.drawn(), run.lines
    run.w.chord("Escape", 0.1)
    closed = time.monotonic()
    wd.wait_for(lambda: (run.rss_mb() or 0.0) <= before + SEARCH_KEPT_GOAL_MB, 10.0, 0.2)
    time.sleep(max(0.0, 10.0 - (time.monotonic() - closed)))
    after = run.rss_mb()
    heap_after = heap_now_mb(run)
    run.frames_since_mark()
    # The slowest frame's line is the search's own.
    run.lines = lines
    step(run, out, name, frames, 16.0, what,
         drawn=drawn, first_hits_s=first_s, first_hits_goal_s=FIRST_HITS_GOAL_S, answered_s=answered_s,
         whole_work_s=whole_s, whole_work_goal_s=round(rg_s + WHOLE_WORK_MARGIN_S, 2),
         ripgrep_s=round(rg_s, 2), ripgrep_files=rg_files, rss_mb=[before, most, after],
         rss_after_work_mb=after_work,
         rss_during_goal_mb=SEARCH_RESIDENT_GOAL_MB, rss_kept_goal_mb=SEARCH_KEPT_GOAL_MB,
         heap_mb=[heap_before, heap_after], heap_kept_goal_mb=SEARCH_HEAP_KEPT_GOAL_MB)


def common_word_step(run, out, label, vault):
    first_search_step(run, out, f"search_common_{label}", vault, COMMON_WORD,
                      "a word in 97 % of the notes searched for the first time: from its last key to its first "
                      "hits, to its whole answer and to the search's last work frame, beside rg -l on the same files")


def rare_word_step(tavrik, vault, out, label):
    """The same for a word in 0.1 % of the notes, the first search of a window of its own."""
    run = Run(tavrik, vault)
    try:
        wd.wait_for(lambda: "rescan: taken in" in run.w.stderr_text(), 300.0, 0.5)
        run.quiet(0.7)
        first_search_step(run, out, f"search_rare_{label}", vault, RARE_WORD,
                          "a word in 0.1 % of the notes searched for the first time: from its last key to its "
                          "first page of hits, to its whole answer and to the search's last work frame, beside "
                          "rg -l on the same files")
    finally:
        run.close()


def blank_line_step(run, out, name, where):
    """From the caret's line: a blank line made, then lines typed on a blank line."""
    run.w.chord("Return", 0.3)
    run.quiet(0.5)
    run.start_mark()
    run.w.chord("Return", 0.3)
    run.w.type_text("x", 0.05)
    run.quiet(0.5)
    step(run, out, name, run.frames_since_mark(), 4.0, f"a line typed on a blank line {where} a 1 MB note")


def document_steps(tavrik, vault, out, wanted):
    run = Run(tavrik, vault)
    try:
        run.quiet()
        if wanted("note_1mb"):
            run.open_quickly("Big note")
            run.start_mark()
            run.w.chord("ctrl+End", 0.3)
            run.w.type_text("\nwords typed at the end", 0.05)
            run.quiet(0.5)
            # Held to its 95th percentile: the one frame a parse lands in is the slowest.
            step(run, out, "keystrokes_1mb_note", run.frames_since_mark(), 4.0, "typing at the end of a 1 MB note",
                 goal_of="p95")
            run.w.chord("ctrl+End", 0.3)
            blank_line_step(run, out, "blank_line_end_1mb_note", "at the end of")
            run.w.chord("ctrl+f", 0.3)
            run.w.type_text("three quarters mark", 0.03)
            run.w.chord("Return", 0.3)
            run.w.chord("Escape", 0.3)
            run.w.chord("End", 0.2)
            blank_line_step(run, out, "blank_line_3q_1mb_note", "three quarters down")
        if wanted("board"):
            run.open_from_sidebar(0)  # the rows: Big board, Big drawing, Big note
            run.start_mark()
            run.wheel(5, 30, run.w.width // 2, run.w.height // 2)
            run.wheel(4, 30, run.w.width // 2, run.w.height // 2)
            run.quiet(0.5)
            step(run, out, "board_pan_5000_cards", run.frames_since_mark(), 8.0, "panning a 5,000-card board")
        if wanted("drawing"):
            run.start_mark()
            run.open_from_sidebar(1)
            opened = run.frames_since_mark()
            run.wheel(5, 20, run.w.width // 2, run.w.height // 2)
            run.wheel(4, 20, run.w.width // 2, run.w.height // 2)
            run.quiet(0.5)
            step(run, out, "drawing_10000_elements", run.frames_since_mark(), 16.0,
                 "scrolling a 10,000-element drawing", first_frames=opened[-3:])
    finally:
        run.close()


def drawing_pan_steps(tavrik, vault, out):
    """A 10,000-element drawing's first pan by the wheel once it is open and settled, Mesa's
    software renderer on 2 threads as on a machine without a GPU: no whole frame over 16 ms."""
    run = Run(tavrik, vault, env={"LP_NUM_THREADS": "2"})
    try:
        run.quiet()
        run.open_from_sidebar(1)  # the rows: Big board, Big drawing, Big note
        run.quiet(0.7)
        run.start_mark()
        run.wheel(5, 20, run.w.width // 2, run.w.height // 2)
        run.wheel(4, 20, run.w.width // 2, run.w.height // 2)
        run.quiet(0.5)
        step(run, out, "drawing_pan_10000", run.frames_since_mark(), 16.0,
             "the first pan of a 10,000-element drawing, the software renderer on 2 threads")
    finally:
        run.close()


def board_steps(tavrik, vault, out, wanted):
    run = Run(tavrik, vault)
    try:
        run.quiet()
        mid = (run.w.width // 2, run.w.height // 2)
        if wanted("board_200000"):
            run.open_from_sidebar(0)  # the rows: Huge board, Nested groups
            run.start_mark()
            for k in range(20):  # the pointer moving over the board: hover and hit tests only
                run.w.move_to(mid[0] + 3 * k, mid[1] + 2 * k)
                time.sleep(0.05)
            run.quiet(0.5)
            step(run, out, "board_idle_200000_cards", run.frames_since_mark(), 16.0,
                 "the pointer moving over a 200,000-card board")
            run.start_mark()
            run.wheel(5, 30, *mid)
            run.wheel(4, 30, *mid)
            run.quiet(0.5)
            step(run, out, "board_pan_200000_cards", run.frames_since_mark(), 50.0, "panning a 200,000-card board")
        if wanted("nested_groups"):
            run.start_mark()
            run.open_from_sidebar(1)
            opened = run.frames_since_mark()
            run.wheel(5, 10, *mid)
            run.wheel(4, 10, *mid)
            run.quiet(0.5)
            step(run, out, "board_1000_nested_groups", run.frames_since_mark(), 16.0,
                 "panning a board of 1,000 nested groups", first_frames=opened[-3:])
    finally:
        closed = run.close()
        if "board_1000_nested_groups" in out:
            out["board_1000_nested_groups"].update(closed)


def pointer_drag(run, start, by, steps=8):
    """Presses at `start`, moves `by` in `steps` moves and lets go (window coordinates)."""
    run.w.move_to(*start)
    wd.xtest.fake_input(run.w.disp, wd.X.ButtonPress, 1)
    run.w.disp.sync()
    time.sleep(0.1)
    for i in range(1, steps + 1):
        run.w.move_to(start[0] + by[0] * i / steps, start[1] + by[1] * i / steps)
    time.sleep(0.1)
    wd.xtest.fake_input(run.w.disp, wd.X.ButtonRelease, 1)
    run.w.disp.sync()


def stack_steps(tavrik, vault, out, wanted):
    """The 100,000 stacked groups: opened, the pointer over them, a drag of the top group (which
    carries every other), everything selected, dragged and the drag undone, and the close."""
    run = Run(tavrik, vault)
    try:
        run.quiet()
        before = run.rss_mb()
        run.start_mark()
        run.open_from_sidebar(0)
        opened = run.frames_since_mark()
        step(run, out, "stack_100000_open", opened, 16.0, "opening a board of 100,000 stacked groups",
             rss_mb=[before, run.rss_mb()])
        # The stack is fitted into the middle of the board's area: the window's middle is on it.
        mid = (run.w.width // 2 + 120, run.w.height // 2)
        run.start_mark()
        for k in range(20):
            run.w.move_to(mid[0] + 2 * k, mid[1] + k)
            time.sleep(0.05)
        run.quiet(0.5)
        step(run, out, "stack_100000_frame", run.frames_since_mark(), 16.0,
             "the pointer moving over 100,000 stacked groups")
        run.start_mark()
        pointer_drag(run, mid, (60, 30))
        run.quiet(0.7)
        step(run, out, "stack_100000_drag", run.frames_since_mark(), 16.0,
             "dragging the top one of 100,000 stacked groups, which carries all the others")
        run.start_mark()
        run.w.chord("ctrl+a", 0.3)
        pointer_drag(run, (mid[0] + 60, mid[1] + 30), (-60, -30))
        run.quiet(0.5)
        run.w.chord("ctrl+z", 0.3)
        run.quiet(0.7)
        step(run, out, "stack_100000_select_all_drag_undo", run.frames_since_mark(), 16.0,
             "100,000 stacked groups selected, dragged, and the drag undone", rss_mb=[run.rss_mb()])
    finally:
        closed = run.close()
        if "stack_100000_select_all_drag_undo" in out:
            out["stack_100000_close"] = dict(frames=[], goal_ms=3000.0, ended_goal_s=3.0,
                                             what="closing the window after the select-all, drag and undo",
                                             **closed)


def settle_after_start(run, at_content, limit=60.0, window=2.0):
    """From the first frame with content: the seconds until the process is idle (its CPU under
    IDLE_CPU_GOAL over `window` seconds, the first of them counted), the heap of the first frame
    drawn then, the CPU over the 5 s after, the CPU of each second on the way (% of one
    processor) and the most the heap held by the app's own count."""
    pid = run.w.app.pid
    samples = []  # (seconds since content, CPU seconds)
    done = None
    while done is None and time.monotonic() - at_content < limit:
        samples.append((time.monotonic() - at_content, cpu_seconds(pid)))
        time.sleep(0.25)
        last_t, last_c = samples[-1]
        start = next((i for i in range(len(samples) - 1, -1, -1) if last_t - samples[i][0] >= window), None)
        if start is not None and 100.0 * (last_c - samples[start][1]) / (last_t - samples[start][0]) <= IDLE_CPU_GOAL:
            done = samples[start][0]
    # A still window draws nothing: a frame is drawn for the heap by moving the pointer.
    heap = heap_now_mb(run) if done is not None else None
    began_cpu, began = cpu_seconds(pid), time.monotonic()
    time.sleep(5.0)
    idle = 100.0 * (cpu_seconds(pid) - began_cpu) / (time.monotonic() - began)
    most = [float(m.group(1)) for m in MOST.finditer(run.w.stderr_text())]
    per_second = []
    for (t0, c0), (t1, c1) in zip(samples[::4], samples[4::4]):
        per_second.append(round(100.0 * (c1 - c0) / (t1 - t0)))
    return {"done_s": round(done, 2) if done is not None else None, "heap_mb": heap, "idle_cpu": round(idle, 2),
            "most_mb": max(most) if most else None, "cpu": per_second}


# A plugin whose panel asks to be built again a millisecond after each time it was: the
# window still draws at most at the display's rate (60 a second under Xvfb).
TICKER_ID = "bench.ticker"
TICKER_MANIFEST = f"""id = "{TICKER_ID}"
name = "Ticker"
version = "1.0.0"
author = "Bench"
license = "MIT"
description = "A panel refreshed every millisecond."
main = "main.rn"
permissions = ["ui"]
"""
TICKER_SCRIPT = """use tavrik::{time, view, views};

fn tick(panel, count) {
    time::after(0.001, || {
        count.n += 1;
        panel.refresh();
        tick(panel, count);
    });
}

pub fn ready() {
    let count = #{ n: 0 };
    let panel = views::panel("ticks", "Ticks", |_note| view::caption(`tick ${count.n}`));
    panel.show();
    tick(panel, count);
}
"""
REFRESH_FPS_GOAL = 62.0
REFRESH_CPU_GOAL = 40.0


def install_ticker(w):
    plugins = pathlib.Path(w.config) / "tavrik" / "plugins"
    folder = plugins / TICKER_ID
    folder.mkdir(parents=True)
    (folder / "plugin.toml").write_text(TICKER_MANIFEST, encoding="utf-8")
    (folder / "main.rn").write_text(TICKER_SCRIPT, encoding="utf-8")
    (plugins / "grants.toml").write_text(
        f'[plugins."{TICKER_ID}"]\nversion = "1.0.0"\nenabled = true\npermissions = ["ui"]\n', encoding="utf-8")


def refresh_chain_steps(tavrik, vault, out):
    run = Run(tavrik, vault, before=install_ticker)
    try:
        pid = run.w.app.pid
        # The panel is up and ticking once frames keep coming without input.
        wd.wait_for(lambda: len(FRAME.findall(run.w.stderr_text())) > 120, 60.0, 0.2)
        time.sleep(1.0)
        run.start_mark()
        began_cpu, began = cpu_seconds(pid), time.monotonic()
        time.sleep(5.0)
        seconds = time.monotonic() - began
        cpu = 100.0 * (cpu_seconds(pid) - began_cpu) / seconds
        frames = run.frames_since_mark()
        step(run, out, "plugin_refresh_chain", frames, 16.0,
             "a plugin's panel refreshed a millisecond after each refresh, for 5 s",
             frames_per_second=round(len(frames) / seconds, 1), frames_per_second_goal=REFRESH_FPS_GOAL,
             cpu_percent=round(cpu, 1), cpu_goal_percent=REFRESH_CPU_GOAL)
    finally:
        run.close()


def cpu_seconds(pid):
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks


def group(out, name, run):
    """Runs a group of steps; one that fails is an entry saying so, and the others still run."""
    try:
        run()
    except Exception as e:  # noqa: BLE001 - the report shows the failure as a row
        out[name] = {"failed": f"{type(e).__name__}: {e}"[:400]}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("tavrik")
    p.add_argument("--keep", default=str(HERE.parent / "build" / "bench" / "window-vaults"))
    p.add_argument("--steps", default="")
    p.add_argument("--million", action="store_true")
    args = p.parse_args()
    keep = pathlib.Path(args.keep)
    keep.mkdir(parents=True, exist_ok=True)

    def wanted(name):
        return re.search(args.steps, name) is not None

    out = {}
    if any(wanted(s) for s in ("note_1mb", "board", "drawing")):
        group(out, "documents", lambda: document_steps(args.tavrik, make_documents_vault(keep / "documents"), out, wanted))
    if wanted("drawing_pan_10000"):
        group(out, "drawing_pan", lambda: drawing_pan_steps(args.tavrik, make_documents_vault(keep / "documents"), out))
    if any(wanted(s) for s in ("board_200000", "nested_groups")):
        group(out, "boards", lambda: board_steps(args.tavrik, make_boards_vault(keep / "boards"), out, wanted))
    if wanted("plugin_refresh_chain"):
        group(out, "plugins", lambda: refresh_chain_steps(args.tavrik, make_documents_vault(keep / "documents"), out))
    if wanted("sidebar_tags"):
        group(out, "sidebar_tags", lambda: sidebar_tag_steps(args.tavrik, make_tags_vault(keep / "tags-20000"), out,
                                                             wanted))
    if wanted("stack_100000"):
        group(out, "stack", lambda: stack_steps(args.tavrik, make_stack_vault(keep / "stack"), out, wanted))
    for count in (10_000, 100_000) + ((1_000_000,) if args.million else ()):
        names = ("autosave",) if count == 10_000 else ("first_start", "palette", "search_common", "search",
                                                         "search_rare", "autosave", "rename",
                                                         "warm_start", "settle", "warm_start_2cpus",
                                                         "warm_start_changed", "close")
        if any(wanted(s) or wanted(f"{s}_{count // 1000}k") for s in names):
            folders = 6 if count == 1_000_000 else 100
            group(out, f"vault_{count // 1000}k", lambda: large_vault_steps(
                args.tavrik, make_vault(keep / f"notes-{count}", count, folders), count, folders, out, wanted))
    json.dump(out, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
