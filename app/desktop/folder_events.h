#pragma once
// The system's folder change notifications (inotify). One thread per watch reads the events and
// hands each to the handler on that thread; dropping the watch wakes the thread through an
// eventfd and joins it, so the handler is never called after the destructor returns.
//
// A recursive watch walks the folder once at the start, on its own thread, and watches every
// subfolder that appears later (its contents are walked as it arrives). Links are not followed,
// and the root's own `skip` subfolder (the vault's state folder) is never watched. Opening and
// reading files is not reported. When the system drops events (its queue overflowed) the
// handler gets an error: anything may have changed.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"

namespace tavrik {

struct FolderEvent {
    std::filesystem::path path;  // the entry that changed, under the watched folder; empty with an error
    std::optional<std::string> error;
};

using FolderEventHandler = std::function<void(const FolderEvent&)>;

class FolderEvents {
public:
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    struct Impl;
    explicit FolderEvents(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

struct FolderWatchOptions {
    bool recursive = true;
    std::string skip;  // a subfolder of the root left unwatched (empty: none)
};

// Starts watching `folder`; the system's error when it can't (a missing folder, no inotify).
Result<std::unique_ptr<FolderEvents>> watch_folder(const std::filesystem::path& folder, FolderWatchOptions options,
                                                   FolderEventHandler handler);

}  // namespace tavrik
