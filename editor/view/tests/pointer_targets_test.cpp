#include "editor/view/pointer_targets.h"

#include <gtest/gtest.h>

#include "editor/view/placed_walk.h"

namespace tavrik {
namespace {

using note_layout::MarkerKind;
using note_layout::PlacedLine;

PlacedLine line_at(std::uint64_t line, float y, float indent = 0.0f) {
    PlacedLine p;
    p.line = line;
    p.y = y;
    p.layout.indent = indent;
    p.layout.top_space = 4.0f;
    p.layout.text_offset = 2.0f;
    p.layout.row_height = 20.0f;
    p.layout.text_height = 24.0f;
    return p;
}

constexpr float origin = 100.0f;

TEST(PointerTargets, FoldHandleNeedsAFoldEntryAndHitsWithin11) {
    // A top-level line at indent 20 with no marker: the handle sits at origin + 24.
    std::vector<PlacedLine> lines{line_at(3, 50.0f, 20.0f)};
    const float cx = origin + 24.0f, cy = 50.0f + 4.0f + 2.0f + 10.0f;
    const std::vector<FoldEntry> folds{{4, 9, 3, 77, 1, 0}};
    struct Case {
        float dx, dy;
        bool hit;
    };
    for (const Case& c : {Case{0, 0, true}, Case{11, 11, true}, Case{-11, -11, true}, Case{11.01f, 0, false},
                          Case{0, 11.01f, false}, Case{0, -11.01f, false}}) {
        const auto hit = hit_fold_handle(lines, origin, {cx + c.dx, cy + c.dy}, folds);
        EXPECT_EQ(hit.has_value(), c.hit) << c.dx << "," << c.dy;
        if (hit) {
            EXPECT_EQ(*hit, 3u);
        }
    }
    // No entry for the line, or a callout's entry (kind 0): never hit.
    EXPECT_FALSE(hit_fold_handle(lines, origin, {cx, cy}, {}));
    EXPECT_FALSE(hit_fold_handle(lines, origin, {cx, cy}, {{4, 9, 3, 77, 0, 0}}));

    // Bullets and task boxes move the handle beside their marker.
    PlacedLine bullet = line_at(3, 50.0f, 20.0f);
    bullet.layout.marker.kind = MarkerKind::Bullet;
    bullet.layout.marker.x = 30.0f;
    bullet.layout.marker.y = 10.0f;
    EXPECT_TRUE(hit_fold_handle({bullet}, origin, {origin + 20 + 30 - 16, 50 + 4 + 2 + 10}, folds));
    PlacedLine task = line_at(3, 50.0f);
    task.layout.marker.kind = MarkerKind::TaskBox;
    task.layout.marker.left = 10.0f;
    task.layout.marker.top = 2.0f;
    task.layout.marker.bottom = 18.0f;
    EXPECT_TRUE(hit_fold_handle({task}, origin, {origin + 10 - 12, 50 + 4 + 2 + 10}, folds));
}

TEST(PointerTargets, MarkerTogglesAndCallouts) {
    PlacedLine toggle = line_at(1, 0.0f);
    toggle.layout.marker.kind = MarkerKind::FoldToggle;
    toggle.layout.marker.x = 8.0f;
    toggle.layout.marker.y = 10.0f;
    EXPECT_EQ(hit_marker_toggle({toggle}, origin, {origin + 8 + 11, 6 + 10 + 11}), 1u);
    EXPECT_FALSE(hit_marker_toggle({toggle}, origin, {origin + 8 + 11.01f, 16}));

    PlacedLine callout = line_at(2, 0.0f);
    callout.layout.marker.kind = MarkerKind::Callout;
    callout.layout.marker.x = 10.0f;
    callout.layout.marker.y = 10.0f;
    callout.layout.marker.chevron_x = 200.0f;
    callout.layout.marker.chevron_y = 10.0f;
    // Not foldable: its icon ignores the pointer.
    EXPECT_FALSE(hit_marker_toggle({callout}, origin, {origin + 10, 16}));
    callout.layout.marker.foldable = 1;
    EXPECT_EQ(hit_marker_toggle({callout}, origin, {origin + 10, 16}), 2u);
    EXPECT_EQ(hit_marker_toggle({callout}, origin, {origin + 200, 16}), 2u);
}

TEST(PointerTargets, TaskBoxGrowsByFour) {
    PlacedLine task = line_at(5, 0.0f);
    task.layout.marker.kind = MarkerKind::TaskBox;
    task.layout.marker.left = 10.0f;
    task.layout.marker.right = 24.0f;
    task.layout.marker.top = 2.0f;
    task.layout.marker.bottom = 16.0f;
    const float y = 6.0f + 9.0f;
    EXPECT_EQ(hit_task_box({task}, origin, {origin + 10 - 4, y}), 5u);
    EXPECT_FALSE(hit_task_box({task}, origin, {origin + 10 - 4.01f, y}));
    EXPECT_EQ(hit_task_box({task}, origin, {origin + 24 + 4, y}), 5u);
}

PlacedLine with_figure(std::uint64_t line, float w, float h) {
    PlacedLine p = line_at(line, 0.0f);
    note_layout::FigureLayout f;
    f.width = w;
    f.height = h;
    f.top = 30.0f;
    f.left = 0.0f;
    p.layout.figure = f;
    return p;
}

TEST(PointerTargets, FiguresButtonsLinksAndPictures) {
    const float top = 4.0f + 30.0f;  // the line's top space and the figure's top
    // A drawn figure 39 wide has no open button; at 40 by 40 the button spans right-32..right-8.
    PlacedLine small = with_figure(1, 39.0f, 40.0f);
    small.layout.figure->drawn_block = note_layout::DrawnSource{"mermaid", "graph", 0, 1};
    small.layout.figure->drawn = 1;
    EXPECT_FALSE(hit_drawn_block_button({small}, origin, {origin + 39 - 20, top + 20}));
    PlacedLine drawn = with_figure(2, 40.0f, 40.0f);
    drawn.layout.figure->drawn_block = note_layout::DrawnSource{"mermaid", "graph", 0, 1};
    drawn.layout.figure->drawn = 1;
    drawn.layout.figure->picture.kind = note_layout::PictureState::Kind::Ready;
    for (ImVec2 p : {ImVec2(origin + 8, top + 8), ImVec2(origin + 32, top + 32)}) {
        auto hit = hit_drawn_block_button({drawn}, origin, {p.x, p.y});
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->first, 2u);
        EXPECT_EQ(hit->second.language, "mermaid");
    }
    EXPECT_FALSE(hit_drawn_block_button({drawn}, origin, {origin + 7.9f, top + 8}));
    // A drawn diagram is never a picture.
    EXPECT_FALSE(hit_picture({drawn}, origin, {origin + 20, top + 20}));

    // A linked video thumbnail answers its link and is never a picture.
    PlacedLine video = with_figure(3, 320.0f, 180.0f);
    video.layout.figure->link = "https://www.youtube.com/watch?v=abcdefghijk";
    video.layout.figure->picture.kind = note_layout::PictureState::Kind::Ready;
    EXPECT_EQ(hit_figure_link({video}, origin, {origin + 100, top + 100}), video.layout.figure->link);
    EXPECT_FALSE(hit_picture({video}, origin, {origin + 100, top + 100}));

    PlacedLine picture = with_figure(4, 320.0f, 180.0f);
    EXPECT_FALSE(hit_picture({picture}, origin, {origin + 100, top + 100}));  // not loaded
    picture.layout.figure->picture.kind = note_layout::PictureState::Kind::Ready;
    EXPECT_EQ(hit_picture({picture}, origin, {origin + 320, top + 180}), 4u);
    EXPECT_FALSE(hit_picture({picture}, origin, {origin + 320.5f, top + 180}));
}

TEST(PointerTargets, PdfStripButtons) {
    // A strip from (10, 100) to (410, 136): middle 118, buttons from 106 to 130.
    struct Case {
        bool shown;
        std::uint64_t count, index;
        float x, y;
        std::uint8_t want;
    };
    const Case cases[] = {
        {true, 3, 1, 16, 118, 0},     // previous, left edge
        {true, 3, 1, 40, 106, 0},     // previous, top edge
        {true, 3, 1, 40, 105.9f, 255},
        {true, 3, 0, 20, 118, 255},   // no page before the first
        {true, 3, 1, 42, 130, 1},     // next, bottom-left corner
        {true, 3, 2, 50, 118, 255},   // no page after the last
        {true, 1, 0, 20, 118, 255},   // one page: no pager
        {false, 3, 1, 20, 118, 255},  // pager hidden
        {false, 3, 1, 332, 118, 2},   // reveal from right - 78
        {true, 3, 1, 404, 118, 2},    // to right - 6
        {true, 3, 1, 404.1f, 118, 255},
        {true, 3, 1, 41, 118, 255},   // between previous and next
    };
    for (const Case& c : cases)
        EXPECT_EQ(pdf_strip_target(c.shown, c.count, c.index, 10, 100, 410, 136, c.x, c.y), c.want)
            << c.x << "," << c.y << " shown " << c.shown << " page " << c.index << "/" << c.count;
}

TEST(PointerTargets, PdfStripPlayerAndEmbed) {
    PlacedLine pdf = line_at(1, 0.0f);
    note_layout::PdfPageLayout page;
    page.shown = 1;
    page.page_count = 1;
    page.has_picture = 1;
    page.width = 400.0f;
    page.height = 336.0f;
    page.picture_height = 300.0f;
    page.top = 10.0f;
    page.header = 1;
    pdf.layout.pdf_page = page;
    const float t = 4.0f + 10.0f;
    const float mid = t + 300.0f + 18.0f;
    // A one-page document: no arrows, only the reveal button.
    EXPECT_EQ(hit_pdf_strip({pdf}, origin, {origin + 18, mid}).target, PdfStripTarget::Nothing);
    EXPECT_EQ(hit_pdf_strip({pdf}, origin, {origin + 400 - 40, mid}).target, PdfStripTarget::Reveal);
    EXPECT_EQ(hit_pdf_strip({pdf}, origin, {origin + 200, t + 100}).target, PdfStripTarget::Page);
    // Between the buttons nothing answers and the walk goes on to a later line.
    pdf.layout.pdf_page->page_count = 3;
    PlacedLine later = pdf;
    later.line = 2;
    later.layout.pdf_page->page_index = 1;
    const PdfStripHit between = hit_pdf_strip({pdf, later}, origin, {origin + 150, mid});
    EXPECT_EQ(between.target, PdfStripTarget::Nothing);
    EXPECT_EQ(hit_pdf_strip({pdf}, origin, {origin + 44, mid}).target, PdfStripTarget::Next);
    EXPECT_EQ(hit_pdf_strip({pdf}, origin, {origin + 18, mid}).target, PdfStripTarget::Nothing);  // page 0
    EXPECT_EQ(hit_pdf_strip({later}, origin, {origin + 18, mid}).target, PdfStripTarget::Previous);

    PlacedLine player = line_at(3, 0.0f);
    player.layout.player = note_layout::PlayerLayout{300.0f, 60.0f, 30.0f};
    EXPECT_TRUE(hit_player({player}, origin, {origin + 300, 4 + 30 + 60}));
    EXPECT_FALSE(hit_player({player}, origin, {origin + 300, 4 + 30 + 60.5f}));

    PlacedLine embed = line_at(4, 0.0f);
    auto card = std::make_shared<note_layout::EmbedLayout>();
    card->width = 500.0f;
    card->height = 200.0f;
    card->top = 30.0f;
    card->target = "Other note";
    embed.layout.embed = card;
    EXPECT_EQ(hit_embed({embed}, origin, {origin + 10, 4 + 30 + 10}), "Other note");
    EXPECT_FALSE(hit_embed({embed}, origin, {origin + 10, 4 + 29}));
}

TEST(PointerTargets, WalkVisitsColumnsAfterTheirLineAndEarlierLinesWin) {
    // A column block on line 0 whose second column holds a task; line 9 below has one too at the
    // same place: the column's line comes first in walk order.
    PlacedLine block = line_at(0, 0.0f);
    auto cols = std::make_shared<note_layout::ColumnsLayout>();
    cols->top = 20.0f;
    note_layout::ColumnLayout a, b;
    a.left = 0.0f;
    a.right = 100.0f;
    b.left = 120.0f;
    b.right = 220.0f;
    PlacedLine a_line = line_at(2, 0.0f), b_line = line_at(5, 0.0f);
    b_line.layout.marker.kind = MarkerKind::TaskBox;
    b_line.layout.marker.left = 0.0f;
    b_line.layout.marker.right = 14.0f;
    b_line.layout.marker.top = 0.0f;
    b_line.layout.marker.bottom = 14.0f;
    a.lines = {a_line};
    b.lines = {b_line};
    cols->columns = {a, b};
    block.layout.columns = cols;

    std::vector<std::uint64_t> order;
    walk_placed_lines(std::vector<PlacedLine>{block, line_at(9, 300.0f)}, origin, [&](const VisitedLine& v) {
        order.push_back(v.placed->line);
        return false;
    });
    EXPECT_EQ(order, (std::vector<std::uint64_t>{0, 2, 5, 9}));

    // The column line's origin: L(P) + column left + indent, L(P).y + columns top + its y + top space.
    const float x = origin + 120.0f + 7.0f, y = 4.0f + 20.0f + 4.0f + 2.0f + 7.0f;
    EXPECT_EQ(hit_task_box({block}, origin, {x, y}), 5u);
}

}  // namespace
}  // namespace tavrik
