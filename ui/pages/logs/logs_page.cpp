#include "ui/pages/logs/logs_page.h"

#include <algorithm>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "core/markdown/date_time_format.h"
#include "core/markdown/unicode_text.h"
#include "perf/report_text.h"
#include "shared/text_case.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/pages/logs/perf_views.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/code_view.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/placed_panels.h"
#include "ui/kit/widgets/setting_rows.h"
#include "ui/kit/widgets/text_input.h"

namespace tavrik {
namespace {

std::string_view level_name(std::uint8_t level) {
    switch (level) {
    case 0: return "error";
    case 1: return "warning";
    case 2: return "info";
    case 3: return "debug";
    default: return "trace";
    }
}

bool source_matches(const LogRecord& r, std::size_t source, std::span<const std::string> sources) {
    if (source == 0) return true;
    if (source == 1) return !r.plugin;
    return r.plugin && source - 2 < sources.size() && *r.plugin == sources[source - 2];
}

bool severity_matches(const LogRecord& r, std::size_t show) {
    if (show == 1) return r.level <= 1;
    if (show == 2) return r.level == 0;
    return true;
}

// Whether the text lower-cased holds `lowered`. ASCII text (most log lines) is compared byte
// by byte without making a lower-cased copy; other text goes through the full lower case.
bool holds_lowered(std::string_view text, std::string_view lowered) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return lower_text(text).find(lowered) != std::string::npos;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), lowered.begin(), lowered.end(),
                       [&](char a, char b) { return fold(a) == b; }) != text.end();
}

// The filter already trimmed and lower-cased.
bool text_matches(const LogRecord& r, std::string_view filter) {
    if (filter.empty()) return true;
    if (holds_lowered(r.message, filter)) return true;
    return std::any_of(r.fields.begin(), r.fields.end(),
                       [&](const auto& field) { return holds_lowered(field.second, filter); });
}

std::string source_of(const LogRecord& r, std::span<const PluginLabel> plugins) {
    return r.plugin ? log_source_name(plugins, *r.plugin) : std::string("tavrik");
}

}  // namespace

void logs_open_sub_view(LogsPageState& state, std::string_view sub) {
    if (sub == "performance") {
        state.view = LogsView::Performance;
        return;
    }
    state.wanted_source = std::string(sub);
    state.show = 0;
    state.filter.clear();
}

std::vector<std::string> log_sources(const std::deque<LogRecord>& records) {
    std::vector<std::string> out;
    for (const LogRecord& r : records)
        if (r.plugin) out.push_back(*r.plugin);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string log_source_name(std::span<const PluginLabel> plugins, std::string_view plugin) {
    for (const PluginLabel& p : plugins)
        if (p.id == plugin) return p.name;
    return std::string(plugin);
}

std::string format_log_fields(const LogRecord& record) {
    if (record.fields.empty()) return {};
    std::string out = " (";
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        if (i > 0) out += ", ";
        out += record.fields[i].first + " " + record.fields[i].second;
    }
    return out + ")";
}

std::string log_line_text(const LogRecord& record, std::span<const PluginLabel> plugins) {
    return fmt::format("{} {} {}: {}{}", format_date_time(record.time, "%Y-%m-%d %H:%M:%S"), level_name(record.level),
                       source_of(record, plugins), record.message, format_log_fields(record));
}

LogCounts log_counts(const std::deque<LogRecord>& records, std::size_t source, std::span<const std::string> sources) {
    LogCounts counts;
    for (const LogRecord& r : records) {
        if (!source_matches(r, source, sources)) continue;
        ++counts.all;
        if (r.level <= 1) ++counts.problems;
        if (r.level == 0) ++counts.errors;
    }
    return counts;
}

std::vector<LogRecord> collect_log_lines(const std::deque<LogRecord>& records, std::size_t show, std::size_t source,
                                         std::span<const std::string> sources, std::string_view filter) {
    const std::string wanted = lower_text(mdtext::trim_white(filter));
    std::vector<LogRecord> out;
    for (auto it = records.rbegin(); it != records.rend() && out.size() < kLogLinesShown; ++it) {
        if (severity_matches(*it, show) && source_matches(*it, source, sources) && text_matches(*it, wanted))
            out.push_back(*it);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

Icon LogsPage::icon() const { return builtin_icon_or_none("list"); }

void LogsPage::open_sub(std::string_view sub) { logs_open_sub_view(state, sub); }

namespace {

void log_view(LogsPageState& state, const RecentLog& log, PageContext& context) {
    const KitContext kit = context.kit();
    const Theme& t = kit.theme;
    gui().request_repaint_after(1.0);

    // What is read under the store's lock: the sources, the counts and the shown lines (copies).
    std::vector<std::string> sources;
    LogCounts counts;
    std::vector<LogRecord> lines;
    const std::string filter = state.filter;
    log.read([&](const std::deque<LogRecord>& records) {
        sources = log_sources(records);
        if (state.wanted_source) {
            const auto at = std::find(sources.begin(), sources.end(), *state.wanted_source);
            if (at != sources.end()) state.source = static_cast<std::size_t>(at - sources.begin()) + 2;
            state.wanted_source.reset();
        }
        state.source = std::min(state.source, sources.size() + 1);
        counts = log_counts(records, state.source, sources);
        lines = collect_log_lines(records, state.show, state.source, sources, filter);
    });

    text_input({.icon = builtin_icon_or_none("search"), .kit = kit, .id = make_id("logs-search"), .buffer = state.filter,
                .placeholder = "Filter lines", .height = 30.0f, .clear = true});
    const float w = available_width();
    allocate_rect(w, 6.0f);

    const ImRect row = allocate_rect(w, 30.0f);
    std::vector<std::string> source_names = {"All sources", "tavrik"};
    for (const std::string& id : sources) source_names.push_back(log_source_name(context.plugins, id));
    const float source_w = (w - 36.0f) / 3.0f;
    if (auto picked = dropdown(kit, ImRect(row.Min.x, row.Min.y, row.Min.x + source_w, row.Max.y),
                               make_id("logs-source"), source_names, state.source))
        state.source = *picked;
    const std::vector<std::string> shows = {fmt::format("All {}", counts.all), fmt::format("Problems {}", counts.problems),
                                            fmt::format("Errors {}", counts.errors)};
    if (auto picked = segmented_choice(kit, ImRect(row.Min.x + source_w + 6.0f, row.Min.y, row.Max.x - 36.0f, row.Max.y),
                                       make_id("logs-show"), shows, state.show))
        state.show = *picked;
    const Response copy = icon_button(t, ImRect(row.Max.x - 30.0f, row.Min.y, row.Max.x, row.Max.y),
                                      make_id("logs-copy"), builtin_icon_or_none("copy"));
    show_tooltip(kit, copy, "Copy the lines shown");
    if (copy.clicked && !lines.empty()) {
        std::string text;
        for (const LogRecord& r : lines) {
            if (!text.empty()) text += '\n';
            text += log_line_text(r, context.plugins);
        }
        context.push(settings_action::Copy{std::move(text)});
    }
    allocate_rect(w, 6.0f);

    const float visible = ImGui::GetCurrentWindow() ? ImGui::GetCurrentWindow()->InnerRect.GetHeight() : 600.0f;
    const ImRect list = allocate_rect(w, std::max(visible - 330.0f, 240.0f));
    paint_panel(kit, list);
    const ImRect inside(list.Min.x + 6.0f, list.Min.y + 6.0f, list.Max.x - 6.0f, list.Max.y - 6.0f);
    if (lines.empty()) {
        const bool nothing = state.source == 0 && state.show == 0 && mdtext::trim_white(state.filter).empty();
        GalleyPtr text = face_text(kit, nothing ? "Nothing recorded yet." : "No lines match.", 13.0f, 450.0f,
                                   t.text_faint, inside.GetWidth() - 8.0f);
        draw_text(region_painter(), text, {list.Min.x + 10.0f, list.Min.y + 10.0f}, t.text_faint);
    } else {
        float column = 0.0f;
        if (state.source == 0) {
            for (const LogRecord& r : lines)
                column = std::max(column, text_width(kit, source_of(r, context.plugins), 11.5f, 500.0f));
            column += 16.0f;
        }
        scroll_panel(inside, make_id("logs-list"), 2.0f, [&] {
            for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
                const LogRecord& r = *it;
                LogLineView view;
                view.time = format_date_time(r.time, "%H:%M:%S");
                view.message = r.message;
                view.fields = r.fields;
                view.detail = fmt::format("{} \u00b7 {}", format_date_time(r.time, "%Y-%m-%d %H:%M:%S"), r.target);
                if (state.source == 0) {
                    view.tag = source_of(r, context.plugins);
                    view.tag_width = column;
                }
                view.level = std::min<std::uint8_t>(r.level, 3);
                const bool expanded = state.expanded == r.serial;
                ImGui::PushID(static_cast<int>(r.serial));
                const auto [response, copied] = log_line(kit, view, expanded);
                ImGui::PopID();
                if (copied) {
                    context.push(settings_action::Copy{log_line_text(r, context.plugins)});
                } else if (response.clicked) {
                    state.expanded = expanded ? std::nullopt : std::optional<std::uint64_t>(r.serial);
                }
            }
        });
    }

    allocate_rect(w, 16.0f);
    section_title(kit, "LOG FILES", 0.0f);
    const ImRect control = setting_row(kit, builtin_icon_or_none("info"), "Keep in the log",
                                       "How much goes in the log files and the list above. Debug is for chasing a "
                                       "problem.",
                                       320.0f);
    const std::vector<std::string> details = {"Errors", "Warnings", "Info", "Debug"};
    const float cy = control.GetCenter().y;
    if (auto picked = segmented_choice(kit, ImRect(control.Min.x, cy - 15.0f, control.Max.x, cy + 15.0f),
                                       make_id("logs-detail"), details,
                                       static_cast<std::size_t>(context.settings.log_detail));
        picked && *picked != static_cast<std::size_t>(context.settings.log_detail)) {
        context.settings.log_detail = static_cast<LogDetail>(*picked);
        context.push(settings_action::Changed{});
    }
    if (button_row(kit, builtin_icon_or_none("folder-open"), "Logs folder",
                   "A file a day, named for its date; the last seven are kept. Nothing from your notes, clipboard or "
                   "accounts is written in them.",
                   "Open"))
        context.push(settings_action::OpenLogsFolder{});
}

void performance_view(LogsPageState& state, PageContext& context) {
    const KitContext kit = context.kit();
    GuiContext& g = gui();
    g.request_repaint_after(0.5);
    if (!state.stats || g.time() - state.stats_time >= 0.5) {
        state.stats = perf_stats(g.time());
        state.stats_time = g.time();
    }
    if (!state.stats) return;
    const PerfStats& s = *state.stats;
    section_title(kit, fmt::format("THIS SESSION, {} FRAMES", s.frames), 0.0f);
    const std::vector<StatTile> tiles = {
        {perf_time_text(s.median_ms), "a frame, typically"},
        {perf_time_text(s.p95_ms), "95 in 100 take less"},
        {perf_time_text(s.median_drawn), "drawn in full"},
        {std::to_string(s.median_allocations), "allocations a frame"},
        {fixed_decimals(s.fps, 1), "frames a second, lately"},
    };
    stat_tiles(kit, tiles);

    // The overview and the frames view side by side when there is room for two 300-point columns.
    std::vector<double> frame_ms;
    for (const FramePoint& p : s.frame_points) frame_ms.push_back(p.ms);
    two_columns(20.0f, 300.0f, [&] { perf_page(kit, frame_ms, s, context.plugin_facts); },
                [&] { perf_frames_view(kit, s); });
}

}  // namespace

void logs_page_view(LogsPageState& state, const RecentLog& log, bool developer, PageContext& context) {
    const KitContext kit = context.kit();
    if (developer || context.dev_run) {
        const float w = std::min(available_width(), 280.0f);
        const std::vector<std::string> views = {"Log", "Performance"};
        if (auto picked = segmented_choice(kit, allocate_rect(w, 30.0f), make_id("logs-view"), views,
                                           static_cast<std::size_t>(state.view)))
            state.view = static_cast<LogsView>(*picked);
        allocate_rect(w, 12.0f);
        if (state.view == LogsView::Performance) {
            performance_view(state, context);
            return;
        }
    }
    log_view(state, log, context);
}

void LogsPage::ui(PageContext& context) { logs_page_view(state, log_, developer_, context); }

std::unique_ptr<SettingsPage> make_logs_page(bool developer) { return std::make_unique<LogsPage>(developer); }

}  // namespace tavrik
