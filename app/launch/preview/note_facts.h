#pragma once
// What the demo's side panels read from a note's live text: words, lines, headings and links
// out, the minutes to read it, the progress toward the day's word goal, and its task lines.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct NoteCounts {
    std::uint64_t words = 0;      // maximal runs of characters that are not Unicode white space
    std::uint64_t lines = 0;      // a last line without a line feed counts; an empty text has none
    std::uint64_t headings = 0;   // lines starting with one or more "#" and a space
    std::uint64_t links_out = 0;  // non-overlapping "[["
    friend bool operator==(const NoteCounts&, const NoteCounts&) = default;
};

NoteCounts count_note(std::string_view text);

// Words over 220, rounded up, at least 1.
std::uint64_t minutes_to_read(std::uint64_t words);

inline constexpr std::uint64_t kWordGoal = 500;

struct GoalProgress {
    std::uint64_t written = 0;
    std::uint64_t to_go = 0;
    std::uint64_t percent = 0;  // written / 5, not capped
    bool met = false;
    float fraction = 0.0f;      // for the progress bar, capped at 1
    friend bool operator==(const GoalProgress&, const GoalProgress&) = default;
};

GoalProgress goal_progress(std::uint64_t words);

struct TaskLine {
    bool done = false;
    std::string text;
    friend bool operator==(const TaskLine&, const TaskLine&) = default;
};

// "- [ ] text" or "* [x] text" after leading white space; the mark " " is open, "x" or "X"
// done, any other mark is no task. The text is trimmed at both ends.
std::optional<TaskLine> parse_task_line(std::string_view line);

// Every task line of the text, in order.
std::vector<TaskLine> note_tasks(std::string_view text);

}  // namespace tavrik
