#include "editor/layout/column_block.h"

#include <gtest/gtest.h>

#include "core/vault/column_groups.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::shown_text;

// Lays out the note's first column block.
struct Columns : LayoutFixture {
    std::string note;
    std::vector<ParsedLine> lines;
    std::vector<BlockGroup> blocks;

    explicit Columns(std::string text) : note(std::move(text)) {
        lines = parse_markdown(note, default_parse_options());
        blocks = pair_block_markers(lines);
    }
    LineLayout lay(const ColumnFolding& folding = {}) {
        EXPECT_FALSE(blocks.empty());
        return layout_column_block(ctx, Rope(note), lines, blocks.at(0), blocks.at(0).open, folding);
    }
};

const char* three_columns =
    "::: columns\n::: column 30%\n# a\n:::\n::: column 30%\nb\n:::\n::: column 40%\nc\n:::\n:::\n";

TEST(ColumnBlock, SideBySideOrStackedByTheNarrowestColumn) {
    struct Case {
        float width;
        bool stacked;
        std::vector<float> lefts, widths;
    };
    const Case cases[] = {
        {700.0f, false, {0.0f, 229.2f, 458.4f}, {181.2f, 181.2f, 241.6f}},
        {400.0f, true, {0.0f, 0.0f, 0.0f}, {400.0f, 400.0f, 400.0f}},
    };
    for (const Case& c : cases) {
        Columns b(three_columns);
        b.ctx.available_width = c.width;
        const LineLayout l = b.lay();
        ASSERT_TRUE(l.columns);
        const ColumnsLayout& cols = *l.columns;
        EXPECT_EQ(cols.stacked, c.stacked ? 1 : 0) << c.width;
        EXPECT_FLOAT_EQ(cols.width, c.width);
        EXPECT_FLOAT_EQ(cols.top, 8.0f);
        ASSERT_EQ(cols.columns.size(), 3u);
        float tallest = 0.0f, next_top = 0.0f;
        for (std::size_t i = 0; i < 3; ++i) {
            const ColumnLayout& k = cols.columns[i];
            EXPECT_NEAR(k.left, c.lefts[i], 0.01) << c.width << " column " << i;
            EXPECT_NEAR(k.right - k.left, c.widths[i], 0.01) << c.width << " column " << i;
            ASSERT_EQ(k.lines.size(), 1u);
            EXPECT_FLOAT_EQ(k.lines[0].layout.top_space, 0.0f);  // even the heading
            EXPECT_GT(k.bottom - k.top, 0.0f);
            if (c.stacked) {
                EXPECT_NEAR(k.top, next_top, 0.01);
                next_top = k.bottom + 48.0f;
            }
            tallest = std::max(tallest, k.bottom - k.top);
        }
        EXPECT_NEAR(cols.height, c.stacked ? next_top - 48.0f : tallest, 0.01);
        // The opening line carries the whole block.
        EXPECT_FLOAT_EQ(line_layout_height(l).full, l.top_space + cols.height + 16.0f);
        EXPECT_FLOAT_EQ(l.top_space, b.ctx.first_line_top_space);
    }
}

TEST(ColumnBlock, BlankColumnsKeepTheirPlaceAndBlankEdgesAreLeftOut) {
    Columns b("text\n::: columns\n::: column\n\n  \n:::\n::: column\n\nb\n\nc\n\n:::\n:::\n");
    b.ctx.available_width = 300.0f;  // (300 - 48) / 2 = 126: stacked
    const LineLayout l = b.lay();
    EXPECT_FLOAT_EQ(l.top_space, 0.0f);  // not the note's first line
    ASSERT_TRUE(l.columns);
    const ColumnsLayout& cols = *l.columns;
    ASSERT_EQ(cols.stacked, 1);
    ASSERT_EQ(cols.columns.size(), 2u);
    EXPECT_TRUE(cols.columns[0].lines.empty());
    EXPECT_FLOAT_EQ(cols.columns[0].bottom, 0.0f);
    EXPECT_FLOAT_EQ(cols.columns[1].top, 48.0f);
    std::vector<std::uint64_t> shown;
    for (const PlacedLine& p : cols.columns[1].lines) shown.push_back(p.line);
    EXPECT_EQ(shown, (std::vector<std::uint64_t>{8, 9, 10}));
}

TEST(ColumnBlock, FoldedRegionsInsideAColumnHideTheirLinesUnlessOpened) {
    tavrik::test::EditorFixture ed("::: columns\n::: column\n> [!note]- Folded\n> hidden body\n:::\n::: column\nright\n:::\n:::\n");
    const NoteEditor& e = ed.editor;
    ASSERT_FALSE(e.lists.folds.empty());
    LayoutFixture fx;
    const BlockGroup& block = e.lists.column_blocks.at(0);
    auto first_column = [&](const ColumnFolding& f) {
        const LineLayout l = layout_column_block(fx.ctx, e.doc.rope(), *e.parsed_lines, block, 0, f);
        std::vector<std::uint64_t> out;
        for (const PlacedLine& p : l.columns->columns.at(0).lines) out.push_back(p.line);
        return out;
    };
    ColumnFolding folding{&e.lists.folds, &e.lists.fold_toggles, {}, false};
    EXPECT_EQ(first_column(folding), (std::vector<std::uint64_t>{2}));
    folding.head_lines = {3};
    EXPECT_EQ(first_column(folding), (std::vector<std::uint64_t>{2}));  // no reveal
    folding.reveal = true;
    EXPECT_EQ(first_column(folding), (std::vector<std::uint64_t>{2, 3}));
    std::unordered_set<std::uint64_t> toggled{e.lists.folds.front().key};
    EXPECT_EQ(first_column(ColumnFolding{&e.lists.folds, &toggled, {}, false}), (std::vector<std::uint64_t>{2, 3}));
    EXPECT_EQ(first_column({}), (std::vector<std::uint64_t>{2, 3}));  // inside an embed nothing folds
}

TEST(ColumnBlock, TheEditorLaysTheBlockOutOnItsOpeningLineUntilASelectionTouchesIt) {
    tavrik::test::EditorFixture ed("before\n::: columns\n::: column\nleft\n:::\n::: column\nright\n:::\n:::\nafter\u2038");
    NoteEditor& e = ed.editor;
    LayoutFixture fx;
    const LineLayout open = layout_note(e, fx.ctx, LineIdx(1));
    ASSERT_TRUE(open.columns);
    EXPECT_EQ(open.columns->columns.size(), 2u);
    for (std::uint64_t inside = 2; inside <= 8; ++inside) {
        EXPECT_EQ(first_visible_line(e, LineIdx(inside)), LineIdx(9)) << inside;
        EXPECT_FLOAT_EQ(line_layout_height(layout_note(e, fx.ctx, LineIdx(inside))).full, 0.0f) << inside;
    }
    EXPECT_EQ(column_block_at(e, LineIdx(0)), nullptr);
    EXPECT_EQ(column_block_at(e, LineIdx(9)), nullptr);

    // A focused caret inside the block shows it as source.
    e.focused = true;
    e.doc.set_selections({Selection::caret(e.doc.rope().line_to_char(LineIdx(3)))}, 0);
    EXPECT_EQ(column_block_at(e, LineIdx(3)), nullptr);
    EXPECT_FALSE(layout_note(e, fx.ctx, LineIdx(1)).columns);
    EXPECT_EQ(first_visible_line(e, LineIdx(3)), LineIdx(3));
    EXPECT_EQ(shown_text(layout_note(e, fx.ctx, LineIdx(3))), "left");

    // Without live preview there are no columns.
    e.focused = false;
    e.live_preview = false;
    EXPECT_FALSE(layout_note(e, fx.ctx, LineIdx(1)).columns);
}

}  // namespace
}  // namespace tavrik::note_layout
