#include "editor/layout/table_handles.h"

#include <gtest/gtest.h>

#include "editor/layout/layout_note.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik::note_layout {
namespace {

// A note laid out and stacked at y = 0 in a text column at x = 100.
struct Placed {
    test::LayoutFixture fx;
    tavrik::test::EditorFixture ed;
    std::vector<PlacedLine> lines;
    TableScrolls scroll;
    TextColumn column{100.0f, 300.0f};

    explicit Placed(const std::string& marked, float width = 300.0f) : ed(marked) {
        column.width = width;
        fx.ctx.available_width = width;
        float y = 0.0f;
        for (std::size_t l = 0; l < ed.editor.doc.rope().len_lines(); ++l) {
            PlacedLine p{layout_note(ed.editor, fx.ctx, LineIdx(l)), l, y};
            y += line_layout_height(p.layout).full;
            lines.push_back(std::move(p));
        }
    }
    TableContext tables() {
        auto& e = ed.editor;
        return TableContext{e.doc, e.lists.table_ranges, true, e.last_table_edit, e.pending_table,
                            e.reveal_request};
    }
    const PlacedLine& at(std::size_t line) const { return lines[line]; }
    float total(std::size_t line) const { return at(line).layout.marker.column_x->back(); }
};

std::string table_of_width(std::size_t chars) {
    return "| " + std::string(chars, 'w') + " | b |\n| --- | --- |\n| c | d |\n| e | f |\n";
}

TEST(TableScrollbars, OnlyTablesWiderThanTheColumn) {
    Placed narrow("x\n" + table_of_width(3));
    EXPECT_TRUE(table_scrollbars(narrow.tables(), narrow.scroll, narrow.lines, narrow.column).empty());

    Placed wide("x\n" + table_of_width(200));
    auto bars = table_scrollbars(wide.tables(), wide.scroll, wide.lines, wide.column);
    ASSERT_EQ(bars.size(), 1u);
    const TableScrollbar& bar = bars[0];
    EXPECT_EQ(bar.table_line, 1u);
    const float total = wide.total(4);
    EXPECT_FLOAT_EQ(bar.overflow, total - 300.0f);
    EXPECT_EQ(bar.track.left, 100.0f);
    EXPECT_EQ(bar.track.right, 400.0f);
    EXPECT_FLOAT_EQ(bar.track.bottom - bar.track.top, 3.0f);
    const PlacedLine& last = wide.at(4);
    EXPECT_FLOAT_EQ(bar.track.bottom, last.y + last.layout.top_space + last.layout.marker.rule_height - 2.0f);
    const float thumb = std::max(300.0f * 300.0f / total, 32.0f);
    EXPECT_FLOAT_EQ(bar.thumb.right - bar.thumb.left, thumb);
    EXPECT_FLOAT_EQ(bar.thumb.left, 100.0f);

    // Offsets beyond either end draw the thumb at that end.
    wide.scroll[LineIdx(1)] = 1e6f;
    EXPECT_FLOAT_EQ(table_scrollbars(wide.tables(), wide.scroll, wide.lines, wide.column)[0].thumb.right, 400.0f);
    wide.scroll[LineIdx(1)] = -50.0f;
    EXPECT_FLOAT_EQ(table_scrollbars(wide.tables(), wide.scroll, wide.lines, wide.column)[0].thumb.left, 100.0f);

    // Dragging past the ends clamps; a press on the track centres the thumb on the pointer.
    drag_table_scrollbar(wide.tables(), wide.scroll, wide.lines, 1, 0.0f, 5000.0f, wide.column);
    EXPECT_FLOAT_EQ(wide.scroll[LineIdx(1)], bar.overflow);
    drag_table_scrollbar(wide.tables(), wide.scroll, wide.lines, 1, 0.0f, -5000.0f, wide.column);
    EXPECT_FLOAT_EQ(wide.scroll[LineIdx(1)], 0.0f);
    drag_table_scrollbar(wide.tables(), wide.scroll, wide.lines, 1, thumb / 2, 250.0f, wide.column);
    auto moved = table_scrollbars(wide.tables(), wide.scroll, wide.lines, wide.column)[0];
    EXPECT_NEAR((moved.thumb.left + moved.thumb.right) / 2, 250.0f, 0.01f);
    // Another table line: nothing happens.
    drag_table_scrollbar(wide.tables(), wide.scroll, wide.lines, 7, 0.0f, 5000.0f, wide.column);
    EXPECT_FALSE(wide.scroll.contains(LineIdx(7)));
}

TEST(TableHandles, GripsFollowThePointerOrTheCaret) {
    Placed p("x\n" + table_of_width(3));
    const PlacedLine& second_body = p.at(4);
    const float row_mid = second_body.y + second_body.layout.top_space +
                          second_body.layout.marker.rule_height / 2;
    const float table_left = 100.0f;

    auto handles = table_handles(p.tables(), false, p.lines, PointerPos{table_left - 20.0f, row_mid}, p.column);
    ASSERT_FALSE(handles.empty());
    EXPECT_EQ(handles[0].kind, TableHandleKind::RowGrip);
    EXPECT_EQ(handles[0].row, 2u);
    EXPECT_EQ(handles[0].table_line, 1u);
    EXPECT_FLOAT_EQ(handles[0].rect.right - handles[0].rect.left, 12.0f);
    EXPECT_FLOAT_EQ((handles[0].rect.left + handles[0].rect.right) / 2, table_left - 12.0f);
    // Near the bottom of the last row: the add-row bar below it.
    bool add_row = std::any_of(handles.begin(), handles.end(), [](const TableHandle& h) {
        return h.kind == TableHandleKind::AddRowBar;
    });
    EXPECT_TRUE(add_row);

    // Far away, no caret: nothing.
    EXPECT_TRUE(table_handles(p.tables(), false, p.lines, PointerPos{900.0f, 900.0f}, p.column).empty());

    // The caret in the first body row, second column: grips for its row and column.
    Placed c("x\n| a | b |\n| --- | --- |\n| c | d\u2038 |\n");
    auto caret = table_handles(c.tables(), true, c.lines, std::nullopt, c.column);
    ASSERT_EQ(caret.size(), 2u);
    EXPECT_EQ(caret[0].kind, TableHandleKind::RowGrip);
    EXPECT_EQ(caret[0].row, 1u);
    EXPECT_EQ(caret[0].column, 1u);
    EXPECT_EQ(caret[1].kind, TableHandleKind::ColumnGrip);
    EXPECT_EQ(caret[1].column, 1u);
    EXPECT_FLOAT_EQ((caret[1].rect.top + caret[1].rect.bottom) / 2,
                    c.at(1).y + c.at(1).layout.top_space);
    EXPECT_TRUE(table_handles(c.tables(), false, c.lines, std::nullopt, c.column).empty());
}

TEST(TableHandles, AddBarsOfAHeaderOnlyTable) {
    Placed p("x\n| a | b |\n| --- | --- |\n");
    const PlacedLine& head = p.at(1);
    const float bottom = head.y + head.layout.top_space + head.layout.marker.rule_height;
    const float right = 100.0f + head.layout.marker.column_x->back();
    auto handles = table_handles(p.tables(), false, p.lines, PointerPos{right - 5.0f, bottom + 5.0f}, p.column);
    auto find = [&](TableHandleKind k) -> const TableHandle* {
        for (const TableHandle& h : handles)
            if (h.kind == k) return &h;
        return nullptr;
    };
    const TableHandle* add_row = find(TableHandleKind::AddRowBar);
    ASSERT_TRUE(add_row);
    EXPECT_EQ(add_row->row, 0u);
    EXPECT_FLOAT_EQ(add_row->rect.top, bottom + 4.0f);
    const TableHandle* add_col = find(TableHandleKind::AddColumnBar);
    ASSERT_TRUE(add_col);
    EXPECT_EQ(add_col->column, 1u);
    EXPECT_FLOAT_EQ(add_col->rect.left, right + 4.0f);

    // A table wider than the column gets no add-column bar.
    Placed wide("x\n" + table_of_width(200));
    const PlacedLine& w = wide.at(4);
    auto wide_handles = table_handles(wide.tables(), false, wide.lines,
                                      PointerPos{395.0f, w.y + w.layout.top_space + 2.0f}, wide.column);
    EXPECT_TRUE(std::none_of(wide_handles.begin(), wide_handles.end(), [](const TableHandle& h) {
        return h.kind == TableHandleKind::AddColumnBar;
    }));
}

}  // namespace
}  // namespace tavrik::note_layout
