#pragma once
// Starts logging once per window process: daily files by UTC date in the given folder (7
// kept), written by a background thread; standard error too when TAVRIK_LOG is present (its
// value is not read); always the store of recent records. Without a folder, or when it can't
// be made, no files are written and nothing is reported.

#include <filesystem>
#include <memory>
#include <optional>

namespace tavrik {

class BackgroundLogWriter;

// Keeps the file writer; dropping it writes out what the writer still holds.
class LoggingGuard {
public:
    LoggingGuard() = default;
    explicit LoggingGuard(std::shared_ptr<BackgroundLogWriter> writer) : writer_(std::move(writer)) {}
    LoggingGuard(LoggingGuard&&) noexcept = default;
    LoggingGuard& operator=(LoggingGuard&&) = delete;
    ~LoggingGuard();

private:
    std::shared_ptr<BackgroundLogWriter> writer_;
};

LoggingGuard init_logging(const std::optional<std::filesystem::path>& folder);

}  // namespace tavrik
