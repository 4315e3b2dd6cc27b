#include "ui/kit/basics/kit_text.h"

#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "ui/kit/gui/gui_context.h"
#include "shared/sip_hash.h"
#include "ui/kit/text/galley_cache.h"

namespace tavrik {
namespace {

constexpr std::size_t cache_limit = 4096;
constexpr std::uint8_t kind_face = 0x6C;
constexpr std::uint8_t kind_plain = 0x70;

struct TextCache {
    struct Entry {
        std::string text;
        GalleyPtr galley;
    };
    std::unordered_map<std::uint64_t, Entry> map;
    GalleyPtr probe;
};

struct WidthCache {
    std::unordered_map<std::uint64_t, float> map;
    GalleyPtr probe;
};

Id text_cache_id() { return make_id("tavrik-kit-text-cache"); }
Id width_cache_id() { return make_id("kit-text-widths"); }

// Once per pass: a different probe galley means fonts or scale changed, so the map goes;
// an over-full map goes at the first use in a new pass.
template <typename Cache, typename Probe>
Cache& checked_cache(Id id, Probe&& make_probe) {
    GuiContext& g = gui();
    Cache& cache = g.memory().get_or_insert<Cache>(id);
    std::uint64_t* kept = g.memory().get<std::uint64_t>(id_with(id, "pass"));
    if (!kept || *kept != g.pass()) {
        GalleyPtr probe = make_probe();
        g.memory().insert<std::uint64_t>(id_with(id, "pass"), g.pass());
        if (!cache.probe || cache.probe.get() != probe.get() || cache.map.size() > cache_limit) {
            cache.map.clear();
        }
        cache.probe = std::move(probe);
    }
    return cache;
}

TextCache& text_cache() {
    return checked_cache<TextCache>(text_cache_id(), [] {
        TextFormat f;
        f.size = 14.0f;
        f.color = Color32::rgb(0xa0, 0xa0, 0xa0);
        return layout_job(LayoutJob::simple("Wy", f, std::numeric_limits<float>::infinity()));
    });
}

float clamp_wrap(float w) { return std::isnan(w) || w < 0.0f ? 0.0f : w; }

void hash_text_color(SipHasher13& h, Color32 c) {
    h.u64(4);  // a four-byte array hashes its length first
    h.u8(c.r);
    h.u8(c.g);
    h.u8(c.b);
    h.u8(c.a);
}

GalleyPtr cached(std::uint64_t key, std::string_view text, const std::function<GalleyPtr()>& make) {
    TextCache& cache = text_cache();
    auto it = cache.map.find(key);
    if (it != cache.map.end() && it->second.text == text) return it->second.galley;
    GalleyPtr galley = make();
    cache.map.insert_or_assign(key, TextCache::Entry{std::string(text), galley});
    return galley;
}

}  // namespace

GalleyPtr layout_face_text(const FontFace& face, std::string_view text, Color32 color, bool italic,
                           float size, float weight, float wrap_width) {
    const float wrap = clamp_wrap(wrap_width);
    const FamilyChoice choice = pick_font_family(face, weight, italic);
    SipHasher13 h;
    h.bytes(text);
    h.u8(0xFF);
    h.f32(gui().pixels_per_point());
    h.u8(kind_face);
    h.f32(size);
    h.f32(weight);
    hash_text_color(h, color);
    h.f32(wrap);
    h.u8(italic ? 1 : 0);
    h.u8(choice.slanted ? 1 : 0);
    return cached(h.finish(), text, [&] {
        TextFormat f;
        f.family = choice.family;
        f.size = size;
        f.color = color;
        f.slanted = choice.slanted;
        if (face.has_wght) f.weight = weight;
        if (face.has_opsz) f.opsz = size;
        return layout_job(LayoutJob::single_row(text, f, wrap));
    });
}

GalleyPtr layout_plain_text(std::string_view text, Color32 color, float size, float wrap_width) {
    const float wrap = clamp_wrap(wrap_width);
    SipHasher13 h;
    h.bytes(text);
    h.u8(0xFF);
    h.f32(gui().pixels_per_point());
    h.u8(kind_plain);
    h.f32(size);
    h.f32(0.0f);
    hash_text_color(h, color);
    h.f32(wrap);
    h.u8(0);
    h.u8(0);
    return cached(h.finish(), text, [&] {
        TextFormat f;
        f.family = std::string(family_proportional);
        f.size = size;
        f.color = color;
        return layout_job(LayoutJob::simple(text, f, wrap));
    });
}

float text_width(const KitContext& kit, std::string_view text, float size, float weight) {
    constexpr float unlimited = std::numeric_limits<float>::infinity();
    WidthCache& cache = checked_cache<WidthCache>(width_cache_id(), [&] {
        return layout_face_text(kit.face, "Wy", Color32::placeholder(), false, 13.0f, 500.0f, unlimited);
    });
    SipHasher13 h;
    h.bytes(text);
    h.u8(0xFF);
    h.f32(size);
    h.f32(weight);
    h.f32(gui().pixels_per_point());
    std::uint64_t key = h.finish();
    if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
    GalleyPtr g = layout_face_text(kit.face, text, Color32::placeholder(), false, size, weight, unlimited);
    float width = g->rect.Max.x - g->rect.Min.x;
    cache.map[key] = width;
    return width;
}

TextFormat text_format(const FontFace& face, const TextSpan& span, float size) {
    TextFormat f;
    f.size = size;
    f.family = span.monospace ? std::string(family_monospace) : pick_font_family(face, span.weight, span.italic).family;
    if (face.has_wght) f.weight = span.weight;
    if (face.has_opsz) f.opsz = size;
    f.color = span.color;
    f.background = span.background;
    if (span.strike && span.text.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) {
        f.strikethrough = TextStroke{1.0f, span.color.scaled(0.8f)};
    }
    return f;
}

GalleyPtr text_galley(const KitContext& kit, std::span<const TextSpan> spans, std::size_t max_rows,
                      float size, float wrap_width) {
    LayoutJob job;
    for (const TextSpan& span : spans) job.append(span.text, 0.0f, text_format(kit.face, span, size));
    job.wrap.max_width = std::max(std::isnan(wrap_width) ? 0.0f : wrap_width, 1.0f);
    job.wrap.max_rows = max_rows;
    job.wrap.break_anywhere = max_rows == 1;
    job.wrap.overflow_character = std::string("\u2026");
    return layout_job(std::move(job));
}

std::size_t kit_text_cache_size() {
    auto* cache = gui().memory().get<TextCache>(text_cache_id());
    return cache ? cache->map.size() : 0;
}

std::size_t kit_width_cache_size() {
    auto* cache = gui().memory().get<WidthCache>(width_cache_id());
    return cache ? cache->map.size() : 0;
}

}  // namespace tavrik
