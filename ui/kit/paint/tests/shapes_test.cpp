#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/discarded_paint.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/paint/shapes.h"

namespace tavrik {
namespace {

ImRect bounds_of(const ImDrawList* dl, int from) {
    ImRect r(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (int i = from; i < dl->VtxBuffer.Size; ++i) r.Add(dl->VtxBuffer[i].pos);
    return r;
}

TEST(Shapes, RoundedPathsHonourEachCornerAndClampRadii) {
    const ImRect rect(0, 0, 100, 40);
    std::vector<ImVec2> path = rounded_rect_path(rect, CornerRadii{14, 0, 0, 6}, 4);
    // nw arc (5 points), ne corner (1), se arc (5), sw corner (1)
    ASSERT_EQ(path.size(), 12u);
    EXPECT_FLOAT_EQ(path.front().x, 0.0f);
    EXPECT_FLOAT_EQ(path.front().y, 14.0f);
    EXPECT_NEAR(path[4].x, 14.0f, 1e-4f);
    EXPECT_NEAR(path[4].y, 0.0f, 1e-4f);
    EXPECT_EQ(path[5].x, 100.0f);  // square top-right corner
    EXPECT_EQ(path[5].y, 0.0f);
    EXPECT_EQ(path[11].x, 0.0f);  // square bottom-left corner
    EXPECT_EQ(path[11].y, 40.0f);
    // A radius past half the shorter side is limited to it.
    std::vector<ImVec2> pill = rounded_rect_path(rect, CornerRadii::same(99), 4);
    EXPECT_NEAR(pill.front().y, 20.0f, 1e-4f);
    for (const ImVec2& p : pill) {
        EXPECT_TRUE(p.x >= -1e-3f && p.x <= 100.001f && p.y >= -1e-3f && p.y <= 40.001f);
    }
}

// Corner points come from a table made once for the usual segment counts: they are the very
// floats the sine and cosine of each point's angle give, for counts in the table and past it.
TEST(Shapes, TabledCornersGiveTheSamePointsAsTheirAngles) {
    const ImRect rect(3.5f, 7.25f, 180.0f, 61.0f);
    const CornerRadii radii{11.0f, 4.5f, 9.0f, 0.0f};
    const float starts[4] = {IM_PI, IM_PI * 1.5f, 0.0f, IM_PI * 0.5f};  // nw, ne, se, sw
    const ImVec2 centres[4] = {{rect.Min.x + 11.0f, rect.Min.y + 11.0f}, {rect.Max.x - 4.5f, rect.Min.y + 4.5f},
                               {rect.Max.x, rect.Max.y}, {rect.Min.x + 9.0f, rect.Max.y - 9.0f}};
    const float radius[4] = {11.0f, 4.5f, 0.0f, 9.0f};
    for (int segments : {1, 4, 8, 16, 17, 40}) {
        std::vector<ImVec2> expected;
        for (int c = 0; c < 4; ++c) {
            if (radius[c] <= 0.0f) {
                expected.push_back(centres[c]);
                continue;
            }
            for (int i = 0; i <= segments; ++i) {
                float a = starts[c] + (IM_PI * 0.5f) * static_cast<float>(i) / static_cast<float>(segments);
                expected.emplace_back(centres[c].x + std::cos(a) * radius[c], centres[c].y + std::sin(a) * radius[c]);
            }
        }
        std::vector<ImVec2> path = rounded_rect_path(rect, radii, segments);
        ASSERT_EQ(path.size(), expected.size()) << segments;
        for (std::size_t i = 0; i < path.size(); ++i) {
            EXPECT_EQ(path[i].x, expected[i].x) << segments << " point " << i;
            EXPECT_EQ(path[i].y, expected[i].y) << segments << " point " << i;
        }
    }
}

// A corner's segments follow its radius: a small corner is a few points, none strays from the
// arc by more than a fifth of a unit, and one fewer would.
TEST(Shapes, CornerSegmentsFollowTheRadius) {
    EXPECT_EQ(corner_segments(0.0f), 0);
    EXPECT_EQ(corner_segments(-3.0f), 0);
    EXPECT_EQ(corner_segments(0.1f), 1);
    EXPECT_EQ(corner_segments(500.0f), 8);
    const auto sagitta = [](float r, int n) { return r * (1.0f - std::cos(IM_PI * 0.25f / static_cast<float>(n))); };
    int last = 0;
    for (float r = 0.25f; r <= 60.0f; r += 0.25f) {
        const int n = corner_segments(r);
        EXPECT_GE(n, last) << r;
        last = n;
        if (n < 8) {
            EXPECT_LE(sagitta(r, n), 0.2f + 1e-4f) << r;
        }
        if (n > 1) {
            EXPECT_GT(sagitta(r, n - 1), 0.2f - 1e-4f) << r;
        }
    }
    EXPECT_EQ(rounded_rect_path(ImRect(0, 0, 100, 40), CornerRadii{2, 0, 0, 12}).size(),
              static_cast<std::size_t>(corner_segments(2) + 1 + 1 + 1 + corner_segments(12) + 1));
}

TEST(Shapes, StrokesStayInsideAndShadowsSpreadByOffsetAndBlur) {
    Harness h;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const ImRect rect(50, 50, 150, 110);
        int from = dl->VtxBuffer.Size;
        stroke_rect_inside(dl, rect, CornerRadii::same(8), 2.0f, Color32::rgb(255, 0, 0));
        ImRect stroke = bounds_of(dl, from);
        EXPECT_GE(stroke.Min.x, rect.Min.x - 1e-3f);
        EXPECT_LE(stroke.Max.y, rect.Max.y + 1e-3f);
        EXPECT_NEAR(stroke.GetWidth(), rect.GetWidth(), 1e-3f);

        from = dl->VtxBuffer.Size;
        paint_shadow(dl, rect, CornerRadii::same(8), Shadow{0, 10, 20, 4, Color32::rgb(0, 0, 0)});
        ImRect shadow = bounds_of(dl, from);
        // grown by spread 4 and half the blur, moved down by 10
        EXPECT_NEAR(shadow.Min.x, 50.0f - 4 - 10, 1e-3f);
        EXPECT_NEAR(shadow.Min.y, 50.0f - 4 - 10 + 10, 1e-3f);
        EXPECT_NEAR(shadow.Max.y, 110.0f + 4 + 10 + 10, 1e-3f);
        // The outermost ring is fully transparent, the inside opaque.
        unsigned min_alpha = 255, max_alpha = 0;
        for (int i = from; i < dl->VtxBuffer.Size; ++i) {
            unsigned a = dl->VtxBuffer[i].col >> IM_COL32_A_SHIFT;
            min_alpha = std::min(min_alpha, a);
            max_alpha = std::max(max_alpha, a);
        }
        EXPECT_EQ(min_alpha, 0u);
        EXPECT_EQ(max_alpha, 255u);

        // A stroke wider than its corners' radius: the inside is square, the band still drawn.
        for (const CornerRadii radii : {CornerRadii::same(2), CornerRadii{0, 6, 1, 0}}) {
            from = dl->VtxBuffer.Size;
            stroke_rect_inside(dl, rect, radii, 3.0f, Color32::rgb(0, 0, 255));
            ASSERT_GT(dl->VtxBuffer.Size, from);
            const ImRect band = bounds_of(dl, from);
            EXPECT_NEAR(band.Min.x, rect.Min.x, 1e-3f);
            EXPECT_NEAR(band.Max.y, rect.Max.y, 1e-3f);
        }

        from = dl->VtxBuffer.Size;
        paint_shadow(dl, rect, {}, Shadow{});  // transparent: nothing
        EXPECT_EQ(dl->VtxBuffer.Size, from);
    });
}

TEST(Shapes, Meshes) {
    Harness h;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        int from = dl->VtxBuffer.Size;
        TriangleMesh mesh;
        mesh.vertex(ImVec2(0, 0), Color32::rgb(255, 0, 0));
        mesh.vertex(ImVec2(10, 0), Color32::from_straight(0, 255, 0, 128));
        mesh.vertex(ImVec2(0, 10), Color32::transparent());
        mesh.triangle(0, 1, 2);
        paint_mesh(dl, mesh);
        ASSERT_EQ(dl->VtxBuffer.Size - from, 3);
        EXPECT_EQ(dl->VtxBuffer[from + 1].col, IM_COL32(0, 255, 0, 128));  // straight alpha for ImGui
    });
}

// Only the named list is spared, only while it is named, and an inner naming gives the outer
// one back when it ends.
TEST(Shapes, ADiscardedListTakesNoPaintAndOthersStillDo) {
    Harness h;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        ImDrawList* other = ImGui::GetForegroundDrawList();
        const ImRect rect(10, 10, 60, 40);
        TriangleMesh mesh;
        mesh.vertex(ImVec2(0, 0), Color32::rgb(255, 0, 0));
        mesh.vertex(ImVec2(10, 0), Color32::rgb(255, 0, 0));
        mesh.vertex(ImVec2(0, 10), Color32::rgb(255, 0, 0));
        mesh.triangle(0, 1, 2);
        auto paint_all = [&](ImDrawList* list) {
            const int from = list->VtxBuffer.Size;
            fill_rect(list, rect, CornerRadii::same(4), Color32::rgb(0, 0, 255));
            stroke_rect_inside(list, rect, CornerRadii::same(4), 1.5f, Color32::rgb(0, 255, 0));
            paint_shadow(list, rect, CornerRadii::same(4), Shadow{0, 2, 6, 0, Color32::rgb(0, 0, 0)});
            paint_mesh(list, mesh);
            return list->VtxBuffer.Size - from;
        };
        const int all = paint_all(dl);
        ASSERT_GT(all, 0);
        {
            DiscardedPaint outer(dl);
            EXPECT_EQ(paint_all(dl), 0);
            EXPECT_EQ(paint_all(other), all);
            {
                DiscardedPaint inner(other);
                EXPECT_EQ(paint_all(other), 0);
                EXPECT_EQ(paint_all(dl), all) << "the inner naming replaces the outer one";
            }
            EXPECT_EQ(paint_all(dl), 0);
            EXPECT_EQ(paint_all(other), all);
        }
        EXPECT_EQ(paint_all(dl), all);
        EXPECT_FALSE(paint_discarded(nullptr));
    });
}

TEST(Layers, TooltipLayerIsDrawnLast) {
    Harness h;
    h.frame([&] {
        layer_painter(Layer::Foreground)->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32_WHITE);
        layer_painter(Layer::Tooltip)->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32_BLACK);
        layer_painter(Layer::Background)->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32_BLACK);
    });
    const FrameDrawData& d = h.draw_data();
    ASSERT_GE(d.data.CmdListsCount, 3);
    const ImDrawList* last = d.data.CmdLists[d.data.CmdListsCount - 1];
    EXPECT_STREQ(last->_OwnerName, "tooltip");
    // Nothing painted in the tooltip layer: the list is left out.
    h.frame([] {});
    for (int i = 0; i < h.draw_data().data.CmdListsCount; ++i) {
        EXPECT_STRNE(h.draw_data().data.CmdLists[i]->_OwnerName, "tooltip");
    }
}

}  // namespace
}  // namespace tavrik
