#include "ui/views/diagrams/diagram_thread.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

#include "shared/thread_start.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/views/svg_motion/svg_motion.h"

namespace tavrik {

namespace {

DiagramResult failure(std::uint64_t key, std::optional<std::string> message = std::nullopt) {
    return {key, DiagramFailure{std::move(message)}};
}

DiagramResult draw_region(const DiagramJob& job, const std::string& svg) {
    // A zoomed view shows the document at time 0.
    const std::optional<SvgFrames> frames = animated_svg_frames(svg, 1, kDiagramFramesPerSecond);
    const std::optional<SvgTree> tree = parse_svg_tree(frames ? frames->frames.front() : svg, kLargestDiagramSvg);
    if (!tree) return failure(job.key);
    const DiagramRegion& r = *job.region;
    const double scale = job.scale > 0.0f ? job.scale : 1.0;
    const double sx = r.pixel_width / std::max((r.max_x - r.min_x) / scale, double{kSmallestRegionExtent});
    const double sy = r.pixel_height / std::max((r.max_y - r.min_y) / scale, double{kSmallestRegionExtent});
    std::optional<RgbaPixels> pixels = rasterize_svg_tree_transformed(
        r.pixel_width, r.pixel_height, {sx, sy, -r.min_x / scale * sx, -r.min_y / scale * sy}, *tree);
    if (!pixels) return failure(job.key);
    DiagramDrawing drawing;
    drawing.frames.push_back(std::move(*pixels));
    drawing.width = r.max_x - r.min_x;
    drawing.height = r.max_y - r.min_y;
    return {job.key, std::move(drawing)};
}

DiagramResult draw_svg(const DiagramJob& job, const std::string& svg) {
    if (job.region) return draw_region(job, svg);
    const std::optional<SvgFrames> frames = animated_svg_frames(svg, kDiagramFrameCap, kDiagramFramesPerSecond);
    const std::optional<SvgTree> first = parse_svg_tree(frames ? frames->frames.front() : svg, kLargestDiagramSvg);
    if (!first) return failure(job.key);
    const DiagramPixels px = diagram_pixels(first->size.width, first->size.height, job.scale, job.pixels_per_point);
    DiagramDrawing drawing;
    drawing.width = static_cast<float>(first->size.width * job.scale);
    drawing.height = static_cast<float>(first->size.height * job.scale);
    std::optional<RgbaPixels> pixels = rasterize_svg_tree(px.width, px.height, px.factor, *first);
    if (!pixels) return failure(job.key);
    drawing.frames.push_back(std::move(*pixels));
    if (frames) {
        const std::size_t n = frames->frames.size();
        const std::vector<std::size_t> chosen = diagram_frame_choice(px.width, px.height, n, frames->loops);
        for (std::size_t i = 1; i < chosen.size(); ++i) {
            const std::optional<SvgTree> tree = parse_svg_tree(frames->frames[chosen[i]], kLargestDiagramSvg);
            if (!tree) return failure(job.key);
            std::optional<RgbaPixels> frame = rasterize_svg_tree(px.width, px.height, px.factor, *tree);
            if (!frame) return failure(job.key);
            drawing.frames.push_back(std::move(*frame));
        }
        drawing.period = frames->period;
        drawing.loops = frames->loops;
    }
    return {job.key, std::move(drawing)};
}

}  // namespace

std::vector<std::size_t> diagram_frame_choice(std::uint32_t pixel_width, std::uint32_t pixel_height, std::size_t n,
                                              bool loops) {
    if (n < 2) return {0};
    const std::uint64_t picture = std::uint64_t{pixel_width} * pixel_height * 4;
    const std::uint64_t fit = picture == 0 ? n : kAnimationPixelBudget / picture;
    const std::size_t c = static_cast<std::size_t>(std::clamp<std::uint64_t>(fit, 2, n));
    std::vector<std::size_t> out(c);
    for (std::size_t i = 1; i < c; ++i) out[i] = i * n / c;
    if (!loops) out[c - 1] = n - 1;
    return out;
}

DiagramPixels diagram_pixels(double w, double h, float scale, float pixels_per_point) {
    const double longest = std::max(w, h);
    double s = static_cast<double>(scale) * pixels_per_point;
    if (longest > 0.0) s = std::min(s, kLargestDiagramSide / longest);
    if (!(s > 0.0)) s = 0.0;
    const auto side = [&](double points) {
        const double v = std::ceil(s * points);
        return static_cast<std::uint32_t>(std::clamp(std::isfinite(v) ? v : 1.0, 1.0, double{kLargestDiagramSide}));
    };
    return {side(w), side(h), s};
}

DiagramResult draw_diagram_job(const DiagramJob& job, KeptDrawing& kept) {
    DrawingScope drawing;
    if (!job.renderer) return failure(job.key);
    // A fault before the renderer returns leaves the kept drawing as it was; one after it keeps
    // the new SVG.
    try {
        const std::string name = job.renderer->name();
        const std::uint64_t free_key = diagram_cache_key(name, job.renderer->generation(), job.source, job.colors,
                                                         job.fit_width, job.scale, 0.0f, job.width);
        if (!kept.svg || kept.key != free_key) {
            const DiagramRequest request{job.fit_width, job.width, job.scale, job.colors};
            ++kept.renders;
            Result<std::string> svg = job.renderer->render(job.source, request);
            if (!svg) {
                kept.svg.reset();
                return failure(job.key, svg.error());
            }
            kept.svg = std::move(*svg);
            kept.key = free_key;
        }
        if (kept.svg->size() > kLargestDiagramSvg) {
            kept.svg.reset();
            return failure(job.key);
        }
        return draw_svg(job, *kept.svg);
    } catch (...) {
        return failure(job.key);
    }
}

void diagram_render_thread(Receiver<DiagramJob> jobs, Sender<DiagramResult> results, std::shared_ptr<WantedKeys> wanted,
                           std::function<void(double)> repaint_after) {
    pthread_setname_np(pthread_self(), "tavrik-diagrams");
    KeptDrawing kept;
    for (;;) {
        Received<DiagramJob> got = jobs.recv();
        if (!got.has_value()) return;
        const DiagramJob& job = *got.value;
        {
            std::lock_guard guard(wanted->lock);
            if (wanted->keys.erase(job.key) == 0) continue;
        }
        DiagramResult result = draw_diagram_job(job, kept);
        if (!results.send(std::move(result))) return;
        if (repaint_after) repaint_after(0.0);
    }
}

void start_diagram_thread(DiagramRegistry& registry) {
    if (registry.jobs_out) return;
    auto [out, in] = make_channel<DiagramJob>();
    registry.jobs_out = std::move(out);
    // With no thread, jobs fail to send and their blocks stay pending until forgotten.
    (void)try_start_detached(FaultSite::diagram_worker, [in = std::move(in), out = registry.results_out,
                                                         wanted = registry.wanted,
                                                         repaint = registry.repaint_after]() mutable {
        diagram_render_thread(std::move(in), std::move(out), std::move(wanted), std::move(repaint));
    });
}

}  // namespace tavrik
