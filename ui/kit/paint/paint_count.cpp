#include "ui/kit/paint/paint_count.h"

#include <atomic>

#include "perf/collector.h"
#include "perf/stats.h"
#include "perf/threshold.h"

namespace tavrik {
namespace {

std::atomic<std::uint64_t> uploaded_bytes{0};
std::atomic<std::uint64_t> uploads_made{0};

bool same_clip(const ImVec4& a, const ImVec4& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace

void count_paint_batches(PaintCounter& counter, const ImVec4& clip, const ImDrawCmd& command) {
    if (!(clip.x < clip.z) || !(clip.y < clip.w)) return;
    if (command.UserCallback != nullptr) {
        ++counter.shapes;
        ++counter.draw_calls;
        counter.last_clip = clip;
        counter.last = PaintCounter::Last::Callback;
        return;
    }
    if (command.ElemCount == 0) return;
    ++counter.shapes;
    if (counter.last == PaintCounter::Last::Texture && same_clip(clip, counter.last_clip) &&
        command.TexRef._TexData == counter.last_texture._TexData && command.TexRef._TexID == counter.last_texture._TexID) {
        return;
    }
    ++counter.draw_calls;
    counter.last_clip = clip;
    counter.last = PaintCounter::Last::Texture;
    counter.last_texture = command.TexRef;
}

PaintCounts count_frame_paint(const FrameDrawData& frame) {
    PaintCounter counter;
    for (const ImDrawList* list : frame.lists) {
        if (!list) continue;
        counter.last = PaintCounter::Last::None;
        for (const ImDrawCmd& command : list->CmdBuffer) count_paint_batches(counter, command.ClipRect, command);
    }
    return {counter.shapes, counter.draw_calls};
}

void note_texture_upload(int width, int height) {
    if (width <= 0 || height <= 0) return;
    uploads_made.fetch_add(1, std::memory_order_relaxed);
    uploaded_bytes.fetch_add(static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4,
                             std::memory_order_relaxed);
}

std::uint64_t take_texture_uploads() { return uploaded_bytes.exchange(0, std::memory_order_relaxed); }

std::uint64_t texture_uploads_made() { return uploads_made.load(std::memory_order_relaxed); }

void PaintCountPlugin::after_paint(const FrameDrawData& frame, std::FILE* err) {
    const PaintCounts counts = count_frame_paint(frame);
    record_paint_counts(counts.shapes, counts.draw_calls, take_texture_uploads());
    const std::optional<PerfMicros> threshold = perf_threshold();
    if (!threshold) return;
    if (std::optional<std::string> line = slow_frame_report(*threshold)) std::fprintf(err, "tavrik: %s\n", line->c_str());
}

}  // namespace tavrik
