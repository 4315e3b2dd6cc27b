#include "ui/kit/widgets/markdown_lines.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(MarkdownLines, Tasks) {
    struct Case {
        const char* line;
        TaskState state;
    } cases[] = {
        {"- [ ] open", TaskState::Open},  {"- [x] done", TaskState::Done},
        {"  * [X] done", TaskState::Done}, {"+ [ ] ", TaskState::Open},
        {"- [ ]", TaskState::None},       {"- [y] no", TaskState::None},
        {"1. [ ] no", TaskState::None},   {"-  [ ] no", TaskState::None},
        {"", TaskState::None},
    };
    for (const auto& c : cases) EXPECT_EQ(task_state(c.line), c.state) << c.line;
}

TEST(MarkdownLines, ListMarkers) {
    auto numbered = list_marker("12. ");
    EXPECT_EQ(numbered.text, "12.");
    EXPECT_EQ(numbered.indent, 0.0f);
    auto nested = list_marker("  - ");
    EXPECT_EQ(nested.text, "\u2022");
    EXPECT_EQ(nested.indent, 16.0f);
    EXPECT_EQ(list_marker("3)").text, "3)");
}

TEST(MarkdownLines, RolesAndSizes) {
    for (int c : {0, 1, 3, 5, 6, 7, 9, 11, 12, 13, 14})
        EXPECT_EQ(view_line(static_cast<std::uint8_t>(c)), ViewLine::Hidden) << c;
    for (int c : {2, 15, 16, 200}) EXPECT_EQ(view_line(static_cast<std::uint8_t>(c)), ViewLine::Text) << c;
    EXPECT_EQ(view_line(4), ViewLine::Code);
    EXPECT_EQ(view_line(10), ViewLine::Code);
    EXPECT_EQ(view_line(8), ViewLine::SetextText);
    EXPECT_EQ(heading_size(1), 22.0f);
    EXPECT_EQ(heading_size(3), 16.5f);
    EXPECT_EQ(heading_size(6), 15.0f);
}

}  // namespace
}  // namespace tavrik
