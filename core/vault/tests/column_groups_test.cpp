#include "core/vault/column_groups.h"

#include <gtest/gtest.h>

#include "core/markdown/parse.h"

namespace tavrik {
namespace {

enum M { columns_open, column_open, column_close, columns_close, align_open, align_close, plain };

ParsedLine line(M mark, std::optional<std::uint8_t> width = std::nullopt) {
    ParsedLine l;
    switch (mark) {
    case columns_open: l.role = LineRole::of(RoleCode::ColumnsOpen); break;
    case column_open: l.role = LineRole::ColumnOpen(width); break;
    case column_close: l.role = LineRole::of(RoleCode::ColumnClose); break;
    case columns_close: l.role = LineRole::of(RoleCode::ColumnsClose); break;
    case align_open: l.role = LineRole::of(RoleCode::AlignOpen, 2); break;
    case align_close: l.role = LineRole::of(RoleCode::AlignClose, 2); break;
    case plain: break;
    }
    return l;
}

std::vector<BlockGroup> pair(std::initializer_list<ParsedLine> lines) {
    std::vector<ParsedLine> v(lines);
    return pair_block_markers(v);
}

TEST(ColumnGroups, TwoColumnsWithAWidth) {
    auto groups = pair({line(columns_open), line(column_open), line(plain), line(plain), line(column_close),
                        line(column_open, 30), line(plain), line(column_close), line(columns_close)});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].open, 0u);
    EXPECT_EQ(groups[0].close, 8u);
    EXPECT_EQ(groups[0].items, (std::vector<BlockItem>{{2, 4, std::nullopt}, {6, 7, 30}}));
}

TEST(ColumnGroups, UnpairedMarkers) {
    struct Case {
        const char* name;
        std::vector<ParsedLine> lines;
        std::vector<BlockGroup> groups;
    };
    const Case cases[] = {
        {"stray columns close", {line(columns_close), line(plain)}, {}},
        {"never closed", {line(columns_open), line(column_open), line(column_close)}, {}},
        {"second opening discards the first",
         {line(columns_open), line(column_open), line(columns_open), line(columns_close)},
         {BlockGroup{{}, 2, 3}}},
        {"column close before any item",
         {line(columns_open), line(column_close), line(column_open), line(plain), line(columns_close)},
         {BlockGroup{{{3, 3, std::nullopt}}, 0, 4}}},
        {"column outside a group", {line(column_open), line(column_close)}, {}},
        {"alignment lines change nothing",
         {line(columns_open), line(align_open), line(column_open), line(align_close), line(columns_close)},
         {BlockGroup{{{3, 3, std::nullopt}}, 0, 4}}},
        {"nested opening replaces the outer",
         {line(columns_open), line(column_open), line(columns_open), line(column_open, 50), line(column_close),
          line(columns_close), line(column_close), line(columns_close)},
         {BlockGroup{{{4, 4, 50}}, 2, 5}}},
        {"groups in closing order",
         {line(columns_open), line(columns_close), line(columns_open), line(column_open), line(columns_close)},
         {BlockGroup{{}, 0, 1}, BlockGroup{{{4, 4, std::nullopt}}, 2, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(pair_block_markers(c.lines), c.groups) << c.name;
}

TEST(ColumnGroups, FromAParsedNote) {
    std::string text = "intro\n:::columns\n:::column\nleft\n:::\n::: column 30%\nright\n:::\n:::\nafter\n";
    auto lines = parse_markdown(text, ParseOptions{});
    auto groups = pair_block_markers(lines);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].open, 1u);
    EXPECT_EQ(groups[0].close, 8u);
    EXPECT_EQ(groups[0].items, (std::vector<BlockItem>{{3, 4, std::nullopt}, {6, 7, 30}}));
}

}  // namespace
}  // namespace tavrik
