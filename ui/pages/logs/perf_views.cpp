#include "ui/pages/logs/perf_views.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "perf/report_text.h"
#include "shared/text_case.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/textures_held.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/pages/plugins/detail_section.h"

namespace tavrik {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 44> kSpanNames = {{
    {"attachments", "Attachments"},
    {"autosave", "Autosave"},
    {"editor: find", "Editor: finding in the note"},
    {"editor: lines laid out", "Editor: laying out the lines in sight"},
    {"editor: link peek", "Editor: link previews"},
    {"editor: painted", "Editor: painting"},
    {"editor: parse", "Editor: reading the note's markdown"},
    {"editor: parse: code blocks", "Editor: finding code blocks"},
    {"editor: parse: diagrams", "Editor: finding diagrams"},
    {"editor: parse: markdown", "Editor: parsing the markdown"},
    {"editor: scrollbar", "Editor: scrollbar and minimap"},
    {"editor: word count", "Editor: counting words"},
    {"focus: look", "Coming back: themes and icons"},
    {"focus: rescan", "Coming back: rescanning the vault"},
    {"focus: settings lists", "Coming back: Settings' lists"},
    {"keep_look_current", "Theme and icons"},
    {"open_settings", "Opening Settings"},
    {"open_settings: looks", "Opening Settings: themes and icons"},
    {"open_settings: pages", "Opening Settings: plugins' pages"},
    {"open_settings: plugins", "Opening Settings: plugins"},
    {"pump_scripts", "Plugins' messages"},
    {"refresh_corpus", "Search index"},
    {"refresh_corpus: link counts", "Search index: counting links"},
    {"refresh_corpus: notes listed", "Search index: listing the notes"},
    {"refresh_corpus: taken in", "Search index: taking in what its thread read"},
    {"rescan: folders", "Rescan: walking the folders"},
    {"rescan: index file", "Rescan: saving the tag index"},
    {"rescan: links", "Rescan: links"},
    {"rescan: tags", "Rescan: tags"},
    {"rescan: taken in", "Rescan: taking in what its thread read"},
    {"settings page", "A settings page"},
    {"settings: drawn", "Settings: drawn"},
    {"settings: what it was asked", "Settings: doing what was asked"},
    {"show_editors", "Editors"},
    {"show_overlays", "Dialogs and menus"},
    {"show_palette", "Quick switcher"},
    {"show_settings", "Settings"},
    {"show_side_panel", "Side panel"},
    {"show_sidebar", "Sidebar"},
    {"show_status", "Status bar"},
    {"sidebar: notes", "Sidebar: the notes"},
    {"sidebar: plugins' sections", "Sidebar: plugins' sections"},
    {"sidebar: tags", "Sidebar: tags"},
    {"sidebar: what it was asked", "Sidebar: doing what was asked"},
}};

// The plugin's name from its manifest, else its id.
std::string script_owner_name(const PluginFacts& facts, std::string_view id) {
    for (const InstalledPlugin& p : facts.installed)
        if (const auto* m = std::get_if<PluginManifest>(&p.loaded); m && m->id == id) return m->name;
    return std::string(id);
}

}  // namespace

std::string script_timing_label(std::string_view plugin_name, const ScriptTiming& timing) {
    return fmt::format("{}: {}", plugin_name, timing.name);
}

std::string script_timing_text(const ScriptTiming& timing) {
    return times_summary(RunStats{timing.count, timing.total_ms, timing.longest_ms});
}

std::string span_display_name(std::string_view span) {
    for (const auto& [name, shown] : kSpanNames)
        if (name == span) return std::string(shown);
    return std::string(span);
}

std::string perf_time_text(double ms) { return fixed_decimals(ms, ms < 10.0 ? 2 : 1) + " ms"; }

std::string perf_count_text(double count) {
    if (count < 1000.0) return fmt::format("{:.0f}", count);
    if (count < 1'000'000.0) return fixed_decimals(count / 1000.0, 1) + "k";
    return fixed_decimals(count / 1'000'000.0, 1) + "M";
}

std::string slowest_frame_text(const FrameRecord& frame) {
    std::string spans;
    for (std::size_t i = 0; i < std::min<std::size_t>(frame.samples.size(), 3); ++i) {
        if (i > 0) spans += ", ";
        spans += span_display_name(frame.samples[i].name) + " " + perf_time_text(frame.samples[i].ms);
    }
    return perf_time_text(frame.ms) + ": " + spans;
}

std::string span_row_text(const SpanRow& row) {
    return fmt::format("{} \u00b7 {} allocs \u00b7 {}", perf_time_text(row.ms), perf_count_text(row.allocations),
                       human_bytes(static_cast<std::uint64_t>(row.bytes)));
}

void perf_page(const KitContext& kit, std::span<const double> frame_ms, const PerfStats& stats,
               const PluginFacts* plugins) {
    detail_section(kit, "THE LAST MINUTE", [&] { sparkline(kit, frame_ms, "ms", 110.0f); });
    detail_section(kit, "MEMORY", [&] {
        std::vector<double> megabytes;
        for (double bytes : stats.heap_points) megabytes.push_back(bytes / 1'048'576.0);
        sparkline(kit, megabytes, "MB", 70.0f);
        fact_row(kit, builtin_icon_or_none("info"), "In use now", human_bytes(stats.live_heap));
        fact_row(kit, builtin_icon_or_none("alert"), "The most at once, this session", human_bytes(stats.peak_heap));
    });
    detail_section(kit, "THE GPU", [&] {
        const TexturesHeld held = textures_held();
        fact_row(kit, builtin_icon_or_none("image"), fmt::format("{} textures held", held.count), human_bytes(held.bytes));
        fact_row(kit, builtin_icon_or_none("list"), "Draw calls a frame, typically", std::to_string(stats.median_draw_calls));
        fact_row(kit, builtin_icon_or_none("arrow-up"), "Textures sent, the last minute", human_bytes(stats.texture_bytes));
    });
    detail_section(kit, "WHERE THE TIME GOES", [&] {
        if (stats.spans.empty()) fact_row(kit, builtin_icon_or_none("clock"), "Nothing timed yet", "");
        for (std::size_t i = 0; i < std::min<std::size_t>(stats.spans.size(), 12); ++i)
            fact_row(kit, builtin_icon_or_none("clock"), span_display_name(stats.spans[i].name), span_row_text(stats.spans[i]));
    });
    detail_section(kit, "PLUGINS' SCRIPTS", [&] {
        if (!plugins || plugins->scripts.empty()) {
            fact_row(kit, builtin_icon_or_none("plugin"), "No plugin's script is running", "");
            return;
        }
        for (const auto& [id, script] : plugins->scripts) {
            const std::string name = script_owner_name(*plugins, id);
            fact_row(kit, builtin_icon_or_none("plugin"), name, timing_summary(script.summary));
            for (const ScriptTiming& timing : script.timings)
                fact_row(kit, builtin_icon_or_none("clock"), script_timing_label(name, timing), script_timing_text(timing));
        }
    });
}

void perf_frames_view(const KitContext& kit, const PerfStats& stats) {
    detail_section(kit, "STARTING", [&] {
        for (const StartupStep& step : stats.startup)
            fact_row(kit, builtin_icon_or_none("clock"), capitalize_first(step.name), perf_time_text(step.ms));
    });
    detail_section(kit, "WHAT ASKED TO DRAW AGAIN, THE LAST 10 SECONDS", [&] {
        if (stats.draw_causes.empty()) fact_row(kit, builtin_icon_or_none("restore"), "Nothing: it's been idle", "");
        for (std::size_t i = 0; i < std::min<std::size_t>(stats.draw_causes.size(), 6); ++i) {
            const DrawCauseRow& cause = stats.draw_causes[i];
            fact_row(kit, builtin_icon_or_none("restore"), fmt::format("{}:{}", cause.file, cause.line),
                     fmt::format("in {} frames", cause.frames));
        }
    });
    detail_section(kit, "SLOWEST FRAMES", [&] {
        for (std::size_t i = 0; i < std::min<std::size_t>(stats.slowest.size(), 6); ++i)
            fact_row(kit, builtin_icon_or_none("alert"), "at " + fixed_decimals(stats.slowest[i].time, 1) + " s",
                     slowest_frame_text(stats.slowest[i]));
    });
}

}  // namespace tavrik
