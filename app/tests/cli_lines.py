#!/usr/bin/env python3
"""The built program's command line: exit codes, what goes to which stream, help texts and
the plugin subcommands that work without the packages library.

cli_lines.py TAVRIK
"""

import hashlib
import os
import stat
import subprocess
import sys
import tempfile
import tomllib

TAVRIK = sys.argv[1]
failures = []


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def run(args, cwd=None, env_extra=None, home=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("TAVRIK_")}
    if home:
        env["APPDATA"] = home
        env["HOME"] = home
    env.update(env_extra or {})
    p = subprocess.run([TAVRIK] + args, cwd=cwd, env=env, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode(), p.stderr.decode()


LONG_ABOUT = ("Plain markdown notes.\n\nOne tavrik runs at a time: starting it again brings the running one forward, "
              "opening VAULT there when one is given.\n")
PLUGIN_AFTER = ("The signing key is kept in tavrik's config folder (signing.key, readable only by you), or given in "
                "TAVRIK_SIGNING_KEY. How to write a plugin: docs/plugins, and tavrik plugin api.\n")
PREVIEW_AFTER = ("A plugin's own previews are ID/NAME, like wenmo.tasks/board.\n"
                 "tavrik preview on its own, or with --list, lists every screen, plugins' too.\n")
NO_SCREEN = "there's no screen \u201cnothing\u201d; tavrik preview --list lists them\n"


def grammar(home):
    rc, out, err = run(["--help"], home=home)
    check(rc == 0 and err == "" and out.startswith(LONG_ABOUT), "--help: long about on stdout, 0")
    for shown in ["[VAULT]", "A folder of notes to open, or a file to open in a tab (a note, a picture, a board); otherwise the last folder", "--dev", "--multi[=<NAME>]", "--help",
                  "--version", "  preview ", "  plugin ", "  icon ", "  help ",
                  "For developers: draw one of tavrik's own screens with sample notes, leaving your session alone", "Make, check, pack and install plugins",
                  "For developers: write the app's icon files a release build packs (an .icns, an .ico and PNGs)",
                  "Show what's for developers: the Performance view, plugins' script time, frame timings, slow frames in "
                  "the log (or TAVRIK_DEV=1)"]:
        check(shown in out, "--help shows " + shown)
    for hidden in ["--preview", "--record", "--after-update"]:
        check(hidden not in out, "--help hides " + hidden)
    rc, out, err = run(["-h"], home=home)
    check(rc == 0 and out.startswith("Plain markdown notes\n\n") and "One tavrik runs" not in out, "-h: the about line")
    rc, out, err = run(["--version"], home=home)
    check((rc, out, err) == (0, "tavrik 0.2.2-beta.8\n", ""), "--version")
    rc, out, err = run(["help", "plugin"], home=home)
    check(rc == 0 and out.startswith("Make, check, pack and install plugins\n") and out.endswith(PLUGIN_AFTER),
          "help plugin prints plugin's help")

    rc, out, err = run(["--nonsense"], home=home)
    check(rc == 2 and out == "" and err.startswith("error: unexpected argument '--nonsense' found\n"), "unknown option: 2")
    rc, out, err = run(["--after-update", "4294967296"], home=home)
    check(rc == 2 and "--after-update <PID>" in err and "4294967296" in err, "--after-update too large names both")
    rc, out, err = run(["--dev", "--dev"], home=home)
    check(rc == 2 and "'--dev' cannot be used multiple times" in err, "--dev twice")
    rc, out, err = run(["plugin"], home=home)
    check(rc == 2 and out == "" and err.startswith("Make, check, pack and install plugins\n") and err.endswith(PLUGIN_AFTER),
          "plugin alone: its help with the after-help, on stderr, 2")
    rc, out, err = run(["plugin", "signers"], home=home)
    check(rc == 2 and "Who may sign a plugin's updates: its signers.toml" in err and "  rotate " in err,
          "plugin signers alone: its help on stderr, 2")
    rc, out, err = run(["plugin", "keygen", "--rotate", "--force"], home=home)
    check(rc == 2 and "cannot be used with" in err, "keygen --rotate --force conflict")
    rc, out, err = run(["plugin", "pack", "--help"], home=home)
    check(rc == 0 and "--out <DIR>  Where to write the package [default: .]" in out, "pack's help shows --out's default")

    rc, out, err = run(["--preview", "nothing"], home=home)
    check((rc, out, err) == (2, "", "tavrik: " + NO_SCREEN), "--preview with no such screen")
    rc, listing, err = run(["preview"], home=home)
    check(rc == 0 and err == "" and listing.startswith(
        "Screens for tavrik preview SCREEN (each has --help; any takes --record DIR and --plugin DIR):\n\n"
        "  empty           Nothing open: the greeting\n"), "preview alone lists the screens")
    check("  update          An update ready to install: its notice, or Settings' updates\n" in listing and
          "  hello " not in listing and "Plugins' own" not in listing, "the list ends with update; no hello, no plugins")
    check(run(["preview", "--list"], home=home) == (0, listing, ""), "preview --list lists the same")
    rc, out, err = run(["preview", "--help"], home=home)
    check(rc == 0 and "Screens:\n" in out and out.endswith(PREVIEW_AFTER) and "  hello " not in out,
          "preview --help: screens and after-help")
    rc, out, err = run(["preview", "welcome", "--help"], home=home)
    check(rc == 0 and "Which slide, counted from the hello's 0" in out and "--trust" in out, "a screen's help")
    rc, out, err = run(["preview", "panels", "notes"], home=home)
    check(rc == 2 and "goals, tasks, sync, menu" in err, "panels notes lists the values")
    rc, out, err = run(["preview", "view", "board"], home=home)
    check((rc, err) == (2, "tavrik preview: that screen is a plugin's: name it with --plugin DIR\n"), "view needs --plugin")
    rc, out, err = run(["preview", "nothing"], home=home)
    check((rc, err) == (2, "tavrik preview: " + NO_SCREEN), "a screen that isn't there")
    rc, out, err = run(["preview", "wenmo.tasks/board"], home=home)
    check((rc, err) == (2, "tavrik preview: there's no folder wenmo.tasks, and no plugin installed with that id\n"),
          "a plugin preview of a plugin not installed")
    rc, out, err = run(["preview", "wenmo.tasks/board", "--list"], home=home)
    check(rc == 2 and "tavrik-app" in err, "--list after a plugin preview is the options' usage error")
    rc, out, err = run(["preview", "Wenmo.tasks/board"], home=home)
    check(rc == 2 and err.startswith("tavrik preview: \u201cWenmo.tasks/board\u201d: "), "a bad plugin id in a preview")
    rc, out, err = run(["icon", os.path.join(home, "icon-out")], home=home)
    lines = out.splitlines()
    check(rc == 0 and err == "" and len(lines) == 16 and lines[0].endswith("tavrik.icns")
          and all(os.path.isfile(line) for line in lines), "icon writes the packaging pictures")
    open(os.path.join(home, "taken"), "w").close()
    rc, out, err = run(["icon", os.path.join(home, "taken", "inside")], home=home)
    check((rc, out) == (1, "") and err.startswith("tavrik icon: "), "icon reports a folder it can't make, 1")


def plugin_new(home, work):
    rc, out, err = run(["plugin", "new", "you.word-goal"], cwd=work, home=home)
    check((rc, out, err) == (0, "Made you.word-goal. Next: tavrik plugin dev you.word-goal\n", ""), "plugin new")
    folder = os.path.join(work, "you.word-goal")
    with open(os.path.join(folder, "plugin.toml"), "rb") as f:
        manifest = tomllib.load(f)
    check(manifest == {"id": "you.word-goal", "name": "Word goal", "version": "0.1.0", "author": "you", "license": "MIT",
                       "description": "", "main": "main.rn", "tavrik": "1.0", "permissions": ["notes.read"]},
          "its manifest reads back through tomllib")
    script = open(os.path.join(folder, "main.rn")).read()
    check("Word goal" in script and "pub fn ready() {" in script and "events::on(Event::NoteSaved" in script,
          "its script names the plugin and hears saved notes")
    rc, out, err = run(["plugin", "check", folder], cwd=work, home=home)
    check((rc, out) == (0, "Word goal 0.1.0 is ready to pack\n"), "the new plugin passes its own check: " + err)
    # A call the reference refuses fails the check with its line and a caret; the plugin passes once mended.
    main = os.path.join(folder, "main.rn")
    with open(main, "a") as f:
        f.write("\nfn offer() {\n    tavrik::settings::suggest(1, \"goal\", []);\n}\n")
    rc, out, err = run(["plugin", "check", folder], cwd=work, home=home)
    wrong = script.count("\n") + 3
    check(rc == 1 and out == "" and f"main.rn:{wrong}:31: error: `tavrik::settings::suggest` takes text as its `target` "
          "(argument 1), not an integer: tavrik::settings::suggest(target: text, text: text, items: list)" in err
          and "    tavrik::settings::suggest(1, \"goal\", []);\n" in err and "  |                               ^\n" in err,
          "check refuses a call the reference refuses, with its line: " + err)
    with open(main, "w") as f:
        f.write(script)
    readme = open(os.path.join(folder, "README.md")).read()
    check(readme.startswith("# Word goal\n\n") and "docs/plugins/api.md" in readme, "its readme points to the API")
    rc, out, err = run(["plugin", "api", "notes"], home=home)
    check(rc == 0 and out.startswith("### `tavrik::notes`\n") and "notes::read(path: text)" in out, "plugin api MODULE")
    rc, out, err = run(["plugin", "api", "nowhere"], home=home)
    check((rc, err) == (1, "tavrik plugin api: there's no module nowhere (tavrik plugin api lists them)\n"),
          "plugin api of a module that isn't there")
    rc, out, err = run(["plugin", "--help"], home=home)
    check("docs/plugins" in out and "api" in out, "plugin --help points to docs/plugins")
    rc, out, err = run(["plugin", "new", "you.word-goal"], cwd=work, home=home)
    check((rc, err) == (1, "tavrik plugin new: you.word-goal is there already\n"), "new twice")
    rc, out, err = run(["plugin", "new", "tavrik.x", "made"], cwd=work, home=home)
    check(rc == 1 and err.startswith("tavrik plugin new: ") and not os.path.exists(os.path.join(work, "made")),
          "new with the product's name makes nothing")
    rc, out, err = run(["plugin", "new", "you.deep", "a/b/c"], cwd=work, home=home)
    check(rc == 0 and os.path.isfile(os.path.join(work, "a/b/c/plugin.toml")), "new makes nested parents")


def fingerprint(public_hex):
    h = hashlib.sha256(bytes.fromhex(public_hex)).hexdigest()[:16]
    return " ".join(h[i:i + 4] for i in range(0, 16, 4))


def keygen(home):
    config = os.path.join(home, "tavrik")
    key_path = os.path.join(config, "signing.key")
    empty = os.path.join(home, "empty")
    os.makedirs(empty, exist_ok=True)
    no_plugin = "tavrik plugin pack: . has problems:\n  - there's no plugin.toml in its folder\n"
    rc, out, err = run(["plugin", "pack", "--unsigned"], cwd=empty, home=home)
    check((rc, err) == (1, no_plugin), "pack reads the folder it is given (here, none)")
    rc, out, err = run(["plugin", "pack"], home=home)
    check((rc, err) == (1, "tavrik plugin pack: there's no key to sign with: make one with tavrik plugin keygen, or "
                           "pack --unsigned\n"), "pack without a key")
    rc, out, err = run(["plugin", "pack"], home=home, env_extra={"TAVRIK_SIGNING_KEY": "12"})
    check((rc, err) == (1, "tavrik plugin pack: TAVRIK_SIGNING_KEY: a key is 64 hex digits\n"), "a bad TAVRIK_SIGNING_KEY")

    rc, out, err = run(["plugin", "keygen"], home=home)
    lines = out.splitlines()
    check(rc == 0 and err == "" and len(lines) == 3, "keygen makes a key")
    public = lines[1].rsplit(" ", 1)[1]
    check(lines[0] == "Your signing key: " + fingerprint(public), "its fingerprint is the SHA-256 of the public key")
    check(lines[2] == "Kept in " + key_path + ": back it up.", "it names where it's kept")
    secret = open(key_path).read()
    check(len(secret) == 64 and all(c in "0123456789abcdef" for c in secret), "the key file is exactly 64 hex digits")
    check(stat.S_IMODE(os.stat(key_path).st_mode) == 0o600, "readable only by its owner")
    check(secret not in out and secret not in err, "the secret is never printed")
    check([n for n in os.listdir(config) if "tmp" in n] == [], "no temporary file is left")
    rc, out, err = run(["plugin", "keygen"], home=home)
    check((rc, err) == (1, "tavrik plugin keygen: there's a key already (" + fingerprint(public) + "). --rotate makes a "
                           "new one your plugins can hand over to; --force replaces it outright, and plugins signed with it "
                           "can't be updated any more\n"), "keygen twice names the first key")
    rc, out, err = run(["plugin", "pack"], cwd=empty, home=home, env_extra={"TAVRIK_SIGNING_KEY": " " + secret + "\n"})
    check(err == no_plugin, "a trimmed key from the environment reads")
    rc, out, err = run(["plugin", "keygen", "--rotate"], home=home)
    check(rc == 0 and open(os.path.join(config, "signing.key.old")).read() == secret and
          out.splitlines()[-1].startswith("Your old key is kept as "), "--rotate keeps the old key")
    rc, out, err = run(["plugin", "keygen", "--rotate"], home=home)
    check(rc == 1 and "there's an old key still handing over" in err, "a second --rotate waits for the old key to go")
    before = open(key_path).read()
    rc, out, err = run(["plugin", "keygen", "--force"], home=home)
    check(rc == 0 and open(key_path).read() != before, "--force replaces the key")
    open(key_path, "w").write("nonsense")
    rc, out, err = run(["plugin", "keygen"], home=home)
    check(rc == 1 and "there's a key already (). " in err, "a key file without a key: empty parentheses")
    os.remove(key_path)
    rc, out, err = run(["plugin", "keygen", "--rotate"], home=home)
    check((rc, err) == (1, "tavrik plugin keygen: there's no key to move on from: make one with tavrik plugin keygen\n"),
          "--rotate without a key")
    rc, out, err = run(["plugin", "uninstall", "nodot"], home=home)
    check(rc == 1 and err.startswith("tavrik plugin uninstall: "), "uninstall checks the id first")


with tempfile.TemporaryDirectory() as root:
    home = os.path.join(root, "home")
    work = os.path.join(root, "work")
    os.makedirs(home)
    os.makedirs(work)
    grammar(home)
    plugin_new(home, work)
    keygen(home)

if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("all passed")
