#include "app/notes/documents/reload_changed.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "core/history/history_store.h"
#include "core/markdown/property_lines.h"
#include "editor/embeds/embed_cache.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "shared/utf8.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik {
namespace {

std::string changed_message(const std::string& name) { return "“" + name + "” changed on disk, and was read again"; }

// Nothing at the path any more (not a file that can't be looked at for now).
bool file_gone(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path)) {
        FsResult<FsMeta> meta = app.fs->metadata(*inside);
        return !meta && meta.kind() == FsErrorKind::not_found;
    }
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

std::string gone_message(const std::string& name) {
    return "“" + name + "” is no longer on disk: another program moved or deleted it. Its text stays in the tab, and "
           "saving writes it there again";
}

// An open file last seen at `known` and now without a stamp: when nothing is at its path, the
// person is told once, and again only after it came back. The tab is left as it is.
void tell_if_gone(App& app, const std::filesystem::path& path, const std::optional<FileStamp>& known,
                  const std::optional<FileStamp>& stamp, bool& told, const std::string& name, double now) {
    if (stamp) told = false;
    if (stamp || !known || told || !file_gone(app, path)) return;
    told = true;
    set_status(app, gone_message(name), now);
}

// The other program's text goes into History, marked as its: the reload is an undo step, and an
// undo past it saved over the file would leave that text nowhere. A note without versions keeps
// the text it showed first, as a save does.
void keep_outside_text(const App& app, const std::filesystem::path& path, const std::string& shown,
                       const std::string& text) {
    if (app.recorder || app.device_id.empty()) return;
    const std::optional<std::string> inside = path_in_vault(app, path);
    if (!inside) return;
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
    const std::uint64_t now = unix_now();
    if (store.list_versions(*inside).empty()) (void)store.save_version(*inside, shown, now, true);
    (void)store.save_version(*inside, text, now, true, true);
}

// True when the note took the new text.
bool reload_note(App& app, OpenNote& note, std::optional<FileStamp> stamp) {
    // Grown past what tavrik edits: only its head is read, and the tab never writes that back.
    const bool too_large = stamp && stamp->size > kNoteSizeLimit;
    FsResult<std::string> text =
        too_large ? read_text_head(app, note.path, kLargeNoteShownBytes) : read_text_anywhere(app, note.path);
    if (!text) return false;  // the old stamp stays, so the next check tries again
    if (too_large) note.read_only = true;
    note.file_stamp = stamp;
    Document& doc = note.editor.doc;
    const std::string shown = doc.rope().to_string();
    if (shown == *text) return false;
    const CharIdx head = doc.primary_selection().head;
    if (!doc.replace_range(CharIdx(0), doc.len_chars(), *text)) return false;
    // Only the head of a note too large is read: it is no version of the note.
    if (!too_large) keep_outside_text(app, note.path, shown, *text);
    const CharIdx at = std::min(head, doc.len_chars());
    doc.set_selection(Selection{at, at});
    note.saved_version = note.edit_version();
    note.seen_version = note.edit_version();
    note.color.reset();
    note.title_property.reset();
    if (note.editor.code_language) return true;
    if (std::optional<std::string> color = property_value(*text, "color")) note.color = color_from_name_or_hex(*color);
    note.title_property = property_value(*text, "title");
    return true;
}

template <typename Record>
void reload_boards(App& app, std::vector<Record>& list, std::vector<std::string>& reloaded, double now) {
    for (Record& record : list) {
        if (!record.editor) continue;
        std::optional<FileStamp> stamp = modified_time(app, record.path);
        tell_if_gone(app, record.path, record.file_stamp, stamp, record.gone_told, file_stem_text(record.path), now);
        if (!stamp || record.file_stamp == stamp || record.changed()) continue;
        // The new stamp stays even when the file can't be read: that content isn't tried again.
        record.file_stamp = stamp;
        FsResult<std::string> text = read_text_anywhere(app, record.path);
        if (!text) continue;
        const BoardEditor::Reload reload = record.editor->reload(*text);
        if (reload == BoardEditor::Reload::Unreadable) {
            set_status(app, "Couldn't read the changed " + file_stem_text(record.path) + ", so it stays as shown, read-only",
                       now);
            continue;
        }
        record.file_digest = blake3(*text);
        if (reload != BoardEditor::Reload::Replaced) continue;
        if (const std::size_t lost = record.editor->losses(); lost > 0) post_read_only_board(app, record.path, lost, now);
        record.saved_revision = record.editor->revision();
        record.seen_revision = record.saved_revision;
        forget_picture(*app.images, record.path.string());  // its preview shows the new content
        reloaded.push_back(file_stem_text(record.path));
    }
}

}  // namespace

void reload_changed_documents(App& app, bool force, double now) {
    if (app.fs && !app.fs->is_on_disk()) return;
    if (!force && now - app.last_disk_check < kDiskCheckEvery) return;
    app.last_disk_check = now;

    std::vector<std::pair<std::filesystem::path, std::string>> notes;
    for (OpenNote& note : app.notes) {
        if (app.writes_in_flight.contains(note.path)) continue;
        std::optional<FileStamp> stamp = modified_time(app, note.path);
        tell_if_gone(app, note.path, note.file_stamp, stamp, note.gone_told, note.title, now);
        if (!stamp || note.file_stamp == stamp || note.unsaved()) continue;
        if (reload_note(app, note, stamp)) notes.emplace_back(note.path, note.title);
    }
    std::vector<std::string> files;
    reload_boards(app, app.boards, files, now);
    reload_boards(app, app.drawings, files, now);
    for (const std::string& name : files) set_status(app, changed_message(name), now);
    for (const auto& [path, title] : notes) {
        std::optional<FileStamp> stamp = modified_time(app, path);
        // The index leaves a note too large to edit out, as the scan does.
        if (app.embeds && path_in_vault(app, path)) invalidate_embeds(*app.embeds, path);
        if (path_in_vault(app, path) && stamp && stamp->size <= kNoteSizeLimit) {
            FsResult<std::string> text = read_text_anywhere(app, path);
            update_note_entry(app.index, path, text ? *text : std::string());
        }
        set_status(app, changed_message(title), now);
    }
}

}  // namespace tavrik
