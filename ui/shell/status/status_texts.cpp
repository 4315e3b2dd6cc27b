#include "ui/shell/status/status_texts.h"

#include <charconv>
#include <cmath>

namespace tavrik {

SaveStateText save_state_text(bool read_only, bool saving, bool edited) {
    SaveStateText t;
    t.pill = edited || saving;
    if (read_only) {
        t.state = SaveState::OnlyToRead;
        t.label = "Only to read";
        t.tooltip = "This isn't a note of yours: nothing in it changes";
    } else if (saving) {
        t.state = SaveState::Saving;
        t.label = "Saving";
        t.tooltip = "Being written to disk";
    } else if (edited) {
        t.state = SaveState::Edited;
        t.label = "Edited";
        t.tooltip = "Unsaved changes; they save on their own in a moment";
    } else {
        t.label = "Saved";
        t.tooltip = "Everything is saved";
    }
    return t;
}

std::string notice_count_text(std::uint64_t count) {
    return count >= 100 ? std::string("99+") : std::to_string(count);
}

std::string notice_tooltip(std::uint64_t count) {
    if (count == 1) return "One notice waiting";
    return std::to_string(count) + " notices waiting";
}

std::string word_count_text(std::uint64_t words) {
    return std::to_string(words) + (words == 1 ? " word" : " words");
}

std::string status_reading_time(std::uint64_t words) {
    if (words == 0) return "Nothing to read yet";
    std::uint64_t minutes = (words + 219) / 220;
    if (minutes == 1) return "About a minute to read";
    return "About " + std::to_string(minutes) + " minutes to read";
}

std::string line_count_text(std::uint64_t lines) {
    return std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

std::string caret_text(std::uint64_t line, std::uint64_t column, std::uint64_t selected) {
    std::string text = "Ln " + std::to_string(line) + ", Col " + std::to_string(column);
    if (selected != 0) text += "  (" + std::to_string(selected) + " selected)";
    return text;
}

std::string cursors_text(std::uint64_t count) { return std::to_string(count) + " cursors"; }

std::string board_counts_text(std::uint64_t cards, std::uint64_t arrows) {
    return std::to_string(cards) + (cards == 1 ? " card" : " cards") + ", " + std::to_string(arrows) +
           (arrows == 1 ? " arrow" : " arrows");
}

std::string zoom_text(float zoom) {
    const float percent = zoom * 100.0f;
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, percent);
    if (ec != std::errc()) return "%";
    return std::string(buf, end) + "%";
}

std::string window_zoom_text(float zoom) {
    return "Zoom " + std::to_string(std::lround(static_cast<double>(zoom) * 100.0)) + "%";
}

std::vector<std::string> breadcrumb_segments(std::string_view path) {
    auto ends_with = [&](std::string_view tail) {
        return path.size() >= tail.size() && path.substr(path.size() - tail.size()) == tail;
    };
    if (ends_with(".md")) path.remove_suffix(3);
    else if (ends_with(".canvas")) path.remove_suffix(7);
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            segments.emplace_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return segments;
}

}  // namespace tavrik
