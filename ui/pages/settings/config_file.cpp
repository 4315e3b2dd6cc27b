#include "ui/pages/settings/config_file.h"

#include <spdlog/spdlog.h>

#include <ctime>
#include <mutex>
#include <utility>

#include "shared/utf8.h"

namespace tavrik {
namespace {

std::mutex notices_lock;
std::vector<std::string> notices;

std::optional<std::string> noted(std::optional<std::string> notice) {
    if (notice) {
        std::lock_guard guard(notices_lock);
        notices.push_back(*notice);
    }
    return notice;
}

}  // namespace

std::vector<std::string> take_config_file_notices() {
    std::lock_guard guard(notices_lock);
    return std::exchange(notices, {});
}

void add_config_file_notice(std::string notice) { (void)noted(std::move(notice)); }

ConfigFileRead read_config_file(Fs& home, std::string_view file_name, std::string_view what,
                                std::chrono::system_clock::time_point now) {
    ConfigFileRead out;
    const std::string path = (home.root() / std::string(file_name)).string();
    FsResult<std::string> read = home.read(file_name);
    if (read.ok() && is_utf8(*read)) {
        out.text = std::move(*read);
        return out;
    }
    if (!read.ok() && read.kind() == FsErrorKind::not_found) return out;

    const std::string kept_as = "Your " + std::string(what) + " file " + path +
                                " couldn't be read, so tavrik started without it. It is left as it is, and "
                                "what changes now isn't saved to it.";
    if (!read.ok()) {
        spdlog::warn("The {} file {} couldn't be read ({}); it won't be written this run", what, path, read.error());
        out.writable = false;
        out.notice = noted(kept_as);
        return out;
    }
    // Not text: keep the bytes under a name of their own before anything writes here.
    std::optional<std::string> aside = move_damaged_aside(home, file_name, what, now);
    if (!aside) {
        out.writable = false;
        out.notice = noted(kept_as);
        return out;
    }
    const std::string aside_path = (home.root() / *aside).string();
    out.notice = noted("Your " + std::string(what) + " file couldn't be read, so tavrik started without it. The "
                       "old file is kept as " + aside_path + ".");
    return out;
}

}  // namespace tavrik
