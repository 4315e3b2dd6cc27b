#pragma once
// The status bar's texts: the save state, the notices pill, the count and caret items, the
// board's contents and zoom, and the breadcrumb's segments.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

enum class SaveState : std::uint8_t { OnlyToRead, Saving, Edited, Saved };

struct SaveStateText {
    SaveState state = SaveState::Saved;
    std::string_view label;
    std::string_view tooltip;
    bool pill = false;  // edited or saving: accent label over an accent_soft pill
};

SaveStateText save_state_text(bool read_only, bool saving, bool edited);

// "99" … "99+" from 100 on.
std::string notice_count_text(std::uint64_t count);
// "One notice waiting", "{} notices waiting".
std::string notice_tooltip(std::uint64_t count);

// "N word(s)" and its reading-time tooltip at 220 words a minute.
std::string word_count_text(std::uint64_t words);
std::string status_reading_time(std::uint64_t words);
std::string line_count_text(std::uint64_t lines);

// "Ln 3, Col 7" or "Ln 3, Col 7  (5 selected)".
std::string caret_text(std::uint64_t line, std::uint64_t column, std::uint64_t selected);
std::string cursors_text(std::uint64_t count);

std::string board_counts_text(std::uint64_t cards, std::uint64_t arrows);
// zoom × 100 in 32-bit floats, the shortest text that reads back, then "%".
std::string zoom_text(float zoom);
// The window's zoom as the status line says it when it changes: "Zoom 110%", whole percents.
std::string window_zoom_text(float zoom);

// The path without a final ".md" or ".canvas", split at "/" and "\".
std::vector<std::string> breadcrumb_segments(std::string_view path);

}  // namespace tavrik
