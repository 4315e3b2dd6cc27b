#include "editor/layout/table_rows.h"

#include <gtest/gtest.h>

#include "editor/layout/tests/layout_fixture.h"

namespace tavrik::note_layout {
namespace {

// Lines first..end of the table starting at `table_first` changed.
void mark_table_dirty(TableLayoutCache& cache, std::uint64_t table_first, std::uint64_t first,
                      std::uint64_t end) {
    if (!cache.measured.contains(table_first)) return;
    auto it = cache.dirty.find(table_first);
    if (it == cache.dirty.end()) cache.dirty[table_first] = {first, end};
    else it->second = {std::min(it->second.first, first), std::max(it->second.second, end)};
}

using test::LayoutFixture;
using test::shown_text;
using test::shown_x;

TEST(TableMeasure, PositionsAlignmentsAndWidths) {
    EXPECT_EQ(*column_positions({10, 20, 30}), (std::vector<float>{0, 34, 78, 132}));
    EXPECT_EQ(*column_positions({}), (std::vector<float>{0}));

    std::string delim = "| :--- | :---: | ---: | --- | :-: |";
    EXPECT_EQ(delimiter_alignments(delim, split_table_row(delim)),
              (std::vector<std::uint8_t>{0, 1, 2, 0, 1}));

    std::vector<float> cols{5, 10};
    widen_columns(cols, {7, 3, 9});
    EXPECT_EQ(cols, (std::vector<float>{7, 10, 9}));
    widen_columns(cols, {std::nanf("")});
    EXPECT_EQ(cols[0], 7.0f);

    LayoutFixture fx;
    std::string note = "| Same | b |\n| --- | :-: |\n| Same | longer cell | extra |\n";
    auto lines = parse_markdown(note, default_parse_options());
    TableMeasure m = measure_table(fx.ctx, Rope(note), lines, 0, 3, table_row_height(1.0f));
    fx.build_fonts();  // the bold face is built after it is first asked for
    m = measure_table(fx.ctx, Rope(note), lines, 0, 3, table_row_height(1.0f));
    EXPECT_EQ(m.alignments, (std::vector<std::uint8_t>{0, 1}));
    ASSERT_EQ(m.line_cell_widths.size(), 3u);
    EXPECT_TRUE(m.line_cell_widths[1].empty());
    ASSERT_EQ(m.line_cell_widths[2].size(), 3u);
    EXPECT_GT(m.line_cell_widths[0][0], m.line_cell_widths[2][0]);  // the header is bold
    EXPECT_EQ(m.column_widths.size(), 3u);
    EXPECT_EQ(m.column_widths[1], m.line_cell_widths[2][1]);
    EXPECT_EQ(m.column_x->size(), 4u);

    std::string bare = "| a | b |\n| c | d |\n";
    TableMeasure nb = measure_table(fx.ctx, Rope(bare), parse_markdown(bare, default_parse_options()),
                                    0, 2, 30.0f);
    EXPECT_TRUE(nb.alignments.empty());
    // Lines past the parsed list have no runs: their cells measure 0.
    TableMeasure unparsed = measure_table(fx.ctx, Rope(bare), {}, 0, 2, 30.0f);
    EXPECT_EQ(unparsed.column_widths, (std::vector<float>{0, 0}));
}

TEST(TableRows, RowsShareOneGrid) {
    LayoutFixture fx;
    TableLayoutCache cache;
    fx.ctx.tables = &cache;
    std::string note = "| Name | Mid |\n| --- | :---: |\n| x | y |\n";
    LineLayout head = fx.lay(note, 0);
    LineLayout delim = fx.lay(note, 1);
    LineLayout body = fx.lay(note, 2);
    ASSERT_EQ(head.marker.kind, MarkerKind::TableRow);
    EXPECT_EQ(head.marker.header, 1);
    EXPECT_EQ(body.marker.header, 0);
    EXPECT_EQ(head.marker.column_x, body.marker.column_x);  // one shared list
    EXPECT_EQ(delim.marker.kind, MarkerKind::None);
    EXPECT_EQ(line_layout_height(delim).full, 0.0f);
    EXPECT_FLOAT_EQ(body.row_height, table_row_height(1.0f));
    EXPECT_FLOAT_EQ(body.marker.rule_height, body.text_height);
    EXPECT_EQ(body.indent, 0.0f);
    EXPECT_EQ(cache.measured.size(), 1u);

    // Cell text: column x + 12, plus half the slack in a centred column.
    const auto& x = *body.marker.column_x;
    const auto& m = *cache.measured.at(0);
    EXPECT_EQ(shown_text(body), "x y ");
    EXPECT_NEAR(shown_x(body, 0), x[0] + 12.0f, 0.5f);
    EXPECT_NEAR(shown_x(body, 2), x[1] + 12.0f + (m.column_widths[1] - m.line_cell_widths[2][1]) / 2,
                0.5f);
    // Maps: the blank after a cell stands for the rest of it, pipe included.
    EXPECT_EQ(body.shown_to_source, (std::vector<std::uint32_t>{2, 3, 6, 7, 9}));
    EXPECT_EQ(body.source_to_shown.size(), 10u);
    EXPECT_TRUE(std::is_sorted(body.source_to_shown.begin(), body.source_to_shown.end()));
    EXPECT_EQ(body.source_to_shown[2], 0u);
    EXPECT_EQ(body.source_to_shown[6], 2u);
    EXPECT_EQ(body.source_to_shown.back(), 4u);
}

TEST(TableRows, EditsReMeasureOnlyWhatChanged) {
    LayoutFixture fx;
    TableLayoutCache cache;
    fx.ctx.tables = &cache;
    std::string before = "| a | b |\n| --- | --- |\n| c | d |\n";
    fx.lay(before, 2);
    auto first = cache.measured.at(0);
    std::vector<float> header_cells = first->line_cell_widths[0];

    // A wider body cell: until the line is marked dirty the kept measure serves.
    std::string wider = "| a | b |\n| --- | --- |\n| c is much wider | d |\n";
    fx.lay(wider, 2);
    EXPECT_EQ(cache.measured.at(0)->column_widths, first->column_widths);
    first.reset();
    mark_table_dirty(cache, 0, 2, 3);
    LineLayout row = fx.lay(wider, 2);
    auto updated = cache.measured.at(0);
    EXPECT_GT(updated->column_widths[0], header_cells[0]);
    EXPECT_EQ(updated->line_cell_widths[0], header_cells);
    EXPECT_EQ(*row.marker.column_x, *updated->column_x);
    EXPECT_TRUE(cache.dirty.empty());

    // A new line: measured in full.
    std::string longer = wider + "| e | f | g |\n";
    updated.reset();
    mark_table_dirty(cache, 0, 3, 4);
    fx.lay(longer, 3);
    EXPECT_EQ(cache.measured.at(0)->line_cell_widths.size(), 4u);
    EXPECT_EQ(cache.measured.at(0)->column_widths.size(), 3u);

    // Marking a table never measured does nothing; a new zoom empties the cache.
    mark_table_dirty(cache, 40, 41, 42);
    EXPECT_FALSE(cache.dirty.contains(40));
    fx.ctx.zoom = 2.0f;
    fx.lay(longer, 0);
    EXPECT_EQ(cache.zoom, 2.0f);
    EXPECT_FLOAT_EQ(fx.lay(longer, 2).row_height, table_row_height(2.0f));
}

TEST(TableRows, RowWithoutCellsKeepsALineHeight) {
    LayoutFixture fx;
    ParsedLine p;
    p.kind = LineKind::TableLine;
    LineLayout l = layout_table_row(fx.ctx, nullptr, Rope("x"), {p}, 0, "x", 0.0f);
    EXPECT_GE(l.text_height, 16.0f * 1.65f);
    EXPECT_EQ(l.marker.kind, MarkerKind::TableRow);
}

TEST(FenceLines, LabelAndSpacers) {
    LayoutFixture fx;
    std::string note = "x\n````rust extra\nfn main\n````\n\n```\ncode\n```\n";
    LineLayout open = fx.lay(note, 1);
    EXPECT_EQ(shown_text(open), "rust");
    EXPECT_EQ(open.shaped->job->sections[0].format.color, fx.theme.text_faint);
    EXPECT_NEAR(open.shaped->job->sections[0].format.size, 11.5f, 0.001f);
    EXPECT_GE(open.text_height, 24.0f);
    EXPECT_EQ(open.source_to_shown, std::vector<std::uint32_t>(15, 0));
    LineLayout bare = fx.lay(note, 5);
    EXPECT_EQ(shown_text(bare), "");
    EXPECT_FLOAT_EQ(bare.text_height, 24.0f);
    LineLayout close = fx.lay(note, 3);
    EXPECT_FLOAT_EQ(close.text_height, 10.0f);
    EXPECT_EQ(close.marker.kind, MarkerKind::None);
    // With markers shown the fence is its source.
    EXPECT_EQ(shown_text(fx.lay(note, 1, false)), "````rust extra");
}

}  // namespace
}  // namespace tavrik::note_layout
