#include "core/vault/damaged_file.h"

#include <spdlog/spdlog.h>

#include <ctime>

namespace tavrik {

std::string damaged_name(std::string_view file_name, std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(file_name) + ".damaged-" + stamp;
}

std::optional<std::string> move_damaged_aside(Fs& fs, std::string_view path, std::string_view what,
                                              std::chrono::system_clock::time_point now) {
    std::string aside = damaged_name(path, now);
    for (int n = 2; fs.exists(aside) && n < 100; ++n) aside = damaged_name(path, now) + "-" + std::to_string(n);
    FsResult<void> moved = fs.exists(aside) ? FsResult<void>(fs_other("every name for it is taken"))
                                            : fs.rename(path, aside);
    if (!moved.ok()) {
        spdlog::warn("The damaged {} file {} couldn't be moved aside: {}", what,
                     (fs.root() / std::string(path)).string(), moved.error());
        return std::nullopt;
    }
    spdlog::warn("The damaged {} file {} was moved to {}", what, (fs.root() / std::string(path)).string(),
                 (fs.root() / aside).string());
    return aside;
}

}  // namespace tavrik
