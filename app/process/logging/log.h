#pragma once
// Log events: a level, a target ("tavrik_app::app", "tavrik::plugins", ...), a message and
// named fields. Every event that passes the one process-wide threshold reaches the outputs
// init_logging set up (daily files, standard error under TAVRIK_LOG) and the store of recent
// records. Other libraries log through spdlog's default logger; those events arrive here too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/log_record.h"

namespace tavrik {

// The target of the app's own events.
inline constexpr std::string_view kAppLogTarget = "tavrik_app::app";

// Codes 0 to 4, most severe first.
enum class LogLevel : std::uint8_t { Error = 0, Warn = 1, Info = 2, Debug = 3, Trace = 4 };

void log_at(LogLevel level, std::string_view target, std::string_view message);
// With fields; "message" and "plugin" among them fill the record's own.
void log_event(LogLevel level, std::string_view target, const std::vector<LogField>& fields);
bool log_enabled(LogLevel level);
// The threshold: events less severe are dropped. Info until set; trace never passes.
void set_log_level(LogLevel level);
// From the log_detail setting (0 errors, 1 warnings, 2 info, 3 debug).
LogLevel log_level_of_detail(int detail);

// A plugin script's log line: target "tavrik::plugins", the text cut to its first 2,000
// characters, the plugin's id as the field "plugin". Codes above 3 are trace.
void log_plugin_message(std::string_view plugin, int level_code, std::string_view message);

// Events logged before logging starts are kept and written when it starts.
void flush_early_log();

// The line form of files and standard error.
std::string log_line(const LogRecord& record);

}  // namespace tavrik
