#include "app/launch/preview/note_facts.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(NoteFacts, CountsWordsLinesHeadingsAndLinks) {
    struct Case {
        const char* text;
        NoteCounts counts;
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0}},
        {"\n", {0, 1, 0, 0}},
        {"one line", {2, 1, 0, 0}},
        {"a\nb\n", {2, 2, 0, 0}},
        {"a\nb", {2, 2, 0, 0}},
        // Headings: one or more "#" then a space at the very start of the line.
        {"## Word\n#Word\n###\n # Indented\n# \n```\n# In code\n```", {12, 8, 3, 0}},
        // Unicode white space (no-break space, ideographic space) separates words.
        {"un\u00a0deux\u3000trois\tquatre", {4, 1, 0, 0}},
        {"See [[Roadmap]] and [[[Pricing]]", {4, 1, 0, 2}},
        {"[[[[", {1, 1, 0, 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(count_note(c.text), c.counts) << c.text;
}

TEST(NoteFacts, MinutesToReadRoundUpFromOne) {
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 1}, {1, 1}, {220, 1}, {221, 2}, {440, 2}, {441, 3}};
    for (const auto& [words, minutes] : cases) EXPECT_EQ(minutes_to_read(words), minutes) << words;
}

TEST(NoteFacts, GoalProgressAroundTheGoal) {
    EXPECT_EQ(goal_progress(0), (GoalProgress{0, 500, 0, false, 0.0f}));
    EXPECT_EQ(goal_progress(499), (GoalProgress{499, 1, 99, false, 499.0f / 500.0f}));
    EXPECT_EQ(goal_progress(500), (GoalProgress{500, 0, 100, true, 1.0f}));
    EXPECT_EQ(goal_progress(750), (GoalProgress{750, 0, 150, true, 1.0f}));
}

TEST(NoteFacts, ReadsTaskLines) {
    struct Case {
        const char* line;
        std::optional<TaskLine> task;
    };
    const Case cases[] = {
        {"- [ ] Record the demo video", TaskLine{false, "Record the demo video"}},
        {"- [x] Freeze the feature list", TaskLine{true, "Freeze the feature list"}},
        {"    * [X] Send it   ", TaskLine{true, "Send it"}},
        {"\t- [ ]   spaced  \r", TaskLine{false, "spaced"}},
        {"- [ ] ", TaskLine{false, ""}},
        {"- [x]no space", std::nullopt},
        {"- [ ]", std::nullopt},
        {"+ [ ] plus", std::nullopt},
        {"- [-] dash mark", std::nullopt},
        {"- [xx] two marks", std::nullopt},
        {"-[ ] no space after the dash", std::nullopt},
        {"1. [ ] numbered", std::nullopt},
        {"plain text", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_task_line(c.line), c.task) << c.line;
}

TEST(NoteFacts, GathersTheTasksOfANoteInOrder) {
    const auto tasks = note_tasks("# Plan\n- [x] a\ntext\n  - [ ] b\r\n* [X] c");
    ASSERT_EQ(tasks.size(), 3u);
    EXPECT_EQ(tasks[0], (TaskLine{true, "a"}));
    EXPECT_EQ(tasks[1], (TaskLine{false, "b"}));
    EXPECT_EQ(tasks[2], (TaskLine{true, "c"}));
}

}  // namespace
}  // namespace tavrik
