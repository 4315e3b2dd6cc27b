#include "app/process/logging/daily_log_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

// Creation time where the file system keeps one, else the change time.
std::int64_t created_ns(const stdfs::path& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_CTIME, &sx) != 0) return 0;
    const statx_timestamp& t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

void prune(const stdfs::path& folder, const stdfs::path& opening) {
    std::error_code ec;
    std::vector<std::pair<std::int64_t, stdfs::path>> files;
    stdfs::directory_iterator it(folder, ec);
    if (ec) {
        std::fprintf(stderr, "Error reading the log directory/files: %s\n", ec.message().c_str());
        return;
    }
    for (; it != stdfs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (!name.starts_with("tavrik") || !name.ends_with("log") || it->path() == opening) continue;
        files.emplace_back(created_ns(it->path()), it->path());
    }
    std::sort(files.begin(), files.end());
    const std::size_t keep = kLogFilesKept - 1;  // the file being opened is the seventh
    for (std::size_t i = 0; i + keep < files.size(); ++i) {
        stdfs::remove(files[i].second, ec);
        if (ec) {
            std::fprintf(stderr, "Failed to remove old log file %s: %s\n", files[i].second.c_str(), ec.message().c_str());
        }
    }
}

}  // namespace

std::string log_file_name(std::chrono::system_clock::time_point at) {
    std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
    return std::string("tavrik.") + date + ".log";
}

DailyLogFiles::~DailyLogFiles() {
    if (file_) std::fclose(file_);
}

void DailyLogFiles::open_day(const std::string& name) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    day_ = name;
    const stdfs::path path = folder_ / name;
    prune(folder_, path);
    file_ = std::fopen(path.c_str(), "ae");
}

bool DailyLogFiles::append(std::string_view line, std::chrono::system_clock::time_point at) {
    std::string name = log_file_name(at);
    if (name != day_) open_day(name);
    if (!file_) return false;
    bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size() && std::fputc('\n', file_) != EOF;
    return ok;
}

void DailyLogFiles::flush() {
    if (file_) std::fflush(file_);
}

}  // namespace tavrik
