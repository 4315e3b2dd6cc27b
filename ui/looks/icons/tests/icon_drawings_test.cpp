#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/looks/icons/icon_drawings.h"
#include "ui/looks/icons/icon_outlines.h"
#include "ui/looks/icons/tests/recording_canvas.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

using Kind = RecordedShape::Kind;
constexpr Color32 tint{200, 100, 50, 255};

std::vector<RecordedShape> draw(Icon icon, ImRect box, float ppp = 1.0f) {
    RecordingCanvas canvas(ppp);
    draw_builtin_icon(icon, canvas, box, tint);
    return canvas.shapes;
}

ImRect square(float x, float y, float side) { return ImRect(x, y, x + side, y + side); }

void expect_points(const std::vector<ImVec2>& got, std::vector<ImVec2> want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4f) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4f) << i;
    }
}

bool fixed_layout(IconKind k) {
    static const std::set<IconKind> fixed = {
        IconKind::PanelRight, IconKind::ChevronRight, IconKind::ChevronDown, IconKind::Sidebar, IconKind::Search,
        IconKind::NewNote, IconKind::Vault, IconKind::Lock, IconKind::File, IconKind::Folder, IconKind::FolderOpen,
        IconKind::NewFolder, IconKind::Rename, IconKind::Trash, IconKind::Copy, IconKind::Reveal, IconKind::Settings,
        IconKind::General, IconKind::Appearance, IconKind::Keyboard, IconKind::Text, IconKind::Width, IconKind::Eye,
        IconKind::EyeOff, IconKind::Caret, IconKind::Info, IconKind::ArrowLeft, IconKind::ArrowRight,
        IconKind::Minimize, IconKind::Maximize, IconKind::Fit, IconKind::FitOut, IconKind::Restore, IconKind::Canvas,
        IconKind::Cut, IconKind::Paste, IconKind::SelectAll, IconKind::Print, IconKind::FileCode, IconKind::FileShell,
        IconKind::FileData, IconKind::FileText, IconKind::FileArchive};
    return fixed.contains(k);
}

bool crisp(IconKind k) {
    static const std::set<IconKind> set = {IconKind::Plus, IconKind::Minus, IconKind::NewNote, IconKind::Info,
                                           IconKind::Minimize, IconKind::Maximize, IconKind::Restore, IconKind::Fit,
                                           IconKind::FitOut, IconKind::Strikethrough, IconKind::Divider};
    return set.contains(k);
}

// Everything a shape covers, its stroke included.
ImRect extent(const RecordedShape& s) {
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    const float half = s.width / 2.0f;
    switch (s.kind) {
    case Kind::Line:
    case Kind::Path:
    case Kind::Fan:
        for (ImVec2 p : s.points) r.Add(p);
        r.Expand(half);
        break;
    case Kind::Ring:
    case Kind::Dot:
        r = ImRect(s.points[0], s.points[0]);
        r.Expand(s.radius + half);
        break;
    case Kind::Box:
    case Kind::Bar:
        r = s.rect;
        r.Expand(half);
        break;
    case Kind::Glyphs:
        r = ImRect(s.points[0], s.points[0]);
        break;
    }
    return r;
}

TEST(IconDrawings, EveryDrawingStaysInItsBoxPlusHalfAStroke) {
    const std::set<int> fades = {100, 85, 80, 70, 45, 35, 30};
    for (Icon icon : ALL_ICONS) {
        const IconKind k = icon.kind();
        for (float side : {12.0f, 16.0f, 20.0f, 48.0f}) {
            const ImRect box = square(100, 200, side);
            const std::vector<RecordedShape> shapes = draw(icon, box);
            ASSERT_FALSE(shapes.empty()) << icon_name(icon);
            // Fixed drawings keep a 16-point layout and may overflow smaller boxes.
            const float allowed = fixed_layout(k) ? std::max(side, 16.0f) : side;
            ImRect limit(box.GetCenter(), box.GetCenter());
            limit.Expand(allowed / 2.0f + (crisp(k) ? 0.5f : 0.0f) + 1e-3f);
            for (const RecordedShape& s : shapes) {
                const ImRect e = extent(s);
                ImRect stroke_limit = limit;
                stroke_limit.Expand(s.width / 2.0f);
                EXPECT_TRUE(stroke_limit.Contains(e)) << icon_name(icon) << " at " << side << ": shape " << static_cast<int>(s.kind)
                                               << " reaches (" << e.Min.x << ", " << e.Min.y << ")-(" << e.Max.x
                                               << ", " << e.Max.y << ")";
                if (s.kind == Kind::Glyphs) {
                    EXPECT_LE(s.size, std::max(side, 16.0f) * 1.02f) << icon_name(icon);
                }
                // Every colour is the tint or the tint faded by one of the drawings' factors.
                const Color32 c = s.kind == Kind::Path && s.color.a == 0 ? s.fill : s.color;
                bool known = false;
                for (int f : fades) known = known || c == tint.scaled(static_cast<float>(f) / 100.0f);
                EXPECT_TRUE(known) << icon_name(icon);
            }
        }
    }
}

TEST(IconDrawings, PlusAndMinusSitOnWholePixels) {
    const auto bars = [](const std::vector<RecordedShape>& shapes) {
        std::vector<ImRect> out;
        for (const RecordedShape& s : shapes) {
            EXPECT_EQ(s.kind, Kind::Bar);
            out.push_back(s.rect);
        }
        return out;
    };
    const auto same = [](ImRect a, ImRect b) {
        return std::abs(a.Min.x - b.Min.x) < 1e-4f && std::abs(a.Min.y - b.Min.y) < 1e-4f &&
               std::abs(a.Max.x - b.Max.x) < 1e-4f && std::abs(a.Max.y - b.Max.y) < 1e-4f;
    };
    const std::vector<ImRect> want = {ImRect(5, 10, 16, 11), ImRect(10, 5, 11, 10), ImRect(10, 11, 11, 16)};
    for (ImRect box : {ImRect(0, 0, 20, 20), ImRect(0.3f, 0.3f, 20.3f, 20.3f)}) {
        const std::vector<ImRect> plus = bars(draw(Icon(IconKind::Plus), box));
        ASSERT_EQ(plus.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(same(plus[i], want[i])) << i;
    }
    const std::vector<ImRect> minus = bars(draw(Icon(IconKind::Minus), ImRect(0.3f, 0.3f, 20.3f, 20.3f)));
    ASSERT_EQ(minus.size(), 1u);
    EXPECT_TRUE(same(minus[0], ImRect(5.3f, 10, 15.3f, 11)));
    const std::vector<RecordedShape> minimize = draw(Icon(IconKind::Minimize), ImRect(0.3f, 0.3f, 20.3f, 20.3f));
    ASSERT_EQ(minimize.size(), 1u);
    EXPECT_FLOAT_EQ(minimize[0].points[0].y, 10.5f);
    EXPECT_FLOAT_EQ(minimize[0].width, 1.0f);
}

TEST(IconDrawings, InfoBarAndDotFollowDevicePixels) {
    for (auto [ppp, bar_width, dot_radius] : {std::tuple{1.0f, 1.0f, 0.9f}, std::tuple{2.0f, 1.5f, 1.125f}}) {
        const std::vector<RecordedShape> info = draw(Icon(IconKind::Info), square(0, 0, 20), ppp);
        ASSERT_EQ(info.size(), 3u);
        EXPECT_EQ(info[0].kind, Kind::Ring);
        EXPECT_FLOAT_EQ(info[1].rect.GetWidth(), bar_width);
        EXPECT_FLOAT_EQ(info[2].radius, dot_radius);
        EXPECT_FLOAT_EQ(info[2].points[0].y - dot_radius, info[0].points[0].y - 4.0f);  // its top touches
    }
}

// The shapes of one drawing moved by an offset and scaled about the box centre.
void expect_same_drawing(const std::vector<RecordedShape>& a, const std::vector<RecordedShape>& b, ImVec2 offset,
                         const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].points.size(), b[i].points.size()) << what;
        for (std::size_t j = 0; j < a[i].points.size(); ++j) {
            EXPECT_NEAR(a[i].points[j].x + offset.x, b[i].points[j].x, 1e-3f) << what;
            EXPECT_NEAR(a[i].points[j].y + offset.y, b[i].points[j].y, 1e-3f) << what;
        }
        EXPECT_FLOAT_EQ(a[i].width, b[i].width) << what;
        EXPECT_NEAR(a[i].radius, b[i].radius, 1e-4f) << what;
    }
}

TEST(IconDrawings, ScaleClassesGrowStopAndOverflowAsLaidOut) {
    // Scaled icons stop growing at 20 points, plus, minus and close at 26.
    expect_same_drawing(draw(Icon(IconKind::Clock), square(0, 0, 20)), draw(Icon(IconKind::Clock), square(0, 0, 32)),
                        ImVec2(6, 6), "clock 20 vs 32");
    const auto close20 = draw(Icon(IconKind::Close), square(0, 0, 20));
    const auto close26 = draw(Icon(IconKind::Close), square(0, 0, 26));
    EXPECT_NEAR(close26[0].points[1].x - close26[0].points[0].x, 0.4f * 26, 1e-3f);
    EXPECT_NEAR(close20[0].points[1].x - close20[0].points[0].x, 0.4f * 20, 1e-3f);
    // An 8-point box: half the grid, same strokes.
    const auto clock8 = draw(Icon(IconKind::Clock), square(0, 0, 8));
    EXPECT_FLOAT_EQ(clock8[0].radius, 5.8f / 2.0f);
    EXPECT_FLOAT_EQ(clock8[0].width, 1.4f);
    // Fixed icons keep their 16-point layout in an 8-point box.
    for (IconKind k : {IconKind::Search, IconKind::ChevronRight, IconKind::Folder, IconKind::FileCode}) {
        expect_same_drawing(draw(Icon(k), square(0, 0, 16)), draw(Icon(k), square(4, 4, 8)), ImVec2(0, 0),
                            icon_name(Icon(k)).data());
    }
    // A wide box: the unit follows the height and the drawing is centred across.
    const auto wide = draw(Icon(IconKind::Ellipse), ImRect(0, 0, 40, 16));
    EXPECT_FLOAT_EQ(wide[0].radius, 6.0f);
    EXPECT_FLOAT_EQ(wide[0].points[0].x, 20.0f);
}

TEST(IconDrawings, CornerRadiiRoundOrTruncateWholePoints) {
    const auto first_box = [](IconKind k, float side) {
        for (const RecordedShape& s : draw(Icon(k), square(0, 0, side)))
            if (s.kind == Kind::Box || s.kind == Kind::Bar) return s.radii;
        return CornerRadii{-1, -1, -1, -1};
    };
    EXPECT_EQ(first_box(IconKind::Image, 10), CornerRadii::same(1));
    EXPECT_EQ(first_box(IconKind::Image, 12), CornerRadii::same(2));
    EXPECT_EQ(first_box(IconKind::Image, 20), CornerRadii::same(3));
    EXPECT_EQ(first_box(IconKind::Plugin, 10), (CornerRadii{1, 1, 1, 1}));
    EXPECT_EQ(first_box(IconKind::Plugin, 12), (CornerRadii{1, 1, 2, 2}));
    EXPECT_EQ(first_box(IconKind::Plugin, 16), (CornerRadii{1, 1, 3, 3}));
    EXPECT_EQ(first_box(IconKind::Plugin, 40), (CornerRadii{1, 1, 3, 3}));
    EXPECT_EQ(first_box(IconKind::Pause, 7), CornerRadii::same(0));
    EXPECT_EQ(first_box(IconKind::Pause, 16), CornerRadii::same(1));
}

TEST(IconDrawings, StarsCurvesAndFallbacks) {
    const auto star_on = draw(Icon(IconKind::StarOn), square(0, 0, 16));
    ASSERT_EQ(star_on.size(), 2u);
    EXPECT_EQ(star_on[0].kind, Kind::Fan);
    EXPECT_EQ(star_on[0].points.size(), 11u);  // centre and ten points: ten triangles
    EXPECT_EQ(star_on[1].kind, Kind::Path);
    EXPECT_TRUE(star_on[1].closed);
    EXPECT_NEAR(star_on[1].points[1].x, 9.44f, 0.01f);
    EXPECT_NEAR(star_on[1].points[1].y, 6.02f, 0.01f);
    const auto star = draw(Icon(IconKind::Star), square(0, 0, 16));
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].kind, Kind::Path);

    const auto moon = draw(Icon(IconKind::Moon), square(0, 0, 16));
    ASSERT_EQ(moon.size(), 2u);
    EXPECT_EQ(moon[0].points.size(), 33u);
    EXPECT_EQ(moon[1].points.size(), 23u);
    // The outer run starts at 19.2 degrees around the outer centre.
    EXPECT_NEAR(std::atan2(moon[0].points[0].y - 8.4f, moon[0].points[0].x - 7.6f) * 180 / 3.14159265f, 19.2f, 0.05f);  // 139.24 - 120 degrees

    EXPECT_EQ(draw(Icon(IconKind::Eye), square(0, 0, 16))[0].points.size(), 25u);
    EXPECT_EQ(draw(Icon(IconKind::Appearance), square(0, 0, 16))[0].points.size(), 29u);
    EXPECT_EQ(draw(Icon(IconKind::Cloud), square(0, 0, 16))[0].points.size(), 41u);
    EXPECT_EQ(draw(Icon(IconKind::Reset), square(0, 0, 16))[0].points.size(), 29u);

    const Icon custom = register_custom_icon("test.open-box", Icon(IconKind::FolderOpen));
    expect_same_drawing(draw(Icon(IconKind::FolderOpen), square(0, 0, 18)), draw(custom, square(0, 0, 18)),
                        ImVec2(0, 0), "fallback");
}

TEST(IconOutlines, BellAndClipPoints) {
    RecordingCanvas bell;
    draw_bell_off_icon(bell, ImRect(2, 2, 18, 18), tint);
    ASSERT_EQ(bell.shapes.size(), 5u);
    const RecordedShape& dome = bell.shapes[0];
    ASSERT_EQ(dome.points.size(), 23u);
    EXPECT_FALSE(dome.closed);
    EXPECT_NEAR(dome.points[11].x, 10.0f, 1e-4f);
    EXPECT_NEAR(dome.points[11].y, 4.6f, 1e-4f);
    EXPECT_NEAR(dome.points.front().x, 5.8f, 1e-4f);
    EXPECT_NEAR(dome.points.back().x, 14.2f, 1e-4f);
    EXPECT_NEAR(dome.points.back().y, 13.2f, 1e-4f);
    expect_points(bell.shapes[1].points, {ImVec2(4.2f, 13.2f), ImVec2(15.8f, 13.2f)});
    EXPECT_EQ(bell.shapes[2].points.size(), 11u);
    EXPECT_NEAR(bell.shapes[2].points[5].y, 14.9f, 1e-4f);
    EXPECT_FALSE(bell.shapes[2].closed);
    EXPECT_NEAR(bell.shapes[3].points[0].y, 4.6f, 1e-4f);
    EXPECT_NEAR(bell.shapes[3].points[1].y, 3.6f, 1e-4f);
    expect_points(bell.shapes[4].points, {ImVec2(4, 4), ImVec2(16, 16)});
    for (const RecordedShape& s : bell.shapes) EXPECT_FLOAT_EQ(s.width, 1.4f);

    RecordingCanvas clip;
    draw_attachment_icon(clip, ImRect(2, 2, 18, 18), tint);
    ASSERT_EQ(clip.shapes.size(), 1u);
    const std::vector<ImVec2>& pts = clip.shapes[0].points;
    ASSERT_EQ(pts.size(), 20u);
    EXPECT_NEAR(pts.front().x, 11.057f, 1e-3f);
    EXPECT_NEAR(pts.front().y, 9.593f, 1e-3f);
    EXPECT_NEAR(pts.back().x, 8.130f, 1e-3f);
    EXPECT_NEAR(pts.back().y, 15.123f, 1e-3f);
    EXPECT_FLOAT_EQ(clip.shapes[0].width, 1.4f);

    // The shorter side sets the unit, capped at 20 / 16, and the drawing stays centred.
    RecordingCanvas wide, big;
    draw_bell_icon(wide, ImRect(0, 0, 40, 18), tint);
    EXPECT_NEAR(wide.shapes[1].points[0].x, 20.0f - 5.8f * 1.125f, 1e-4f);
    draw_bell_icon(big, ImRect(0, 0, 30, 30), tint);
    EXPECT_NEAR(big.shapes[1].points[1].x, 15.0f + 5.8f * 1.25f, 1e-4f);
    EXPECT_FLOAT_EQ(big.shapes[1].width, 1.4f);
}

}  // namespace
}  // namespace tavrik
