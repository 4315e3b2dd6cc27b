#include "app/notes/documents/note_writes.h"

#include <algorithm>
#include <chrono>

#include "app/notes/documents/after_save.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/keep_version.h"
#include "app/notes/documents/outside_merge.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/tag_names.h"
#include "core/dates/dates.h"
#include "core/document/remote_edit.h"
#include "core/history/history_store.h"
#include "core/search/search_index.h"
#include "core/vault/text_file.h"
#include "editor/view/scroll_anchor.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// Another program wrote the vault file since the save looked: writing now would lose its text.
bool changed_since_seen(const NoteWriteJob& job) {
    if (!job.on_disk || !job.fs || !job.vault_path || !job.fs->is_on_disk() || job.fs->as_remote()) return false;
    const FsResult<std::string> there = job.fs->read(*job.vault_path);
    return there && blake3(*there) != *job.on_disk;
}

void run_note_write(NoteWriteJob& job) {
    WriteResult result{job.path, job.serial, std::string(), std::nullopt};
    result.vault = job.vault;
    result.stamp = job.stamp;
    if (job.fs && job.vault_path && job.fs->is_on_disk() && !job.fs->as_remote()) {
        // The vault's folder went while the write waited: writing would make it again.
        std::error_code ec;
        if (!std::filesystem::is_directory(job.fs->root(), ec)) {
            result.outcome = std::string("its vault's folder is gone");
            (void)job.results.send(std::move(result));
            if (job.repaint) job.repaint();
            return;
        }
    }
    // Held from before the look below: a program that begins writing the file in place after
    // it writes into this one once the new file has taken the name.
    std::shared_ptr<const ReplacedFile> replaced;
    if (!job.fs || !job.vault_path || (job.fs->is_on_disk() && !job.fs->as_remote())) {
        if (std::optional<ReplacedFile> file = ReplacedFile::open(job.path))
            replaced = std::make_shared<const ReplacedFile>(std::move(*file));
    }
    if (changed_since_seen(job)) {
        result.changed_on_disk = true;
        result.outcome = std::optional<FileStamp>();
        (void)job.results.send(std::move(result));
        if (job.repaint) job.repaint();
        return;
    }
    // The text on disk becomes the first version of a note that has none; the text written
    // over it is kept too, not held back for minutes by the spacing that version started.
    bool first_written = false;
    if (job.fs && job.vault_path && job.history_device) {
        HistoryStore store = HistoryStore::open(job.fs, *job.history_device);
        if (store.list_versions(*job.vault_path).empty()) {
            if (FsResult<std::string> on_disk = job.fs->read(*job.vault_path)) {
                (void)take_byte_order_mark(*on_disk);
                Result<bool> kept = store.save_version(*job.vault_path, *on_disk, unix_now(), true);
                first_written = kept && *kept;
            }
        }
    }
    std::string room;
    const std::string_view bytes = note_file_bytes(*job.text, job.byte_order_mark, room);
    FsResult<void> written = [&]() -> FsResult<void> {
        if (job.fs && job.vault_path) return write_vault_file(*job.fs, *job.vault_path, bytes);
        std::error_code ec;
        if (job.path.has_parent_path()) std::filesystem::create_directories(job.path.parent_path(), ec);
        return write_file_atomic(job.path, bytes);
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
        result.replaced = std::move(replaced);
        result.digest = blake3(bytes);
        result.text = job.text;
        if (job.index_entry) {
            result.entry = build_note_entry(*job.text);
            result.entry->stamp = stamp;
        }
        if (job.search_entry) {
            std::optional<EntryTime> time;
            if (auto m = modified_and_size(job.path)) time = EntryTime{m->first, m->second};
            result.search_entry = build_search_entry(job.path.string(), *job.text, time, nullptr);
        }
        if (job.fs && job.vault_path && job.history_device) {
            HistoryStore store = HistoryStore::open(job.fs, *job.history_device);
            (void)keep_version(store, *job.vault_path, *job.text, unix_now(), first_written, job.automatic_keys);
        }
    }
    (void)job.results.send(std::move(result));
    if (job.repaint) job.repaint();
}

std::string stem_or_name(const std::filesystem::path& path) { return file_stem_text(path); }

}  // namespace

bool put_stamp_text(OpenNote& note, CharIdx from, CharIdx to, const std::string& text) {
    NoteEditor& editor = note.editor;
    Document& doc = editor.doc;
    const Rope& rope = doc.rope();
    const bool above_view = editor.scroll_line.value > 0 && editor.scroll_line.value < rope.len_lines() &&
                            to <= rope.line_to_char(editor.scroll_line);
    const std::ptrdiff_t lines_before = above_view ? static_cast<std::ptrdiff_t>(rope.char_to_line(to).value) -
                                                         static_cast<std::ptrdiff_t>(rope.char_to_line(from).value)
                                                   : 0;
    if (!doc.apply_remote_edits({RemoteEdit{from, to, text}}, StepOverlap::inside)) return false;
    if (above_view) {
        const auto lines_after = static_cast<std::ptrdiff_t>(std::ranges::count(text, '\n'));
        const auto top = static_cast<std::ptrdiff_t>(editor.scroll_line.value) + lines_after - lines_before;
        editor.scroll_line = LineIdx(static_cast<std::size_t>(std::max<std::ptrdiff_t>(top, 0)));
        clamp_scroll_line(editor);
    }
    return true;
}

void take_back_stamp(OpenNote& note, const StampEdit& stamp) {
    Document& doc = note.editor.doc;
    const CharIdx to = stamp.from + utf8_char_count(stamp.after);
    // Typing since may have changed the properties themselves: then they are the person's.
    if (to > doc.len_chars() || doc.rope().slice(stamp.from, to) != stamp.after) return;
    (void)put_stamp_text(note, stamp.from, to, stamp.before);
}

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
        if (result.vault != app.vault_serial) {
            // A note of a vault closed since: its file is written, or the failure is told;
            // nothing of it reaches the open vault's tabs, index or search.
            if (const std::string* error = std::get_if<std::string>(&result.outcome))
                set_status(app, "Couldn't save " + stem_or_name(result.path) + ": " + *error, now);
            continue;
        }
        OpenNote* note = nullptr;
        for (OpenNote& n : app.notes) {
            if (n.path == result.path) {
                note = &n;
                break;
            }
        }
        if (result.changed_on_disk) {
            // The tab stays unsaved: the next look at the disk takes the other program's text
            // in beside it, or keeps it as a version at the save after.
            if (note && result.stamp) take_back_stamp(*note, *result.stamp);
            // A stamp no file has: the change is looked at even when the file's time and
            // length stayed as they were.
            if (note && note->file_stamp) note->file_stamp = FileStamp{};
            continue;
        }
        if (const std::string* error = std::get_if<std::string>(&result.outcome)) {
            const std::string name = note ? note->title : stem_or_name(result.path);
            set_status(app, "Couldn't save " + name + ": " + *error, now);
            if (note && result.stamp) take_back_stamp(*note, *result.stamp);
            // The autosave tries again a whole delay later; meanwhile the text is kept elsewhere.
            if (note) {
                note->last_edit = now;
                note->save_failed = true;
            }
            continue;
        }
        std::optional<std::optional<std::string>> old_title;
        if (result.entry && path_in_vault(app, result.path)) {
            const std::vector<std::string> old_tags = note_tags(app.index, result.path);
            const TagNamesBefore before = tag_names_before(app.index, old_tags);
            old_title = note_title(app.index, result.path);
            index_insert(app.index, result.path, std::move(*result.entry));
            app.index.dirty = true;
            if (note_tags(app.index, result.path) != old_tags)
                patch_tag_names(app.tags, app.index, before, note_tags(app.index, result.path));
        }
        if (result.search_entry && !app.search.entries().empty())
            app.search.put_entry(result.path.string(), std::move(*result.search_entry));
        if (note) {
            watch_replaced_file(*note, std::move(result.replaced), now);
            note->saved_version = version;
            note->save_failed = false;
            note->file_stamp = std::get<std::optional<FileStamp>>(result.outcome);
            note->file_digest = result.digest;
            note->disk_text = std::move(result.text);
            after_note_saved(app, result.path);
        }
        if (old_title) waypoints_after_save(app, result.path, *old_title, now);
    }
}

bool wait_for_note_writes(App& app, std::span<const std::filesystem::path> paths, double now,
                          std::chrono::milliseconds limit) {
    if (app.writers) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (const std::filesystem::path& path : paths) {
            if (!app.writers->wait_key(note_write_key(path), deadline)) return false;
        }
    }
    take_write_results(app, now);
    return true;
}

}  // namespace tavrik
