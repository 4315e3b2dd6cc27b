#!/usr/bin/env python3
"""A preview leaves the user alone: `tavrik preview SCREEN --record DIR` under a virtual X
server, with HOME on a fixture configuration home whose session names a fixture vault. After
each run the configuration home and the vault hash exactly as before, and the preview's vault
was a fresh "tavrik-preview-…/Notes" folder under the private temporary root, holding the
scene's sample files.

preview_isolation.py TAVRIK

Exit 77 (skipped) when Xvfb is missing, except under CI=true, where that fails.
"""

import concurrent.futures
import hashlib
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402

# Screen, its words, and the files its own vault must hold afterwards.
SCENES = [
    (["empty"], []),
    (["notices"], []),
    (["dashboard"], []),
    (["settings", "plugins"], ["Launch plan.md", "Roadmap.md", "Changelog.md"]),
    (["markdown"], ["Reading log.md"]),
    (["table"], ["Reading list.md"]),
    (["history", "--compare"], ["Weekend in Eryri.md"]),
    (["panels", "tasks"], ["Roadmap.md", "Pricing.md", "Launch plan.md"]),
]


def tree_hash(root):
    """Every file's path, mode and bytes, and every folder's path, below root."""
    h = hashlib.sha256()
    for folder, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        h.update(b"D" + os.path.relpath(folder, root).encode() + b"\0")
        for name in sorted(files):
            path = os.path.join(folder, name)
            st = os.lstat(path)
            h.update(b"F" + os.path.relpath(path, root).encode() + b"\0" + str(st.st_mode).encode())
            if os.path.islink(path):
                h.update(os.readlink(path).encode())
            else:
                with open(path, "rb") as f:
                    h.update(f.read())
    return h.hexdigest()


def main():
    tavrik = sys.argv[1]
    made = virtual_display.start_xvfb("1280x800x24")
    if made is None:
        virtual_display.missing("preview_isolation", "Xvfb")
    xvfb, display = made
    work = tempfile.mkdtemp(prefix="tavrik-preview-isolation-")
    failures = []

    def check(cond, what):
        print(("ok   " if cond else "FAIL ") + what, flush=True)
        if not cond:
            failures.append(what)

    try:
        home = os.path.join(work, "home")
        config = os.path.join(home, ".config", "tavrik")
        vault = os.path.join(work, "My notes")
        os.makedirs(config)
        os.makedirs(os.path.join(vault, "Projects"))
        with open(os.path.join(vault, "Plan.md"), "w") as f:
            f.write("# Plan\n\n- [ ] Keep this note as it is\n")
        with open(os.path.join(vault, "Projects", "Roadmap.md"), "w") as f:
            f.write("# Roadmap\n")
        with open(os.path.join(config, "session"), "w") as f:
            f.write("vault\t%s\nrecent_vault\t%s\n" % (vault, vault))
        with open(os.path.join(config, "settings.toml"), "w") as f:
            f.write("")
        before = (tree_hash(home), tree_hash(vault))

        def run(index, words):
            runtime = os.path.join(work, "runtime%d" % index)
            os.makedirs(runtime, mode=0o700)
            env = {k: v for k, v in os.environ.items() if not k.startswith("TAVRIK_") and not k.startswith("XDG_")}
            env.update(DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime, LIBGL_ALWAYS_SOFTWARE="1")
            env.pop("APPDATA", None)
            out = os.path.join(work, "frames%d" % index)
            p = subprocess.run([tavrik, "preview"] + words + ["--record", out], env=env, capture_output=True,
                               timeout=600)
            return runtime, p

        with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
            runs = list(pool.map(lambda a: run(*a), enumerate(s[0] for s in SCENES)))

        for (words, files), (runtime, p) in zip(SCENES, runs):
            name = " ".join(words)
            check(p.returncode == 0, "%s: ends with 0 (%d: %s)" % (name, p.returncode, p.stderr.decode()[-400:]))
            folders = [f for f in os.listdir(runtime) if f.startswith("tavrik-preview-")]
            check(len(folders) == 1, "%s: one preview folder under the private temporary root (%s)" % (name, folders))
            if len(folders) == 1:
                folder = os.path.join(runtime, folders[0])
                check(os.stat(folder).st_mode & 0o777 == 0o700, "%s: only this user can enter it" % name)
                notes = os.path.join(folder, "Notes")
                check(os.path.isdir(notes), "%s: its vault is the Notes folder" % name)
                for f in files:
                    check(os.path.isfile(os.path.join(notes, f)), "%s: the vault holds %s" % (name, f))
                check(not os.path.exists(os.path.join(notes, "Plan.md")), "%s: not the user's vault" % name)
            check((tree_hash(home), tree_hash(vault)) == before,
                  "%s: the configuration home and the user's vault are unchanged" % name)
    finally:
        virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
