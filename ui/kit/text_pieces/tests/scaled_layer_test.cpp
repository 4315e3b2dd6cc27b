#include "ui/kit/text_pieces/scaled_layer.h"

#include <string>
#include <variant>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "ui/kit/harness/harness.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik {
namespace {

const PaintLayer slide{make_id("slide"), Layer::Middle};
const PaintLayer shown{make_id("shown"), Layer::Middle};

GalleyPtr welcome_text(float size = 14.0f) {
    return layout_job(LayoutJob::simple("Welcome", TextFormat{.size = size}, 400.0f));
}

const PaintedFont* painted_font(const Harness& h, std::string_view text) {
    for (const PaintedText& p : h.painted_text())
        if (p.text == text && !p.fonts.empty()) return &p.fonts.front();
    return nullptr;
}

// A rectangle, a text over it and a rectangle over that, recorded from a window's list: the
// list is cut back to where it was, the layer holds the three in their order, and scaling moves
// them once, the text laid out again at the scaled size.
TEST(ScaledLayer, RecordsInOrderAndScalesTextByLayingItOutAgain) {
    Harness h;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        const int vertices = dl->VtxBuffer.Size, indices = dl->IdxBuffer.Size, commands = dl->CmdBuffer.Size;
        {
            const LayerRecording recording(slide, dl);
            fill_rect(dl, ImRect(10, 10, 20, 20), {}, Color32::rgb(1, 2, 3));
            paint_galley(dl, ImVec2(10, 30), welcome_text(), Color32::rgb(9, 9, 9));
            dl->PushClipRect(ImVec2(0, 0), ImVec2(50, 50));
            fill_rect(dl, ImRect(30, 10, 40, 20), {}, Color32::rgb(4, 5, 6));
            dl->PopClipRect();
        }
        EXPECT_EQ(dl->VtxBuffer.Size, vertices);
        EXPECT_EQ(dl->IdxBuffer.Size, indices);
        EXPECT_LE(dl->CmdBuffer.Size, commands + 1);
        EXPECT_EQ(dl->CmdBuffer.back().UserCallback, nullptr);

        const LayerShapes& recorded = layer_shapes(slide);
        ASSERT_EQ(recorded.shapes.size(), 3u);
        const auto* first = std::get_if<LayerPiece>(&recorded.shapes[0]);
        const auto* text = std::get_if<LayerText>(&recorded.shapes[1]);
        const auto* last = std::get_if<LayerPiece>(&recorded.shapes[2]);
        ASSERT_TRUE(first && text && last);
        EXPECT_EQ(first->vertices.front().pos.x, 10.0f);
        EXPECT_EQ(text->job.text, "Welcome");
        EXPECT_EQ(text->at.x, 10.0f);
        EXPECT_EQ(last->vertices.front().pos.x, 30.0f);
        EXPECT_EQ(last->clip.z, 50.0f);

        paint_layer_scaled(slide, shown, {{100, 0}, 0.5f});
        EXPECT_TRUE(layer_shapes(slide).empty());
        const LayerShapes& out = layer_shapes(shown);
        ASSERT_EQ(out.shapes.size(), 3u);
        const auto& moved = std::get<LayerPiece>(out.shapes[2]);
        EXPECT_EQ(moved.vertices.front().pos.x, 115.0f);
        EXPECT_EQ(moved.vertices.front().pos.y, 5.0f);
        EXPECT_EQ(moved.clip.z, 125.0f);
        const auto& scaled = std::get<LayerText>(out.shapes[1]);
        EXPECT_EQ(scaled.at.x, 105.0f);
        EXPECT_EQ(scaled.job.sections[0].format.size, 7.0f);
        ASSERT_TRUE(scaled.galley);
        // Laid out at 7 points, it keeps the room it had at 14: hinting doesn't move what
        // follows it.
        const float full = welcome_text()->size().x;
        EXPECT_NEAR(scaled.galley->size().x, full / 2.0f, 0.3f);
        EXPECT_EQ(scaled.galley->job->sections[0].format.size, 7.0f);

        // A second call in the pass finds the source empty.
        paint_layer_scaled(slide, shown, {{100, 0}, 0.5f});
        EXPECT_EQ(layer_shapes(shown).shapes.size(), 3u);

        const int before = dl->VtxBuffer.Size;
        paint_layer(shown, dl);
        EXPECT_GT(dl->VtxBuffer.Size, before);
        EXPECT_EQ(dl->VtxBuffer[before].pos.x, 105.0f);  // the first rectangle, moved
    });
    // The text was painted once, by the scaled layer, at the scaled size.
    const PaintedFont* font = painted_font(h, "Welcome");
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->size_px, 7.0f);
    ASSERT_TRUE(h.painted_rect("Welcome"));
    EXPECT_FLOAT_EQ(h.painted_rect("Welcome")->Min.x, 105.0f);

    // A new pass starts with empty layers, and an empty source changes nothing.
    h.frame([&] {
        EXPECT_TRUE(layer_shapes(shown).empty());
        paint_layer_scaled(slide, shown, {{0, 0}, 2.0f});
        EXPECT_TRUE(layer_shapes(shown).empty());
    });
}

// At every zoom the slides take, a wrapped text keeps its rows and its width.
TEST(ScaledLayer, ScaledTextKeepsItsRowsAndWidthAtEveryZoom) {
    Harness h;
    const std::string text = "Your notes, as plain Markdown files, in a folder that's yours. Links between them, too.";
    for (const float scale : {0.6f, 0.9f, 1.05f, 1.4f, 1.5f}) {
        SCOPED_TRACE(scale);
        h.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            const GalleyPtr drawn = layout_job(LayoutJob::simple(text, TextFormat{.size = 13.0f}, 150.0f));
            {
                const LayerRecording recording(slide, dl);
                paint_galley(dl, ImVec2(0, 0), drawn, Color32::rgb(9, 9, 9));
            }
            paint_layer_scaled(slide, shown, {{0, 0}, scale});
            const auto& scaled = std::get<LayerText>(layer_shapes(shown).shapes.at(0));
            ASSERT_GT(drawn->rows.size(), 2u);
            EXPECT_EQ(scaled.galley->rows.size(), drawn->rows.size());
            EXPECT_NEAR(scaled.galley->size().x, drawn->size().x * scale, 0.5f);
        });
    }
}

// Paint split into channels keeps the order the channels are merged in, texts included.
TEST(ScaledLayer, TextsKeepTheirPlaceThroughSplitChannels) {
    Harness h;
    h.frame([&] {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        {
            const LayerRecording recording(slide, dl);
            ImDrawListSplitter splitter;
            splitter.Split(dl, 2);
            splitter.SetCurrentChannel(dl, 1);
            paint_galley(dl, ImVec2(0, 0), welcome_text(), Color32::rgb(9, 9, 9));
            splitter.SetCurrentChannel(dl, 0);
            fill_rect(dl, ImRect(0, 0, 40, 20), {}, Color32::rgb(1, 2, 3));  // the text's backing
            splitter.Merge(dl);
        }
        const LayerShapes& recorded = layer_shapes(slide);
        ASSERT_EQ(recorded.shapes.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<LayerPiece>(recorded.shapes[0]));
        EXPECT_TRUE(std::holds_alternative<LayerText>(recorded.shapes[1]));
    });
}

TEST(ScaledLayer, CacheDropsWhatIsNoLongerScaled) {
    Harness h;
    const PaintLayer a{make_id("cache-a"), Layer::Middle}, b{make_id("cache-b"), Layer::Tooltip};
    auto scale_text = [&](PaintLayer layer, const std::string& text) {
        layer_shapes(layer).shapes.emplace_back(
            LayerText{LayoutJob::simple(text, TextFormat{.size = 12.0f}, 300.0f), {}, {}, {}, {}});
        paint_layer_scaled(layer, PaintLayer{make_id("target"), Layer::Middle}, {{0, 0}, 1.5f});
    };
    const std::size_t before = scaled_text_cache_size();
    for (int pass = 0; pass < 50; ++pass)
        h.frame([&] { scale_text(a, "line " + std::to_string(pass)); });  // a new text every pass
    EXPECT_LE(scaled_text_cache_size(), before + scaled_text_keep_passes + 1);
    for (int pass = 0; pass < 6; ++pass) h.frame([&] { scale_text(b, "other"); });
    EXPECT_LE(scaled_text_cache_size(), before + 1);  // layer a's cache went with its last use
}

}  // namespace
}  // namespace tavrik
