#pragma once
// What the tests reach inside the in-memory tree: a fault halfway through a write, and files
// whose content is not on this computer (a cloud folder's placeholders).

#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fs/mem_fs.h"

namespace tavrik {

struct MemFsTestAccess {
    // Runs a write that faults halfway, as a programming error would.
    static FsResult<void> fault_inside_write(MemFs& fs) {
        return fs.with_write([](MemFs::State& s) -> FsResult<void> {
            s.files["half"] = "written";
            throw std::runtime_error("fault");
        });
    }

    // Marks whether the file's content is present locally; in memory it always is otherwise.
    static void set_offline(MemFs& fs, std::string_view path, bool offline) {
        std::unique_lock guard(fs.lock_);
        if (offline) fs.state_.offline.emplace(path);
        else fs.state_.offline.erase(std::string(path));
    }
};

}  // namespace tavrik
