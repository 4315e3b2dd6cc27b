#include "app/documents/save_document.h"

#include <chrono>

#include "app/documents/document_files.h"
#include "app/record/app.h"
#include "core/history/history_store.h"
#include "editor/input/table_hooks.h"

namespace tavrik {
namespace {

std::uint64_t unix_seconds_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

}  // namespace

std::optional<std::string> save_document(App& app, std::size_t index, bool /*force*/, double now) {
    if (index >= app.notes.size()) return std::nullopt;
    OpenNote& note = app.notes[index];
    if (note.read_only) return std::nullopt;
    tidy_pending_table(note.editor);
    if (app.recorder) return std::nullopt;
    if (!note.unsaved()) return std::nullopt;

    const std::string text = note.editor.doc.rope().to_string();
    FsResult<void> written = write_file(app, note.path, text);
    if (!written) {
        std::string message = "Couldn't save " + note.title + ": " + written.error();
        set_status(app, message, now);
        return message;
    }
    note.file_stamp = modified_time(app, note.path);
    note.saved_version = note.edit_version();
    if (std::optional<std::string> inside = vault_path_in(app, note.path); inside && !app.device_id.empty()) {
        HistoryStore store = HistoryStore::open(app.fs, app.device_id);
        (void)store.save_version(*inside, text, unix_seconds_now(), false);
    }
    return std::nullopt;
}

}  // namespace tavrik
