#!/usr/bin/env python3
"""A preview leaves the user alone: `tavrik preview SCREEN --record DIR` under a virtual X
server, with HOME on a fixture configuration home whose session names a fixture vault. After
each run the configuration home and the vault hash exactly as before; while it ran, the
preview's vault was a fresh "tavrik-preview-…/Notes" folder under the private temporary root,
holding the scene's sample files, and once it ended that folder is gone. A preview killed
mid-run leaves its folder, which the next preview sweeps away before it starts.

preview_isolation.py TAVRIK

Exit 77 (skipped) when Xvfb is missing, except under CI=true, where that fails.
"""

import concurrent.futures
import hashlib
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, next(str(p / "scripts" / "testing") for p in pathlib.Path(__file__).resolve().parents
                        if (p / "scripts" / "testing" / "virtual_display.py").exists()))
import virtual_display  # noqa: E402

# Screen, its words, and the files its own vault must hold afterwards.
# A scene without sample files, and three that write theirs: each preview records a whole clip,
# so the list stays short. The last one runs where a preview was killed before it.
SCENES = [
    (["empty"], []),
    (["settings", "plugins"], ["Launch plan.md", "Roadmap.md", "Changelog.md"]),
    (["panels", "tasks"], ["Roadmap.md", "Pricing.md", "Launch plan.md"]),
    (["markdown"], ["Reading log.md"]),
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

        def environment(runtime):
            env = {k: v for k, v in os.environ.items() if not k.startswith("TAVRIK_") and not k.startswith("XDG_")}
            env.update(DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=runtime, LIBGL_ALWAYS_SOFTWARE="1")
            env.pop("APPDATA", None)
            return env

        def previews(runtime):
            return sorted(f for f in os.listdir(runtime) if f.startswith("tavrik-preview-"))

        def run(index, words, runtime=None):
            """Runs one preview to its end; gives its runtime folder, the process, and what its
            preview folder looked like while the window was up (folder names, mode, vault files).
            Folders already in the runtime folder (given) are not its own."""
            if runtime is None:
                runtime = os.path.join(work, "runtime%d" % index)
                os.makedirs(runtime, mode=0o700)
            earlier = set(previews(runtime))
            out = os.path.join(work, "frames%d" % index)
            seen = {"folders": set(), "mode": None, "files": set(), "notes_dir": False}
            with tempfile.TemporaryFile() as err:
                p = subprocess.Popen([tavrik, "preview"] + words + ["--record", out], env=environment(runtime),
                                     stdout=subprocess.DEVNULL, stderr=err)
                deadline = time.monotonic() + 600
                while p.poll() is None and time.monotonic() < deadline:
                    for name in set(previews(runtime)) - earlier:
                        seen["folders"].add(name)
                        folder = os.path.join(runtime, name)
                        try:
                            seen["mode"] = os.stat(folder).st_mode & 0o777
                            notes = os.path.join(folder, "Notes")
                            if os.path.isdir(notes):
                                seen["notes_dir"] = True
                                seen["files"].update(os.listdir(notes))
                        except FileNotFoundError:
                            pass
                    time.sleep(0.05)
                if p.poll() is None:
                    p.kill()
                p.wait()
                err.seek(0)
                p.stderr_text = err.read().decode(errors="replace")
            return runtime, p, seen

        killed = {}

        def after_a_kill(index, words):
            """A preview killed mid-run leaves its folder; beside it goes a look-alike name of a
            process that still runs (this one). Then the scene runs there to its end."""
            runtime = os.path.join(work, "runtime-killed")
            os.makedirs(runtime, mode=0o700)
            p = subprocess.Popen([tavrik, "preview", "markdown", "--record", os.path.join(work, "frames-killed")],
                                 env=environment(runtime), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.monotonic() + 300
            while p.poll() is None and time.monotonic() < deadline and not any(
                    os.path.isfile(os.path.join(runtime, f, "Notes", "Reading log.md")) for f in previews(runtime)):
                time.sleep(0.05)
            p.send_signal(signal.SIGKILL)
            p.wait()
            killed["left"] = previews(runtime)
            killed["alive"] = os.path.join(runtime, "tavrik-preview-%d-0000000000000000-abcdef" % os.getpid())
            os.makedirs(killed["alive"])
            return run(index, words, runtime)

        # The scenes run side by side; the last one after its kill.
        jobs = [run] * (len(SCENES) - 1) + [after_a_kill]
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(jobs)) as pool:
            runs = list(pool.map(lambda a: a[0](*a[1]), zip(jobs, enumerate(s[0] for s in SCENES))))

        check(len(killed["left"]) == 1, "killed: its folder is left behind (%s)" % killed["left"])
        for (words, files), (runtime, p, seen) in zip(SCENES, runs):
            name = " ".join(words)
            after_kill = runtime.endswith("runtime-killed")
            if after_kill:
                name = "after a kill: " + name
            check(p.returncode == 0, "%s: ends with 0 (%d: %s)" % (name, p.returncode, p.stderr_text[-400:]))
            folders = seen["folders"]
            check(len(folders) == 1, "%s: one preview folder under the private temporary root (%s)" % (name, folders))
            check(seen["mode"] == 0o700, "%s: only this user can enter it (%s)" % (name, seen["mode"]))
            check(seen["notes_dir"], "%s: its vault is the Notes folder" % name)
            for f in files:
                check(f in seen["files"], "%s: the vault holds %s" % (name, f))
            check("Plan.md" not in seen["files"], "%s: not the user's vault" % name)
            if after_kill:
                check(previews(runtime) == [os.path.basename(killed["alive"])],
                      "%s: its own and the dead preview's folder are swept, a running one's stays (%s)"
                      % (name, previews(runtime)))
            else:
                check(previews(runtime) == [],
                      "%s: the preview folder is gone after the run (%s)" % (name, previews(runtime)))
            check((tree_hash(home), tree_hash(vault)) == before,
                  "%s: the configuration home and the user's vault are unchanged" % name)
    finally:
        virtual_display.stop_xvfb(xvfb)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
