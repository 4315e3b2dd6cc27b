#!/usr/bin/env python3
"""The stand-in check over a small checkout written for each case."""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import stand_in_check  # noqa: E402

README = "# x\n\n## What this build does not do\n\n- Updates: \"updates aren't in\n  this build\" (no key).\n\n## Next\n\nnothing\n"
# The same phrase, but outside the section.
README_OUTSIDE = "# x\n\n## What this build does not do\n\n- Nothing.\n\n## Next\n\nupdates aren't in this build\n"


class StandInCheckTest(unittest.TestCase):
    def check(self, files, readme=README):
        with tempfile.TemporaryDirectory() as root:
            for rel, text in {**files, "README.md": readme}.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                    f.write(text)
            return stand_in_check.check(root)

    def test_listed_texts_pass_and_comments_tests_and_tools_are_not_read(self):
        problems, _ = self.check({
            "app/a.cpp": 'set_status(app, "updates aren\'t in this build", now);\nnote_not_in_build("updates");\n',
            "app/b.h": '// says "Something new isn\'t in this build"\n',
            "app/tests/t.cpp": 'EXPECT_EQ(s, "Anything isn\'t in this build");\n',
            "ui/tools/p.cpp": 'puts("Probes aren\'t in this build");\n',
        })
        self.assertEqual(problems, [])

    def test_an_unlisted_text_or_subject_fails(self):
        problems, _ = self.check({"ui/c.cpp": 'hint("Maps aren\'t in this build");\nnote_not_in_build("maps");\n'})
        self.assertEqual(len(problems), 2)
        self.assertTrue(problems[0].startswith("ui/c.cpp:1: \"Maps aren't in this build\" is not listed"), problems[0])
        self.assertTrue(problems[1].startswith("ui/c.cpp:2: 'maps' is not listed"), problems[1])

    def test_a_text_a_person_meets_needs_its_readme_line_in_the_section(self):
        # "updates aren't in this build" stands in the README, but outside the section.
        problems, notes = self.check({"app/u.h": 'constexpr auto k = "updates aren\'t in this build";\n'},
                                     readme=README_OUTSIDE)
        self.assertEqual(len(problems), 1)
        self.assertIn("the README's section doesn't say", problems[0])
        self.assertIn("\"Drawing previews aren't in this build\" is no longer in the sources: remove its row from "
                      "scripts/stand_in_check.py", notes)


if __name__ == "__main__":
    unittest.main()
