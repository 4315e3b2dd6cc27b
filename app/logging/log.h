#pragma once
// Log events with a target ("tavrik_app", "tavrik_app::app", "tavrik::notices", ...). The
// logging library stays behind this header.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrik {

enum class LogLevel : std::uint8_t { Error, Warn, Info, Debug };

void log_at(LogLevel level, std::string_view target, std::string_view message);
bool log_enabled(LogLevel level);
// The threshold: events above it are dropped. Info until set.
void set_log_level(LogLevel level);
// Events logged before logging starts are kept and written when it starts.
void flush_early_log();

// Tests: the events logged since the last call, as "LEVEL target: message" lines.
void capture_log_for_tests(bool on);
std::string take_captured_log();

}  // namespace tavrik
