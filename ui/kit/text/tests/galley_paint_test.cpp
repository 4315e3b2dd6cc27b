#include <gtest/gtest.h>

#include <set>

#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/discarded_paint.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/galley_paint.h"

namespace tavrik {
namespace {

std::set<ImU32> colours_from(const ImDrawList* dl, int first) {
    std::set<ImU32> out;
    for (int i = first; i < dl->VtxBuffer.Size; ++i) out.insert(dl->VtxBuffer[i].col);
    return out;
}

TEST(GalleyPaint, PlaceholderTakesThePainterColourAndSectionsKeepTheirs) {
    Harness h;
    const Color32 fallback = Color32::rgb(1, 2, 3);
    const Color32 red = Color32::rgb(200, 0, 0);
    const Color32 code_bg = Color32::from_straight(0, 0, 255, 128);
    h.frame([&] {
        LayoutJob job;
        job.append("plain ", 0.0f, TextFormat{});
        TextFormat code;
        code.family = std::string(family_monospace);
        code.color = red;
        code.background = code_bg;
        job.append("code", 0.0f, code);
        TextFormat struck;
        struck.strikethrough = TextStroke{1.0f, Color32::rgb(9, 9, 9)};
        job.append(" gone", 0.0f, struck);
        ImDrawList* dl = ImGui::GetWindowDrawList();
        int first = dl->VtxBuffer.Size;
        paint_galley(dl, ImVec2(10, 10), layout_job(job), fallback);
        std::set<ImU32> seen = colours_from(dl, first);
        EXPECT_TRUE(seen.count(fallback.to_imgui()));
        EXPECT_TRUE(seen.count(red.to_imgui()));
        EXPECT_TRUE(seen.count(code_bg.to_imgui()));
        EXPECT_TRUE(seen.count(Color32::rgb(9, 9, 9).to_imgui()));
        EXPECT_FALSE(seen.count(Color32::placeholder().to_imgui()));
    });
}

// Text sent to a discarded list builds no glyphs but is still logged where it would stand.
TEST(GalleyPaint, ADiscardedListGetsNoGlyphsButTheTextIsLogged) {
    Harness h;
    h.gui().log_painted_text = true;
    h.frame([&] {
        LayoutJob job;
        job.append("unseen words", 0.0f, TextFormat{});
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int first = dl->VtxBuffer.Size;
        {
            DiscardedPaint unseen(dl);
            paint_galley(dl, ImVec2(10, 400), layout_job(job), Color32::rgb(1, 2, 3));
        }
        EXPECT_EQ(dl->VtxBuffer.Size, first);
        paint_galley(dl, ImVec2(10, 10), layout_job(job), Color32::rgb(1, 2, 3));
        EXPECT_GT(dl->VtxBuffer.Size, first);
    });
    ASSERT_EQ(h.gui().painted_text().size(), 2u);
    EXPECT_EQ(h.gui().painted_text()[0].text, "unseen words");
    EXPECT_NEAR(h.gui().painted_text()[0].rect.Min.y, 400.0f, 1.0f);
}

TEST(GalleyPaint, HighDensityScreensRasteriseLargerButMeasureInPoints) {
    HarnessOptions dense;
    dense.pixels_per_point = 2.0f;
    Harness h2(dense);
    Harness h1;
    float height1 = 0, height2 = 0, width1 = 0, width2 = 0;
    LayoutJob job = LayoutJob::simple("Points, not pixels", TextFormat{}, INFINITY);
    h1.frame([&] {
        GalleyPtr g = layout_job(job);
        height1 = g->rect.GetHeight();
        width1 = g->rect.GetWidth();
    });
    h2.frame([&] {
        GalleyPtr g = layout_job(job);
        height2 = g->rect.GetHeight();
        width2 = g->rect.GetWidth();
    });
    EXPECT_NEAR(height2, height1, 1.0f);
    EXPECT_NEAR(width2, width1, width1 * 0.05f);
}

TEST(GalleyPaint, AGalleyFromAnOlderAtlasIsLaidOutAgain) {
    Harness h;
    GalleyPtr old;
    h.frame([&] {
        old = layout_job(LayoutJob::simple("kept across frames", TextFormat{}, INFINITY));
    });
    // A family replaced: the next frame starts with a new generation of fonts.
    ASSERT_TRUE(h.fonts().set_family("extra", h.fonts().family_faces(family_proportional).front(), {}).ok());
    h.frame([] {});
    ASSERT_NE(old->font_generation, h.fonts().generation());
    h.frame([&] {
        // Painted from the old galley and from a fresh layout, the glyphs use the same atlas cells.
        ImDrawList* dl = ImGui::GetWindowDrawList();
        int a = dl->VtxBuffer.Size;
        paint_galley(dl, ImVec2(0, 0), old, Color32::rgb(255, 255, 255));
        int b = dl->VtxBuffer.Size;
        paint_galley(dl, ImVec2(0, 0), layout_job(*old->job), Color32::rgb(255, 255, 255));
        ASSERT_EQ(dl->VtxBuffer.Size - b, b - a);
        for (int i = 0; i < b - a; ++i) {
            EXPECT_EQ(dl->VtxBuffer[a + i].uv.x, dl->VtxBuffer[b + i].uv.x);
            EXPECT_EQ(dl->VtxBuffer[a + i].uv.y, dl->VtxBuffer[b + i].uv.y);
        }
    });
    ASSERT_EQ(h.painted_text().size(), 2u);  // the frame's two paints
    EXPECT_EQ(h.painted_text()[0].text, "kept across frames");
}

}  // namespace
}  // namespace tavrik
