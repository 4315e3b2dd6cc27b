#!/usr/bin/env python3
"""Checks that every "not in this build" text in the sources is accounted for.

    stand_in_check.py CHECKOUT

Reads the string literals of the program's sources (tests and tools left out) that say
something is not in this build, and the subjects handed to the one logging stand-in
`note_not_in_build("...")`, and fails (exit 1) on any of them that the table below does not
list, and on a text the table says a person can meet whose README phrase is missing from the
README's "What this build does not do" section. A listed text that is gone from the sources is
only reported: remove its row.
"""
import os
import re
import sys

# Each row: the text as it stands in the source, then either ("readme", phrase the README's
# section holds) for what a person can meet, or ("unreachable", why the window never shows it).
STAND_INS = {
    # Reached in the window; the README names each with its reason.
    "updates aren't in this build": ("readme", "updates aren't in this build"),
    "updates": ("readme", "updates aren't in this build"),
    # Stand-ins the window's start replaces with the real part.
    "remote vaults aren't in this build": ("unreachable", "the window's start installs the remote host"),
    "remote vaults": ("unreachable", "the window's start installs the remote and server hosts"),
    "Remote vaults aren't in this build": ("unreachable", "the window's start installs the server host"),
    "Encrypted vaults aren't in this build": ("unreachable", "the window's start installs the vault workers"),
    "Drawing previews aren't in this build": ("unreachable", "install_file_previews runs at start-up"),
    "formulas aren't in this build": ("unreachable", "the window's editors carry the formula engine"),
    "PDF pages aren't shown in this build": ("unreachable", "the window's editors carry the PDF pages"),
    "pages can't be fetched in this build": ("unreachable", "the window gives the link-title worker its fetcher"),
    "the empty editor area": ("unreachable", "the window installs the hello greeting as the empty area"),
    " isn't in this build.": ("unreachable", "the settings window is given the studio, plugins and logs pages"),
    "plugin packages aren't in this build": ("unreachable", "the program fills the plugin tools seam"),
    "That isn't in this build yet": ("unreachable", "every settings action has its handler before it"),
    "this settings action": ("unreachable", "every settings action has its handler before it"),
    # The words stand-ins are made of; their subjects are checked where they are given.
    " is not in this build": ("unreachable", "the logging stand-in's sentence; its subjects are rows here"),
    " isn't in this build": ("unreachable", "the script services' stand-in sentence, for parts a host leaves out"),
}

SOURCE_ROOTS = ["shared", "fs", "core", "remote", "plugin", "script", "ui", "editor", "app", "perf", "spell",
                "update", "crdt", "audio"]
SKIPPED = {"tests", "tools", "build", "third_party", "node_modules"}
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
SUBJECT = re.compile(r'\bnote_not_in_build\(\s*"((?:[^"\\\n]|\\.)*)"')
SAYS_ABSENT = re.compile(r"in this build", re.I)
SECTION = "## What this build does not do"


def source_files(root):
    for top in SOURCE_ROOTS:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = [d for d in dirs if d not in SKIPPED]
            for name in files:
                if name.endswith((".cpp", ".h")):
                    yield os.path.join(folder, name)


def code_of(line):
    """The line without a comment that starts it (texts quoted in comments are not shown)."""
    return "" if line.lstrip().startswith(("//", "*", "/*")) else line


def found_texts(root):
    """{text: [file:line, ...]} of the stand-in texts and logged subjects in the sources."""
    found = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                code = code_of(line)
                where = f"{os.path.relpath(path, root)}:{number}"
                for text in LITERAL.findall(code):
                    if SAYS_ABSENT.search(text):
                        found.setdefault(text, []).append(where)
                for subject in SUBJECT.findall(code):
                    found.setdefault(subject, []).append(where)
    return found


def readme_section(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.find(SECTION)
    if start < 0:
        return None
    end = text.find("\n## ", start + len(SECTION))
    return " ".join(text[start:end if end >= 0 else len(text)].split())


def check(root):
    problems, notes = [], []
    section = readme_section(root)
    if section is None:
        return [f"README.md has no section {SECTION!r}"], notes
    found = found_texts(root)
    for text, places in sorted(found.items()):
        row = STAND_INS.get(text)
        if row is None:
            problems.append(f"{places[0]}: {text!r} is not listed in scripts/stand_in_check.py: say in its table "
                            "whether a person can meet it (and name it in the README) or why the window never shows it")
        elif row[0] == "readme" and " ".join(row[1].split()) not in section:
            problems.append(f"{places[0]}: {text!r} can be met in the window, but the README's section doesn't say "
                            f"{row[1]!r}")
    for text in sorted(set(STAND_INS) - set(found)):
        notes.append(f"{text!r} is no longer in the sources: remove its row from scripts/stand_in_check.py")
    return problems, notes


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems, notes = check(sys.argv[1])
    for note in notes:
        print("note: " + note)
    for problem in problems:
        print("stand-in check: " + problem)
    if problems:
        return 1
    print("stand-in check: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
