#include "ui/views/diagrams/diagram_registry.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/markdown/unicode_text.h"
#include "shared/color.h"
#include "shared/sip_hash.h"
#include "ui/views/diagrams/diagram_thread.h"
#include "ui/views/diagrams/mermaid/mermaid.h"
#include "ui/views/images/motion_clocks.h"

namespace tavrik {

namespace {

thread_local bool drawing_now = false;

// Hundredths, rounded half away from zero; negative values and NaN give 0.
std::uint32_t hundredths(float v) {
    const double x = std::round(static_cast<double>(v) * 100.0);
    if (!(x > 0.0)) return 0;
    if (x >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(x);
}

std::uint32_t rounded(float v) {
    const double x = std::round(static_cast<double>(v));
    if (!(x > 0.0)) return 0;
    if (x >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(x);
}

std::int64_t signed_hundredths(float v) {
    const double x = std::round(static_cast<double>(v) * 100.0);
    if (std::isnan(x)) return 0;
    if (x >= 9.2e18) return INT64_MAX;
    if (x <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(x);
}

void colour(SipHasher13& h, Rgb8 c) {
    h.u64(3);
    h.u8(c.r);
    h.u8(c.g);
    h.u8(c.b);
}

std::uint32_t fit_flag_of(const DiagramRenderer& renderer, std::uint32_t use_width) {
    return use_width == 1 && renderer.fits_width() ? 1 : 0;
}

DiagramState state_of(DiagramEntry& entry, std::uint64_t key, double now) {
    entry.last_used = now;
    DiagramState s;
    switch (entry.kind) {
        case DiagramEntry::Kind::Pending: s.kind = DiagramState::Kind::Pending; break;
        case DiagramEntry::Kind::Failed:
            s.kind = DiagramState::Kind::Failed;
            s.message = entry.message;
            break;
        case DiagramEntry::Kind::Ready:
            s.kind = DiagramState::Kind::Ready;
            if (entry.frames.size() >= 2) {
                const MotionMode mode = motion_mode();
                const PlayClock clock = mode == MotionMode::Off ? PlayClock{} : hover_play_clock_now(key, false);
                s.animating = mode != MotionMode::Off && clock.playing;
                s.texture = entry.frames[diagram_frame_at(entry.frames.size(), entry.period, entry.loops, mode, clock.played)];
            } else if (!entry.frames.empty()) {
                s.texture = entry.frames.front();
            }
            s.width = entry.width;
            s.height = entry.height;
            break;
    }
    return s;
}

DiagramState ask(DiagramRegistry& registry, std::uint64_t key, DiagramJob job) {
    if (auto it = registry.cache.find(key); it != registry.cache.end()) return state_of(it->second, key, registry.now);
    DiagramEntry pending;
    pending.last_used = registry.now;
    registry.cache.emplace(key, pending);
    queue_diagram_job(registry, std::move(job));
    return {};
}

}  // namespace

std::size_t diagram_frame_at(std::size_t n, double period, bool loops, MotionMode mode, double played) {
    if (n < 2) return 0;
    if (mode == MotionMode::Off) return loops ? 0 : n - 1;
    if (!(period > 0.0) || !std::isfinite(played)) return 0;
    const double count = static_cast<double>(n);
    if (loops) {
        double q = std::fmod(played, period);
        if (q < 0.0) q += period;
        return std::min(static_cast<std::size_t>(std::floor(count * q / period)), n - 1);
    }
    const double index = std::round(std::max(played, 0.0) / period * (count - 1.0));
    return std::min(static_cast<std::size_t>(index), n - 1);
}

bool drawing_flag() { return drawing_now; }
DrawingScope::DrawingScope() : was_(drawing_now) { drawing_now = true; }
DrawingScope::~DrawingScope() { drawing_now = was_; }

std::string svg_colour(Rgb8 c) { return format_color(Color{c.r, c.g, c.b, 255}); }

DiagramRegistry::DiagramRegistry() {
    auto [out, in] = make_channel<DiagramResult>();
    results_out = std::move(out);
    results_in = std::move(in);
}

// Dropping the job sender ends the render thread once it finishes its current job.
DiagramRegistry::~DiagramRegistry() = default;

std::unique_ptr<DiagramRegistry> new_diagram_registry(
    std::function<void(double)> repaint_after, std::vector<std::shared_ptr<const DiagramRenderer>> built_ins) {
    auto registry = std::make_unique<DiagramRegistry>();
    registry->repaint_after = std::move(repaint_after);
    registry->renderers.push_back(std::make_shared<MermaidRenderer>());
    for (auto& renderer : built_ins)
        if (renderer) registry->renderers.push_back(std::move(renderer));
    return registry;
}

void register_diagram_renderer(DiagramRegistry& registry, std::shared_ptr<const DiagramRenderer> renderer) {
    if (!renderer) return;
    ++registry.change_counter;
    const std::string name = renderer->name();
    for (auto& kept : registry.renderers) {
        if (kept->name() == name) {
            kept = std::move(renderer);
            return;
        }
    }
    registry.renderers.push_back(std::move(renderer));
}

void unregister_diagram_renderer(DiagramRegistry& registry, std::string_view name) {
    remove_entries_named(registry.renderers, name);
    ++registry.change_counter;
}

std::shared_ptr<const DiagramRenderer> renderer_for(const DiagramRegistry& registry, std::string_view language) {
    for (const auto& r : registry.renderers)
        if (r->accepts(language)) return r;
    return nullptr;
}

bool has_diagram_renderer(const DiagramRegistry& registry, std::string_view language) {
    return renderer_for(registry, language) != nullptr;
}

std::uint64_t diagram_cache_key(std::string_view renderer_name, std::uint64_t generation, std::string_view source,
                                const EditorColors& c, std::uint32_t fit_flag, float scale, float pixels_per_point,
                                float width) {
    SipHasher13 h;
    h.bytes(renderer_name);
    h.u8(0xFF);
    h.u64(generation);
    h.bytes(source);
    h.u8(0xFF);
    h.u8(c.dark ? 1 : 0);
    for (Rgb8 each : {c.page, c.node, c.heading, c.border, c.line, c.text, c.math, c.group, c.note, c.accent})
        colour(h, each);
    h.u32(hundredths(scale));
    h.u32(hundredths(pixels_per_point));
    h.u64(fit_flag == 1 ? 1 : 0);
    if (fit_flag == 1) h.u32(rounded(width));
    return h.finish();
}

std::uint64_t diagram_region_key(std::uint64_t base_key, const DiagramRegion& r) {
    SipHasher13 h;
    h.u64(base_key);
    h.u64(4);
    for (float v : {r.min_x, r.min_y, r.max_x, r.max_y}) h.u64(static_cast<std::uint64_t>(signed_hundredths(v)));
    h.u64(2);
    h.u32(r.pixel_width);
    h.u32(r.pixel_height);
    return h.finish();
}

DiagramState request_diagram(DiagramRegistry& registry, std::string_view language, std::string_view source,
                             const EditorColors& colors, std::uint32_t use_width, float scale, float width) {
    std::shared_ptr<const DiagramRenderer> renderer = renderer_for(registry, language);
    if (!renderer) return {DiagramState::Kind::Failed};
    const std::uint32_t fit = fit_flag_of(*renderer, use_width);
    const float ppp = registry.pixels_per_point;
    const std::uint64_t key =
        diagram_cache_key(renderer->name(), renderer->generation(), source, colors, fit, scale, ppp, width);
    if (auto it = registry.cache.find(key); it != registry.cache.end()) return state_of(it->second, key, registry.now);
    DiagramJob job{std::string(source), fit, width, std::move(renderer), key, std::nullopt, scale, ppp, colors};
    return ask(registry, key, std::move(job));
}

DiagramState request_diagram_region(DiagramRegistry& registry, std::string_view language, std::string_view source,
                                    const EditorColors& colors, std::uint32_t use_width, DiagramRegion region,
                                    float scale, float width) {
    std::shared_ptr<const DiagramRenderer> renderer = renderer_for(registry, language);
    if (!renderer) return {DiagramState::Kind::Failed};
    region.pixel_width = std::clamp<std::uint32_t>(region.pixel_width, 1, kRegionSideLimit);
    region.pixel_height = std::clamp<std::uint32_t>(region.pixel_height, 1, kRegionSideLimit);
    const std::uint32_t fit = fit_flag_of(*renderer, use_width);
    const std::uint64_t base =
        diagram_cache_key(renderer->name(), renderer->generation(), source, colors, fit, scale, 0.0f, width);
    const std::uint64_t key = diagram_region_key(base, region);
    if (auto it = registry.cache.find(key); it != registry.cache.end()) return state_of(it->second, key, registry.now);
    DiagramJob job{std::string(source), fit, width, std::move(renderer), key, region, scale,
                   registry.pixels_per_point, colors};
    return ask(registry, key, std::move(job));
}

void queue_diagram_job(DiagramRegistry& registry, DiagramJob job) {
    start_diagram_thread(registry);
    {
        std::lock_guard guard(registry.wanted->lock);
        registry.wanted->keys.insert(job.key);
    }
    if (registry.jobs_out) (void)registry.jobs_out->send(std::move(job));
}

void store_diagram_result(DiagramRegistry& registry, DiagramResult result) {
    DiagramEntry entry;
    entry.last_used = registry.now;
    if (auto* drawing = std::get_if<DiagramDrawing>(&result.outcome)) {
        entry.kind = DiagramEntry::Kind::Ready;
        entry.width = drawing->width;
        entry.height = drawing->height;
        entry.period = drawing->period;
        entry.loops = drawing->loops;
        for (std::size_t i = 0; i < drawing->frames.size(); ++i) {
            const RgbaPixels& frame = drawing->frames[i];
            entry.bytes += std::uint64_t{frame.width} * frame.height * 4;
            entry.frames.push_back(make_icon_texture(fmt::format("diagram-{:x}-{}", result.key, i), frame));
        }
    } else {
        entry.kind = DiagramEntry::Kind::Failed;
        const auto& message = std::get<DiagramFailure>(result.outcome).message;
        if (message) entry.message = std::make_shared<const std::string>(*message);
    }
    registry.cache.insert_or_assign(result.key, std::move(entry));
}

void prune_diagram_cache(DiagramRegistry& registry) {
    const double t = registry.now;
    std::lock_guard guard(registry.wanted->lock);
    std::erase_if(registry.cache, [&](const auto& item) {
        const DiagramEntry& e = item.second;
        if (e.kind == DiagramEntry::Kind::Failed) return t - e.last_used >= kFailedForgetAfter;
        if (e.kind == DiagramEntry::Kind::Pending && t - e.last_used > kPendingForgetAfter) {
            registry.wanted->keys.erase(item.first);
            return true;
        }
        return false;
    });
}

void trim_diagram_cache(DiagramRegistry& registry) {
    std::uint64_t total = 0;
    std::vector<std::pair<double, std::uint64_t>> old;
    for (const auto& [key, e] : registry.cache) {
        if (e.kind != DiagramEntry::Kind::Ready) continue;
        total += e.bytes;
        if (registry.now - e.last_used > kDiagramGrace) old.emplace_back(e.last_used, key);
    }
    if (total <= kDiagramCacheBudget) return;
    std::sort(old.begin(), old.end());
    for (const auto& [used, key] : old) {
        if (total <= kDiagramCacheBudget) break;
        auto it = registry.cache.find(key);
        total -= it->second.bytes;
        registry.cache.erase(it);
    }
}

void poll_diagram_results(DiagramRegistry& registry, double now, float pixels_per_point) {
    registry.now = now;
    registry.pixels_per_point = pixels_per_point;
    bool drawn = false;
    for (;;) {
        Received<DiagramResult> got = registry.results_in.try_recv();
        if (!got.has_value()) break;
        drawn = drawn || std::holds_alternative<DiagramDrawing>(got.value->outcome);
        store_diagram_result(registry, std::move(*got.value));
    }
    prune_diagram_cache(registry);
    if (drawn) trim_diagram_cache(registry);
}

void retry_failed_diagrams(DiagramRegistry& registry) {
    std::erase_if(registry.cache, [](const auto& item) { return item.second.kind == DiagramEntry::Kind::Failed; });
    ++registry.change_counter;
    if (registry.repaint_after) registry.repaint_after(0.0);
}

SyncDrawing render_with_renderers(const DiagramRegistry& registry, std::string_view language, std::string_view source,
                                  const EditorColors& colors, float scale) {
    std::shared_ptr<const DiagramRenderer> renderer = renderer_for(registry, language);
    if (!renderer) return NoDiagramRenderer{};
    DiagramRequest request{renderer->fits_width() ? 1u : 0u, 720.0f, scale, colors};
    try {
        DrawingScope drawing;
        Result<std::string> svg = renderer->render(source, request);
        if (!svg) return Error{svg.error()};
        return std::move(*svg);
    } catch (...) {
        return Error{std::string(kRendererAborted)};
    }
}

}  // namespace tavrik
