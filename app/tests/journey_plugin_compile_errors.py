#!/usr/bin/env python3
"""A plugin whose script doesn't compile is told by its errors, not the first alone: "Broken",
approved in a temporary XDG_CONFIG_HOME's grants.toml, has five errors in main.rn, one of them a
call its permissions leave out. Its notice lists the first three errors' headlines (the one
left out naming the plugin.toml line to write) and "2 more. Run `tavrik plugin check` for the
rest.", without the drawings of the lines; then the person opens Settings with Ctrl+comma,
Plugins and Broken's row, and its page says it stopped because its script doesn't compile,
with the same errors under it (the screenshot). Quitting exits 0.

    journey_plugin_compile_errors.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

PLUGIN_ID = "test.broken"

MANIFEST = f"""id = "{PLUGIN_ID}"
name = "Broken"
version = "1.0.0"
author = "Tests"
license = "MIT"
description = "A plugin of the compile errors journey."
main = "main.rn"
permissions = ["ui"]
"""

SCRIPT = """pub fn load() {
    let a = nothing_here();
    tavrik::clipboard::copy("x");
    let b = also_missing();
    let c = third_one();
    let d = fourth_one();
}
"""

SHOWN = ("Broken: main.rn:2:13: error: unknown name `nothing_here`\n"
         "main.rn:3:5: error: `tavrik::clipboard::copy` needs the clipboard.write permission: add it in plugin.toml, "
         "`permissions = [\"ui\", \"clipboard.write\"]`\n"
         "main.rn:4:13: error: unknown name `also_missing`\n"
         "2 more. Run `tavrik plugin check` for the rest.")

# Where the settings window puts its parts in the 1180 x 760 window.
PLUGINS_PAGE = (251, 431)
BROKEN_ROW = (500, 604)  # the one row under INSTALLED (1)


def install(w):
    wd.approved_plugin(w, PLUGIN_ID, MANIFEST, SCRIPT, ["ui"])


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_compile_errors")
    w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=install)
    if not w:
        return journey.finish("")
    with w:
        journey.check(wd.wait_for(lambda: "tavrik::notices: Broken: It stopped: its script doesn't compile" in w.log_text(),
                                  15.0), "no notice said Broken stopped")
        text = w.log_text()
        journey.check(SHOWN in text, f"the notice does not list the errors as shown: {text[-1500:]}")
        at = text.find("tavrik::notices: Broken: main.rn")
        journey.check(at >= 0 and "^^^" not in text[at:text.find("tavrik::notices: Broken: It stopped")],
                      "the notice holds the drawings of the lines")
        w.screenshot(png_out.replace(".png", "_notice.png"))
        w.chord("ctrl+comma", 1.0)
        w.click(*PLUGINS_PAGE, pause=1.0)
        before = w.settled()
        w.click(*BROKEN_ROW, pause=1.0)
        journey.check(w.wait_for_change(before, 5.0) is not None, "Broken's page did not open")
        w.settled()
        w.screenshot(png_out)
        w.chord("Escape", 0.5)
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("a script with five compile errors was told by the first three, the fix for a permission "
                          "and a pointer to plugin check, in its notice and on its page")


if __name__ == "__main__":
    sys.exit(main())
