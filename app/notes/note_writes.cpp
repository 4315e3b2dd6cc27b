#include "app/notes/note_writes.h"

#include <chrono>

#include "app/documents/document_files.h"
#include "app/record/app.h"
#include "core/history/history_store.h"
#include "core/vault/text_file.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

std::uint64_t unix_seconds_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

void run_note_write(NoteWriteJob& job) {
    WriteResult result{job.path, job.serial, std::string()};
    FsResult<void> written = [&]() -> FsResult<void> {
        if (job.fs && job.vault_path) return write_vault_file(*job.fs, *job.vault_path, job.text);
        std::error_code ec;
        if (job.path.has_parent_path()) std::filesystem::create_directories(job.path.parent_path(), ec);
        return write_file_atomic(job.path, job.text);
    }();
    if (!written) {
        result.outcome = written.error();
    } else {
        std::optional<FileStamp> stamp;
        if (job.fs && job.vault_path) {
            if (FsResult<FsMeta> meta = job.fs->metadata(*job.vault_path)) stamp = stamp_of(*meta);
        } else {
            stamp = disk_stamp_of(job.path);
        }
        result.outcome = stamp;
        if (job.fs && job.vault_path && job.history_device) {
            HistoryStore store = HistoryStore::open(job.fs, *job.history_device);
            (void)store.save_version(*job.vault_path, job.text, unix_seconds_now(), false);
        }
    }
    (void)job.results.send(std::move(result));
    if (job.repaint) job.repaint();
}

std::string stem_or_name(const std::filesystem::path& path) { return file_stem_text(path); }

}  // namespace

std::string note_write_key(const std::filesystem::path& path) { return "note:" + path.lexically_normal().string(); }

void queue_note_write(PathWriters& writers, NoteWriteJob job) {
    std::string key = note_write_key(job.path);
    auto shared = std::make_shared<NoteWriteJob>(std::move(job));
    writers.submit(std::move(key), [shared] { run_note_write(*shared); });
}

Sender<WriteResult> write_results_sender(App& app) {
    if (!app.write_results) {
        auto [tx, rx] = make_channel<WriteResult>();
        app.write_results_sender = std::move(tx);
        app.write_results = std::move(rx);
    }
    return *app.write_results_sender;
}

void take_write_results(App& app, double now) {
    if (!app.write_results) return;
    for (;;) {
        Received<WriteResult> got = app.write_results->try_recv();
        if (!got.has_value() || !got.value) return;
        WriteResult& result = *got.value;
        auto entry = app.writes_in_flight.find(result.path);
        if (entry == app.writes_in_flight.end() || entry->second.first != result.serial) continue;
        const std::uint64_t version = entry->second.second;
        app.writes_in_flight.erase(entry);
        OpenNote* note = nullptr;
        for (OpenNote& n : app.notes) {
            if (n.path == result.path) {
                note = &n;
                break;
            }
        }
        if (const std::string* error = std::get_if<std::string>(&result.outcome)) {
            const std::string name = note ? note->title : stem_or_name(result.path);
            set_status(app, "Couldn't save " + name + ": " + *error, now);
            // The autosave tries again a whole delay later.
            if (note) note->last_edit = now;
            continue;
        }
        if (!note) continue;
        note->saved_version = version;
        note->file_stamp = std::get<std::optional<FileStamp>>(result.outcome);
    }
}

bool wait_for_note_writes(App& app, std::span<const std::filesystem::path> paths, double now) {
    if (app.writers) {
        const auto deadline = std::chrono::steady_clock::now() + kNoteWriteWait;
        for (const std::filesystem::path& path : paths) {
            if (!app.writers->wait_key(note_write_key(path), deadline)) return false;
        }
    }
    take_write_results(app, now);
    return true;
}

}  // namespace tavrik
