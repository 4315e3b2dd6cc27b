#include "core/markdown/table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/markdown/display_width.h"

namespace tavrik {
namespace {

using Views = std::vector<std::string_view>;
using Strings = std::vector<std::string>;

Strings cell_texts(std::string_view line) {
    Strings out;
    for (const CellSpan& c : split_table_row(line)) {
        out.emplace_back(line.substr(c.content_start, c.content_end - c.content_start));
    }
    return out;
}

TEST(SplitTableRow, Cells) {
    struct Case {
        const char* line;
        Strings cells;
    };
    const Case cases[] = {
        {"| a | b |", {"a", "b"}},
        {"a | b", {"a", "b"}},
        {"| a |", {"a"}},
        {"|", {}},
        {"||", {""}},
        {"   ", {}},
        {"| `x|y` | z |", {"`x|y`", "z"}},
        {"| ` | b | c |", {"`", "b", "c"}},
        {"| `a` | b` | c |", {"`a`", "b`", "c"}},
        {"| a \\| b | c |", {"a \\| b", "c"}},
        {"|  | x", {"", "x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(cell_texts(c.line), c.cells) << c.line;

    auto spans = split_table_row("| a |   |");
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0], (CellSpan{1, 4, 2, 3}));
    EXPECT_EQ(spans[1], (CellSpan{5, 8, 8, 8}));
    EXPECT_EQ(cell_content_ranges("a|b"), (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {2, 3}}));
}

TEST(Delimiters, RowsAndAlignments) {
    EXPECT_TRUE(is_table_delimiter_row("| --- | :-: |"));
    EXPECT_TRUE(is_table_delimiter_row("---"));
    EXPECT_FALSE(is_table_delimiter_row("| : |"));
    EXPECT_FALSE(is_table_delimiter_row("| a | b |"));
    const std::pair<const char*, Alignment> cells[] = {
        {":--", Alignment::Left},  {"--:", Alignment::Right}, {":-:", Alignment::Center},
        {"---", Alignment::None},  {":", Alignment::Left},    {"", Alignment::None},
        {"-", Alignment::None},
    };
    for (auto [cell, a] : cells) EXPECT_EQ(delimiter_alignment(cell), a) << cell;
}

TEST(Table, ParseWidensAndWritesBack) {
    auto t = Table::parse(Views{"| a |", "| --- | :-: |", "| 1 | 2 | 3 |"});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows[0], (Strings{"a", "", ""}));
    EXPECT_EQ(t->alignments, (std::vector<Alignment>{Alignment::None, Alignment::Center, Alignment::None}));
    EXPECT_EQ(t->lines(), (Strings{"| a   |     |     |", "| --- | :-: | --- |", "| 1   |  2  | 3   |"}));
    EXPECT_EQ(Table::parse(Views{"x", "| a | b |"}), std::nullopt);
    EXPECT_EQ(Table::parse(Views{"| a |"}), std::nullopt);

    Table fruit;
    fruit.rows = {{"Name", "Qty"}, {"apple", "3"}};
    fruit.alignments = {Alignment::Left, Alignment::Right};
    EXPECT_EQ(fruit.to_markdown(), "| Name  | Qty |\n| :---- | --: |\n| apple |   3 |");

    auto indented = Table::parse(Views{"  | a \\| b | `x|y` |", "  |---|---|", "  | 1 | 2 |"});
    ASSERT_TRUE(indented);
    EXPECT_EQ(indented->indent, "  ");
    auto lines = indented->lines();
    std::vector<std::string_view> views(lines.begin(), lines.end());
    EXPECT_EQ(Table::parse(views), indented);
    EXPECT_EQ(lines[0], "  | a \\| b | `x|y` |");
}

TEST(Table, Padding) {
    Table t;
    t.rows = {{"abcdef"}, {"ab"}, {"abc"}};
    t.alignments = {Alignment::Center};
    auto lines = t.lines();
    EXPECT_EQ(lines[2], "|   ab   |");
    EXPECT_EQ(lines[3], "|  abc   |");
    EXPECT_EQ(lines[1], "| :----: |");
    EXPECT_EQ(format_delimiter_row("", {1, 2}, {Alignment::Center, Alignment::Center}), "| :: | :: |");
}

TEST(Table, RowAndColumnEdits) {
    auto make = [] {
        Table t;
        t.rows = {{"h1", "h2"}, {"a", "b"}, {"c", "d"}};
        t.alignments = {Alignment::None, Alignment::Right};
        return t;
    };
    Table t = make();
    t.insert_row(0);
    EXPECT_EQ(t.rows[1], (Strings{"", ""}));
    t = make();
    t.insert_row(99);
    EXPECT_EQ(t.rows.size(), 4u);
    EXPECT_EQ(t.rows[3], (Strings{"", ""}));

    t = make();
    EXPECT_FALSE(t.remove_row(0));
    EXPECT_FALSE(t.remove_row(3));
    EXPECT_TRUE(t.remove_row(1));
    EXPECT_EQ(t.rows[1][0], "c");

    t = make();
    EXPECT_FALSE(t.move_row(1, 0));
    EXPECT_FALSE(t.move_row(1, 1));
    EXPECT_TRUE(t.move_row(2, 1));
    EXPECT_EQ(t.rows[1][0], "c");

    t = make();
    t.insert_column(1);
    EXPECT_EQ(t.rows[0], (Strings{"h1", "", "h2"}));
    EXPECT_EQ(t.alignments[1], Alignment::None);
    t.insert_column(50);
    EXPECT_EQ(t.column_count(), 4u);
    EXPECT_TRUE(t.move_column(3, 0));
    EXPECT_EQ(t.rows[0][0], "");
    EXPECT_FALSE(t.move_column(1, 1));
    EXPECT_FALSE(t.move_column(9, 1));
    EXPECT_TRUE(t.remove_column(0));
    EXPECT_FALSE(t.remove_column(7));

    Table one;
    one.rows = {{"x"}};
    one.alignments = {Alignment::None};
    EXPECT_FALSE(one.remove_column(0));
}

TEST(Table, SortByColumn) {
    const Strings cells = {"10", "9", "", "apple", "Banana", "1,000", "2.5"};
    Table t;
    t.rows.push_back({"h"});
    for (const auto& c : cells) t.rows.push_back({c});
    t.alignments = {Alignment::None};
    auto column = [](const Table& table) {
        Strings out;
        for (std::size_t r = 1; r < table.rows.size(); ++r) out.push_back(table.rows[r][0]);
        return out;
    };
    Table up = t;
    up.sort_by_column(0, false);
    EXPECT_EQ(column(up), (Strings{"2.5", "9", "10", "1,000", "apple", "Banana", ""}));
    Table down = t;
    down.sort_by_column(0, true);
    EXPECT_EQ(column(down), (Strings{"Banana", "apple", "1,000", "10", "9", "2.5", ""}));

    Table same;
    same.rows = {{"h", "k"}, {"Apple", "1"}, {"apple", "2"}};
    same.alignments = {Alignment::None, Alignment::None};
    same.sort_by_column(0, false);
    EXPECT_EQ(same.rows[1][1], "1");
    same.sort_by_column(0, true);
    EXPECT_EQ(same.rows[1][1], "1");
    same.sort_by_column(5, false);
    EXPECT_EQ(same.rows[1][1], "1");
}

TEST(Table, NumbersAndOrder) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {" 42 ", 42},        {"1e3", 1000},      {"1,234.56", 1234.56}, {"1.234,56", 1234.56},
        {"12,345", 12345},   {"-1,000", -1000},  {"0,500", 500},        {"0,5", 0.5},
        {"3,5", 3.5},        {"12,3456", 12.3456}, {"1,2,3", std::nullopt}, {"1 000", std::nullopt},
        {"5%", std::nullopt}, {"€5", std::nullopt}, {"0x10", std::nullopt}, {"", std::nullopt},
        {"5.", 5},           {".5", 0.5},        {".", std::nullopt},   {"1e", std::nullopt},
        // The first mark written decides which one groups thousands.
        {"1,2.3,4", 12.34},  {"1.2,3.4", 12.34},
    };
    for (const Case& c : cases) EXPECT_EQ(cell_number(c.text), c.value) << c.text;
    EXPECT_EQ(cell_number("INF"), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(*cell_number("nan")));

    EXPECT_TRUE(std::is_lt(compare_table_cells("-0", "0", false)));
    EXPECT_TRUE(std::is_gt(compare_table_cells("nan", "inf", false)));
    EXPECT_TRUE(std::is_lt(compare_table_cells("-nan", "-inf", false)));
    EXPECT_TRUE(std::is_eq(compare_table_cells("ÄB", "äb", false)));
    EXPECT_TRUE(std::is_lt(compare_table_cells("ab", "abc", false)));
    EXPECT_TRUE(std::is_gt(compare_table_cells("", "x", true)));
}

TEST(Table, NewTable) {
    EXPECT_EQ(new_table_markdown(0, 0), new_table_markdown(1, 1));
    EXPECT_EQ(new_table_markdown(1, 1), "|     |\n| --- |\n|     |");
    EXPECT_EQ(new_table_markdown(2, 2), "|     |     |\n| --- | --- |\n|     |     |\n|     |     |");
}

TEST(DisplayWidth, EastAsianAndEmoji) {
    struct Case {
        const char* text;
        std::size_t width;
    };
    const Case cases[] = {
        {"abc", 3},
        {"日本", 4},
        {"e\xCC\x81", 1},                                  // e + combining acute
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2},           // thumbs up + skin tone
        {"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 2},  // family
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2},           // flag pair
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 2},                   // heart + VS16
        {"\xE2\x9D\xA4", 1},                               // heart, text presentation
        {"1\xEF\xB8\x8F\xE2\x83\xA3", 2},                  // keycap
        {"a\r\nb", 3},
        {"\xE2\x80\x8B", 0},                               // zero width space
        {"\xEF\xBC\xA1", 2},                               // fullwidth A
    };
    for (const Case& c : cases) EXPECT_EQ(display_width(c.text), c.width) << c.text;

    Table t;
    t.rows = {{"日本"}};
    t.alignments = {Alignment::None};
    EXPECT_EQ(t.column_widths(), (std::vector<std::size_t>{4}));
}

TEST(Caret, CellAtColumnAndOffsets) {
    std::string_view line = "| ab | cde  |";
    EXPECT_EQ(cell_at_column(line, 3), std::make_pair(std::size_t{0}, std::size_t{1}));
    EXPECT_EQ(cell_at_column(line, 11), std::make_pair(std::size_t{1}, std::size_t{4}));
    EXPECT_EQ(cell_at_column(line, 40), std::make_pair(std::size_t{1}, std::size_t{5}));
    EXPECT_EQ(cell_at_column(line, 0), std::make_pair(std::size_t{0}, std::size_t{0}));
    EXPECT_FALSE(cell_at_column("   ", 0));

    auto spans = split_table_row(line);
    EXPECT_EQ(caret_offset_in_cell(line, spans[1], 2), 9u);
    EXPECT_EQ(caret_offset_in_cell(line, spans[1], 4), 11u);
    EXPECT_EQ(caret_offset_in_cell(line, spans[1], 9), 12u);
    std::string_view empty = "|   | x |";
    auto e = split_table_row(empty);
    EXPECT_EQ(caret_offset_in_cell(empty, e[0], 3), 2u);
    std::string_view uni = "| é |";
    EXPECT_EQ(caret_offset_in_cell(uni, split_table_row(uni)[0], 1), 4u);
}

}  // namespace
}  // namespace tavrik
