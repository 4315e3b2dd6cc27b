#include "app/process/crash/crash_reports.h"

#include "core/markdown/unicode_text.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

}  // namespace

std::string describe_panic(std::optional<std::string_view> message, const std::optional<SourceLocation>& at) {
    std::string out = message ? std::string(*message) : "(no message)";
    if (at) out += " (at " + at->file + ":" + std::to_string(at->line) + ":" + std::to_string(at->column) + ")";
    return out;
}

std::optional<stdfs::path> list_crash_reports(const stdfs::path& config_home) {
    std::error_code ec;
    std::optional<stdfs::path> newest;
    stdfs::directory_iterator it(config_home / "crashes", ec);
    if (ec) return std::nullopt;
    for (; it != stdfs::directory_iterator(); it.increment(ec)) {
        if (ec) return std::nullopt;
        const stdfs::path& p = it->path();
        if (p.extension() != ".txt") continue;
        if (!newest || *newest < p) newest = p;
    }
    return newest;
}

std::optional<stdfs::path> unseen_crash_report(const stdfs::path& config_home) {
    std::optional<stdfs::path> newest = list_crash_reports(config_home);
    if (!newest) return std::nullopt;
    FsResult<std::string> seen = read_disk_file(config_home / "crashes" / "seen");
    std::string_view name = seen ? mdtext::trim_white(*seen) : std::string_view{};
    if (name == newest->filename().string()) return std::nullopt;
    return newest;
}

void mark_crash_seen(const stdfs::path& config_home) {
    std::optional<stdfs::path> newest = list_crash_reports(config_home);
    if (!newest) return;
    (void)atomic_write(config_home / "crashes" / "seen", newest->filename().string());
}

}  // namespace tavrik
