#pragma once
// The two halves of the Logs page's Performance view, drawn from one statistics snapshot: the
// overview (the last minute, memory, the GPU, where a frame's time goes, plugins' scripts) and
// the frames view (start-up steps, what asked to draw again, the slowest frames); and the
// readable names of the frame loop's timing spans.

#include <span>
#include <string>
#include <string_view>

#include "perf/stats.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/pages/plugins/plugin_facts.h"

namespace tavrik {

// The readable name of a span name, matched whole and byte for byte; any other name unchanged.
std::string span_display_name(std::string_view span);
// Milliseconds as "{:.2} ms" below 10 and "{:.1} ms" from there.
std::string perf_time_text(double ms);
// A count below 1,000 whole, then in thousands ("1.5k") and millions ("1.0M") with one decimal.
std::string perf_count_text(double count);
// "{ms}: {name} {ms}, …" over the frame's three largest span samples.
std::string slowest_frame_text(const FrameRecord& frame);
// "{ms} · {allocations} allocs · {bytes}" of one span row.
std::string span_row_text(const SpanRow& row);

// "{}: {}" of a script timing's owner and name, and its "once · 3.0 ms in all · …" text.
std::string script_timing_label(std::string_view plugin_name, const ScriptTiming& timing);
std::string script_timing_text(const ScriptTiming& timing);

// The overview; `frame_ms` are the milliseconds of the last minute's frames, oldest first.
// The plugins' scripts come from `plugins` (none: no script is running).
void perf_page(const KitContext& kit, std::span<const double> frame_ms, const PerfStats& stats,
               const PluginFacts* plugins = nullptr);
void perf_frames_view(const KitContext& kit, const PerfStats& stats);

}  // namespace tavrik
