#pragma once
// The state of the vault-wide rewrite dialog (renaming a tag, or replacing in all notes).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {

struct MatchLine {
    std::string text;  // the line as it will read, trimmed
    std::vector<std::pair<std::size_t, std::size_t>> highlights;  // byte ranges of inserted text
};

struct NoteMatches {
    std::filesystem::path path;
    std::string title;
    std::string path_text;  // relative to the vault folder, "/" separated
    std::vector<MatchLine> lines;  // at most 3
    std::size_t count = 0;
};

struct ReplaceAllDialog {
    std::vector<std::pair<std::filesystem::path, std::string>> tagged_notes;  // rename mode
    std::vector<NoteMatches> matches;
    std::optional<std::string> matched_for;
    std::optional<std::string> error;
    bool replace_mode = false;
    bool match_case = false;
    bool use_pattern = false;
    std::string with_text;  // rename: the tag; replace: what to put in place of each match
    std::string query;      // rename: the new name; replace: what to find
};

inline constexpr std::size_t kPreviewLines = 3;
inline constexpr std::size_t kListedNotes = 40;

}  // namespace tavrik
