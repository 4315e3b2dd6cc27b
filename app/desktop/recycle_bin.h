#pragma once
// The system recycle bin ("Trash"): the freedesktop trash through GIO on Linux, and a fake
// that records what it was given.

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "shared/result.h"

namespace tavrik {

class RecycleBin {
public:
    virtual ~RecycleBin() = default;
    // Moves the file or folder to the recycle bin; the error's text otherwise.
    virtual Result<void> trash(const std::filesystem::path& path) = 0;
};

// The desktop's trash ($XDG_DATA_HOME/Trash, or the mount's own trash folder).
std::shared_ptr<RecycleBin> system_recycle_bin();

// Records every path and removes nothing; `fail` makes every call fail with that text.
class RecordingRecycleBin final : public RecycleBin {
public:
    Result<void> trash(const std::filesystem::path& path) override {
        std::lock_guard guard(lock_);
        paths_.push_back(path);
        if (!fail.empty()) return make_error(fail);
        return {};
    }
    std::vector<std::filesystem::path> paths() const {
        std::lock_guard guard(lock_);
        return paths_;
    }
    std::string fail;

private:
    mutable std::mutex lock_;
    std::vector<std::filesystem::path> paths_;
};

}  // namespace tavrik
