#include "ui/kit/text_pieces/scaled_layer.h"

#include <mutex>
#include <unordered_map>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/text/galley_paint.h"

namespace tavrik {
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

}  // namespace tavrik
