#!/usr/bin/env python3
"""Writes the Open source page's component table as C++: one record per Debian package the
program links, with its version and home from dpkg and its licence, holder and licence text
from /usr/share/doc/<package>/copyright (the machine-readable form's "Files: *" paragraph).

    component_table.py OUTPUT.cpp

A package that is not installed still gets its row, with what is known of it. Libraries built
from the sources under third_party/ come first, with their licence files from there.
"""

import os
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", ".."))

# (folder under third_party, name shown, version, home, licence, licence file, what the program uses it for)
BUNDLED = [
    ("imgui", "Dear ImGui", "1.92.9b", "https://github.com/ocornut/imgui", "MIT", "LICENSE.txt",
     "The immediate-mode toolkit every window and widget is drawn with, with its OpenGL 3 and SDL2 back ends."),
]

# (package, name shown, what the program uses it for)
PACKAGES = [
    ("libsdl2-dev", "SDL", "Makes the window and hands over keys, input methods, pointer and clipboard; plays sound."),
    ("libfreetype-dev", "FreeType", "Reads the fonts and renders their glyphs."),
    ("libharfbuzz-dev", "HarfBuzz", "Shapes text into glyphs."),
    ("libicu-dev", "ICU", "Unicode: case mapping, word and character boundaries."),
    ("libsodium-dev", "libsodium", "Encryption of single-file vaults, hashing and signatures."),
    ("libargon2-dev", "Argon2", "Turns a vault's passphrase into its key."),
    ("libre2-dev", "RE2", "Regular expressions that never run away on what is typed."),
    ("libyaml-cpp-dev", "yaml-cpp", "Reads and writes YAML data."),
    ("libcurl4-openssl-dev", "curl", "Web requests: link titles and the vault server."),
    ("libspdlog-dev", "spdlog", "The log files."),
    ("libfmt-dev", "{fmt}", "Formats the log's lines."),
    ("zlib1g-dev", "zlib", "Compression of packages and archives."),
    ("libhunspell-dev", "Hunspell", "Reads spelling dictionaries."),
    ("libtree-sitter-dev", "tree-sitter", "Parses code blocks for highlighting."),
    ("libgumbo-dev", "Gumbo", "Reads web pages for the titles of pasted links."),
    ("nlohmann-json3-dev", "JSON for Modern C++", "Reads and writes JSON: boards, drawings, undo history."),
    ("libzopfli-dev", "Zopfli", "Packs plugin packages small."),
    ("libstb-dev", "stb", "Decodes pictures."),
]


def dpkg_field(package, field):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${" + field + "}", package], capture_output=True, text=True,
                             timeout=30)
    except (OSError, subprocess.SubprocessError):
        return ""
    return out.stdout.strip() if out.returncode == 0 else ""


def paragraphs(text):
    block = []
    for line in text.splitlines():
        if line.strip() == "":
            if block:
                yield block
            block = []
        else:
            block.append(line)
    if block:
        yield block


def field_of(block, name):
    """The first line of a field and its continuation lines."""
    for i, line in enumerate(block):
        if line.lower().startswith(name.lower() + ":"):
            first = line.split(":", 1)[1].strip()
            rest = []
            for more in block[i + 1:]:
                if more.startswith((" ", "\t")):
                    rest.append(more.strip())
                else:
                    break
            return first, rest
    return None, []


def licence_and_holder(text):
    licence, holder, source = "", "", ""
    for block in paragraphs(text):
        files, _ = field_of(block, "Files")
        if source == "":
            found, _ = field_of(block, "Source")
            source = found or ""
        if files is not None and files.split()[:1] == ["*"]:
            licence, _ = field_of(block, "License")
            first, more = field_of(block, "Copyright")
            holder = ", ".join([first] + more[:2]) if first else ""
            break
    return licence or "", holder, source


def c_string(text):
    out = []
    for ch in text:
        code = ord(ch)
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif code < 0x20 or code == 0x7F:
            out.append("\\%03o" % code)
        elif code < 0x80:
            out.append(ch)
        else:
            out.extend("\\%03o" % b for b in ch.encode("utf-8"))
    # Adjacent literals keep each one short; they are cut between escapes, never inside one.
    pieces, current = [], []
    size = 0
    for token in out:
        current.append(token)
        size += len(token)
        if size >= 2000:
            pieces.append("".join(current))
            current, size = [], 0
    pieces.append("".join(current))
    fixed = pieces
    return '"' + '" "'.join(fixed) + '"'


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    rows = []
    for folder, name, version, home, licence, file_name, description in BUNDLED:
        text = ""
        try:
            with open(os.path.join(ROOT, "third_party", folder, file_name), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            pass
        holder = next((line.strip() for line in text.splitlines() if line.strip().startswith("Copyright")), "")
        rows.append((name, version, licence, home, description, holder, [(file_name, text)] if text else []))
    for package, name, description in PACKAGES:
        version = dpkg_field(package, "Version")
        home = dpkg_field(package, "Homepage")
        text = ""
        path = os.path.join("/usr/share/doc", package, "copyright")
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            pass
        licence, holder, source = licence_and_holder(text)
        url = home or (source if source.startswith("http") else "")
        files = [("copyright", text)] if text else []
        rows.append((name, version, licence, url, description, holder, files))

    lines = ["// Made by ui/pages/settings_pages/tools/component_table.py at build time; do not edit.",
             '#include "ui/pages/settings_pages/open_source_components.h"', "", "namespace tavrik {", "namespace {", ""]
    for index, row in enumerate(rows):
        files = row[6]
        lines.append(f"const ComponentLicenceFile kFiles{index}[] = {{")
        for file_name, text in files:
            lines.append(f"    {{{c_string(file_name)}, {c_string(text)}}},")
        if not files:
            lines.append('    {"", ""},')
        lines.append("};")
    lines.append("")
    lines.append("const OpenSourceComponent kComponents[] = {")
    for index, (name, version, licence, url, description, holder, files) in enumerate(rows):
        count = len(files)
        lines.append(f"    {{{c_string(name)}, {c_string(version)}, {c_string(licence)}, {c_string(url)}, "
                     f"{c_string(description)}, {c_string(holder)}, std::span<const ComponentLicenceFile>(kFiles{index}, "
                     f"{count}), ComponentKind::Library}},")
    lines.append("};")
    lines += ["", "}  // namespace", "",
              "std::span<const OpenSourceComponent> open_source_components() { return kComponents; }", "",
              "}  // namespace tavrik", ""]
    with open(sys.argv[1] + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
