#!/usr/bin/env python3
"""Typing through a real input method in the real window: IBus with its pinyin engine runs on the
journey's own X server and D-Bus session, and XTEST keys go through it as a person's would.
"nihao" in the note shows the composition at the caret (the pixels there change) while the note
file stays as it was; space commits it and "你好" is written to the file. A composition started
in the quick-open field is drawn there too, and Escape takes the composition down but leaves the
palette open; a second Escape closes the palette.

    journey_input_method.py TAVRIK FIXTURE_VAULT OUT_DIR

Exit 77 (skipped) when Xvfb, python3-xlib, IBus, its pinyin engine or dbus-daemon is missing,
except under CI=true, where that fails.
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

NOTE = "Welcome.md"
PINYIN_COMPONENT = "/usr/share/ibus/component/libpinyin.xml"


def differing(a, b, box=None):
    """How many pixels two screenshots of one size differ in (inside box = (x0, y0, x1, y1))."""
    x0, y0, x1, y1 = box or (0, 0, a.width, a.height)
    count = 0
    for y in range(y0, y1):
        ra, rb = a.rows[y], b.rows[y]
        if ra == rb:
            continue
        for x in range(x0, x1):
            if ra[x * 3:x * 3 + 3] != rb[x * 3:x * 3 + 3]:
                count += 1
    return count


class InputMethod:
    """A D-Bus session and an IBus daemon with the pinyin engine on the window's X server."""

    def __init__(self):
        self.bus_pid = None

    def start(self, window, environ):
        env = dict(environ)
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=env, capture_output=True, text=True, timeout=30, check=True).stdout.split("\n")
        env["DBUS_SESSION_BUS_ADDRESS"], self.bus_pid = out[0].strip(), int(out[1])
        # SDL talks to IBus itself when told to; XMODIFIERS covers X input-method clients.
        env.update(SDL_IM_MODULE="ibus", XMODIFIERS="@im=ibus")
        self.env = env
        subprocess.run(["ibus-daemon", "--xim", "--daemonize", "--replace", "--panel=disable"], env=env, timeout=30,
                       check=True)
        if not wd.wait_for(lambda: self.use_pinyin(), timeout=30.0, interval=0.3):
            raise RuntimeError("the IBus daemon did not take the pinyin engine")
        environ.update({k: env[k] for k in ("DBUS_SESSION_BUS_ADDRESS", "SDL_IM_MODULE", "XMODIFIERS")})

    def use_pinyin(self):
        """Sets the engine (it is kept per input context, so again once the window has one)."""
        # Its exit status is not to be trusted (1 even when it took): the engine named after is.
        subprocess.run(["ibus", "engine", "libpinyin"], env=self.env, capture_output=True, timeout=15)
        now = subprocess.run(["ibus", "engine"], env=self.env, capture_output=True, text=True, timeout=15)
        return now.stdout.strip() == "libpinyin"

    def stop(self):
        if hasattr(self, "env"):
            subprocess.run(["ibus", "exit"], env=self.env, capture_output=True, timeout=15)
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, 15)
            except ProcessLookupError:
                pass


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, out_dir = sys.argv[1:]
    for tool in ("ibus-daemon", "ibus", "dbus-daemon"):
        if not shutil.which(tool):
            wd.missing("journey_input_method", tool)
    if not os.path.exists(PINYIN_COMPONENT):
        wd.missing("journey_input_method", "ibus-libpinyin")
    os.makedirs(out_dir, exist_ok=True)
    journey = wd.Journey("journey_input_method")
    ime = InputMethod()
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true", "autosave_delay": "1"}, on_display=ime.start)
    if not w:
        ime.stop()
        return journey.finish("")
    try:
        original = wd.read_text(w.path(NOTE))
        # Below the note's last line, in the editor's column: the caret goes to the end.
        w.click(int(w.grab().width * 0.6), int(w.grab().height * 0.8))
        # The status bar's save state at its right end, as the unchanged note shows it.
        save_state = (w.width - 90, w.height - 24, w.width - 4, w.height - 2)
        saved_look = w.settled(wd.scaled(3.0))
        journey.check(wd.wait_for(ime.use_pinyin, timeout=15.0, interval=0.3), "the window's input context took no engine")
        before = w.grab()
        w.type_text("nihao", pause=0.15)
        composed = wd.wait_for(lambda: (lambda s: s if differing(before, s) > 80 else None)(w.grab()), timeout=10.0)
        if journey.check(composed, "typing n i h a o showed no composition"):
            composed.save(os.path.join(out_dir, "input_method_composition.png"))
        # The autosave would have written by now: the composition is not in the note.
        time.sleep(1.5)
        journey.check(wd.read_text(w.path(NOTE)) == original, "the note file changed while composing")

        w.press("space")
        saved = wd.wait_for_text(w.path(NOTE), "你好", timeout=15.0)
        journey.check(saved and saved.rstrip("\n").endswith("你好"), f"the commit did not reach the note: {saved!r}")
        w.screenshot(os.path.join(out_dir, "input_method_committed.png"))

        # The quick-open field composes too; Escape cancels the composition, not the palette.
        # The editor to come back to is the one whose save the window has shown done: a busy
        # machine still shows "Saving" and the tab's dot a while after the file is written.
        journey.check(wd.wait_for(lambda: not w.grab().differs(saved_look, *save_state), wd.scaled(10.0)),
                      "the status bar did not say the note was saved")
        editor = w.settled(wd.scaled(3.0))
        w.chord("ctrl+p", 0.3)
        opened = wd.wait_for(lambda: (lambda s: s if differing(editor, s) > 500 else None)(w.grab()),
                             timeout=wd.scaled(10.0))
        if journey.check(opened, "Ctrl+P opened no palette"):
            opened = w.settled(wd.scaled(3.0))
            w.type_text("ni", pause=0.15)
            field = wd.wait_for(lambda: (lambda s: s if differing(opened, s) > 80 else None)(w.grab()),
                                timeout=wd.scaled(10.0))
            if journey.check(field, "typing n i in the palette showed no composition"):
                field.save(os.path.join(out_dir, "input_method_palette.png"))
            w.press("Escape")
            back = wd.wait_for(lambda: differing(opened, w.grab()) < 80, timeout=wd.scaled(10.0))
            if not journey.check(back, "Escape left the palette's composition showing or closed the palette"):
                w.screenshot(os.path.join(out_dir, "input_method_first_escape.png"))
            w.press("Escape")
            closed = wd.wait_for(lambda: differing(editor, w.grab()) < 80, timeout=wd.scaled(10.0))
            if not journey.check(closed, "the second Escape did not close the palette"):
                w.screenshot(os.path.join(out_dir, "input_method_second_escape.png"))
        status = w.close()
        journey.check(status in (0, None), f"exit status {status}: {w.stderr_text()}")
        final = wd.read_text(w.path(NOTE)) or ""
        journey.check(final.count("你好") == 1 and final.rstrip("\n").endswith("[[Projects/Plan]]\n你好"),
                      f"the note holds other than one commit at its end: {final!r}")
    finally:
        ime.stop()
        w.stop()
    return journey.finish("a composition showed at the caret and in the palette and committed into the note")


if __name__ == "__main__":
    sys.exit(main())
