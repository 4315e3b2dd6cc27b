#pragma once
// Log lines into one file per UTC day, tavrik.YYYY-MM-DD.log in a folder. The file changes
// at the first line after UTC midnight; when it is opened, older files whose names begin
// "tavrik" and end "log" are removed, oldest (by creation time) first, so that with the new
// one 7 remain. The time of each line is given, so tests can cross midnight.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrik {

inline constexpr std::size_t kLogFilesKept = 7;

class DailyLogFiles {
public:
    explicit DailyLogFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~DailyLogFiles();
    DailyLogFiles(const DailyLogFiles&) = delete;
    DailyLogFiles& operator=(const DailyLogFiles&) = delete;

    // Appends the line (a line feed is added); false when it couldn't be written.
    bool append(std::string_view line, std::chrono::system_clock::time_point at);
    void flush();

private:
    void open_day(const std::string& day);
    std::filesystem::path folder_;
    std::string day_;
    std::FILE* file_ = nullptr;
};

// "tavrik.2025-01-31.log" for any time on that UTC day.
std::string log_file_name(std::chrono::system_clock::time_point at);

}  // namespace tavrik
