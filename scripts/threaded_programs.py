#!/usr/bin/env python3
"""Lists the test programs of a configured build that start threads: those whose own sources
start one, and those that link a library that does (one of tavrik's, or a system library with
threads of its own). One name a line, in the build's order.

    threaded_programs.py BUILD_DIR

The sources of each target are read from the build's unity batches (or its object names when
unity builds are off); a source starts a thread when it makes a std::thread, std::jthread or
std::async, calls pthread_create, g_thread_new or SDL_CreateThread, or uses tavrik's own
thread_start.h.
"""

import os
import re
import sys

STARTS = re.compile(
    r"std::(?:j?thread)\b(?!::id|_local|::hardware_concurrency)|std::async\b|\bpthread_create\b|\bg_thread_new\b|"
    r"\bSDL_CreateThread\b|\bstart_thread\b|shared/thread_start\.h")
# System libraries that start threads of their own: GLib's worker and GDBus threads (behind
# GIO, libsecret and librsvg's pango), SDL's audio and event threads, curl's resolver.
THREADED_SYSTEM = re.compile(r"/lib(?:glib-2\.0|gio-2\.0|secret-1|SDL2|curl|pango\w*|rsvg-2)\.so")
LINK = re.compile(r"^build ([^:|]+): CXX_(?:EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY)_LINKER__(\S+?)_\w+ (.*)$")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)
OBJECT_SOURCE = re.compile(r"CMakeFiles/[^/]+\.dir/(.+?)\.o$")


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def sources_of(build, objects, source_root):
    """The source files compiled into the given object files."""
    out = []
    for obj in objects:
        if "/Unity/" in obj:
            out += UNITY_INCLUDE.findall(read(os.path.join(build, obj[:-2])))
            continue
        m = OBJECT_SOURCE.search(obj)
        if m:
            rel = m.group(1).replace("__/", "../")
            folder = obj.split("/CMakeFiles/")[0]
            out.append(os.path.normpath(os.path.join(source_root, folder, rel)))
    return out


def starts_threads(paths, seen):
    for p in paths:
        if p not in seen:
            seen[p] = bool(STARTS.search(read(p)))
        if seen[p]:
            return True
    return False


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = sys.argv[1]
    ninja = read(os.path.join(build, "build.ninja"))
    if not ninja:
        print(f"threaded_programs: {build} is not a configured build", file=sys.stderr)
        return 2
    cache = read(os.path.join(build, "CMakeCache.txt"))
    m = re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", cache, re.M)
    source_root = m.group(1) if m else os.getcwd()

    targets = []  # (output, objects, explicit and implicit inputs)
    for line in ninja.splitlines():
        m = LINK.match(line)
        if not m:
            continue
        output, _, rest = m.groups()
        inputs = rest.split("||")[0].split(" | ")
        objects = [i for i in inputs[0].split() if i.endswith(".o")]
        linked = inputs[1].split() if len(inputs) > 1 else []
        targets.append((output.strip(), objects, linked))

    seen = {}
    threaded_libs = set()
    for output, objects, linked in targets:
        name = os.path.basename(output)
        if name.startswith("libtavrik_") and starts_threads(sources_of(build, objects, source_root), seen):
            threaded_libs.add(name)
    for output, objects, linked in targets:
        name = os.path.basename(output)
        if not name.endswith("_tests"):
            continue
        links_threads = any(os.path.basename(l) in threaded_libs or THREADED_SYSTEM.search(l) for l in linked)
        if links_threads or starts_threads(sources_of(build, objects, source_root), seen):
            print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
