#include "app/desktop/folder_events.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <unordered_map>

namespace tavrik {
namespace {

constexpr std::uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                      IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR;

std::string errno_text(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

struct FolderEvents::Impl {
    std::filesystem::path root;
    FolderWatchOptions options;
    FolderEventHandler handler;
    int inotify = -1;
    int stop = -1;
    std::unordered_map<int, std::filesystem::path> folders;  // watch descriptor -> folder
    std::thread thread;

    ~Impl() {
        if (inotify >= 0) ::close(inotify);
        if (stop >= 0) ::close(stop);
    }

    bool skipped(const std::filesystem::path& folder) const {
        return !options.skip.empty() && folder.parent_path() == root && folder.filename() == options.skip;
    }

    // Adds a watch on one folder; false when the system refused it.
    bool add(const std::filesystem::path& folder) {
        int wd = ::inotify_add_watch(inotify, folder.c_str(), kFolderMask);
        if (wd < 0) return false;
        folders[wd] = folder;
        return true;
    }

    // Watches every subfolder below `folder` (not following links). Folders that vanish while
    // they are walked are passed over: their removal is an event of its own.
    void add_below(const std::filesystem::path& folder) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                         ec);
        for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code kind_error;
            if (!it->is_directory(kind_error) || it->is_symlink(kind_error)) continue;
            if (skipped(it->path())) {
                it.disable_recursion_pending();
                continue;
            }
            add(it->path());
        }
    }

    void deliver(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW) {
            handler(FolderEvent{{}, std::string("the system dropped folder events")});
            return;
        }
        auto folder = folders.find(event.wd);
        if (folder == folders.end()) return;
        if (event.mask & IN_IGNORED) {
            folders.erase(folder);
            return;
        }
        std::filesystem::path path = event.len > 0 ? folder->second / event.name : folder->second;
        if (options.recursive && (event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && !skipped(path)) {
            if (add(path)) add_below(path);
        }
        handler(FolderEvent{std::move(path), std::nullopt});
    }

    void run() {
        pthread_setname_np(pthread_self(), "tavrik watch");
        alignas(inotify_event) char buffer[16 * 1024];
        pollfd fds[2] = {{stop, POLLIN, 0}, {inotify, POLLIN, 0}};
        for (;;) {
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                handler(FolderEvent{{}, errno_text("couldn't wait for folder events")});
                return;
            }
            if (fds[0].revents) return;
            if (!(fds[1].revents & POLLIN)) continue;
            for (;;) {
                ssize_t n = ::read(inotify, buffer, sizeof buffer);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    if (errno != EAGAIN) handler(FolderEvent{{}, errno_text("couldn't read folder events")});
                    break;
                }
                for (ssize_t at = 0; at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    deliver(*event);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
    }
};

FolderEvents::FolderEvents(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FolderEvents::~FolderEvents() {
    if (!impl_) return;
    const std::uint64_t one = 1;
    if (impl_->thread.joinable()) {
        (void)!::write(impl_->stop, &one, sizeof one);
        impl_->thread.join();
    }
}

Result<std::unique_ptr<FolderEvents>> watch_folder(const std::filesystem::path& folder, FolderWatchOptions options,
                                                   FolderEventHandler handler) {
    auto impl = std::make_unique<FolderEvents::Impl>();
    impl->root = folder;
    impl->options = std::move(options);
    impl->handler = std::move(handler);
    impl->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (impl->inotify < 0) return make_error(errno_text("couldn't start watching folders"));
    impl->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl->stop < 0) return make_error(errno_text("couldn't start watching folders"));
    if (!impl->add(folder)) return make_error(errno_text("couldn't watch " + folder.string()));
    try {
        // The walk that watches every subfolder reads the whole vault: it runs on the watching
        // thread, not the caller's (the UI's, which is drawing its first frame).
        impl->thread = std::thread([raw = impl.get()] {
            if (raw->options.recursive) raw->add_below(raw->root);
            raw->run();
        });
    } catch (const std::system_error& e) {
        return make_error(std::string("couldn't start the watching thread: ") + e.what());
    }
    return std::make_unique<FolderEvents>(std::move(impl));
}

}  // namespace tavrik
