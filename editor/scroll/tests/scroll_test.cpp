#include <gtest/gtest.h>

#include <map>

#include "core/markdown/parse.h"
#include "core/text/rope.h"
#include "editor/layout/line_figures.h"
#include "editor/scroll/minimap.h"
#include "editor/scroll/scrollbar.h"

namespace tavrik {
namespace {

TEST(Scrollbar, Strips) {
    const ImRect e(0, 50, 800, 650);
    EXPECT_EQ(scrollbar_strip(e).Min.x, 788.0f);
    EXPECT_EQ(minimap_strip(e).Min.x, 692.0f);
    EXPECT_EQ(minimap_strip(e).Max.x, 788.0f);
}

TEST(Scrollbar, ShortNoteHasNoThumb) {
    ThumbInput in;
    in.line_count = 5;
    in.last_line_visible = true;  // limit at line 0: the note is shorter than half the view
    EXPECT_FALSE(scrollbar_thumb_on(in, 0, 600).shown);
    in.scroll_offset = 2.0f;  // scrolled a little: the thumb shows
    EXPECT_TRUE(scrollbar_thumb_on(in, 0, 600).shown);
}

TEST(Scrollbar, LongNoteThumbIsAtLeast28AndEndsAtTheTrackBottom) {
    ThumbInput in;
    in.line_count = 100000;
    in.stop = {LineIdx{99980}, 10.0f, 20.0f};
    in.top_block_height = 20.0f;
    Thumb t = scrollbar_thumb_on(in, 100, 600);
    EXPECT_EQ(t.length, 30.0f);  // 5 % of 600
    EXPECT_EQ(t.top, 100.0f);
    EXPECT_EQ(scrollbar_thumb_on(in, 100, 400).length, 28.0f);
    in.scroll_line = LineIdx{99980};
    in.scroll_offset = 10.0f;
    t = scrollbar_thumb_on(in, 100, 600);
    EXPECT_FLOAT_EQ(t.top + t.length, 700.0f);
    // Half the note visible: a thumb of half the track.
    ThumbInput half;
    half.line_count = 99;
    half.stop = {LineIdx{50}, 0.0f, 20.0f};
    half.top_block_height = 20.0f;
    EXPECT_FLOAT_EQ(scrollbar_thumb_on(half, 0, 600).length, 300.0f);
}

TEST(Scrollbar, DraggingToTheBottomReachesTheLimit) {
    const ScrollLimit stop{LineIdx{80}, 12.0f, 24.0f};
    auto heights = [](LineIdx) { return 24.0f; };
    const float thumb = 120.0f;
    const float grab = 60.0f;
    ScrollTop top = thumb_drag_top(10000.0f, grab, 0.0f, 600.0f, thumb, stop, 100, heights);
    EXPECT_EQ(top.line, LineIdx{80});
    EXPECT_FLOAT_EQ(top.offset, 12.0f);
    top = thumb_drag_top(-50.0f, grab, 0.0f, 600.0f, thumb, stop, 100, heights);
    EXPECT_EQ(top, (ScrollTop{LineIdx{0}, 0.0f}));
    // Half way down the track: half the limit.
    top = thumb_drag_top(240.0f + grab, grab, 0.0f, 600.0f, thumb, stop, 100, heights);
    EXPECT_EQ(top.line, LineIdx{40});
    EXPECT_NEAR(top.offset, 6.0f, 1e-3);

    Thumb t{100.0f, 50.0f, true};
    EXPECT_EQ(thumb_grab(t, 120.0f), 20.0f);
    EXPECT_EQ(thumb_grab(t, 400.0f), 25.0f);
}

TEST(Scrollbar, PaintedThumb) {
    Thumb t{100.0f, 50.0f, true};
    EXPECT_EQ(thumb_paint_rect(t, 800, false).Min.x, 793.0f);
    EXPECT_EQ(thumb_paint_rect(t, 800, true).Min.x, 791.0f);
    EXPECT_EQ(thumb_paint_rect(t, 800, true).Max.x, 797.0f);
    EXPECT_EQ(thumb_paint_rect(t, 800, true).Min.y, 103.0f);
    EXPECT_EQ(thumb_paint_rect(t, 800, true).Max.y, 147.0f);
    const Theme theme = Theme::base_dark();
    EXPECT_EQ(thumb_colour(theme, true), theme.text_muted.scaled(0.6f));
    EXPECT_EQ(thumb_colour(theme, false), theme.text_faint.scaled(0.6f));
}

class FakePictures final : public note_layout::PictureSource {
public:
    std::map<std::string, note_layout::KnownPicture, std::less<>> sizes;
    std::uint64_t generation = 7;
    note_layout::PictureState picture(std::string_view, std::optional<float>) override { return {}; }
    note_layout::PictureState video_thumbnail(std::string_view) override { return {}; }
    std::optional<note_layout::KnownPicture> known_picture_size(std::string_view source) override {
        auto it = sizes.find(source);
        if (it == sizes.end()) return std::nullopt;
        return it->second;
    }
    std::uint64_t picture_generation() const override { return generation; }
};

TEST(Minimap, PictureHeightAtTheMinimapScale) {
    EXPECT_NEAR(minimap_picture_height(16, 740, std::nullopt, 600, 400), 51.72f, 0.01f);
    EXPECT_NEAR(minimap_picture_height(16, 300, std::nullopt, 600, 400), 25.86f, 0.01f);
    EXPECT_NEAR(minimap_picture_height(16, 740, 150.0f, 600, 400), 12.93f, 0.01f);
    EXPECT_EQ(minimap_picture_height(16, 740, std::nullopt, 600, 2), 3.0f);
    EXPECT_EQ(minimap_picture_height(16, 740, std::nullopt, 0, 400), 3.0f);
}

TEST(Minimap, TableFromTextAndKnownPictures) {
    const std::string text = "# Title\n![[cat.png]]\nplain\n![[unknown.png]]";
    Rope rope(text);
    auto lines = parse_markdown(text, {});
    FakePictures pictures;
    pictures.sizes["cat.png"] = {600, 400, Color32{200, 100, 50, 255}};
    MinimapTable t = build_minimap_table(rope, lines, &pictures, 16, 740, 3);
    ASSERT_EQ(t.tops.size(), 5u);
    EXPECT_EQ(t.height(0), 3.0f);
    EXPECT_NEAR(t.height(1), 51.72f, 0.01f);
    EXPECT_TRUE(t.pictures[1].picture);
    EXPECT_EQ(t.height(3), 3.0f);  // size not known
    EXPECT_FALSE(t.pictures[3].picture);
    EXPECT_FALSE(minimap_table_stale(t, 4, 3, 7));
    EXPECT_TRUE(minimap_table_stale(t, 4, 4, 7));
    EXPECT_TRUE(minimap_table_stale(t, 4, 3, 8));
    EXPECT_TRUE(minimap_table_stale(t, 5, 3, 7));

    // A rope of many leaves: lines and their blanks run across leaf ends, a long line too.
    std::string many = std::string(20000, 'x') + "\n";
    std::vector<bool> want;
    want.push_back(false);
    for (int i = 0; i < 3000; ++i) {
        const bool picture = i % 7 == 3;
        many += picture ? std::string(static_cast<std::size_t>(i % 5), ' ') + "![[cat.png]]\n" : "text ! not first\n";
        want.push_back(picture);
    }
    Rope big(many);
    auto big_lines = parse_markdown(many, {});
    MinimapTable b = build_minimap_table(big, big_lines, &pictures, 16, 740, 1);
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(b.pictures[i].picture, want[i]) << "line " << i;
}

MinimapTable plain_table(std::size_t n) {
    MinimapTable t;
    for (std::size_t i = 0; i <= n; ++i) t.tops.push_back(3.0f * static_cast<float>(i));
    t.pictures.resize(n);
    t.valid = true;
    return t;
}

TEST(Minimap, ViewScrollsWithATallNote) {
    MinimapTable t = plain_table(1000);  // 3000 points
    VisibleSpan span{500, 0.5f, 530, 0.5f};
    MinimapView v = minimap_view(t, span, 600);
    EXPECT_FLOAT_EQ(v.window_top, 1501.5f);
    EXPECT_FLOAT_EQ(v.window_height, 90.0f);
    EXPECT_NEAR(v.offset, 2400.0f * 1501.5f / 2910.0f, 0.01f);
    auto [first, end] = minimap_lines_between(t, v.offset, v.offset + 600);
    EXPECT_EQ(first, static_cast<std::size_t>(v.offset / 3.0f));
    EXPECT_EQ(end - first, 200u + (std::fmod(v.offset, 3.0f) > 0 ? 1u : 0u));
    // A short note does not scroll.
    EXPECT_EQ(minimap_view(plain_table(10), {0, 0, 9, 1}, 600).offset, 0.0f);
}

TEST(Minimap, ClickOutsideCentresTheWindowDragInsideKeepsTheGrab) {
    MinimapTable t = plain_table(100);  // 300 points in a 600-point track
    MinimapView v = minimap_view(t, {10, 0, 29, 1.0f}, 600);
    EXPECT_FLOAT_EQ(v.window_top, 30.0f);
    EXPECT_FLOAT_EQ(v.window_height, 60.0f);
    // A click at 200 (outside the window): the window's middle goes to the click.
    float grab = minimap_grab(v, 0, 200);
    EXPECT_EQ(grab, 30.0f);
    auto target = minimap_drag_target(t, v, 0, 600, 200, grab);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->line, 56u);
    EXPECT_NEAR(target->within, 2.0f / 3.0f, 1e-4);
    // Inside the window the grab is where it was taken.
    grab = minimap_grab(v, 0, 40);
    EXPECT_EQ(grab, 10.0f);
    target = minimap_drag_target(t, v, 0, 600, 40, grab);
    EXPECT_EQ(target->line, 10u);
    // A table not matching the line count is not used.
    t.valid = false;
    EXPECT_FALSE(minimap_drag_target(t, v, 0, 600, 40, grab));
}

TEST(Minimap, FadesOut1200MsAfterTheLastScroll) {
    MinimapShow s = minimap_show(true, false, false, false, 10.5, 10.0);
    EXPECT_TRUE(s.want);
    ASSERT_TRUE(s.repaint_after);
    EXPECT_NEAR(*s.repaint_after, 0.71, 1e-9);
    EXPECT_FALSE(minimap_show(true, false, false, false, 11.25, 10.0).want);
    EXPECT_TRUE(minimap_show(true, true, false, false, 20.0, 10.0).want);
    EXPECT_FALSE(minimap_show(true, true, false, false, 20.0, 10.0).repaint_after);
    EXPECT_TRUE(minimap_show(true, false, true, false, 20.0, 10.0).want);
    EXPECT_FALSE(minimap_show(false, true, true, true, 10.1, 10.0).want);
}

TEST(Minimap, TextBars) {
    const Theme th = Theme::base_dark();
    const float R = 800;
    struct Case {
        const char* text;
        std::uint8_t kind, align;
        float left, right, thick;
    } cases[] = {
        {"hello", 0, 0, 700.0f, 705.5f, 1.6f},
        {"  hi", 0, 0, 702.2f, 704.4f, 1.6f},
        {"# Head", 1, 0, 700.0f, 706.6f, 2.4f},
        {"right", 0, 3, 776.5f, 782.0f, 1.6f},
        {"mid", 0, 2, 739.35f, 742.65f, 1.6f},
    };
    for (const Case& c : cases) {
        auto bar = minimap_text_bar(c.text, c.kind, c.align, R, 10, th);
        ASSERT_TRUE(bar) << c.text;
        EXPECT_NEAR(bar->rect.Min.x, c.left, 1e-3) << c.text;
        EXPECT_NEAR(bar->rect.Max.x, c.right, 1e-3) << c.text;
        EXPECT_NEAR(bar->rect.GetHeight(), c.thick, 1e-5) << c.text;
        EXPECT_NEAR(bar->rect.GetCenter().y, 11.5f, 1e-5) << c.text;
    }
    EXPECT_FALSE(minimap_text_bar("", 0, 0, R, 0, th));
    EXPECT_FALSE(minimap_text_bar("   \t", 0, 0, R, 0, th));
    // A very long line is cut at R - 18.
    EXPECT_EQ(minimap_text_bar(std::string(500, 'x'), 0, 0, R, 0, th)->rect.Max.x, 782.0f);
    EXPECT_EQ(minimap_text_bar("x", 1, 0, R, 0, th)->colour, th.accent);
    EXPECT_EQ(minimap_text_bar("x", 6, 0, R, 0, th)->colour, th.code_text.scaled(0.7f));
    EXPECT_EQ(minimap_text_bar("x", 2, 0, R, 0, th)->colour, th.text_muted.scaled(0.6f));
    EXPECT_EQ(minimap_text_bar("x", 0, 0, R, 0, th)->colour, th.text_muted.scaled(0.55f));
}

}  // namespace
}  // namespace tavrik
