#!/usr/bin/env python3
"""The start-up look at a pending update, in a real window: with an update record naming the
running version in the configuration folder, tavrik tells "tavrik is updated", and its first
frame makes the update final (the record goes, then the previous build and the staging folder
beside the installed program); with a record of a build that started and was put back, it
tells "Update put back" and removes the record and the failed build. The files on disk are
checked after each start.

    journey_update_outcome.py TAVRIK PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def running_version():
    with open(os.path.join(HERE, "..", "..", "shared", "version.h"), encoding="utf-8") as f:
        return re.search(r'kVersion = "([^"]+)"', f.read()).group(1)


def install(w, to, starts):
    """An installed program with what an update leaves beside it, and the record naming it."""
    folder = os.path.join(w.work, "install")
    os.makedirs(os.path.join(folder, ".tavrik-update", "new"))
    for name in ("tavrik", ".tavrik.previous", ".tavrik.failed", os.path.join(".tavrik-update", "new", "tavrik")):
        with open(os.path.join(folder, name), "w") as f:
            f.write("a build\n")
    record = {"from": "0.2.1", "to": to, "target": os.path.join(folder, "tavrik"),
              "previous": os.path.join(folder, ".tavrik.previous"), "starts": starts}
    with open(os.path.join(w.config, "tavrik", "update.json"), "w") as f:
        json.dump(record, f, indent=2)


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, png_out = sys.argv[1:]
    version = running_version()
    journey = wd.Journey("journey_update_outcome")
    settings = {"welcome_seen": "true", "check_updates": "false"}

    w = journey.start(tavrik, None, settings=settings, prepare=lambda w: install(w, version, 0))
    if not w:
        return journey.finish("")
    with w:
        folder = os.path.join(w.work, "install")
        # A success notice is drawn, not logged: its card shows for 5 s and then goes.
        # A success notice is drawn, not logged: its card stands in the lower right corner for 5 s.
        corner = (w.width - 360, w.height - 100, w.width - 8, w.height - 30)
        with_card = w.screenshot(png_out)
        journey.check(len(with_card.colours_in(*corner)) > 8, "no notice card is drawn in the lower right corner")
        gone = wd.wait_for(lambda: with_card.differs(w.grab(), *corner) > 200, 9.0, 0.5)
        journey.check(gone, "the \u201ctavrik is updated\u201d card didn't go after its 5 s")
        record = os.path.join(w.config, "tavrik", "update.json")
        journey.check(not os.path.exists(record), "update.json is still there after the first frame")
        tidied = wd.wait_for(lambda: not os.path.exists(os.path.join(folder, ".tavrik.previous")) and
                             not os.path.exists(os.path.join(folder, ".tavrik-update")), 10.0)
        journey.check(tidied, "the previous build or the staging folder was left after the update was kept")
        journey.check(os.path.exists(os.path.join(folder, "tavrik")), "the installed program went")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")

    w = journey.start(tavrik, None, settings=settings, prepare=lambda w: install(w, "9.9.9", 1))
    if not w:
        return journey.finish("")
    with w:
        folder = os.path.join(w.work, "install")
        told = wd.wait_for(lambda: "Update put back: tavrik 9.9.9 didn't start properly" in w.log_text(), 10.0)
        journey.check(told, "no \u201cUpdate put back\u201d notice was posted")
        journey.check(not os.path.exists(os.path.join(w.config, "tavrik", "update.json")), "update.json stayed")
        journey.check(not os.path.exists(os.path.join(folder, ".tavrik.failed")), "the failed build stayed")
        journey.check(os.path.exists(os.path.join(folder, "tavrik")), "the installed program went")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()}")
    return journey.finish("a kept update and a put-back one were told, and their files tidied")


if __name__ == "__main__":
    sys.exit(main())
