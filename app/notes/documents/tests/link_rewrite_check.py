#!/usr/bin/env python3
"""Differential check of link rewriting on renames, moves and merges.

For each operation of the table, a fresh copy of the link fixture vault is changed by
link_rewrite_probe (the application's own rename, move or merge). This script lists every
link of every note with its own resolver, before and after, and checks that
  - each link that resolved before now resolves to where its file went (or, for a file that
    did not move, to the same file), unless its note is named in the reported failures;
  - a link that found its file by path and still names it by a path (any Markdown link, a wiki
    link with folders) finds it by path after, not only by the name lookup, whether its note
    moved, its file did, or a folder above either;
  - no byte outside the link targets changed;
  - an operation that was refused changed nothing at all.

    link_rewrite_check.py PROBE FIXTURE_VAULT
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

NOTE_EXTENSIONS = {"md", "markdown", "txt"}
FOLDERLESS_KINDS = {"canvas", "excalidraw"}


# ---- the vault tree and the link lookup --------------------------------------------------

def extension(name):
    dot = name.rfind(".")
    if dot <= 0:
        return None
    return name[dot + 1:]


def is_note(path):
    ext = extension(os.path.basename(path))
    return ext is not None and ext.lower() in NOTE_EXTENSIONS


def node_name(name):
    ext = extension(name)
    if ext is not None and (ext.lower() in NOTE_EXTENSIONS or ext.lower() in FOLDERLESS_KINDS):
        return name[: -(len(ext) + 1)]
    return name


def read_level(folder):
    """Sorted nodes of a folder: (name, path, children or None); dot names skipped."""
    nodes = []
    for name in os.listdir(folder):
        if name.startswith("."):
            continue
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            nodes.append((name, path, read_level(path)))
        else:
            nodes.append((node_name(name), path, None))
    nodes.sort(key=lambda n: (n[2] is None, n[0].lower()))
    return nodes


class Lookup:
    def __init__(self, root):
        self.root = root
        self.files = set()
        self.note_paths = {}
        self.note_names = {}
        self.file_names = {}
        self.notes = []
        self._walk(read_level(root))

    def _walk(self, nodes):
        for name, path, children in nodes:
            if children is not None:
                self._walk(children)
                continue
            self.files.add(path)
            if is_note(path):
                self.notes.append(path)
                rel = os.path.relpath(path, self.root)
                ext = extension(os.path.basename(rel))
                key = rel[: -(len(ext) + 1)].replace("\\", "/").lower()
                self.note_paths.setdefault(key, path)
                self.note_names.setdefault(name.lower(), path)
            else:
                self.file_names.setdefault(name.lower(), path)

    def resolve_by_path(self, folder, target):
        """The file target names by its path (from folder, then from the root), or None."""
        s = path_part(target)
        if not s:
            return None
        for base in (folder, self.root):
            for candidate in (s, s + ".md"):
                joined = normalise(os.path.join(base, candidate))
                if joined in self.files:
                    return joined
        return None

    def resolve(self, folder, target):
        s = path_part(target)
        if not s:
            return None
        hit = self.resolve_by_path(folder, target)
        if hit:
            return hit
        low = s.lower()
        k1 = low[:-3] if low.endswith(".md") else low
        k2 = k1.rsplit("/", 1)[-1]
        k3 = low.rsplit("/", 1)[-1]
        return self.note_paths.get(k1) or self.note_names.get(k2) or self.file_names.get(k3)


URL_SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]+:.")


def path_part(target):
    """The target without heading and alias, decoded; empty for an outside address."""
    if URL_SCHEME.match(target):
        return ""  # an outside address, not a vault file
    cut = len(target)
    for c in "|#":
        at = target.find(c)
        if at != -1:
            cut = min(cut, at)
    return urllib.parse.unquote(target[:cut]).replace("\\", "/")


def names_by_path(wiki, target):
    return not wiki or "/" in path_part(target)


def normalise(path):
    kept = []
    for part in path.split("/"):
        if part in ("", "."):
            continue
        if part == "..":
            if kept:
                kept.pop()
            continue
        kept.append(part)
    return "/" + "/".join(kept)


# ---- links as written ------------------------------------------------------------------------

FENCE = re.compile(rb"^ {0,3}(```|~~~)")
WIKI = re.compile(rb"!?\[\[([^\[\]\n]*?)\]\]")
INLINE = re.compile(rb"\[[^\[\]\n]*\]\(([^()\s]*)(?:[ \t]+\"[^\"\n]*\")?\)")
REFERENCE = re.compile(rb"^ {0,3}\[[^\]\n]+\]:[ \t]*(\S+)", re.M)


def blank(data, start, end):
    return data[:start] + b" " * (end - start) + data[end:]


def mask_code(data):
    out = bytearray(data)
    pos, fenced = 0, None
    for line in data.splitlines(keepends=True):
        m = FENCE.match(line)
        if fenced is not None or m:
            if fenced is None:
                fenced = m.group(1)
            elif m and m.group(1) == fenced:
                fenced = None
            out[pos:pos + len(line)] = b" " * len(line)
        pos += len(line)
    data = bytes(out)
    for m in re.finditer(rb"`[^`\n]+`", data):
        data = blank(data, m.start(), m.end())
    return data


def links(data):
    """(start, end, target, wiki) of every link target, anchors and shown texts left out."""
    found = []
    masked = mask_code(data)
    for m in WIKI.finditer(masked):
        inner = m.group(1)
        cut = min([i for i in (inner.find(b"#"), inner.find(b"|")) if i != -1] + [len(inner)])
        found.append((m.start(1), m.start(1) + cut, True))
        masked = blank(masked, m.start(), m.end())
    for pattern in (INLINE, REFERENCE):
        for m in pattern.finditer(masked):
            dest = m.group(1)
            cut = dest.find(b"#")
            cut = len(dest) if cut == -1 else cut
            found.append((m.start(1), m.start(1) + cut, False))
    found.sort()
    return [(s, e, data[s:e].decode(), wiki) for s, e, wiki in found]


def outside_links(data, spans):
    pieces, at = [], 0
    for s, e, _, _ in spans:
        pieces.append(data[at:s])
        at = e
    pieces.append(data[at:])
    return pieces


# ---- the check -------------------------------------------------------------------------------

def snapshot(root):
    files = {}
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[path] = f.read()
    return files


def under(path, prefix):
    return path == prefix or path.startswith(prefix + "/")


def check(probe, fixture, op, a, b, problems):
    with tempfile.TemporaryDirectory(prefix="tavrik-links-") as tmp:
        root = os.path.realpath(os.path.join(tmp, "vault"))
        shutil.copytree(fixture, root)
        old, new = os.path.join(root, a), os.path.join(root, b)
        before = Lookup(root)
        texts = snapshot(root)
        run = subprocess.run([probe, root, op, a, b], capture_output=True, text=True, timeout=120)
        label = f"{op} {a} -> {b}"
        if run.returncode != 0:
            problems.append(f"{label}: the probe failed: {run.stderr.strip()}")
            return
        report = json.loads(run.stdout)
        if not report["ok"]:
            if snapshot(root) != texts:
                problems.append(f"{label}: refused ({report.get('error')}) yet the vault changed")
            return "refused"
        failed = set(re.findall("\u201c([^\u201d]*)\u201d", report["status"])) if "Links in" in report["status"] else set()

        if op == "merge":
            def repoint(p):
                return new if p == old else None
        else:
            def repoint(p):
                return new + p[len(old):] if under(p, old) else None

        after = Lookup(root)
        for note in before.notes:
            if op == "merge" and note == old:
                continue
            now = repoint(note) or note
            with open(now, "rb") as f:
                changed = f.read()
            spans_before = links(texts[note])
            spans_after = links(changed)
            name = node_name(os.path.basename(now))
            if op == "merge" and note == new:
                spans_after = spans_after[: len(spans_before)]
            elif outside_links(texts[note], spans_before) != outside_links(changed, spans_after):
                problems.append(f"{label}: {os.path.relpath(now, root)} changed outside its links")
            if len(spans_after) != len(spans_before):
                problems.append(f"{label}: {os.path.relpath(now, root)} has {len(spans_after)} links, "
                                f"had {len(spans_before)}")
                continue
            for (_, _, t0, wiki), (_, _, t1, _) in zip(spans_before, spans_after):
                was = before.resolve(os.path.dirname(note), t0)
                if was is None:
                    if t1 != t0:
                        problems.append(f"{label}: unresolved link {t0!r} became {t1!r}")
                    continue
                wanted = repoint(was) or was
                got = after.resolve(os.path.dirname(now), t1)
                if got != wanted and name not in failed:
                    problems.append(f"{label}: in {os.path.relpath(now, root)} {t0!r} -> {t1!r} resolves to "
                                    f"{got and os.path.relpath(got, root)}, not {os.path.relpath(wanted, root)}")
                elif (names_by_path(wiki, t1)
                      and before.resolve_by_path(os.path.dirname(note), t0) == was
                      and after.resolve_by_path(os.path.dirname(now), t1) != wanted and name not in failed):
                    problems.append(f"{label}: in {os.path.relpath(now, root)} {t0!r} -> {t1!r} finds "
                                    f"{os.path.relpath(wanted, root)} only by its name")
        return "failures reported" if failed else "done"


OPERATIONS = [
    ("rename", "Projects/Plan.md", "Projects/Roadmap.md"),
    ("rename", "Projects/Plan.md", "Folder/Plan.md"),
    ("rename", "Projects/Plan.md", "Top.md"),
    ("rename", "Folder/Deep/Leaf.md", "Leaf.md"),
    ("rename", "Folder", "Moved"),
    ("rename", "Folder", "Projects/Folder"),
    ("rename", "Folder/Deep", "Deeper"),
    ("rename", "Notes", "Archive/Notes"),
    ("rename", "Folder/Inside.md", "Notes/Inside.md"),
    ("rename", "My Plan.md", "my plan.md"),
    ("rename", "Projects/Plan.md", "Projects/Plan #2.md"),
    ("rename", "Folder/Inside.md", "Folder/In|side.md"),
    ("rename", "Folder/Inside.md", "Folder/Inside [draft].md"),
    ("rename", "pic.png", "Folder/picture.png"),
    ("rename", "Archive/Plan.md", "Archive/Old plan.md"),
    ("rename", "Projects/Plan.md", "Archive/Plan.md"),
    ("merge", "Projects/Plan.md", "Folder/Inside.md"),
    ("merge", "Folder/Deep/Leaf.md", "Archive/Plan.md"),
]


def main():
    probe, fixture = sys.argv[1], sys.argv[2]
    problems = []
    for op, a, b in OPERATIONS:
        outcome = check(probe, fixture, op, a, b, problems)
        print(f"{op} {a} -> {b}: {outcome}")
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
