#include "app/launch/preview/note_facts.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

template <typename Fn>
void each_line(std::string_view text, Fn&& fn) {
    while (!text.empty()) {
        std::size_t feed = text.find('\n');
        fn(text.substr(0, feed));
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
    }
}

bool is_heading_line(std::string_view line) {
    std::size_t hashes = line.find_first_not_of('#');
    return hashes != 0 && hashes != std::string_view::npos && line[hashes] == ' ';
}

}  // namespace

NoteCounts count_note(std::string_view text) {
    NoteCounts counts;
    bool in_word = false;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = next_utf8(text, i);
        const bool space = mdtext::is_white_space(c);
        if (!space && !in_word) ++counts.words;
        in_word = !space;
    }
    each_line(text, [&](std::string_view line) {
        ++counts.lines;
        if (is_heading_line(line)) ++counts.headings;
    });
    for (std::size_t at = text.find("[["); at != std::string_view::npos; at = text.find("[[", at + 2)) {
        ++counts.links_out;
    }
    return counts;
}

std::uint64_t minutes_to_read(std::uint64_t words) { return std::max<std::uint64_t>(1, (words + 219) / 220); }

GoalProgress goal_progress(std::uint64_t words) {
    GoalProgress goal;
    goal.written = words;
    goal.to_go = words < kWordGoal ? kWordGoal - words : 0;
    goal.percent = words * 25 / 125;
    goal.met = words >= kWordGoal;
    goal.fraction = std::min(1.0f, static_cast<float>(words) / static_cast<float>(kWordGoal));
    return goal;
}

std::optional<TaskLine> parse_task_line(std::string_view line) {
    std::string_view rest = mdtext::trim_white_start(line);
    if (rest.size() < 6) return std::nullopt;
    if (!(rest.starts_with("- ") || rest.starts_with("* "))) return std::nullopt;
    if (rest[2] != '[' || rest[4] != ']' || rest[5] != ' ') return std::nullopt;
    const char mark = rest[3];
    if (mark != ' ' && mark != 'x' && mark != 'X') return std::nullopt;
    return TaskLine{mark != ' ', std::string(mdtext::trim_white(rest.substr(6)))};
}

std::vector<TaskLine> note_tasks(std::string_view text) {
    std::vector<TaskLine> tasks;
    each_line(text, [&](std::string_view line) {
        if (std::optional<TaskLine> task = parse_task_line(line)) tasks.push_back(std::move(*task));
    });
    return tasks;
}

}  // namespace tavrik
