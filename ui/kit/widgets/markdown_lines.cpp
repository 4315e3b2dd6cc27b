#include "ui/kit/widgets/markdown_lines.h"

namespace tavrik {

namespace {

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_blank_start(std::string_view s) {
    while (!s.empty() && is_blank_char(s.front())) s.remove_prefix(1);
    return s;
}

}  // namespace

TaskState task_state(std::string_view line) {
    line = trim_blank_start(line);
    if (line.size() < 6) return TaskState::None;
    const char bullet = line[0];
    if ((bullet != '-' && bullet != '*' && bullet != '+') || line[1] != ' ' || line[2] != '[' ||
        line[4] != ']' || line[5] != ' ')
        return TaskState::None;
    if (line[3] == ' ') return TaskState::Open;
    if (line[3] == 'x' || line[3] == 'X') return TaskState::Done;
    return TaskState::None;
}

ListMarker list_marker(std::string_view run) {
    ListMarker m;
    std::size_t lead = 0;
    while (lead < run.size() && is_blank_char(run[lead])) ++lead;
    m.indent = 8.0f * static_cast<float>(lead);
    std::string_view rest = run.substr(lead);
    if (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
        std::size_t end = 0;
        while (end < rest.size() && !is_blank_char(rest[end])) ++end;
        m.text = std::string(rest.substr(0, end));
    } else {
        m.text = "\u2022";
    }
    return m;
}

float heading_size(int level) {
    switch (level) {
        case 1: return 22.0f;
        case 2: return 19.0f;
        case 3: return 16.5f;
        default: return 15.0f;
    }
}

ViewLine view_line(std::uint8_t context) {
    if (context == 4 || context == 10) return ViewLine::Code;
    if (context == 8) return ViewLine::SetextText;
    if (context == 2 || context >= 15) return ViewLine::Text;
    return ViewLine::Hidden;
}

}  // namespace tavrik
