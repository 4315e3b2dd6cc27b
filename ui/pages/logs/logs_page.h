#pragma once
// The Logs page of the settings window: the recent log lines kept in memory, narrowed by
// source, severity and text, copied, and the detail of the log files chosen; in developer mode
// a Performance view with the frame statistics of the run.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "perf/stats.h"
#include "shared/log_record.h"
#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

inline constexpr std::size_t kLogLinesShown = 500;

enum class LogsView : std::uint8_t { Log = 0, Performance = 1 };

struct LogsPageState {
    LogsView view = LogsView::Log;
    std::size_t source = 0;  // 0 all sources, 1 tavrik, 2 onward the plugins of `log_sources`
    std::size_t show = 0;    // 0 all, 1 problems (errors and warnings), 2 errors
    std::string filter;
    std::optional<std::string> wanted_source;  // a plugin id asked for from outside
    std::optional<std::uint64_t> expanded;     // the serial of the one expanded line
    std::optional<PerfStats> stats;
    double stats_time = 0.0;
};

// "performance" opens the Performance view; anything else asks for that plugin's lines with
// every severity and no filter.
void logs_open_sub_view(LogsPageState& state, std::string_view sub);

// The distinct plugin ids of the records, by their bytes.
std::vector<std::string> log_sources(const std::deque<LogRecord>& records);
// The installed plugin's name for the id, else the id itself.
std::string log_source_name(std::span<const PluginLabel> plugins, std::string_view plugin);
// "" without fields, else " (name value, name value)".
std::string format_log_fields(const LogRecord& record);
// "{time} {level} {source}: {message}{fields}", the time local as "%Y-%m-%d %H:%M:%S".
std::string log_line_text(const LogRecord& record, std::span<const PluginLabel> plugins);

struct LogCounts {
    std::size_t all = 0, problems = 0, errors = 0;
    friend bool operator==(const LogCounts&, const LogCounts&) = default;
};
// Counts of the chosen source's records; the filter and the shown limit play no part.
LogCounts log_counts(const std::deque<LogRecord>& records, std::size_t source, std::span<const std::string> sources);
// The newest `kLogLinesShown` records that match the severity, the source and the filter
// (trimmed, lower-cased, found in the lower-cased message or a field's value), oldest first.
std::vector<LogRecord> collect_log_lines(const std::deque<LogRecord>& records, std::size_t show, std::size_t source,
                                         std::span<const std::string> sources, std::string_view filter);

// One frame of the page: the view switch in developer mode, then the Log or Performance view.
void logs_page_view(LogsPageState& state, const RecentLog& log, bool developer, PageContext& context);

class LogsPage final : public SettingsPage {
public:
    // `developer`: developer mode was on during the run, which names the page for performance too.
    explicit LogsPage(bool developer, const RecentLog& log = recent_log()) : developer_(developer), log_(log) {}
    std::string id() const override { return "logs"; }
    std::string title() const override { return developer_ ? "Logs & performance" : "Logs"; }
    Icon icon() const override;
    void ui(PageContext& context) override;
    void open_sub(std::string_view sub) override;

    LogsPageState state;

private:
    bool developer_ = false;
    const RecentLog& log_;
};

std::unique_ptr<SettingsPage> make_logs_page(bool developer);

}  // namespace tavrik
