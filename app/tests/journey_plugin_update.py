#!/usr/bin/env python3
"""An update that asks for more waits for the person: "Sync" 0.2.0 (permissions ["ui"]) is
installed by `tavrik plugin install` and approved in grants.toml, and runs in the window. With the
window open, 0.3.0, which also asks for clipboard.write and copies a line in its load(), is
installed over it from the command line. The window stops the old version, says why, and shows
the approval prompt "Sync wants more"; 0.3.0 has not run and no permission was refused meanwhile.
Allow (the prompt's lilac button) records clipboard.write in grants.toml, and only then does 0.3.0
run. Then, with Settings › Plugins open, a second plugin installed and removed from the
command line comes onto its list and leaves it without the page being reopened. Quitting
exits 0.

    journey_plugin_update.py TAVRIK FIXTURE_VAULT PNG_OUT

Exit 77 (skipped) when Xvfb or python3-xlib is missing, except under CI=true, where that fails.
"""

import os
import subprocess
import sys
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_driver as wd  # noqa: E402
from window_driver import accent, lowest_button, middle  # noqa: E402

PLUGIN_ID = "test.sync"
OTHER_ID = "test.other"
# A plugin of looks only: it runs nothing, so it asks nothing.
OTHER_MANIFEST = (f'id = "{OTHER_ID}"\nname = "Other"\nversion = "1.0.0"\nauthor = "Tests"\nlicense = "MIT"\n'
                  'description = "Another plugin of the update journey."\n[spelling]\nwords = ["tavrik"]\n')


def manifest(version, permissions):
    return (f'id = "{PLUGIN_ID}"\nname = "Sync"\nversion = "{version}"\nauthor = "Tests"\nlicense = "MIT"\n'
            f'description = "A plugin of the update journey."\nmain = "main.rn"\npermissions = {permissions!r}\n'
            ).replace("'", '"')


SCRIPTS = {
    "0.2.0": 'use tavrik::log;\n\npub fn load() {\n    log::info("Sync 0.2.0 runs");\n}\n',
    "0.3.0": ('use tavrik::{clipboard, log};\n\npub fn load() {\n    clipboard::copy("copied by Sync 0.3.0");\n'
              '    log::info("Sync 0.3.0 runs");\n}\n'),
}
PERMISSIONS = {"0.2.0": ["ui"], "0.3.0": ["ui", "clipboard.write"]}


def cli(w, tavrik, *args):
    """Runs `tavrik ARGS` as the person would in a terminal, with the window's homes."""
    env = dict(os.environ, HOME=w.home, XDG_CONFIG_HOME=w.config)
    env.pop("DISPLAY", None)
    done = subprocess.run([tavrik, *args], env=env, capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise RuntimeError(f"tavrik {' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return done.stdout


def install(w, tavrik, version):
    """Writes the version's source folder ("other": another plugin's), packs it unsigned and
    installs the package."""
    plugin_id = OTHER_ID if version == "other" else PLUGIN_ID
    source = os.path.join(w.work, "source", version, plugin_id)
    os.makedirs(source)
    with open(os.path.join(source, "plugin.toml"), "w", encoding="utf-8") as f:
        f.write(OTHER_MANIFEST if version == "other" else manifest(version, PERMISSIONS[version]))
    if version != "other":
        with open(os.path.join(source, "main.rn"), "w", encoding="utf-8") as f:
            f.write(SCRIPTS[version])
    out = os.path.join(w.work, "packages", version)
    cli(w, tavrik, "plugin", "pack", source, "--unsigned", "--out", out)
    package_version = "1.0.0" if version == "other" else version
    return cli(w, tavrik, "plugin", "install", os.path.join(out, f"{plugin_id}-{package_version}.tavrik-plugin"))


def prepare(w, tavrik):
    install(w, tavrik, "0.2.0")
    with open(os.path.join(w.config, "tavrik", "plugins", "grants.toml"), "w", encoding="utf-8") as f:
        f.write(f'[plugins."{PLUGIN_ID}"]\nversion = "0.2.0"\nenabled = true\npermissions = ["ui"]\n')


def grants_of(w):
    try:
        with open(os.path.join(w.config, "tavrik", "plugins", "grants.toml"), "rb") as f:
            return tomllib.load(f)
    except (OSError, tomllib.TOMLDecodeError):
        return None


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    tavrik, fixture, png_out = sys.argv[1:]
    journey = wd.Journey("journey_plugin_update")
    try:
        w = journey.start(tavrik, fixture, settings={"welcome_seen": "true"}, prepare=lambda w: prepare(w, tavrik))
    except RuntimeError as e:
        journey.check(False, str(e))
        return journey.finish("")
    if not w:
        return journey.finish("")
    with w:
        lines = lambda: [line for line in w.log_text().splitlines() if f"plugin={PLUGIN_ID}" in line]  # noqa: E731
        has = lambda text: any(text in line for line in lines())  # noqa: E731
        journey.check(wd.wait_for(lambda: has("Sync 0.2.0 runs"), 15.0), f"0.2.0 did not run: {lines()[-5:]}")

        # 0.3.0 from the command line, the window open: it is not run with 0.2.0's grant.
        before = w.settled()
        install(w, tavrik, "0.3.0")
        journey.check(wd.wait_for(lambda: has("Stopped until you allow it: version 0.3.0 asks for more"), 15.0),
                      f"the window did not stop the old version for the update: {lines()[-5:]}")
        journey.check(wd.wait_for(lambda: has("Asking: Sync wants more Version 0.3.0 asks for more than you allowed."),
                                  5.0), f"no approval prompt was raised: {lines()[-5:]}")
        journey.check(w.wait_for_change(before, 5.0) is not None, "the prompt did not show in the window")
        allow = wd.wait_for(lambda: lowest_button(w.settled(), accent), 5.0, 0.2)
        w.screenshot(png_out.replace(".png", "_prompt.png"))
        journey.check(not has("Sync 0.3.0 runs"), "0.3.0 ran before the person allowed it")
        journey.check(not any("permission" in line and "clipboard" in line for line in lines()),
                      f"0.3.0 ran and was refused its permission: {lines()[-5:]}")
        journey.check("clipboard.write" not in (grants_of(w) or {}).get("plugins", {}).get(PLUGIN_ID, {}).get(
            "permissions", []), "clipboard.write was granted before the person allowed it")

        # Allow: the grant takes clipboard.write and 0.3.0 runs.
        journey.check(allow, "the approval prompt has no Allow button")
        w.click(*middle(allow or (0, 0, 0, 0)), pause=0.5)
        granted = wd.wait_for(lambda: "clipboard.write" in (grants_of(w) or {}).get("plugins", {}).get(
            PLUGIN_ID, {}).get("permissions", []), 10.0)
        journey.check(granted, f"grants.toml does not hold the approval: {grants_of(w)!r}")
        journey.check(wd.wait_for(lambda: has("Sync 0.3.0 runs"), 10.0), f"0.3.0 did not run once allowed: {lines()[-5:]}")
        journey.check(not any("wasn't given permission" in line or "needs the" in line for line in lines()),
                      f"0.3.0 was refused a permission: {lines()[-5:]}")
        w.screenshot(png_out)

        # Settings › Plugins stays open while another plugin is installed and then removed from
        # the command line: its list takes the plugin in and lets it go without reopening.
        w.chord("ctrl+comma", 1.0)
        w.click(251, 431, pause=1.0)  # Plugins, in the settings window's list of pages
        listed = (422, 540, 972, 665)  # INSTALLED and its rows
        def crop():
            shot = w.settled(region=listed)
            return [shot.pixel(x, y) for y in range(listed[1], listed[3], 2) for x in range(listed[0], listed[2], 2)]

        before_list = crop()
        install(w, tavrik, "other")
        journey.check(wd.wait_for(lambda: crop() != before_list, 10.0, 0.3),
                      "the open Plugins page did not list the plugin installed from the command line")
        w.screenshot(png_out.replace(".png", "_listed.png"))
        removed = cli(w, tavrik, "plugin", "uninstall", OTHER_ID)
        journey.check(f"Removed {OTHER_ID}" in removed, f"the uninstall said {removed!r}")
        journey.check(wd.wait_for(lambda: crop() == before_list, 10.0, 0.3),
                      "the open Plugins page still lists the plugin removed from the command line")
        status = w.close()
        journey.check(status == 0, f"exit status {status}: {w.stderr_text()[-2000:]}")
    return journey.finish("an update asking for clipboard.write, installed from the command line while the window ran, "
                          "stopped the old version, raised the approval prompt and ran only after Allow; the open "
                          "Plugins page followed an install and an uninstall from the command line")


if __name__ == "__main__":
    sys.exit(main())
