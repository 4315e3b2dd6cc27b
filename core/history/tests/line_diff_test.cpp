#include "core/history/line_diff.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(LineDiff, LinesCompareByBytesAndSplitKeepsLineEnds) {
    const auto a = split_lines("one\r\ntwo\nthree");
    ASSERT_EQ(a, (std::vector<std::string_view>{"one\r\n", "two\n", "three"}));
    EXPECT_TRUE(split_lines("").empty());
    EXPECT_EQ(split_lines("x\n"), std::vector<std::string_view>{"x\n"});
    EXPECT_EQ(split_lines("\n\n").size(), 2u);

    const auto b = split_lines("one\ntwo\nthree");
    EXPECT_EQ(diff_lines(a, b), (std::vector<DiffRun>{{DiffKind::Delete, 1},
                                                      {DiffKind::Insert, 1},
                                                      {DiffKind::Equal, 2}}));
}

}  // namespace
}  // namespace tavrik
