#include "app/frame/stages/end_of_frame.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/process/process_cells.h"
#include "app/process/jobs/update_jobs.h"
#include "app/commands/item_lists/short_texts.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "shared/version.h"
#include "perf/threshold.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/fonts/system_fonts.h"
#include "shared/alloc_counts.h"

namespace tavrik {
namespace {

std::string printed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

constexpr const char* kPerf = "tavrik::perf";

}  // namespace

std::string format_heap_size(std::uint64_t bytes) {
    const double n = static_cast<double>(bytes);
    if (bytes >= 1'048'576) return printed("%.1f MB", n / 1'048'576.0);
    if (bytes >= 1'024) return printed("%.0f KB", n / 1'024.0);
    return printed("%.0f B", n);
}

std::string startup_steps_text(std::vector<StartupStep> steps) {
    std::stable_sort(steps.begin(), steps.end(), [](const StartupStep& a, const StartupStep& b) { return a.ms > b.ms; });
    std::string out;
    for (const StartupStep& s : steps) {
        if (!out.empty()) out += ", ";
        out += std::string(s.name) + " " + printed("%.0f", s.ms) + " ms";
    }
    return out;
}

std::optional<std::string> stuck_message(double ms) {
    if (ms < kStuckFrameMs) return std::nullopt;
    return "The window was stuck for " + printed("%.1f", ms / 1000.0) + " s and is answering again";
}

StartReport start_report(std::optional<double> launch_ms, const std::string& steps) {
    if (launch_ms && *launch_ms > kSlowStartMs) return {true, "Slow to start: " + steps};
    return {false, "Started: " + steps};
}

bool slow_frame_due(double ms, bool dev_mode, double now, double last_report) {
    return ms > kSlowFrameMs && dev_mode && now - last_report >= kSlowFrameReportGap;
}

std::string slow_frame_message(const FrameRecord& frame) {
    std::string spans;
    for (const std::string& text : slow_frame_span_texts(frame.samples, 4)) {
        if (!spans.empty()) spans += ", ";
        spans += text;
    }
    return "Slow frame: " + printed("%.1f", frame.ms) + " ms, " + std::to_string(frame.allocations) + " allocations (" +
           spans + ")";
}

void memory_report_job() {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const std::uint64_t live = live_bytes();
    const std::uint64_t most = peak_bytes();
    std::fprintf(stderr, "tavrik: settled, ten seconds on: heap %s (most %s)\n", format_heap_size(live).c_str(),
                 format_heap_size(most).c_str());
}

void end_frame_stage(App& app, const FrameStart& started, std::optional<double> cpu_seconds, double now) {
    std::optional<double> drawn;
    if (cpu_seconds) drawn = *cpu_seconds * 1000.0;
    const double ms = end_frame(started, drawn, {}, now).ms;
    if (log_enabled(LogLevel::Error)) {
        if (std::optional<std::string> stuck = stuck_message(ms)) log_at(LogLevel::Error, kPerf, *stuck);
    }
    if (!app.first_frame_done) {
        app.first_frame_done = true;
        if (std::optional<TimingClock::time_point> built = app_built_instant().get())
            record_startup_step_since("wait to draw", *built);
        push_startup_step("first frame", ms);
        // A new build that drew its first frame is kept: the record goes here, on the UI
        // thread, and what the update left behind is tidied off it. The diagram renderer and
        // the dictionary list are not started here.
        if (!app.preview_mode && app.config_home)
            spawn_staged_update_check(make_update_final(*app.config_home, kVersion));
        // The installed font families, for the settings' font choices.
        start_font_loader(system_font_database(), [waker = app.waker] {
            if (waker) waker->wake();
        });
        const double launch_ms = ms_since(launch_instant());
        push_startup_step("launch to first frame", launch_ms);
        const std::string steps = startup_steps_text(startup_steps());
        const StartReport report = start_report(launch_ms, steps);
        log_at(report.slow ? LogLevel::Warn : LogLevel::Info, kPerf, report.text);
        if (perf_threshold()) {
            std::fprintf(stderr, "tavrik: started: %s; heap %s (most %s)\n", steps.c_str(),
                         format_heap_size(live_bytes()).c_str(), format_heap_size(peak_bytes()).c_str());
            try {
                std::thread(memory_report_job).detach();
            } catch (const std::exception&) {
                // No thread, no report: the figures are a convenience.
            }
        }
    }
    if (slow_frame_due(ms, app.dev_mode_applied, now, app.slow_frame_reported_at)) {
        if (std::optional<FrameRecord> frame = frame_spans_snapshot()) {
            app.slow_frame_reported_at = now;
            if (log_enabled(LogLevel::Warn)) log_at(LogLevel::Warn, kPerf, slow_frame_message(*frame));
        }
    }
}

}  // namespace tavrik
