#pragma once
// A line's leading Markdown markup: indentation, quote markers, list marker, task box and
// heading marker, read from the line alone. Positions count characters from the line start.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/rope.h"

namespace tavrik {

struct TaskBox {
    bool ticked = false;
    std::size_t task_start = 0;
    std::size_t task_end = 0;
};

struct HeadingMarker {
    unsigned level = 1;
    std::size_t heading_start = 0;
    std::size_t text_start = 0;
};

struct LinePrefix {
    // Nested: the Markdown view in ui has a list marker record of its own.
    struct ListMarker {
        enum class Kind : std::uint8_t { bullet, ordered };
        Kind kind = Kind::bullet;
        char32_t bullet = U'-';     // bullet: '-', '*' or '+'
        std::uint64_t number = 0;   // ordered
        char32_t delimiter = U'.';  // ordered: '.' or ')'
        std::size_t marker_start = 0;
        // After the marker and its blank; an ordered marker ending the line ends there.
        std::size_t marker_end = 0;

        bool is_bullet() const { return kind == Kind::bullet; }
        bool is_ordered() const { return kind == Kind::ordered; }
    };

    std::size_t indent_end = 0;
    std::size_t quote_depth = 0;
    std::size_t quote_end = 0;
    std::optional<ListMarker> list;
    std::optional<TaskBox> task;
    std::optional<HeadingMarker> heading;

    std::size_t body_start() const {
        if (task) return task->task_end;
        if (list) return list->marker_end;
        return quote_end;
    }
};

// Reads one line; a trailing line break is ignored.
LinePrefix line_prefix(std::string_view line);
// The same of a rope's line, read from its head alone however long the line.
LinePrefix line_prefix_of(const Rope& rope, LineIdx line);
// A line's first `bytes` bytes (cut at a character), or all of it without its break when shorter.
std::string line_head(const Rope& rope, LineIdx line, std::size_t bytes);

}  // namespace tavrik
