#!/usr/bin/env python3
"""Plugin views and the approval prompt in the real window, through XTEST clicks:
`tavrik preview panels sync` shows the sample sync plugin's panel, a view its script describes;
clicking its "Recently sent" fold closes it (the rows below go and the chart moves up) and
clicking again opens it.
`tavrik preview plugin-review` asks whether the sample plugin may run, in plain words; "Not now"
closes the prompt. `tavrik preview panel side --plugin DIR` runs DIR's script and opens the side
panel it adds (a magenta bar), also when the panel is named by its plugin's id; naming a panel
the script never adds shows none. Each preview works in a private vault: the home and
configuration folders it is given hold no vault afterwards.

    journey_plugin_views.py TAVRIK OUT_DIR

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402


def start(tavrik, args, work):
    xvfb, name, disp = wd.start_xvfb()
    env = dict(os.environ, DISPLAY=name, HOME=os.path.join(work, "home"), XDG_CONFIG_HOME=os.path.join(work, "config"),
               LIBGL_ALWAYS_SOFTWARE="1")
    os.makedirs(env["HOME"], exist_ok=True)
    err = open(os.path.join(work, "stderr-%s.txt" % args[0]), "wb")
    app = subprocess.Popen([tavrik, "preview", *args], env=env, stdout=subprocess.DEVNULL, stderr=err)
    win = wd.wait_for(lambda: wd.find_window(disp, "tavrik") if app.poll() is None else None, 30, 0.3)
    if not win:
        wd.end_run(app, xvfb, None)
        raise SystemExit("journey_plugin_views: no window for preview %s" % " ".join(args))
    # A Window without its own vault: the driver's pointer and screenshot steps.
    window = wd.Window.__new__(wd.Window)
    window.disp, window.win = disp, win
    # The fonts, the first scan and the panel's enter motions take their time.
    time.sleep(3.0)
    window.settled(timeout=8.0)
    return app, xvfb, window


SIDE_MANIFEST = """id = "test.side"
name = "Side"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin that adds a side panel."
main = "main.rn"
permissions = ["ui"]
"""

SIDE_SCRIPT = """use tavrik::views;

pub fn load() {
    views::panel("side", "Side", |_context| [
        #{ kind: "progress", value: 1.0, color: "#ff00ff" },
    ]);
}
"""


def magenta_in(shot, x0, y0, x1, y1):
    count = 0
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            r, g, b = shot.pixel(x, y)
            if r > 180 and b > 180 and g < 110:
                count += 1
    return count


def check(ok, what, failures):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def main():
    tavrik, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    failures = []
    work = tempfile.mkdtemp(prefix="tavrik-plugin-views-")

    app, xvfb, w = start(tavrik, ["panels", "sync"], work)
    try:
        width = w.grab().width
        panel = (width - 330, 90, width - 20, 640)
        open_shot = w.screenshot(os.path.join(out, "sync_panel.png"))
        check(len(open_shot.colours_in(*panel)) > 40, "the sync panel draws its parts", failures)
        # The fold's header row sits under the segmented choice, at the panel's left.
        header = (width - 265, 331)
        w.click(*header)
        closed = w.wait_for_change(open_shot, timeout=3.0, region=panel, least=40)
        check(closed is not None, "clicking the fold's header closes it", failures)
        if closed:
            closed = w.settled(region=panel)
            w.click(*header)
            reopened = w.wait_for_change(closed, timeout=3.0, region=panel, least=40)
            check(reopened is not None, "clicking it again opens it", failures)
    finally:
        wd.end_run(app, xvfb, None)

    app, xvfb, w = start(tavrik, ["plugin-review"], work)
    try:
        shot = w.screenshot(os.path.join(out, "plugin_review.png"))
        cx, cy = shot.width // 2, shot.height // 2
        prompt = (cx - 250, cy - 190, cx + 250, cy + 190)
        check(len(shot.colours_in(*prompt)) > 30, "the approval prompt is shown", failures)
        # "Not now" sits left of "Allow" at the prompt's bottom right; the prompt's height
        # follows its rows (one per site the plugin names).
        allow = wd.lowest_button(shot, wd.accent)
        check(allow is not None and allow[1] > cy, "the prompt has its Allow button", failures)
        if allow is not None:
            w.click(allow[0] - 50, wd.middle(allow)[1])
        gone = w.wait_for_change(shot, timeout=3.0, region=prompt, least=200)
        check(gone is not None, "Not now closes the prompt", failures)
    finally:
        wd.end_run(app, xvfb, None)

    plugin = os.path.join(work, "side-plugin")
    os.makedirs(plugin, exist_ok=True)
    with open(os.path.join(plugin, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(SIDE_MANIFEST)
    with open(os.path.join(plugin, "main.rn"), "w", encoding="utf-8") as f:
        f.write(SIDE_SCRIPT)
    for key, shown in (("side", True), ("test.side/side", True), ("elsewhere", False)):
        app, xvfb, w = start(tavrik, ["panel", key, "--plugin", plugin], work)
        try:
            shot = w.screenshot(os.path.join(out, "panel_%s.png" % key.replace("/", "_")))
            found = magenta_in(shot, shot.width // 2, 40, shot.width, shot.height - 40)
            what = "the script's panel opens" if shown else "a panel no script adds stays closed"
            check((found > 20) == shown, "%s (preview panel %s: %d magenta)" % (what, key, found), failures)
        finally:
            wd.end_run(app, xvfb, None)

    # The previews keep their vaults to themselves.
    leftovers = [p for p in wd.tree_files(work) if p.endswith(".md")]
    check(not leftovers, "no note was written into the given home or configuration folders", failures)
    wd.end_run(None, None, work)
    if failures:
        print("journey_plugin_views: %d failed" % len(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
