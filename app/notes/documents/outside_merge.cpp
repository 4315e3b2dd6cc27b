#include "app/notes/documents/outside_merge.h"

#include <chrono>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/notes/documents/document_files.h"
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
    Document& doc = note.editor.doc;
    const std::string ours = doc.rope().to_string();
    std::optional<LineMerge> merge =
        merge_lines(*base, ours, theirs, DiffClock::now() + kMergeTime);
    if (!merge) return refuse();
    const std::string shown = *base;
    if (!merge->edits.empty() && !doc.apply_remote_edits(as_remote_edits(doc.rope(), std::move(merge->edits))))
        return refuse();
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
