#!/usr/bin/env python3
"""The include check over a small tree that holds each kind of fault once."""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import include_check  # noqa: E402


class IncludeCheckTest(unittest.TestCase):
    def test_fixture_tree(self):
        areas = {"app": ["low", "high", "m"], "ui": ["k"]}
        problems = include_check.check(os.path.join(HERE, "include_check_data"), areas)
        self.assertEqual(problems, [
            # An area includes one above it; a folder that is no area. A test of an area
            # (app/high/tests) and the library's own tests/ may include any area.
            "up: app/low/a/a.h:1: app/high/b/b.h (app/low may not include app/high)",
            "area: app/stray/x.h (not in one of app's areas: low, high, m)",
            "up: core/z/w.cpp:2: ui/k/kit.h (core may not include ui)",
            "up: shared/up.h:1: app/m/main.h (shared may not include app)",
            "up: spell/s.h:1: fs/f.h (spell may not include fs)",
            # Inside an area, folders one level deeper form the cycle.
            "cycle: app/high/b <-> app/low/a",
            "  app/high/b -> app/low/a: app/high/b/b.h:1: app/low/a/a.h",
            "  app/low/a -> app/high/b: app/low/a/a.h:1: app/high/b/b.h",
            "cycle: core/w <-> core/x <-> core/z",
            "  core/w -> core/x: core/w/v.h:1: core/x/y.h",
            "  core/x -> core/z: core/x/y.h:1: core/z/w.h",
            "  core/z -> core/w: core/z/w.h:1: core/w/v.h",
            "  core/z -> core/x: core/z/w.cpp:1: core/x/y.h",
        ])

    def test_layer_table(self):
        cases = [
            ("fs", "shared", True), ("shared", "fs", False), ("core", "fs", True),
            ("fs", "core", False), ("remote", "core", True), ("core", "remote", False),
            ("app", "remote", True),
            ("plugin", "core", True), ("core", "plugin", False), ("script", "plugin", True),
            ("plugin", "script", False), ("ui", "script", True), ("script", "ui", False),
            ("editor", "ui", True), ("ui", "editor", False), ("app", "editor", True),
            ("perf", "shared", True), ("perf", "fs", False), ("perf", "spell", False),
            ("ui", "spell", True), ("fs", "perf", True), ("shared", "perf", False),
            # the CRDT document library: a leaf over shared
            ("crdt", "shared", True), ("crdt", "fs", False), ("remote", "crdt", True),
            ("shared", "crdt", False),
        ]
        for lib, target, allowed in cases:
            with self.subTest(lib=lib, target=target):
                self.assertEqual(include_check.may_include(lib, target), allowed)


if __name__ == "__main__":
    unittest.main()
