#!/usr/bin/env python3
"""`tavrik plugin install/check/uninstall` against packages and files nobody here wrote: each
refused with its message, nothing changed outside the plugin's folder, and memory kept small.

hostile_packages.py TAVRIK
"""

import hashlib
import io
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import zipfile

TAVRIK = os.path.abspath(sys.argv[1])
failures = []
# A sanitized build starts at about 100 MB; reading 1 GB of /dev/zero was the fault.
PEAK_LIMIT_KB = 400 * 1024


def check(cond, what):
    print(("ok   " if cond else "FAIL ") + what)
    if not cond:
        failures.append(what)


def run(args, home, cwd=None):
    """Exit code, stdout, stderr and the child's peak resident memory in KiB."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("TAVRIK_")}
    env["HOME"] = home
    env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        p = subprocess.Popen([TAVRIK] + args, cwd=cwd, env=env, stdout=out, stderr=err)
        # Reaped here rather than by Popen, for the child's own peak memory.
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return p.returncode, out.read().decode(), err.read().decode(), usage.ru_maxrss


def snapshot(root):
    """Every path below root with its kind and bytes (files) or target (links)."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            if stat.S_ISREG(st.st_mode):
                with open(path, "rb") as f:
                    seen[path] = hashlib.sha256(f.read()).hexdigest()
            else:
                seen[path] = stat.S_IFMT(st.st_mode)
    return seen


def packed(home, work):
    """A real package of `plugin new`'s template, its bytes."""
    rc, out, err, _ = run(["plugin", "new", "you.word-goal"], home, cwd=work)
    assert rc == 0, err
    rc, out, err, _ = run(["plugin", "pack", "--unsigned", "you.word-goal", "--out", "out"], home, cwd=work)
    assert rc == 0, err
    with open(os.path.join(work, "out", "you.word-goal-0.1.0.tavrik-plugin"), "rb") as f:
        return f.read()


def with_entries(package, extra):
    """The package with more entries: (name, bytes, mode) each."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(package)) as src, zipfile.ZipFile(buffer, "w") as dst:
        for info in src.infolist():
            dst.writestr(info, src.read(info))
        for name, data, mode in extra:
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = mode << 16
            dst.writestr(info, data)
    return buffer.getvalue()


def deep_tree(root, depth):
    """root/d/d/.../d with a file at the bottom, deeper than a path may name."""
    os.mkdir(root)
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for _ in range(depth):
        os.mkdir("d", dir_fd=fd)
        below = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = below
    os.close(os.open("f", os.O_WRONLY | os.O_CREAT, dir_fd=fd))
    os.close(fd)


def main():
    top = tempfile.mkdtemp(prefix="tavrik-hostile-")
    try:
        home = os.path.join(top, "home")
        work = os.path.join(top, "work")
        os.makedirs(work)
        plugins = os.path.join(home, ".config", "tavrik", "plugins")
        package = packed(home, work)

        def install(name, data, want_err, what):
            path = os.path.join(work, name)
            with open(path, "wb") as f:
                f.write(data)
            before = snapshot(home)
            rc, out, err, _ = run(["plugin", "install", path], home)
            check(rc == 1 and want_err in err, what + ": " + err.strip()[:300])
            check(snapshot(home) == before, what + ": nothing changed")

        # Files that aren't packages are refused before anything is read.
        rc, out, err, peak = run(["plugin", "install", "/dev/zero"], home)
        check((rc, err) == (1, "tavrik plugin install: couldn't read /dev/zero: it isn't a file\n"), "/dev/zero: " + err)
        check(peak < PEAK_LIMIT_KB, "/dev/zero stays small (%d KiB)" % peak)
        sparse = os.path.join(work, "huge.tavrik-plugin")
        with open(sparse, "wb") as f:
            f.truncate(3 << 30)
        rc, out, err, peak = run(["plugin", "install", sparse], home)
        check((rc, err) == (1, "tavrik plugin install: couldn't read " + sparse +
                            ": it's larger than 64 MiB, more than a package may be\n"), "a 3 GiB file: " + err)
        check(peak < PEAK_LIMIT_KB, "a 3 GiB file stays small (%d KiB)" % peak)
        os.unlink(sparse)
        fifo = os.path.join(work, "pipe")
        os.mkfifo(fifo)
        rc, out, err, _ = run(["plugin", "install", fifo], home)
        check(err == "tavrik plugin install: couldn't read " + fifo + ": it isn't a file\n", "a pipe: " + err)

        # Entries whose mode isn't a plain file's, and trees too deep or too wide.
        for mode, want in [(0o010644, "\u201cpipe\u201d is a device, a pipe or a socket"),
                           (0o020644, "\u201cpipe\u201d is a device, a pipe or a socket"),
                           (0o104755, "\u201cpipe\u201d asks to run as its owner")]:
            install("mode.tavrik-plugin", with_entries(package, [("pipe", b"x", mode)]), want, "mode %o" % mode)
        install("deep.tavrik-plugin", with_entries(package, [("d/" * 33 + "f.md", b"x", 0o100644)]),
                "\u201c" + "d/" * 33 + "f.md\u201d is more than 32 folders deep", "33 folders deep")
        install("wide.tavrik-plugin", with_entries(package, [("w%d/f.md" % i, b"x", 0o100644) for i in range(1001)]),
                "it has more than 1000 folders", "1001 folders")

        # check FILE checks the package as install does, and installs nothing.
        good = os.path.join(work, "good.tavrik-plugin")
        with open(good, "wb") as f:
            f.write(package)
        before = snapshot(home)
        rc, out, err, _ = run(["plugin", "check", good], home)
        check((rc, out) == (0, "Word goal 0.1.0 (unsigned) can be installed\n"), "check FILE: " + out + err)
        check(snapshot(home) == before, "check FILE installs nothing")
        rc, out, err, _ = run(["plugin", "check", os.path.join(work, "mode.tavrik-plugin")], home)
        check(rc == 1 and err.startswith("tavrik plugin check: it can't be installed:\n"), "check FILE refuses: " + err)

        # A failed install's folder, too deep for one descriptor per level, is cleared by the
        # next install; an installed plugin holding such a tree is removed whole.
        os.makedirs(plugins, exist_ok=True)
        deep_tree(os.path.join(plugins, ".you.word-goal.installing"), 2100)
        rc, out, err, _ = run(["plugin", "install", good], home)
        check(rc == 0 and out.startswith("Installed Word goal 0.1.0 (unsigned) in "), "install over a stale folder: " + err)
        check(sorted(os.listdir(plugins)) == ["grants.toml", "you.word-goal"], "the stale folder is gone")
        deep_tree(os.path.join(plugins, "you.word-goal", "deep"), 2100)
        rc, out, err, _ = run(["plugin", "install", good], home)
        check(rc == 0 and sorted(os.listdir(plugins)) == ["grants.toml", "you.word-goal"], "reinstall over a deep tree: " + err)
        deep_tree(os.path.join(plugins, "you.word-goal", "deep"), 2100)
        rc, out, err, _ = run(["plugin", "uninstall", "you.word-goal"], home)
        check((rc, out) == (0, "Removed you.word-goal and its data\n"), "uninstall a deep tree: " + err)
        check(os.listdir(plugins) == ["grants.toml"], "nothing of it is left")

        # A grants file that can't be read stops install and uninstall, and stays as it was.
        rc, out, err, _ = run(["plugin", "install", good], home)
        grants = os.path.join(plugins, "grants.toml")
        for what, text in [("not TOML", b"[signers\n"), ("over 4 MiB", b"# " + b"x" * (4 << 20) + b"\n"),
                           ("not UTF-8", b"# \xff\n")]:
            with open(grants, "wb") as f:
                f.write(text)
            before = snapshot(home)
            for args in (["install", good], ["uninstall", "you.word-goal"]):
                rc, out, err, _ = run(["plugin"] + args, home)
                check(rc == 1 and (grants + " can't be read (") in err and "nothing was changed" in err,
                      "grants %s: %s refused: %s" % (what, args[0], err.strip()[:200]))
                check(snapshot(home) == before, "grants %s: %s changed nothing" % (what, args[0]))
    finally:
        shutil.rmtree(top, ignore_errors=True)
    if failures:
        print("%d failed" % len(failures))
        sys.exit(1)


main()
