#include "app/notes/documents/outside_merge.h"

#include <chrono>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_document.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "core/dates/dates.h"
#include "core/document/remote_edit.h"
#include "core/history/history_store.h"
#include "core/history/line_diff.h"
#include "core/history/line_merge.h"
#include "core/vault/text_file.h"

namespace tavrik {
namespace {

// A merge that takes longer than this is given up as a clash: the frame waits on it.
constexpr std::chrono::milliseconds kMergeTime{40};

// The tab's text as last read or written, when the digest the tab keeps is of it.
const std::string* known_disk_text(const OpenNote& note) {
    if (!note.disk_text || !note.file_digest) return nullptr;
    std::string room;
    if (blake3(note_file_bytes(*note.disk_text, note.byte_order_mark, room)) != *note.file_digest) return nullptr;
    return note.disk_text.get();
}

// Whether `theirs` keeps any line of `base` that has words on it. A file emptied or begun anew
// keeps none: another program midway through writing it (truncated, then written), or one that
// put something else there, and merged, that would take every line of the note out of the tab.
bool keeps_a_line_of(std::string_view base, std::string_view theirs) {
    const auto without_end = [](std::string_view line) {
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        return line;
    };
    std::unordered_set<std::string_view> lines;
    for (const std::string_view line : split_lines(base)) {
        if (line.find_first_not_of(" \t\r\n") != std::string_view::npos) lines.insert(without_end(line));
    }
    if (lines.empty()) return true;
    for (const std::string_view line : split_lines(theirs)) {
        if (lines.contains(without_end(line))) return true;
    }
    return false;
}

std::vector<RemoteEdit> as_remote_edits(const Rope& rope, std::vector<MergeEdit> edits) {
    std::vector<RemoteEdit> out;
    out.reserve(edits.size());
    for (MergeEdit& edit : edits)
        out.push_back({rope.byte_to_char(edit.from), rope.byte_to_char(edit.to), std::move(edit.text)});
    return out;
}

// The lines `theirs` changed against `base` put into the tab beside the typing, outside the
// undo history; false when the two meet or the merge takes too long.
bool merge_into_tab(Document& doc, const std::string& base, const std::string& theirs) {
    std::optional<LineMerge> merge = merge_lines(base, doc.rope().to_string(), theirs, DiffClock::now() + kMergeTime);
    if (!merge) return false;
    return merge->edits.empty() || doc.apply_remote_edits(as_remote_edits(doc.rope(), std::move(merge->edits)));
}

}  // namespace

OutsideMerge merge_outside_change(App& app, OpenNote& note, const FileStamp& stamp, double now) {
    if (note.merge_refused == stamp) return OutsideMerge::refused;
    // A note grown past what tavrik edits, or a remote vault's mirror (its page has the merge).
    if (stamp.size > kNoteSizeLimit || note.read_only || !app.fs || app.fs->as_remote()) return OutsideMerge::refused;
    FsResult<std::string> read = read_text_anywhere(app, note.path);
    if (!read) return OutsideMerge::unread;
    std::string theirs = std::move(*read);
    const Blake3Digest digest = blake3(theirs);
    if (digest == note.file_digest) {
        note.file_stamp = stamp;
        return OutsideMerge::same;
    }
    const std::string* base = known_disk_text(note);
    const bool byte_order_mark = take_byte_order_mark(theirs);
    const auto refuse = [&] {
        note.merge_refused = stamp;
        return OutsideMerge::refused;
    };
    if (base && !keeps_a_line_of(*base, theirs)) {
        note.outside_write_awaited_until = now + kOutsideWriteAwaited;
        return refuse();
    }
    if (!base || byte_order_mark != note.byte_order_mark) return refuse();
    const std::string shown = *base;
    if (!merge_into_tab(note.editor.doc, shown, theirs)) return refuse();
    note.file_stamp = stamp;
    note.file_digest = digest;
    note.merge_refused.reset();
    note.outside_write_awaited_until.reset();
    auto disk = std::make_shared<const std::string>(std::move(theirs));
    note.disk_text = disk;
    // Every line of the other program's is in the tab and goes into the file with the save:
    // its text needs no version of its own beyond the usual pace.
    keep_outside_text(app, note, shown, *disk);
    note.outside_unkept = false;
    return OutsideMerge::merged;
}

std::shared_ptr<const ReplacedFile> open_replaced_file(const App& app, const std::filesystem::path& path) {
    // A remote vault's mirror has its sync, and a sealed vault's files are not the text.
    if (path_in_vault(app, path) && (!app.fs || !app.fs->is_on_disk() || app.fs->as_remote())) return nullptr;
    std::optional<ReplacedFile> file = ReplacedFile::open(path);
    return file ? std::make_shared<const ReplacedFile>(std::move(*file)) : nullptr;
}

void watch_replaced_file(OpenNote& note, std::shared_ptr<const ReplacedFile> file, double now) {
    if (!file) return;
    ReplacedWatch watch;
    watch.seen = file->opened_as();
    watch.file = std::move(file);
    if (known_disk_text(note)) watch.base = note.disk_text;
    watch.until = now + kOutsideWriteAwaited;
    note.replaced_files.push_back(std::move(watch));
}

namespace {

// One look at a file a save of the note replaced; false once it needs no more looks. `merged`
// is set when that program's lines went into the tab.
bool look_at_replaced_file(App& app, OpenNote& note, ReplacedWatch& watch, double now, bool& merged) {
    if (now >= watch.until) return false;
    const std::optional<ReplacedFile::Now> there = watch.file->now();
    // Still named somewhere (another link to it), its text is in a file.
    if (!there || !there->nameless) return false;
    if (!there->modified_and_size || there->modified_and_size == watch.seen) return true;
    watch.seen = there->modified_and_size;
    FsResult<std::string> read = watch.file->read(kNoteSizeLimit);
    if (!read) return true;
    std::string theirs = std::move(*read);
    const bool byte_order_mark = take_byte_order_mark(theirs);
    // Emptied: the program's write is still to come.
    if (theirs.empty()) return true;
    if (watch.base && theirs == *watch.base) return true;
    if ((note.disk_text && theirs == *note.disk_text) || theirs == note.editor.doc.rope().to_string()) return true;
    if (watch.base && byte_order_mark == note.byte_order_mark && keeps_a_line_of(*watch.base, theirs) &&
        merge_into_tab(note.editor.doc, *watch.base, theirs)) {
        // Its lines are in the tab, which is written at once: no version beyond the pace.
        keep_outside_text(app, note, *watch.base, theirs);
        note.outside_unkept = false;
        log_at(LogLevel::Info, kAppLogTarget, "A write into the file a save replaced was merged into the tab");
        merged = true;
        return true;
    }
    log_at(LogLevel::Info, kAppLogTarget, "A write into the file a save replaced meets the typing: kept as a version");
    keep_replaced_text(app, note, theirs, now);
    return true;
}

}  // namespace

bool look_at_replaced_files(App& app, double now) {
    bool watching = false;
    std::vector<std::filesystem::path> merged;
    for (OpenNote& note : app.notes) {
        bool took = false;
        std::erase_if(note.replaced_files,
                      [&](ReplacedWatch& watch) { return !look_at_replaced_file(app, note, watch, now, took); });
        if (!note.replaced_files.empty()) watching = true;
        if (took) merged.push_back(note.path);
    }
    // Written at once, as a merge of the file's own change is: the program, reading the file
    // again, finds its lines there with the typing.
    for (const std::filesystem::path& path : merged) {
        if (const std::optional<std::size_t> at = note_index_of_path(app, path)) {
            (void)save_note_tab(app, *at, false, now);
            watching = true;
        }
    }
    return watching;
}

bool outside_write_awaited(const OpenNote& note, const FileStamp& stamp, double now) {
    return note.merge_refused == stamp && note.outside_write_awaited_until && now < *note.outside_write_awaited_until;
}

void keep_outside_text(const App& app, OpenNote& note, const std::string& shown, const std::string& text) {
    note.outside_unkept = false;
    if (app.recorder || app.device_id.empty()) return;
    const std::optional<std::string> inside = path_in_vault(app, note.path);
    if (!inside) return;
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
    const std::uint64_t now = unix_now();
    if (store.list_versions(*inside).empty()) (void)store.save_version(*inside, shown, now, true);
    const Result<bool> kept = store.save_version(*inside, text, now, false, true);
    note.outside_unkept = !kept || !*kept;
}

}  // namespace tavrik
