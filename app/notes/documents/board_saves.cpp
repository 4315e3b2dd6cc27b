#include "app/notes/documents/board_saves.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>

#include "app/notes/documents/board_loads.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/reload_changed.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/jobs/named_thread.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "core/vault/text_file.h"
#include "core/vault/trash.h"
#include "shared/blake3.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// Another program changed the file since the tab last read or wrote it (its stamp moved), while
// the tab had edits of its own (without them it is read again): that text goes to Recently
// deleted before this one replaces it, so neither is lost. A file holding this text or what the
// tab last read or wrote is no change. True when it went there.
bool keep_other_text(Fs& fs, const std::string& inside, const std::optional<Blake3Digest>& last,
                     const std::string& text) {
    FsResult<std::string> there = fs.read(inside);
    if (!there || *there == text) return false;
    if (last && blake3(*there) == *last) return false;
    return move_to_trash(fs, inside, unix_now()).ok();
}

// The file's stamp against the one it had when last read or written: the same, or another
// (moved); neither for a file not there or never read.
struct StampSeen {
    bool same = false, moved = false;
};
StampSeen stamp_seen(const App& app, const OpenBoard& record) {
    if (!record.file_stamp) return {};
    const std::optional<FileStamp> stamp = modified_time(app, record.path);
    return {stamp == record.file_stamp, stamp && *stamp != *record.file_stamp};
}

// A drawing read without some of its elements is never written over.
bool has_to_write(const App& app, const OpenBoard& record) {
    return !app.recorder && record.changed() && !record.editor->read_only();
}

std::string failed_save(App& app, const std::filesystem::path& path, const std::string& error, double now) {
    std::string message = "Couldn't save " + file_stem_text(path) + ": " + error;
    set_status(app, message, now);
    return message;
}

void told_kept(App& app, const std::filesystem::path& path, double now) {
    set_status(app, "\u201c" + file_stem_text(path) +
                        "\u201d was changed outside tavrik too: yours is saved, and the other is in Recently deleted",
               now);
}

void mark_saved(App& app, OpenBoard& record, const Blake3Digest& digest, std::uint64_t revision, bool drawing) {
    record.file_stamp = modified_time(app, record.path);
    record.file_digest = digest;
    record.saved_revision = revision;
    // Its preview in notes and cards is drawn again from the saved file.
    forget_picture(*app.images, record.path.string());
    if (drawing) emit_event(app, app_events::DrawingSaved{lossy_utf8(record.path.string())});
}

// The worker's part of a save: the text made; nothing written when the file holds it already,
// another program's text kept first, then the file replaced.
void write_board_file(const std::shared_ptr<Fs>& fs, const std::string& inside,
                      std::function<std::string()> make_text, std::optional<Blake3Digest> same_as,
                      std::optional<Blake3Digest> moved_from, bool moved, BoardSaveJob& job) {
    std::string text = make_text();
    // Let go of the contents before the save is done: the next one may copy into them.
    make_text = nullptr;
    const Blake3Digest digest = blake3(text);
    std::optional<std::string> error;
    bool unchanged = false, kept = false;
    if (same_as && *same_as == digest) {
        unchanged = true;
    } else {
        kept = moved && keep_other_text(*fs, inside, moved_from, text);
        if (FsResult<void> written = write_vault_file(*fs, inside, text); !written) error = written.error();
    }
    std::lock_guard hold(job.lock);
    job.digest = digest;
    job.unchanged = unchanged;
    job.kept_other = kept;
    job.error = std::move(error);
    job.done = true;
    job.finished.notify_all();
}

// Starts the board's save on a worker; false when it can't be written that way (no text to
// take off this thread, a file outside the vault), and the caller saves it here.
bool start_save_job(App& app, OpenBoard& record) {
    if (!app.fs) return false;
    const std::optional<std::string> inside = path_in_vault(app, record.path);
    if (!inside) return false;
    std::optional<std::function<std::string()>> text = record.editor->text_to_write();
    if (!text) return false;
    auto job = std::make_shared<BoardSaveJob>();
    job->path = record.path;
    job->revision = record.editor->revision();
    const StampSeen seen = stamp_seen(app, record);
    const bool moved = seen.moved;
    // Undone back to the file as it was last read or written, and the file is still that:
    // nothing to write.
    const std::optional<Blake3Digest> same_as = seen.same ? record.file_digest : std::nullopt;
    auto work = std::make_shared<std::function<void()>>(
        [fs = app.fs, inside = *inside, text = std::move(*text), same_as, moved_from = record.file_digest, moved,
         job, waker = app.waker]() mutable {
            write_board_file(fs, inside, std::move(text), same_as, moved_from, moved, *job);
            if (waker) waker->wake();
        });
    record.saving = job;
    // Without a thread the save is written here: late, but written.
    if (!start_named_thread("board save", [work] { (*work)(); })) (*work)();
    return true;
}

// A finished save's outcome taken into the record: none when it was written (or the file
// already held it), else the failure's message, which is on the status line. The record waits
// for a save still being written while `wait` (at most a minute), else is left as it is.
std::optional<std::string> take_save_job(App& app, OpenBoard& record, bool drawing, double now, bool wait) {
    if (!record.saving) return std::nullopt;
    BoardSaveJob& job = *record.saving;
    std::unique_lock hold(job.lock);
    if (wait) job.finished.wait_for(hold, std::chrono::minutes(1), [&] { return job.done; });
    if (!job.done) {
        if (!wait) return std::nullopt;
        return failed_save(app, record.path, "an earlier save of it is still being written", now);
    }
    const std::shared_ptr<BoardSaveJob> taken = std::move(record.saving);
    hold.unlock();
    if (job.error) return failed_save(app, record.path, *job.error, now);
    // The tab followed its file elsewhere meanwhile: saved again at its new place.
    if (job.path != record.path) return std::nullopt;
    if (job.kept_other) told_kept(app, record.path, now);
    if (job.unchanged) record.saved_revision = job.revision;
    else mark_saved(app, record, job.digest, job.revision, drawing);
    return std::nullopt;
}

std::optional<std::string> save_record(App& app, OpenBoard& record, bool drawing, double now) {
    if (std::optional<std::string> failed = take_save_job(app, record, drawing, now, true)) return failed;
    if (!has_to_write(app, record)) return std::nullopt;
    // The tab follows a file another program moved; one still nowhere is written there again,
    // the person told.
    (void)board_file_gone(app, record, drawing, now);
    const std::uint64_t revision = record.editor->revision();
    const std::string text = record.editor->write_text();
    const Blake3Digest digest = blake3(text);
    const StampSeen seen = stamp_seen(app, record);
    // Undone back to the file as it was last read or written, and the file is still that:
    // nothing to write.
    if (record.file_digest && digest == *record.file_digest && seen.same) {
        record.saved_revision = revision;
        return std::nullopt;
    }
    const std::optional<std::string> inside = seen.moved && app.fs ? path_in_vault(app, record.path) : std::nullopt;
    const bool kept = inside && keep_other_text(*app.fs, *inside, record.file_digest, text);
    FsResult<void> written = write_file(app, record.path, text);
    if (!written) return failed_save(app, record.path, written.error(), now);
    if (kept) told_kept(app, record.path, now);
    mark_saved(app, record, digest, revision, drawing);
    return std::nullopt;
}

template <typename Record>
std::optional<double> autosave_list(App& app, std::vector<Record>& list, double delay, double now) {
    std::optional<double> wait;
    for (Record& record : list) {
        if (!record.editor) continue;
        constexpr bool drawing = std::is_same_v<Record, OpenDrawing>;
        if (record.saving) {
            // Its worker wakes a frame when it is done; a failure waits a whole delay.
            if (take_save_job(app, record, drawing, now, false)) record.changed_at = now;
            if (record.saving) continue;
        }
        if (record.editor->revision() != record.seen_revision) {
            record.seen_revision = record.editor->revision();
            record.changed_at = now;
        }
        if (!record.changed()) {
            record.unsaved_since.reset();
            continue;
        }
        if (!record.unsaved_since) record.unsaved_since = now;
        const double remaining =
            std::min(delay - (now - record.changed_at), kPeriodicSaveStart - (now - *record.unsaved_since));
        if (remaining <= 0.0) {
            record.unsaved_since.reset();
            // An autosave never makes a file gone from under the tab again: like a failure, it
            // waits a whole delay before the next try.
            const bool held = has_to_write(app, record) && board_file_gone(app, record, drawing, now);
            if (!held && has_to_write(app, record) && start_save_job(app, record)) continue;
            if (held || save_record(app, record, drawing, now)) {
                record.changed_at = now;
                wait = std::min(wait.value_or(delay), delay);
            }
        } else {
            wait = std::min(wait.value_or(remaining), remaining);
        }
    }
    return wait;
}

}  // namespace

std::optional<std::string> save_board(App& app, std::size_t index, double now) {
    if (index >= app.boards.size()) return std::nullopt;
    return save_record(app, app.boards[index], false, now);
}

std::optional<std::string> save_drawing(App& app, std::size_t index, double now) {
    if (index >= app.drawings.size()) return std::nullopt;
    return save_record(app, app.drawings[index], true, now);
}

std::optional<double> autosave_boards_and_drawings(App& app, double now) {
    // Boards whose loads finished come in first, to be saved like any other from now on.
    take_board_loads(app, now);
    const double delay = std::clamp(static_cast<double>(app.settings.autosave_delay), 1.0, 30.0);
    std::optional<double> boards = autosave_list(app, app.boards, delay, now);
    std::optional<double> drawings = autosave_list(app, app.drawings, delay, now);
    if (boards && drawings) return std::min(*boards, *drawings);
    return boards ? boards : drawings;
}

}  // namespace tavrik
