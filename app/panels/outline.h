#pragma once
// The outline of the note in front: its headings from the editor's parse, the heading the
// caret is under, and moving the caret to a clicked heading.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/tabs/tab_groups.h"

namespace tavrik {

struct App;

struct OutlineEntry {
    std::string title;
    std::size_t line = 0;  // 0-based
    std::uint8_t level = 1;
    friend bool operator==(const OutlineEntry&, const OutlineEntry&) = default;
};

struct OutlineCache {
    std::optional<std::vector<OutlineEntry>> entries;
    TabId tab = 0;
    std::uint64_t edit_version = 0;
};

// The headings of the open note at that index, rebuilt only after an edit or for another note.
const std::vector<OutlineEntry>& outline_of(App& app, OutlineCache& cache, std::size_t note_index);
// The last heading at or above the caret's line (1-based), none above the first heading.
std::optional<std::size_t> current_heading(const std::vector<OutlineEntry>& entries, std::size_t caret_line);
// Puts the caret at the start of the heading's line (within the text) and gives the note focus.
void go_to_outline_line(App& app, std::size_t note_index, std::size_t line);

}  // namespace tavrik
