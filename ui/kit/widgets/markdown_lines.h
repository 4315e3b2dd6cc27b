#pragma once
// How the read-only Markdown view reads single lines: tasks, list markers, heading sizes.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

enum class TaskState : std::uint8_t { None, Open, Done };

// "- [ ] " opens a task and "- [x] " (or X) a done one, after leading white space; "*" and
// "+" bullets too.
TaskState task_state(std::string_view line);

struct ListMarker {
    std::string text;    // "3." for a numbered item, else "•"
    float indent = 0.0f; // 8 pt per byte of leading white space
};
ListMarker list_marker(std::string_view marker_run);

// Heading text size by level.
float heading_size(int level);

// What the view does with a line by the first byte of its block attribute.
enum class ViewLine : std::uint8_t { Text, Code, Hidden, SetextText };
ViewLine view_line(std::uint8_t block_context);

}  // namespace tavrik
