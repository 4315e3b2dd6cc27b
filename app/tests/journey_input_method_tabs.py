#!/usr/bin/env python3
"""Ctrl+Tab in the middle of an input method's composition, in the real window: IBus with its
pinyin engine on the journey's own X server and D-Bus session, XTEST keys as a person presses
them. Two notes are open (the second made with the tab strip's New note button); "ni" composes
in the new one, then Ctrl+Tab. The window switches the
tab and shows no toolkit overlay (the sidebar looks as it did), and no Ctrl is left held: the
plain "w" typed next composes and commits text instead of closing a tab, and both tabs are still
open when the window closes.

    journey_input_method_tabs.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb, python3-xlib, IBus, its pinyin engine or dbus-daemon is missing,
except under CI=true, where that fails.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from journey_input_method import PINYIN_COMPONENT, InputMethod, differing  # noqa: E402

SIDEBAR = 250


def cjk(text):
    return sum(1 for c in text or "" if ord(c) >= 0x2E80)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    for tool in ("ibus-daemon", "ibus", "dbus-daemon"):
        if not shutil.which(tool):
            wd.missing("journey_input_method_tabs", tool)
    if not os.path.exists(PINYIN_COMPONENT):
        wd.missing("journey_input_method_tabs", "ibus-libpinyin")
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_input_method_tabs")
    ime = InputMethod()
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"}, on_display=ime.start)
    if not w:
        ime.stop()
        return journey.finish("")
    try:
        had = w.notes()
        calm = w.settled(wd.scaled(3.0))
        # The tab strip's New note button, right of the one tab: a second tab, in front.
        w.click(398, 57)
        journey.check(w.wait_for_change(calm, wd.scaled(5.0), region=(260, 40, 700, 75)) is not None,
                      "the New note button opened no tab")
        journey.check(wd.wait_for(ime.use_pinyin, timeout=15.0, interval=0.3), "the window's input context took no engine")
        calm = w.settled(wd.scaled(3.0))
        w.type_text("ni", pause=0.15)
        composed = wd.wait_for(lambda: (lambda s: s if differing(calm, s) > 80 else None)(w.grab()),
                               timeout=wd.scaled(10.0))
        if journey.check(composed, "typing n i showed no composition"):
            composed.save(os.path.join(out_dir, "composing.png"))

        w.chord("ctrl+Tab", 0.2)
        switched = w.settled(wd.scaled(3.0))
        switched.save(os.path.join(out_dir, "after_ctrl_tab.png"))
        # The toolkit's window switcher would dim the whole window and list its windows: the
        # sidebar would change all over. A tab switch changes one row's highlight at most.
        box = (0, 40, SIDEBAR, w.height - 40)
        area = (box[2] - box[0]) * (box[3] - box[1])
        changed = differing(calm, switched, box)
        journey.check(changed < area // 5, f"Ctrl+Tab left an overlay over the sidebar ({changed} of {area} pixels)")

        # No Ctrl held: "w" composes (a chord would close the tab) and space commits it.
        w.press("Escape")
        w.settled(wd.scaled(3.0))
        w.type_text("w", pause=0.15)
        w.press("space")

        def committed():
            now = w.notes()
            gained = [rel for rel, text in now.items() if cjk(text) > cjk(had.get(rel))]
            return gained[0] if gained else None

        landed = wd.wait_for(committed, timeout=wd.scaled(15.0))
        if not journey.check(landed, "the w typed after Ctrl+Tab committed nothing into a note"):
            w.screenshot(os.path.join(out_dir, "after_w.png"))
        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        workspace = wd.read_text(os.path.join(w.vault, ".tavrik", "workspace")) or ""
        groups = [line for line in workspace.splitlines() if line.startswith("group\t")]
        journey.check(any(len(line.split("\t")) >= 4 for line in groups), f"a tab was closed: the workspace keeps {groups}")
    finally:
        ime.stop()
        w.stop()
    return journey.finish("Ctrl+Tab during a composition switched the tab with no overlay and no key left held")


if __name__ == "__main__":
    sys.exit(main())
