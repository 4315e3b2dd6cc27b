#include <gtest/gtest.h>

#include "editor/input/editor_commands.h"
#include "editor/layout/layout_note.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/tests/editor_fixture.h"
#include "editor/view/char_at_point.h"
#include "editor/view/scroll_anchor.h"

namespace tavrik {
namespace {

struct ViewFixture {
    note_layout::test::LayoutFixture fx;
    test::EditorFixture ed;
    explicit ViewFixture(const std::string& text) : ed(text) {
        ed.editor.viewport_height = 200.0f;
        fx.ctx.first_line_top_space = 0.0f;
        // The faces the first layout asks for are built before the measured one.
        for (std::size_t i = 0; i < std::min<std::size_t>(lines(), 3); ++i) (void)height(i);
        fx.build_fonts();
    }
    std::size_t lines() const { return ed.editor.doc.rope().len_lines(); }
    float height(std::size_t line) { return shown_line_height(ed.editor, fx.ctx, LineIdx(line)); }
    ScrollAnchor anchor() const { return {ed.editor.scroll_line, ed.editor.scroll_offset}; }
    void scroll(float d) { scroll_by(ed.editor, fx.ctx, d); }
    std::vector<note_layout::PlacedLine> placed(float top = 0.0f) {
        std::vector<note_layout::PlacedLine> out;
        float y = top;
        for (std::size_t i = 0; i < lines(); ++i) {
            note_layout::PlacedLine p{note_layout::layout_note(ed.editor, fx.ctx, LineIdx(i)), i, y};
            y += note_layout::line_layout_height(p.layout).full;
            out.push_back(std::move(p));
        }
        return out;
    }
};

std::string numbered_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

TEST(ScrollAnchor, WheelStopsAtTheStartAndAtTheLimit) {
    ViewFixture v(numbered_lines(40));
    const float h = v.height(5);
    ASSERT_GT(h, 10.0f);
    v.scroll(h * 3.5f);
    EXPECT_EQ(v.anchor().line, LineIdx(3));
    EXPECT_NEAR(v.anchor().offset, h * 0.5f, 0.01f);
    v.scroll(-1e6f);
    EXPECT_EQ(v.anchor(), (ScrollAnchor{LineIdx(0), 0.0f}));

    const ScrollAnchor limit = largest_scroll_anchor(v.ed.editor, v.fx.ctx);
    v.scroll(1e6f);
    EXPECT_EQ(v.anchor(), limit);
    v.scroll(50.0f);
    EXPECT_EQ(v.anchor(), limit);
    // The note's end rises to the middle of the view: the lines below the anchor fill half
    // the viewport.
    float below = -limit.offset;
    for (std::size_t i = limit.line.value; i < v.lines(); ++i) below += v.height(i);
    EXPECT_NEAR(below, v.ed.editor.viewport_height / 2, 0.01f);
    const ScrollLimit with_height = scroll_limit(v.ed.editor, v.fx.ctx);
    EXPECT_EQ(with_height.line, limit.line);
    EXPECT_FLOAT_EQ(with_height.block_height, v.height(limit.line.value));

    // A NaN offset becomes 0; a zero move only applies the limit.
    v.ed.editor.scroll_line = LineIdx(2);
    v.ed.editor.scroll_offset = std::numeric_limits<float>::quiet_NaN();
    v.scroll(0.0f);
    EXPECT_EQ(v.anchor(), (ScrollAnchor{LineIdx(2), 0.0f}));
}

TEST(ScrollAnchor, NoteShorterThanHalfTheViewHasNoRoomToScroll) {
    ViewFixture v("one\ntwo\n");
    ASSERT_LT(v.height(0) + v.height(1) + v.height(2), v.ed.editor.viewport_height / 2);
    EXPECT_EQ(largest_scroll_anchor(v.ed.editor, v.fx.ctx), (ScrollAnchor{LineIdx(0), 0.0f}));
    v.scroll(30.0f);
    EXPECT_EQ(v.anchor(), (ScrollAnchor{LineIdx(0), 0.0f}));
}

TEST(ScrollAnchor, FoldedSectionAddsNoHeight) {
    std::string text = "# Head\n" + numbered_lines(100) + "# Next\n" + numbered_lines(40);
    ViewFixture v(text);
    auto& folds = v.ed.editor.lists.folds;
    const auto it = std::find_if(folds.begin(), folds.end(), [](const FoldEntry& f) { return f.head == 0; });
    ASSERT_NE(it, folds.end());
    toggle_fold(v.ed.editor, static_cast<std::size_t>(it - folds.begin()));
    EXPECT_EQ(v.height(50), 0.0f);
    EXPECT_EQ(next_shown_line(v.ed.editor, LineIdx(50)), LineIdx(it->end));
    EXPECT_EQ(next_shown_line(v.ed.editor, LineIdx(0)), LineIdx(0));
    v.scroll(v.height(0) + 1.0f);
    EXPECT_EQ(v.anchor().line, LineIdx(it->end));
    EXPECT_NEAR(v.anchor().offset, 1.0f, 0.01f);
}

TEST(ScrollAnchor, TopLinePastTheEndIsClamped) {
    ViewFixture v("a\nb\nc");
    v.ed.editor.scroll_line = LineIdx(9);
    v.ed.editor.scroll_offset = 12.0f;
    clamp_scroll_line(v.ed.editor);
    EXPECT_EQ(v.anchor(), (ScrollAnchor{LineIdx(2), 0.0f}));
}

TEST(CharAtPoint, NearestCharacterOfTheNearestRow) {
    ViewFixture v("alpha beta\ngamma\n| a | b |\n| --- | --- |\n| x | longer |\nlast");
    const auto rows = v.placed(10.0f);
    const float L = 50.0f;
    EXPECT_EQ(char_at_point(v.ed.editor, {}, L, 0, 0), CharIdx(0));
    // Left of the column: the line's start; far right: the end of its text, not the break.
    EXPECT_EQ(char_at_point(v.ed.editor, rows, L, 0.0f, rows[1].y + 5.0f), CharIdx(11));
    EXPECT_EQ(char_at_point(v.ed.editor, rows, L, 2000.0f, rows[0].y + 5.0f), CharIdx(10));
    // Below the last line: on the last line.
    const CharIdx last_start = v.ed.editor.doc.rope().line_to_char(LineIdx(5));
    EXPECT_EQ(char_at_point(v.ed.editor, rows, L, 2000.0f, 5000.0f), CharIdx(last_start.value + 4));
    // Right of a table cell's text: the end of that cell's text.
    const auto& row = rows[4];
    ASSERT_EQ(row.layout.marker.kind, note_layout::MarkerKind::TableRow);
    const auto& cx = *row.layout.marker.column_x;
    const float x = L + row.layout.indent + cx[1] - 4.0f;  // just left of the second column's edge
    const CharIdx at = char_at_point(v.ed.editor, rows, L, x, row.y + row.layout.top_space + 5.0f);
    const CharIdx line_start = v.ed.editor.doc.rope().line_to_char(LineIdx(4));
    EXPECT_EQ(at.value - line_start.value, 3u);  // after "x" in "| x | longer |"
}

}  // namespace
}  // namespace tavrik
