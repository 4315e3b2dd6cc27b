#pragma once
// Routines over lists of notes and paths that the note operations, the file-tree actions and
// the tab-group layout call (the links after a move are rewritten by rewrite_links_to): the
// daily notes that exist, dropped files split into plugin packages and the rest, the outermost members of a
// selection, the outline's titles and the shares of a split scaled.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dates/civil_date.h"
#include "core/markdown/parsed_line.h"
#include "editor/queries/note_queries.h"
#include "ui/shell/panels/outline_heading.h"

namespace tavrik {

struct App;
class Rope;

// An entry of a list of vault files: its vault path and a flag byte that is copied, never read.
struct VaultFileEntry {
    std::string path;
    std::uint8_t flag = 0;
    friend bool operator==(const VaultFileEntry&, const VaultFileEntry&) = default;
};

struct DailyEntry {
    CivilDate date;
    std::string path;
    std::uint8_t flag = 0;
    friend bool operator==(const DailyEntry&, const DailyEntry&) = default;
};

// The entries that are daily notes of the folder and pattern, in list order.
std::vector<DailyEntry> daily_note_entries(const std::vector<VaultFileEntry>& entries, std::string_view folder,
                                           std::string_view pattern);

// (plugin packages, other files), each in drop order. A package's name ends in
// ".tavrik-plugin" exactly, in that case.
std::pair<std::vector<std::filesystem::path>, std::vector<std::filesystem::path>> split_dropped_paths(
    std::vector<std::filesystem::path> paths);

// The selected paths, in order, that lie under no other selected path (components compared):
// acting on a folder already acts on what it holds.
std::vector<std::filesystem::path> outermost_selected(const std::vector<std::filesystem::path>& selected);

// A heading's title: its line as a reader sees it (the Markdown marks of `parsed` left out, a
// wiki link shown by its label), trimmed, the "#"s at both ends taken off, trimmed again.
std::string outline_title(std::string_view line, const ParsedLine& parsed);
// The titles of the headings found in the parse, in order; lines past the text are left out.
std::vector<OutlineHeading> outline_titles(const Rope& text, const std::vector<ParsedLine>& parsed,
                                           const std::vector<OutlineEntry>& headings);

struct NoteText {
    std::filesystem::path path;
    std::string text;
};
// Each note's current text (the open tab's, else the file's); notes that cannot be read are
// left out.
std::vector<NoteText> notes_for_rename(const App& app, const std::vector<std::filesystem::path>& paths);

}  // namespace tavrik
