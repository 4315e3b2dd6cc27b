#!/usr/bin/env python3
"""The session comes back as it was: under a window manager (Openbox), two panes each get
several tabs from quick open (Ctrl+P) and a split (Ctrl+Alt+\\), a long note in the right pane is
scrolled down with the wheel, the History panel is opened from the palette beside the sidebar,
the left pane is put on a tab that is neither its first-opened nor its last (Ctrl+2) and that
note scrolled too, and the window is quit with Alt+F4. Started again on the same home and vault, the window shows the same
thing: each pane its tab, the note at its scroll, the sidebar and the History panel open. The
screens before the quit and after the start agree pane by pane, and the second quit writes back
the same tabs, scroll and panel.

    journey_session_restore.py TAVRIK PNG_DIR

Exit 77 (skipped) when Xvfb, python3-xlib or Openbox is missing, except under CI=true, where
that fails.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_window_manager import WindowManager  # noqa: E402
from window_driver import X  # noqa: E402

NOTES = {
    "Welcome.md": "# Welcome\n\nThe note a vault opens on when nothing else was open.\n",
    "Alpha.md": "# Alpha\n\n" + "".join(f"Paragraph {i} of the left pane's own note.\n\n" for i in range(1, 121)),
    "Bravo.md": "# Bravo\n\nThe second, opened after Alpha.\n",
    "Charlie.md": "# Charlie\n\nSplit off to the right.\n",
    "Delta.md": "# Delta\n\nA tab of the right pane.\n",
    "Long.md": "# Long\n\n" + "".join(f"Line {i}: {'a row of words to scroll past ' * (1 + i % 3)}\n\n" for i in range(1, 301)),
}
SIDEBAR = 260
PANEL = 340


def open_note(w, name):
    """Quick open: Ctrl+P, the name, Return once the palette's rows settle."""
    palette = (w.width // 2 - 250, 30, w.width // 2 + 250, 240)
    w.shown_after("ctrl+p", palette)
    w.type_text(name)
    w.settled(wd.scaled(3.0), palette)
    w.after_key("Return")


def panes(w):
    """The left and right panes of a split editor area between the sidebar and the side panel
    (their tab strips included, the status bar not)."""
    left, right = SIDEBAR + 4, w.width - PANEL - 4
    mid = (left + right) // 2
    return (left, 40, mid - 6, w.height - 32), (mid + 6, 40, right, w.height - 32)


def quit_with_keys(journey, w, what):
    """Alt+F4, as a person quits; the window manager asks the window to close. True when tavrik
    quit cleanly within the deadline."""
    lines_before = w.log_text().count("Quit in ") + w.log_text().count("Quitting took ")
    # The window manager acts on the window it made active: a click on the status bar's empty
    # middle makes it so, as it does for a person, until it says so.
    def active():
        w.click(w.width // 2, w.height - 10, pause=0.2)
        return active_window(w) == w.win.id

    journey.check(wd.wait_for(active, wd.scaled(10.0), 0.3), f"{what}: the window manager never made the window active")
    # Now and then the window manager lets a chord pass it by; a person presses it again.
    status = None
    for _ in range(3):
        w.chord("alt+F4", 0.2)
        # Once the window has gone, the quit sequence finishes on its own time.
        if wd.wait_for(lambda: not w.on_screen() or not w.running(), wd.scaled(10.0), 0.1):
            try:
                status = w.app.wait(timeout=wd.scaled(30.0))
            except subprocess.TimeoutExpired:
                status = None
            break
    ok = journey.check(status == 0, f"{what}: Alt+F4 did not quit cleanly (status {status}, on screen {w.on_screen()}): "
                                    f"{w.stderr_text()[-3000:]}\n{w.log_text()[-3000:]}")
    lines = w.log_text().count("Quit in ") + w.log_text().count("Quitting took ")
    return journey.check(ok and lines > lines_before, f"{what}: the log has no quit report")


def active_window(w):
    """The window the window manager says is active (its _NET_ACTIVE_WINDOW), or None."""
    root = w.disp.screen().root
    prop = root.get_full_property(w.disp.intern_atom("_NET_ACTIVE_WINDOW"), X.AnyPropertyType)
    return prop.value[0] if prop and len(prop.value) else None


def state_lines(w, name, keys):
    """The lines of a state file (the vault's workspace or the session) that start with one of
    the keys."""
    text = wd.read_text(name) or ""
    return [line for line in text.splitlines() if line.split("\t", 1)[0] in keys]


def unlike(a, b, box=None, step=3):
    """How many sampled points of a rectangle of two shots differ by more than a glyph's edge
    drawn a little differently: text that is not the same, not the same text re-rasterised."""
    x0, y0, x1, y1 = box or (0, 0, a.width, a.height)
    count = 0
    for y in range(max(0, y0), min(y1, a.height, b.height), step):
        for x in range(max(0, x0), min(x1, a.width, b.width), step):
            p, q = a.pixel(x, y), b.pixel(x, y)
            if max(abs(p[0] - q[0]), abs(p[1] - q[1]), abs(p[2] - q[2])) > 64:
                count += 1
    return count


def rest(w, point, still=1.6):
    """The pointer rests at a point of the status bar, and the screen once it has not changed for
    `still` seconds: the minimap a scroll shows for a moment is gone again."""
    w.move_to(*point)
    last, since = w.grab(), time.monotonic()
    deadline = since + wd.scaled(20.0)
    while time.monotonic() < deadline:
        time.sleep(0.2)
        shot = w.grab()
        if (shot.width, shot.height) != (last.width, last.height) or unlike(shot, last, step=4):
            last, since = shot, time.monotonic()
        elif time.monotonic() - since >= still:
            break
    return last


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_dir = sys.argv[1:]
    os.makedirs(png_dir, exist_ok=True)
    if not shutil.which("openbox"):
        wd.missing("journey_session_restore", "openbox")
    journey = wd.Journey("journey_session_restore")

    def prepare(w):
        for rel, text in NOTES.items():
            with open(w.path(rel), "w", encoding="utf-8") as f:
                f.write(text)

    wm = WindowManager()
    w = journey.start(tavrik, None, settings={"welcome_seen": "true"}, prepare=prepare, on_display=wm.start)
    if not w:
        wm.stop()
        return journey.finish("")
    workspace = os.path.join(w.vault, ".tavrik", "workspace")
    session = os.path.join(w.config, "tavrik", "session")
    quit_once = False
    try:
        w.settled(wd.scaled(3.0))
        # The left pane: Welcome (shown at the start), Alpha, Bravo and Charlie; Charlie goes right.
        for name in ("Alpha", "Bravo", "Charlie"):
            open_note(w, name)
        before = w.grab()
        w.after_key("ctrl+alt+backslash")
        journey.check(w.wait_for_change(before, wd.scaled(3.0), least=200) is not None, "Ctrl+Alt+\\ split nothing")
        for name in ("Delta", "Long"):
            open_note(w, name)
        journey.check(w.run_palette_command("Toggle history"), "the palette did not open for Toggle history")
        w.settled(wd.scaled(3.0))
        left, right = panes(w)
        resting = (w.width // 2, w.height - 10)

        # The long note, at the top, then scrolled down with the wheel.
        top = rest(w, resting)
        w.move_to((right[0] + right[2]) // 2, (right[1] + right[3]) // 2)
        for _ in range(12):
            w.click((right[0] + right[2]) // 2, (right[1] + right[3]) // 2, button=5, pause=0.05)
        scrolled = rest(w, resting)
        journey.check(unlike(scrolled, top, right) > 200, "the wheel did not scroll the long note")

        # The left pane gets the keys and shows its second tab.
        w.click((left[0] + left[2]) // 2, left[3] - 40)
        shown = rest(w, resting)
        w.after_key("ctrl+2")
        last = rest(w, resting)
        journey.check(unlike(last, shown, left) > 100, "Ctrl+2 did not change the left pane's tab")
        # The note in the pane that has the keys is scrolled too, its caret left at its top.
        for _ in range(6):
            w.click((left[0] + left[2]) // 2, (left[1] + left[3]) // 2, button=5, pause=0.05)
        shown, last = last, rest(w, resting)
        journey.check(unlike(last, shown, left) > 200, "the wheel did not scroll the left pane's note")
        last.save(os.path.join(png_dir, "before_quit.png"))
        quit_once = quit_with_keys(journey, w, "the first window")
    finally:
        # The folders stay for the second start only when the first window quit as a person quits.
        w.stop(keep=quit_once)
        wm.stop()
    if not quit_once:
        return journey.finish("")

    tabs = ("group", "layout", "focus", "scroll")
    panels = ("sidebar_visible", "shown_panel")
    saved_tabs = state_lines(w, workspace, tabs)
    saved_panels = state_lines(w, session, panels)
    groups = [line.split("\t") for line in saved_tabs if line.startswith("group\t")]
    journey.check([g[1:] for g in groups] == [["1", "Welcome.md", "Alpha.md", "Bravo.md"],
                                              ["2", "Charlie.md", "Delta.md", "Long.md"]],
                  f"the workspace kept other tabs: {saved_tabs}")
    for name in ("Alpha.md", "Long.md"):
        journey.check(any(line.startswith("scroll\t") and line.endswith("\t" + name) and not line.startswith("scroll\t0\t")
                          for line in saved_tabs), f"the workspace kept no scroll for {name}: {saved_tabs}")
    journey.check(sorted(saved_panels) == ["shown_panel\thistory", "sidebar_visible\ttrue"],
                  f"the session kept other panels: {saved_panels}")

    # Started again on the same home and vault.
    wm = WindowManager()
    w2 = journey.start(tavrik, None, on_display=wm.start, work=w.work)
    if not w2:
        wm.stop()
        shutil.rmtree(w.work, ignore_errors=True)
        return journey.finish("")
    try:
        w2.settled(wd.scaled(3.0))
        again = rest(w2, resting)
        again.save(os.path.join(png_dir, "after_start.png"))
        journey.check((again.width, again.height) == (last.width, last.height),
                      f"the window came back {again.width} by {again.height}, not {last.width} by {last.height}")
        if (again.width, again.height) == (last.width, last.height):
            # A caret may blink in one shot and not the other: a few points, never a line of text.
            for name, box in (("left pane", left), ("right pane", right),
                              ("side panel", (w2.width - PANEL + 4, 40, w2.width - 4, w2.height - 32)),
                              ("sidebar", (0, 40, SIDEBAR - 4, w2.height - 32))):
                differ = unlike(again, last, box)
                journey.check(differ < 40, f"the {name} shows something else after the start ({differ} points differ)")
        if not quit_with_keys(journey, w2, "the second window"):
            return journey.finish("")
        # What the restored window saves is what the first one left.
        journey.check(state_lines(w2, workspace, tabs) == saved_tabs,
                      f"the restored tabs saved {state_lines(w2, workspace, tabs)}, not {saved_tabs}")
        journey.check(state_lines(w2, session, panels) == saved_panels,
                      f"the restored panels saved {state_lines(w2, session, panels)}, not {saved_panels}")
        if journey.failures:
            print(w2.log_text()[-4000:], file=sys.stderr)
    finally:
        w2.stop()
        wm.stop()
    return journey.finish("after Alt+F4 and a new start each pane showed its tab, the long note its scroll, "
                          "and the sidebar and History panel were open")


if __name__ == "__main__":
    sys.exit(main())
