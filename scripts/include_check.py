#!/usr/bin/env python3
"""Checks the #include lines of a checkout against the library order docs/design.md's Layout
states (LEVEL and LEAVES below hold it): fails (exit 1) on an include that goes up that order,
and on a cycle between folders two levels deep (core/document, ui/kit/gui, ...).
Inside app/ and ui/ the same holds between areas: each top folder of those libraries is an
area with a place in the order below, and a file may include only its own area or one below
it. A folder of app/ or ui/ that is not an area (but tests/ and tools/) is a fault too. Their
cycle check goes one level deeper (app/notes/documents, ui/kit/widgets, ...).
Tests, benchmarks and fuzz targets are outside the cycle check and the area order (a test
drives its area through the areas above it); a test still may not include a library above
its own.
"""
import os
import re
import sys

LEVEL = {"shared": 0, "fs": 1, "core": 2, "remote": 2.5, "plugin": 3, "script": 3.5,
         "ui": 4, "editor": 5, "app": 6}
LEAVES = {"perf", "spell", "update", "crdt", "audio"}
# What a leaf may include besides itself: shared, and for update the file system helpers too.
LEAF_BASES = {"update": {"shared", "fs"}}
SKIPPED_DIRS = {".git", "build", "third_party", "node_modules"}
# Areas of app/ and ui/, lowest first.
AREAS = {
    "app": ["desktop", "process", "plugins", "notes", "panels", "commands", "area", "vaults",
            "frame", "launch"],
    "ui": ["kit", "views", "shell", "pages", "looks"],
}
AREA_EXEMPT = {"tests", "tools"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def may_include(lib, target):
    if lib == target:
        return True
    if lib in LEAVES:
        return target in LEAF_BASES.get(lib, {"shared"})
    if target in LEAVES:
        return lib not in LEAF_BASES.get(target, {"shared"})
    return LEVEL[target] < LEVEL[lib]


def folder_of(parts, areas=AREAS):
    depth = 3 if parts[0] in areas else 2
    return "/".join(parts[:depth]) if len(parts) > depth else "/".join(parts[:-1]) or parts[0]


def area_of(parts, areas):
    """The area a path lies in, None outside app/ and ui/ or in their tests/ and tools/, and
    "" for a folder of app/ or ui/ that is not an area."""
    if parts[0] not in areas or len(parts) < 3 or parts[1] in AREA_EXEMPT:
        return None
    return parts[1] if parts[1] in areas[parts[0]] else ""


def strongly_connected(edges):
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges.get(node, {})):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            group = []
            while True:
                n = stack.pop()
                on_stack.discard(n)
                group.append(n)
                if n == node:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return out


def check(root, areas=AREAS):
    edges = {}  # folder -> folder -> first include line seen
    problems = []
    for lib in sorted(set(LEVEL) | LEAVES):
        top = os.path.join(root, lib)
        if not os.path.isdir(top):
            continue
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED_DIRS)
            rel_dir = os.path.relpath(dirpath, root).replace(os.sep, "/")
            in_tests = "tests" in rel_dir.split("/")
            for name in sorted(filenames):
                if not name.endswith((".h", ".hpp", ".cpp", ".cc")):
                    continue
                rel = f"{rel_dir}/{name}"
                src_area = area_of(rel.split("/"), areas)
                if src_area == "":
                    problems.append(f"area: {rel} (not in one of {lib}'s areas: {', '.join(areas[lib])})")
                with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for number, line in enumerate(text.splitlines(), 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")
                    if len(target) < 2 or target[0] not in LEVEL and target[0] not in LEAVES:
                        continue
                    where = f"{rel}:{number}: {m.group(1)}"
                    if not may_include(lib, target[0]):
                        problems.append(f"up: {where} ({lib} may not include {target[0]})")
                    dst_area = area_of(target, areas)
                    if src_area and dst_area and target[0] == lib and not in_tests:
                        order = areas[lib]
                        if order.index(dst_area) > order.index(src_area):
                            problems.append(f"up: {where} ({lib}/{src_area} may not include {lib}/{dst_area})")
                    if in_tests:
                        continue
                    src, dst = folder_of(rel.split("/"), areas), folder_of(target, areas)
                    if src != dst:
                        edges.setdefault(src, {}).setdefault(dst, where)
    for group in strongly_connected(edges):
        problems.append("cycle: " + " <-> ".join(group))
        members = set(group)
        for a in group:
            for b, where in sorted(edges.get(a, {}).items()):
                if b in members:
                    problems.append(f"  {a} -> {b}: {where}")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    problems = check(root)
    for p in problems:
        print(p)
    print("include check: " + ("ok" if not problems else f"{len(problems)} problem lines"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
