#pragma once
// Starts logging: into "tavrik.YYYY-MM-DD.log" (UTC date) in the given folder, else to standard
// error. This first body writes one file per start; the logging issue brings daily rolling,
// the TAVRIK_LOG filter and the store of recent records.

#include <filesystem>
#include <optional>

namespace tavrik {

class LoggingGuard {
public:
    LoggingGuard() = default;
    LoggingGuard(LoggingGuard&& other) noexcept : active_(other.active_) { other.active_ = false; }
    LoggingGuard& operator=(LoggingGuard&&) = delete;
    ~LoggingGuard();

private:
    friend LoggingGuard init_logging(const std::optional<std::filesystem::path>&);
    bool active_ = false;
};

// Never fails: a folder that cannot be made or written leaves logging on standard error.
LoggingGuard init_logging(const std::optional<std::filesystem::path>& folder);

}  // namespace tavrik
