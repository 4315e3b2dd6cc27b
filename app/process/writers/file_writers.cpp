#include "app/process/writers/file_writers.h"

#include <chrono>
#include <thread>

#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/vault/text_file.h"
#include "fs/disk_fs.h"

namespace tavrik {
void PathWriters::submit(std::string key, Job job) {
    {
        std::lock_guard guard(lock_);
        auto it = running_.find(key);
        if (it != running_.end()) {
            it->second = std::move(job);
            return;
        }
        running_.emplace(key, std::nullopt);
    }
    std::shared_ptr<PathWriters> self = shared_from_this();
    try {
        std::thread([self, key, job = std::move(job)]() mutable { self->drain(std::move(key), std::move(job)); })
            .detach();
    } catch (const std::system_error&) {
        drain(std::move(key), std::move(job));
    }
}

void PathWriters::drain(std::string key, Job job) {
    for (;;) {
        job();
        std::lock_guard guard(lock_);
        auto it = running_.find(key);
        if (it == running_.end() || !it->second) {
            if (it != running_.end()) running_.erase(it);
            idle_.notify_all();
            return;
        }
        job = std::move(*it->second);
        it->second.reset();
    }
}

void PathWriters::wait_idle() {
    std::unique_lock guard(lock_);
    idle_.wait(guard, [&] { return running_.empty(); });
}

bool PathWriters::wait_key(const std::string& key, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock guard(lock_);
    return idle_.wait_until(guard, deadline, [&] { return !running_.contains(key); });
}

void spawn_note_writer(PathWriters& writers, NoteWrite write) {
    std::string key = "note:" + write.fs->root().string() + "/" + write.path;
    auto shared = std::make_shared<NoteWrite>(std::move(write));
    writers.submit(std::move(key), [shared] {
        NoteWrite& w = *shared;
        NoteWriteResult result{w.tab, std::string(), w.edit_version};
        FsResult<void> written = write_vault_file(*w.fs, w.path, w.text);
        if (!written) {
            result.outcome = written.error();
        } else {
            FileStamp stamp;
            if (FsResult<FsMeta> meta = w.fs->metadata(w.path)) {
                stamp.size = meta->len;
                if (meta->modified) stamp.modified_ns = unix_nanos(*meta->modified);
            }
            result.outcome = stamp;
            if (w.history_device) {
                HistoryStore store = HistoryStore::open(w.fs, *w.history_device);
                (void)store.save_version(w.path, w.text, unix_now(), false);
            }
        }
        w.results.send(std::move(result));
        if (w.repaint) w.repaint();
    });
}

void spawn_undo_writer(PathWriters& writers, std::shared_ptr<Fs> fs, std::string path, std::string bytes) {
    std::string key = "undo:" + fs->root().string() + "/" + path;
    writers.submit(std::move(key), [fs = std::move(fs), path = std::move(path), bytes = std::move(bytes)] {
        (void)fs->write(path, bytes);
    });
}

void spawn_index_file_writer(PathWriters& writers, std::filesystem::path path, std::string bytes) {
    std::string key = "file:" + path.string();
    writers.submit(std::move(key), [path = std::move(path), bytes = std::move(bytes)] {
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        (void)write_file_atomic(path, bytes);
    });
}

void spawn_vault_index_writer(PathWriters& writers, std::shared_ptr<Fs> fs, std::string path, std::string bytes) {
    std::string key = "vault:" + fs->root().string() + "/" + path;
    writers.submit(std::move(key), [fs = std::move(fs), path = std::move(path), bytes = std::move(bytes)] {
        (void)write_vault_file(*fs, path, bytes);
    });
}

}  // namespace tavrik
