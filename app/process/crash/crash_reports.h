#pragma once
// Crash reports in the configuration home's "crashes" folder: crash-YYYY-mm-dd-HHMMSS.txt
// (local time, so names sort by time) and "seen", the file name of the newest report the
// user has been shown.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

struct SourceLocation {
    std::string file;
    std::uint32_t line = 0;
    std::uint32_t column = 0;
};

// The message, or "(no message)", then " (at file:line:column)" when the place is known.
std::string describe_panic(std::optional<std::string_view> message, const std::optional<SourceLocation>& at);

// The report whose path sorts last among the .txt files in "crashes"; none without one.
std::optional<std::filesystem::path> list_crash_reports(const std::filesystem::path& config_home);
// The newest report unless "seen" (trimmed) names it.
std::optional<std::filesystem::path> unseen_crash_report(const std::filesystem::path& config_home);
// Writes the newest report's name into "seen"; a write error is ignored.
void mark_crash_seen(const std::filesystem::path& config_home);

}  // namespace tavrik
