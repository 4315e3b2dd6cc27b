#include "fs/fs.h"

namespace tavrik {

std::uint64_t unix_nanos(FsTime time) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

FsResult<void> Fs::rename_new(std::string_view from, std::string_view) {
    return fs_other("can't move " + std::string(from) + " without the risk of replacing what is at its new place");
}

}  // namespace tavrik
