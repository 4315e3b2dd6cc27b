#include "editor/paint/paint_note.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "editor/frame/editor_ui.h"
#include "editor/frame/tests/frame_fixture.h"
#include "editor/layout/layout_note.h"
#include "editor/paint/block_paint.h"
#include "editor/view/text_column.h"

namespace tavrik {
namespace {

using test::FrameFixture;

// The vertices of the last frame painted exactly in a colour.
std::vector<ImVec2> vertices_in(const Harness& h, Color32 colour) {
    std::vector<ImVec2> out;
    const ImU32 c = colour.to_imgui();
    for (const ImDrawList* dl : h.draw_data().lists)
        for (const ImDrawVert& v : dl->VtxBuffer)
            if (v.col == c) out.push_back(v.pos);
    return out;
}

// The right edge of what was painted in a colour between two heights.
std::optional<float> right_edge(const Harness& h, Color32 colour, float top, float bottom) {
    std::optional<float> out;
    for (ImVec2 p : vertices_in(h, colour))
        if (p.y >= top && p.y <= bottom) out = std::max(out.value_or(p.x), p.x);
    return out;
}

TEST(PaintNote, SelectionOverALineBreakShowsASixPointStub) {
    FrameFixture f("alpha\nbeta\ngamma\n");
    const ImRect alpha = *f.harness.painted_rect("alpha");
    const ImRect beta = *f.harness.painted_rect("beta");
    // From inside "alpha" over its line break into "beta".
    f.editor.doc.set_selection(Selection{CharIdx(2), CharIdx(8), std::nullopt});
    f.frame();
    const auto edge = right_edge(f.harness, f.theme.selection, alpha.Min.y, alpha.Max.y - 1.0f);
    ASSERT_TRUE(edge);
    EXPECT_NEAR(*edge, alpha.Max.x + 6.0f, 1.0f);
    // Ending exactly at the end of a line's text: no stub.
    f.editor.doc.set_selection(Selection{CharIdx(7), CharIdx(10), std::nullopt});
    f.frame();
    const auto end = right_edge(f.harness, f.theme.selection, beta.Min.y + 1.0f, beta.Max.y - 1.0f);
    ASSERT_TRUE(end);
    EXPECT_NEAR(*end, beta.Max.x, 1.0f);
}

// The clip rectangles of the draw commands that paint triangles in a colour.
std::vector<ImVec4> clips_of(const Harness& h, Color32 colour) {
    std::vector<ImVec4> out;
    const ImU32 c = colour.to_imgui();
    for (const ImDrawList* dl : h.draw_data().lists)
        for (const ImDrawCmd& cmd : dl->CmdBuffer)
            for (unsigned i = 0; i < cmd.ElemCount; ++i) {
                const ImDrawVert& v = dl->VtxBuffer[dl->IdxBuffer[cmd.IdxOffset + i] + cmd.VtxOffset];
                if (v.col == c) {
                    out.push_back(cmd.ClipRect);
                    break;
                }
            }
    return out;
}

TEST(PaintNote, WideTableLayersAreClippedToTheColumn) {
    std::string wide = "| ";
    std::string delim = "| ";
    std::string row = "| ";
    for (int i = 0; i < 12; ++i) {
        wide += "heading number " + std::to_string(i) + " | ";
        delim += "--- | ";
        row += "value " + std::to_string(i) + " | ";
    }
    FrameFixture f("para\u00abgraph\u00bb\n\n" + wide + "\n" + delim + "\n" + row + "\n");
    const TextColumnGeometry g = text_column_geometry({0, 800, 16, 720, false, false, 1});
    f.frame();
    // A paragraph's selection: the editor's clip.
    for (const ImVec4& clip : clips_of(f.harness, f.theme.selection)) {
        EXPECT_LE(clip.x, 0.0f);
        EXPECT_GE(clip.z, 800.0f);
    }
    // A selection in the wide table: drawn inside the column, ±1 point.
    const CharIdx in_row = f.editor.doc.rope().line_to_char(LineIdx(4));
    f.editor.doc.set_selection(Selection{CharIdx(in_row.value + 2), CharIdx(in_row.value + 7), std::nullopt});
    f.frame();
    const auto clips = clips_of(f.harness, f.theme.selection);
    ASSERT_FALSE(clips.empty());
    for (const ImVec4& clip : clips) {
        EXPECT_FLOAT_EQ(clip.x, g.left - 1.0f);
        EXPECT_FLOAT_EQ(clip.z, g.left + g.width + 1.0f);
    }
}

// Runs `paint` in a frame of its own over the fixture's visible lines laid out as the frame
// pass lays them out; answers the vertices it painted in a colour.
template <class Paint>
std::vector<ImVec2> painted_points(FrameFixture& f, Color32 colour, Paint&& paint) {
    std::vector<ImVec2> pts;
    const TextColumnGeometry g = frame_text_column(f.editor, f.rect, f.params);
    f.harness.frame([&] {
        const auto ctx = frame_layout_context(f.editor, f.params, g);
        const auto rows = lay_out_visible_rows(f.editor, ctx, f.rect);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int before = dl->VtxBuffer.Size;
        paint(dl, rows, g);
        for (int i = before; i < dl->VtxBuffer.Size; ++i)
            if (dl->VtxBuffer[i].col == colour.to_imgui()) pts.push_back(dl->VtxBuffer[i].pos);
    });
    return pts;
}

// The vertices of the danger colour in the note body as painted with or without the focus.
std::size_t danger_vertices(FrameFixture& f, bool focused) {
    return painted_points(f, f.theme.danger, [&](ImDrawList* dl, const auto& rows, const TextColumnGeometry& g) {
               NotePaint in{f.editor, rows, f.theme};
               in.fonts = &f.harness.fonts();
               in.rect = f.rect;
               in.column_left = g.left;
               in.column_width = g.width;
               in.focused = focused;
               paint_note_body(dl, in);
           })
        .size();
}

TEST(PaintNote, NoZigzagUnderTheWordBeingTyped) {
    FrameFixture f("one wrnog\u2038 two\n");
    f.editor.misspelling_map[LineIdx(0)] = {{CharIdx(4), CharIdx(9)}};
    // The caret right after the word, focused: the word is being typed.
    EXPECT_EQ(danger_vertices(f, true), 0u);
    // Not focused, or the caret elsewhere: the zigzag shows.
    EXPECT_GT(danger_vertices(f, false), 0u);
    f.editor.doc.set_selection(Selection::caret(CharIdx(13)));
    EXPECT_GT(danger_vertices(f, true), 0u);
}

TEST(PaintNote, ZigzagPoints) {
    const auto pts = zigzag_points(10.0f, 20.0f, 50.0f);
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_FLOAT_EQ(pts[0].x, 10.0f);
    EXPECT_FLOAT_EQ(pts[0].y, 51.2f);
    EXPECT_FLOAT_EQ(pts[1].y, 48.8f);
    EXPECT_FLOAT_EQ(pts[4].x, 20.0f);
}

TEST(PaintNote, CodeFileShowsLineNumbersInAGutter) {
    FrameFixture f("fn main() {\n    run();\n}\n");
    EXPECT_FALSE(f.harness.painted_rect("2"));
    set_code_language(f.editor, std::string("rust"));
    f.frame();
    f.frame();
    const TextColumnGeometry g = text_column_geometry({0, 800, 16, 720, false, true, 4});
    for (const char* n : {"1", "2", "3", "4"}) {
        const auto r = f.harness.painted_rect(n);
        ASSERT_TRUE(r) << n;
        EXPECT_NEAR(r->Max.x, g.left - 14.0f, 0.5f);
    }
}

TEST(PaintNote, FoldStateFollowsTheFoldSetAndTheCaret) {
    FrameFixture f("# Head\nbody\n# Next\u2038\n");
    EXPECT_EQ(fold_state_of(f.editor, 0), 0);
    EXPECT_EQ(fold_state_of(f.editor, 1), 2);
    f.editor.lists.fold_toggles.insert(f.editor.lists.folds.front().key);
    EXPECT_EQ(fold_state_of(f.editor, 0), 1);
    // A focused caret inside the region shows it open.
    f.editor.focused = true;
    f.editor.doc.set_selection(Selection::caret(CharIdx(8)));
    EXPECT_EQ(fold_state_of(f.editor, 0), 0);
}

TEST(PaintNote, InputMethodCompositionIsDrawnAtTheCaret) {
    // The preedit is injected as the window layer sends it.
    FrameFixture f("hello\n");
    const ImRect line = *f.harness.painted_rect("hello");
    f.click(ImVec2(line.Max.x + 20.0f, line.GetCenter().y));
    f.harness.push(InputEvent::preedit("kana"));
    const PlatformOutput out = f.frame();
    ASSERT_TRUE(f.editor.composition_text);
    const auto drawn = f.harness.painted_rect("kana");
    ASSERT_TRUE(drawn);
    EXPECT_NEAR(drawn->Min.x, line.Max.x, 1.0f);
    ASSERT_TRUE(out.ime_position);
    EXPECT_NEAR(out.ime_position->x, line.Max.x, 1.0f);
    // The raised box behind it and the accent underline.
    EXPECT_FALSE(vertices_in(f.harness, f.theme.raised).empty());
    f.harness.push(InputEvent::commit("kana"));
    f.frame();
    EXPECT_EQ(f.text(), "hellokana\n");
    EXPECT_FALSE(f.harness.painted_rect("kana"));
}

TEST(PaintNote, OtherPeoplesCaretsShowTheirNameForThreeSeconds) {
    FrameFixture f("first line\nhello world");
    f.harness.set_time(50.0);
    const Color32 dark = Color32::rgb(0x20, 0x40, 0x80);
    // One person with a selection "hello", another with a caret past the note's end.
    f.editor.remote_carets = {RemoteCaret{"Ann", CharIdx(16), CharIdx(11), 49.0, 0x204080ffu},
                            RemoteCaret{"Bo", CharIdx(99), CharIdx(99), 49.5, 0xf0e060ffu}};
    const PlatformOutput out = f.frame();
    const auto ann = f.harness.painted_rect("Ann");
    const auto bo = f.harness.painted_rect("Bo");
    ASSERT_TRUE(ann);
    ASSERT_TRUE(bo);
    const ImRect hello = *f.harness.painted_rect("hello world");
    EXPECT_LT(ann->Max.y, hello.Min.y + 1.0f);  // the label stands above the caret
    EXPECT_GT(bo->Min.x, ann->Max.x);    // Bo's caret is clamped to the note's end
    // Ann's selection: her colour at 0.22, from the line's start to after "hello".
    const auto sel = right_edge(f.harness, dark.scaled(0.22f), hello.Min.y, hello.Max.y);
    ASSERT_TRUE(sel);
    EXPECT_LT(*sel, hello.Max.x);
    // The labels go when the first of them turns 3 seconds old: Ann's, 2 seconds from now.
    ASSERT_TRUE(out.repaint_after);
    EXPECT_NEAR(*out.repaint_after, 2.0, 1e-6);
    f.harness.set_time(52.0);
    f.frame();
    EXPECT_FALSE(f.harness.painted_rect("Ann"));
    EXPECT_TRUE(f.harness.painted_rect("Bo"));
    // Ann's caret is still there as a bar and a 4-point square in her colour.
    EXPECT_FALSE(vertices_in(f.harness, dark).empty());
}

// The vertices of a colour in the run backgrounds of the visible lines.
std::vector<ImVec2> background_points(FrameFixture& f, Color32 colour) {
    return painted_points(f, colour, [&](ImDrawList* dl, const auto& rows, const TextColumnGeometry& g) {
        paint_block_backgrounds(f.editor, dl, rows, f.theme, BlockColumn{g.left, g.width});
    });
}

// The height that the vertices painted in a colour span.
float extent_in(FrameFixture& f, Color32 colour) {
    const std::vector<ImVec2> pts = background_points(f, colour);
    if (pts.empty()) return -1.0f;
    auto [lo, hi] = std::minmax_element(pts.begin(), pts.end(), [](ImVec2 a, ImVec2 b) { return a.y < b.y; });
    return hi->y - lo->y;
}

TEST(BlockPaint, TwoFencesMakeTwoCodePanels) {
    // A panel is one square-cornered rectangle: four vertices of its own colour.
    FrameFixture f("```\na\n```\nbetween\n```\nb\n```\n");
    EXPECT_EQ(background_points(f, f.theme.code_bg).size(), 8u);
    FrameFixture one("```\na\nb\n```\n");
    EXPECT_EQ(background_points(one, one.theme.code_bg).size(), 4u);
}

TEST(BlockPaint, ARuleIsAtLeastOnePointThick) {
    FrameFixture f("above\n\n---\n\nbelow\n");
    f.editor.rule_width = 1.0f;
    const float one = extent_in(f, f.theme.border);
    ASSERT_GE(one, 0.0f);
    f.editor.rule_width = 0.0f;
    EXPECT_FLOAT_EQ(extent_in(f, f.theme.border), one);
    f.editor.rule_width = 3.0f;
    EXPECT_NEAR(extent_in(f, f.theme.border) - one, 2.0f, 0.01f);
}

TEST(BlockPaint, NestedQuotesDrawABarPerDepth) {
    FrameFixture f("> outer\n> > inner\n\nafter\n");
    std::vector<float> xs;
    for (ImVec2 p : background_points(f, f.theme.quote_bar)) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    ASSERT_FALSE(xs.empty());
    std::size_t bars = 1;
    for (std::size_t i = 1; i < xs.size(); ++i) bars += xs[i] - xs[i - 1] > 5.0f;
    // Two bars 20 points apart, each 3 wide.
    EXPECT_EQ(bars, 2u);
}

TEST(BlockPaint, SmallPicturesGetNoCornerButton) {
    FrameFixture f("x\n");
    auto raised_vertices = [&](float size) {
        std::size_t n = 0;
        f.harness.frame([&] {
            note_layout::FigureLayout fig;
            fig.width = size;
            fig.height = size;
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const int before = dl->VtxBuffer.Size;
            paint_picture_part(dl, fig, f.theme, &f.harness.fonts(), f.theme.text_faint, f.theme.code_bg, 100, 100,
                               ImVec2(100 + size / 2, 100 + size / 2));
            for (int i = before; i < dl->VtxBuffer.Size; ++i) n += dl->VtxBuffer[i].col == f.theme.raised.to_imgui();
        });
        return n;
    };
    EXPECT_EQ(raised_vertices(30.0f), 0u);
    EXPECT_GT(raised_vertices(60.0f), 0u);
}

TEST(BlockPaint, CalloutLooks) {
    EXPECT_STREQ(callout_look(0).title, "Note");
    EXPECT_STREQ(callout_look(7).icon, "alert");
    EXPECT_STREQ(callout_look(12).title, "Quote");
}

}  // namespace
}  // namespace tavrik
