#include <gtest/gtest.h>

#include "editor/model/line_layout.h"
#include "ui/kit/fonts/font_registry.h"

namespace tavrik {
namespace {

std::shared_ptr<const LaidLine> lay(FontRegistry& fonts, std::string_view text, float width) {
    auto line = lay_out_text(fonts, text, 16.0f, width);
    if (fonts.needs_rebuild()) {
        EXPECT_TRUE(fonts.rebuild().ok());
        line = lay_out_text(fonts, text, 16.0f, width);
    }
    return line;
}

TEST(LineLayout, GalleyRowsCoverTheLineAndMapXBack) {
    FontRegistry fonts;
    ASSERT_TRUE(fonts.rebuild().ok());
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    auto one = lay(fonts, text, INFINITY);
    ASSERT_EQ(one->rows.size(), 1u);
    EXPECT_EQ(one->rows[0].count, text.size());
    const float full = one->rows[0].caret_x.back();
    ASSERT_GT(full, 0.0f);

    auto wrapped = lay(fonts, text, full / 3.0f);
    ASSERT_GE(wrapped->rows.size(), 3u);
    std::size_t next = 0;
    for (const LaidRow& row : wrapped->rows) {
        EXPECT_EQ(row.first, next);
        EXPECT_EQ(row.caret_x.size(), row.count + 1);
        EXPECT_TRUE(std::is_sorted(row.caret_x.begin(), row.caret_x.end()));
        next = row.first + row.count;
    }
    EXPECT_EQ(next, text.size());
    // A column's x on its row hits the same column.
    for (std::size_t c = 0; c < text.size(); c += 7) {
        const LaidRow& row = wrapped->rows[row_of_column(*wrapped, c)];
        EXPECT_EQ(column_at_x(row, x_of_column(*wrapped, c)), c) << c;
    }
    // An empty line still has one row with one caret stop.
    auto empty = lay(fonts, "", 100.0f);
    ASSERT_EQ(empty->rows.size(), 1u);
    EXPECT_EQ(empty->rows[0].caret_x.size(), 1u);
}

}  // namespace
}  // namespace tavrik
