#include <gtest/gtest.h>

#include "ui/kit/harness/harness.h"
#include "ui/kit/text_pieces/scaled_layer.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik {
namespace {

TEST(ScaledLayer, MovesShapesOnceAndLaysTextOutAtTheNewSize) {
    Harness h;
    const Id slide = make_id("slide");
    const Id mini = make_id("miniature");
    h.frame([&] {
        LayerShapes& s = layer_shapes(slide);
        TriangleMesh mesh;
        mesh.vertex({10, 10}, Color32::rgb(1, 2, 3));
        mesh.vertex({20, 10}, Color32::rgb(1, 2, 3));
        mesh.vertex({20, 20}, Color32::rgb(1, 2, 3));
        mesh.triangle(0, 1, 2);
        s.meshes.push_back(mesh);
        s.texts.push_back({LayoutJob::simple("Welcome", TextFormat{.size = 14.0f}, 400.0f),
                           {10, 30},
                           Color32::rgb(9, 9, 9),
                           {}});

        paint_layer_scaled(slide, mini, {{100, 0}, 0.5f});
        EXPECT_TRUE(layer_shapes(slide).empty());
        const LayerShapes& out = layer_shapes(mini);
        ASSERT_EQ(out.meshes.size(), 1u);
        EXPECT_EQ(out.meshes[0].positions[1].x, 110.0f);
        EXPECT_EQ(out.meshes[0].positions[1].y, 5.0f);
        ASSERT_EQ(out.texts.size(), 1u);
        EXPECT_EQ(out.texts[0].at.x, 105.0f);
        EXPECT_EQ(out.texts[0].job.sections[0].format.size, 7.0f);
        ASSERT_TRUE(out.texts[0].galley);
        const float full =
            layout_job(LayoutJob::simple("Welcome", TextFormat{.size = 14.0f}, 400.0f))->size().x;
        EXPECT_NEAR(out.texts[0].galley->size().x, full / 2.0f, full * 0.1f);

        // A second call in the pass finds the source empty.
        paint_layer_scaled(slide, mini, {{100, 0}, 0.5f});
        EXPECT_EQ(layer_shapes(mini).meshes.size(), 1u);
        paint_layer(mini, ImGui::GetWindowDrawList());
    });
    // A new pass starts with empty layers, and an empty source changes nothing.
    h.frame([&] {
        EXPECT_TRUE(layer_shapes(mini).empty());
        paint_layer_scaled(slide, mini, {{0, 0}, 2.0f});
        EXPECT_TRUE(layer_shapes(mini).empty());
    });
}

TEST(ScaledLayer, CacheDropsWhatIsNoLongerScaled) {
    Harness h;
    const Id a = make_id("cache-a"), b = make_id("cache-b");
    auto scale_text = [&](Id layer, const std::string& text) {
        layer_shapes(layer).texts.push_back(
            {LayoutJob::simple(text, TextFormat{.size = 12.0f}, 300.0f), {}, {}, {}});
        paint_layer_scaled(layer, make_id("target"), {{0, 0}, 1.5f});
    };
    const std::size_t before = scaled_text_cache_size();
    for (int pass = 0; pass < 50; ++pass)
        h.frame([&] { scale_text(a, "line " + std::to_string(pass)); });  // a new text every pass
    EXPECT_LE(scaled_text_cache_size(), before + scaled_text_keep_passes + 1);
    h.frame([&] { scale_text(b, "other"); });
    for (int pass = 0; pass < 5; ++pass) h.frame([&] { scale_text(b, "other"); });
    EXPECT_LE(scaled_text_cache_size(), before + 1);  // layer a's cache went with its last use
}

}  // namespace
}  // namespace tavrik
