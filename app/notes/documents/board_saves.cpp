#include "app/notes/documents/board_saves.h"

#include <algorithm>
#include <type_traits>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/reload_changed.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "core/vault/trash.h"
#include "shared/blake3.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// Another program changed the file since the tab last read or wrote it, while the tab had edits
// of its own (without them it is read again): that text goes to Recently deleted before this one
// replaces it, so neither is lost. A file only touched, or holding what the tab last read or
// wrote, is no change. True when it went there.
bool keep_outside_text(App& app, const OpenBoard& record, const std::string& text) {
    if (!record.file_stamp || !app.fs) return false;
    const std::optional<FileStamp> stamp = modified_time(app, record.path);
    if (!stamp || *stamp == *record.file_stamp) return false;
    const std::optional<std::string> inside = path_in_vault(app, record.path);
    if (!inside) return false;
    FsResult<std::string> there = app.fs->read(*inside);
    if (!there || *there == text) return false;
    if (record.file_digest && blake3(*there) == *record.file_digest) return false;
    return move_to_trash(*app.fs, *inside, unix_now()).ok();
}

// A drawing read without some of its elements is never written over.
bool has_to_write(const App& app, const OpenBoard& record) {
    return !app.recorder && record.changed() && !record.editor->read_only();
}

std::optional<std::string> save_record(App& app, OpenBoard& record, bool drawing, double now) {
    if (!has_to_write(app, record)) return std::nullopt;
    // The tab follows a file another program moved; one still nowhere is written there again,
    // the person told.
    (void)board_file_gone(app, record, drawing, now);
    const std::uint64_t revision = record.editor->revision();
    const std::string text = record.editor->write_text();
    // Undone back to the file as it was last read or written, and the file is still that:
    // nothing to write.
    if (record.file_digest && blake3(text) == *record.file_digest && record.file_stamp &&
        modified_time(app, record.path) == record.file_stamp) {
        record.saved_revision = revision;
        return std::nullopt;
    }
    const bool kept = keep_outside_text(app, record, text);
    FsResult<void> written = write_file(app, record.path, text);
    if (!written) {
        std::string message = "Couldn't save " + file_stem_text(record.path) + ": " + written.error();
        set_status(app, message, now);
        return message;
    }
    if (kept) {
        set_status(app, "\u201c" + file_stem_text(record.path) +
                            "\u201d was changed outside tavrik too: yours is saved, and the other is in Recently deleted",
                   now);
    }
    record.file_stamp = modified_time(app, record.path);
    record.file_digest = blake3(text);
    record.saved_revision = revision;
    // Its preview in notes and cards is drawn again from the saved file.
    forget_picture(*app.images, record.path.string());
    if (drawing) emit_event(app, app_events::DrawingSaved{lossy_utf8(record.path.string())});
    return std::nullopt;
}

template <typename Record>
std::optional<double> autosave_list(App& app, std::vector<Record>& list, double delay, double now) {
    std::optional<double> wait;
    for (Record& record : list) {
        if (!record.editor) continue;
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
            constexpr bool drawing = std::is_same_v<Record, OpenDrawing>;
            // An autosave never makes a file gone from under the tab again: like a failure, it
            // waits a whole delay before the next try.
            const bool held = has_to_write(app, record) && board_file_gone(app, record, drawing, now);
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
    const double delay = std::clamp(static_cast<double>(app.settings.autosave_delay), 1.0, 30.0);
    std::optional<double> boards = autosave_list(app, app.boards, delay, now);
    std::optional<double> drawings = autosave_list(app, app.drawings, delay, now);
    if (boards && drawings) return std::min(*boards, *drawings);
    return boards ? boards : drawings;
}

}  // namespace tavrik
