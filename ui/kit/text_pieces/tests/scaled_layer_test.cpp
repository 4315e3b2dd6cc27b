// Painting one layer's shapes onto another, scaled and moved, with texts laid out again at the
// new size so they stay sharp (the welcome tour's miniature slides).
//
// A layer's shapes are kept per pass in the GUI context. The texts laid out again are kept in
// one process-wide cache per source layer, behind a lock; an entry unused for a few passes is
// dropped, and so is the cache of a layer that stopped being scaled.
//
// Only these tests draw through it: the welcome slides scale their pages with the slide deck's
// own transform.
#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include <gtest/gtest.h>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik {

struct LayerText {
    LayoutJob job;
    ImVec2 at;
    Color32 colour;
    GalleyPtr galley;  // laid out when the text was scaled; none: lay the job out when painted
};

struct LayerShapes {
    std::vector<TriangleMesh> meshes;
    std::vector<LayerText> texts;
    bool empty() const { return meshes.empty() && texts.empty(); }
};

// This pass's shapes of the layer (empty at the start of every pass).
LayerShapes& layer_shapes(Id layer);
// Moves the source layer's shapes of this pass onto the target layer, transformed; the
// source is left empty, so a second call in the same pass moves nothing.
void paint_layer_scaled(Id source, Id target, LayerTransform transform);
// Paints the layer's shapes into a draw list.
void paint_layer(Id layer, ImDrawList* painter);

// Entries kept in the re-layout cache (all layers); for tests and the bound.
std::size_t scaled_text_cache_size();
inline constexpr std::uint64_t scaled_text_keep_passes = 3;

namespace {

struct PassShapes {
    std::uint64_t pass = 0;
    LayerShapes shapes;
};

struct CachedText {
    GalleyPtr galley;
    std::uint64_t last_pass = 0;
};

struct LayerShapeCache {
    std::unordered_map<std::uint64_t, CachedText> texts;  // by the scaled job's hash
    std::uint64_t last_pass = 0;
};

std::mutex cache_lock;
std::unordered_map<Id, LayerShapeCache>& caches() {
    static std::unordered_map<Id, LayerShapeCache> map;
    return map;
}

LayoutJob scaled_job(LayoutJob job, float scale) {
    for (LayoutSection& s : job.sections) {
        s.format.size *= scale;
        s.leading_space *= scale;
        s.format.letter_spacing *= scale;
        if (s.format.line_height) *s.format.line_height *= scale;
    }
    job.wrap.max_width *= scale;
    return job;
}

void drop_unused(LayerShapeCache& cache, std::uint64_t pass) {
    std::erase_if(cache.texts, [&](const auto& e) {
        return e.second.last_pass + scaled_text_keep_passes < pass;
    });
}

}  // namespace

LayerShapes& layer_shapes(Id layer) {
    GuiContext& g = gui();
    PassShapes& kept = g.memory().get_or_insert<PassShapes>(id_with(layer, "layer-shapes"));
    if (kept.pass != g.pass()) {
        kept.shapes = {};
        kept.pass = g.pass();
    }
    return kept.shapes;
}

void paint_layer_scaled(Id source, Id target, LayerTransform t) {
    GuiContext& g = gui();
    LayerShapes taken;
    std::swap(taken, layer_shapes(source));
    if (taken.empty()) return;
    const std::uint64_t pass = g.pass();

    LayerShapeCache cache;
    {
        std::lock_guard guard(cache_lock);
        auto& all = caches();
        if (auto it = all.find(source); it != all.end()) {
            cache = std::move(it->second);
            all.erase(it);
        }
    }
    for (TriangleMesh& mesh : taken.meshes)
        for (ImVec2& p : mesh.positions) p = p * t.scale + t.translation;
    for (LayerText& text : taken.texts) {
        text.job = scaled_job(std::move(text.job), t.scale);
        text.at = text.at * t.scale + t.translation;
        const std::uint64_t key = text.job.hash();
        CachedText& entry = cache.texts[key];
        if (!entry.galley) entry.galley = layout_job(text.job);
        entry.last_pass = pass;
        text.galley = entry.galley;
    }
    drop_unused(cache, pass);
    cache.last_pass = pass;
    {
        std::lock_guard guard(cache_lock);
        auto& all = caches();
        std::erase_if(all, [&](const auto& e) {
            return e.second.last_pass + scaled_text_keep_passes < pass;
        });
        all[source] = std::move(cache);
    }

    LayerShapes& out = layer_shapes(target);
    for (TriangleMesh& mesh : taken.meshes) out.meshes.push_back(std::move(mesh));
    for (LayerText& text : taken.texts) out.texts.push_back(std::move(text));
}

void paint_layer(Id layer, ImDrawList* painter) {
    const LayerShapes& shapes = layer_shapes(layer);
    for (const TriangleMesh& mesh : shapes.meshes) paint_mesh(painter, mesh);
    for (const LayerText& text : shapes.texts)
        paint_galley(painter, text.at, text.galley ? text.galley : layout_job(text.job),
                     text.colour);
}

std::size_t scaled_text_cache_size() {
    std::lock_guard guard(cache_lock);
    std::size_t n = 0;
    for (const auto& [layer, cache] : caches()) n += cache.texts.size();
    return n;
}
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
