#include "editor/layout/layout_note.h"

#include <gtest/gtest.h>

#include "editor/caret/caret_moves.h"
#include "editor/layout/note_line_layout.h"
#include "editor/layout/properties_summary.h"
#include "editor/layout/tests/layout_fixture.h"
#include "editor/tests/editor_fixture.h"

namespace tavrik::note_layout {
namespace {

using test::LayoutFixture;
using test::shown_text;

TEST(PropertiesSummary, KeysAndValues) {
    LayoutFixture fx;
    const Theme& th = fx.theme;
    LineLayout none = layout_properties_summary(fx.ctx, {}, 3);
    EXPECT_EQ(shown_text(none), "Empty properties");
    EXPECT_EQ(none.source_to_shown, std::vector<std::uint32_t>(4, 0));
    EXPECT_EQ(none.top_space, fx.ctx.first_line_top_space);

    auto text = [](const char* k, const char* v) { return Property{PropertyValue::text(v), k}; };
    auto list = [](const char* k, std::vector<std::string> v) {
        return Property{PropertyValue::list(std::move(v)), k};
    };
    std::vector<Property> props = {text("title", "Plan"), text("Color", "ff8800"),
                                   text("color", "nothing"), text("empty", ""),
                                   list("Tags", {"a", "b"}), list("aliases", {"x", "y"}),
                                   Property{PropertyValue::unparsed(), "odd"}};
    LineLayout l = layout_properties_summary(fx.ctx, props, 10);
    const auto& s = l.shaped->job->sections;
    std::vector<std::string> pieces;
    for (const auto& sec : s) pieces.push_back(l.shaped->job->text.substr(sec.byte_start, sec.byte_end - sec.byte_start));
    EXPECT_EQ(pieces, (std::vector<std::string>{"title", "Plan", "Color", "ff8800", "color",
                                                "nothing", "empty", "\u2014", "Tags", "#a", "#b",
                                                "aliases", "x, y", "odd", "\u2026"}));
    EXPECT_EQ(s[0].leading_space, 0.0f);
    EXPECT_EQ(s[1].leading_space, 6.0f);
    EXPECT_EQ(s[2].leading_space, 18.0f);
    EXPECT_EQ(s[0].format.color, th.text_faint);
    EXPECT_EQ(s[1].format.color, th.text_muted);
    EXPECT_EQ(s[3].format.color, Color32::rgb(0xff, 0x88, 0x00));
    EXPECT_EQ(s[5].format.color, th.text_muted);
    EXPECT_EQ(s[7].format.color, th.text_faint);
    EXPECT_EQ(s[9].format.color, th.tag);
    EXPECT_EQ(s[9].leading_space, 6.0f);
    EXPECT_EQ(s[10].leading_space, 5.0f);
    EXPECT_EQ(s[12].format.color, th.text_muted);
    EXPECT_EQ(s[14].format.color, th.text_faint);

    fx.ctx.available_width = 120.0f;
    LineLayout narrow = layout_properties_summary(fx.ctx, props, 10);
    EXPECT_EQ(narrow.shaped->rows.size(), 1u);
    EXPECT_TRUE(narrow.shaped->elided);
}

struct NoteFixture {
    LayoutFixture fx;
    tavrik::test::EditorFixture ed;
    explicit NoteFixture(const std::string& marked) : ed(marked) {}
    LineLayout lay(std::size_t line) { return layout_note(ed.editor, fx.ctx, LineIdx(line)); }
};

TEST(LayoutNote, FrontMatterBecomesASummaryUntilEdited) {
    NoteFixture n("---\ntitle: Plan\ntags: [a, b]\n---\nbody\u2038");
    ASSERT_GT(n.ed.editor.front_matter_lines, 0u);
    LineLayout first = n.lay(0);
    EXPECT_NE(shown_text(first).find("Plan"), std::string::npos);
    EXPECT_EQ(line_layout_height(n.lay(1)).full, 0.0f);
    EXPECT_EQ(first_visible_line(n.ed.editor, LineIdx(1)), LineIdx(n.ed.editor.front_matter_lines));
    EXPECT_EQ(shown_text(n.lay(4)), "body");

    // A focused caret in the front matter shows its lines as text.
    n.ed.editor.focused = true;
    n.ed.editor.doc.set_selections({Selection::caret(CharIdx(5))}, 0);
    EXPECT_EQ(shown_text(n.lay(1)), "title: Plan");
    EXPECT_EQ(first_visible_line(n.ed.editor, LineIdx(1)), LineIdx(1));
}

TEST(LayoutNote, CaretLineShowsItsMarkupOthersAreRendered) {
    NoteFixture n("**one**\n**two**\u2038\n| a | b |\n| --- | --- |\n| c | d |\n");
    n.ed.editor.focused = true;
    EXPECT_EQ(shown_text(n.lay(0)), "one");
    EXPECT_EQ(shown_text(n.lay(1)), "**two**");
    n.ed.editor.focused = false;
    EXPECT_EQ(shown_text(n.lay(1)), "two");
    n.ed.editor.live_preview = false;
    EXPECT_EQ(shown_text(n.lay(0)), "**one**");
    EXPECT_EQ(n.lay(2).marker.kind, MarkerKind::None);
}

TEST(LayoutNote, WideTableScrollIsClamped) {
    std::string wide = "| " + std::string(120, 'a') + " | " + std::string(120, 'b') + " |\n";
    NoteFixture n(wide + "| --- | --- |\n| c | d |\n");
    n.fx.ctx.available_width = 400.0f;
    ASSERT_FALSE(n.ed.editor.lists.table_ranges.empty());
    n.ed.editor.table_scroll[LineIdx(0)] = 1e6f;
    LineLayout row = n.lay(2);
    ASSERT_EQ(row.marker.kind, MarkerKind::TableRow);
    float overflow = row.marker.column_x->back() - 400.0f;
    ASSERT_GT(overflow, 0.0f);
    EXPECT_FLOAT_EQ(row.indent, -overflow);
    n.ed.editor.table_scroll[LineIdx(0)] = -5.0f;
    EXPECT_FLOAT_EQ(n.lay(2).indent, 0.0f);
}

TEST(LayoutNote, CaretsMoveOverLaidOutLines) {
    NoteFixture n("- [ ] **task** here\u2038\nnext");
    NoteLineLayout layout(n.fx.ctx);
    n.ed.editor.focused = true;
    // The caret's line is shown as source: End goes to the end of the source text.
    EXPECT_EQ(visual_row_edge(n.ed.editor, layout, CharIdx(0), true), CharIdx(19));
    // A rendered line maps its shown columns back to the source.
    auto laid = layout.lay_out(n.ed.editor, LineIdx(0));
    n.ed.editor.focused = false;
    auto rendered = layout.lay_out(n.ed.editor, LineIdx(0));
    EXPECT_TRUE(laid->source_to_shown.empty() || laid->source_to_shown.size() == 20u);
    ASSERT_EQ(rendered->shown_to_source.size(), std::string("task here").size() + 1);
    EXPECT_EQ(source_of(*rendered, 0), 8u);
    EXPECT_EQ(shown_of(*rendered, 0), 0u);
    EXPECT_EQ(shown_of(*rendered, 19), 9u);
    // The task box's room is the line's indentation, left of the text.
    EXPECT_GT(n.lay(0).indent, 20.0f);
}

}  // namespace
}  // namespace tavrik::note_layout
namespace tavrik::note_layout {
namespace {

// Up and Down keep the caret's drawn x across lines indented apart: list items at their
// depths, their numbers' and bullets' room, and the lines under an item's text. The caret's
// own line shows its source, the others are rendered.
TEST(LayoutNote, UpAndDownKeepTheDrawnColumnAcrossIndentedLines) {
    struct Case {
        const char* name;
        const char* note;
        std::uint64_t to;  // the line the step lands on
        bool up;
    };
    const Case cases[] = {
        {"nested to outer", "- mmmm mmmm mmmm mmmm\n\t- mmm\u2038m mmmm\n- mmmm mmmm mmmm mmmm", 2, false},
        {"nested to the item above", "- mmmm mmmm mmmm mmmm\n\t- mmm\u2038m mmmm\n- mmmm", 0, true},
        {"outer to nested", "- mmmm mmmm mmm\u2038m mmmm\n  - mmmm mmmm mmmm mmmm mmmm", 1, false},
        {"item to the lines under it", "- mmmm mm\u2038mm mmmm\n  mmmm mmmm mmmm mmmm", 1, false},
        {"numbered to nested", "10. mmmm mmmm mm\u2038mm\n    1) mmmm mmmm mmmm mmmm mmmm", 1, false},
        {"task to a nested number", "- [ ] mmmm mm\u2038mm mmmm\n  1. mmmm mmmm mmmm mmmm", 1, false},
        {"plain to task", "mmmm mmmm mmm\u2038m mmmm\n- [ ] mmmm mmmm mmmm mmmm", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoteFixture n(c.note);
        n.ed.editor.focused = true;
        NoteLineLayout layout(n.fx.ctx);
        const Rope& rope = n.ed.editor.doc.rope();
        const CharIdx head = n.ed.editor.doc.primary_selection().head;
        const LineIdx from = rope.char_to_line(head);
        // Drawn x of a position on a line, laid out as the line stands now.
        auto drawn_x = [&](CharIdx at) {
            const LineIdx line = rope.char_to_line(at);
            const LineLayout laid = n.lay(line.value);
            const std::size_t source = at.value - rope.line_to_char(line).value;
            const std::size_t shown =
                laid.source_to_shown.empty() ? source : laid.source_to_shown.at(std::min(source, laid.source_to_shown.size() - 1));
            return laid.indent + test::shown_x(laid, shown);
        };
        const float start = drawn_x(head);
        const VerticalTarget t = row_step(n.ed.editor, layout, head, std::nullopt, c.up);
        ASSERT_EQ(rope.char_to_line(t.position).value, c.to);
        ASSERT_NE(rope.char_to_line(t.position), from);
        EXPECT_FLOAT_EQ(t.goal_x, start);
        // The nearest stop to the goal: within half an "m" of it.
        EXPECT_NEAR(drawn_x(t.position), start, 7.0f) << "landed at " << t.position.value;
    }
}

}  // namespace
}  // namespace tavrik::note_layout
