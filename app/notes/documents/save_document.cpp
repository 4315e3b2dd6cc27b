#include "app/notes/documents/save_document.h"

#include <chrono>
#include <utility>
#include <vector>

#include "app/notes/documents/after_save.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/keep_version.h"
#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_writes.h"
#include "app/notes/documents/outside_merge.h"
#include "app/notes/documents/reload_changed.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/replaced_note.h"
#include "app/process/vault/index_behind.h"
#include "app/process/vault/tag_names.h"
#include "app/process/record/app.h"
#include "app/process/timing_seam.h"
#include "core/dates/dates.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/vault_folder.h"
#include "core/history/history_store.h"
#include "core/document/remote_edit.h"
#include "core/history/kept_undo.h"
#include "core/markdown/properties.h"
#include <nlohmann/json.hpp>
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/trash.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "editor/input/table_hooks.h"
#include "editor/parse/parse_note.h"
#include "fs/disk_file.h"
#include "fs/vault_path.h"
#include "remote/remote_vault.h"
#include "shared/blake3.h"
#include "shared/common_ends.h"
#include "shared/quote.h"

namespace tavrik {
namespace {

constexpr std::size_t kFrontMatterLines = 400;

// Sets the at-save properties in the note's front matter, outside the undo history; a block
// opened and never closed within the first 400 lines is left alone. The edit made, if any.
std::optional<StampEdit> set_automatic_properties(App& app, OpenNote& note) {
    if (note.editor.code_language) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> values = automatic_values(app, 2);
    if (values.empty()) return std::nullopt;
    // The stamp reaches a remote vault's page as whole lines, whatever the settings now name.
    if (RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr) {
        std::vector<std::string> keys;
        for (const auto& [name, value] : values) keys.push_back(name);
        remote->set_stamp_keys(std::move(keys));
    }
    Document& doc = note.editor.doc;
    const Rope& rope = doc.rope();
    auto trimmed = [](std::string line) {
        const auto first = line.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return std::string();
        const auto last = line.find_last_not_of(" \t\r\n");
        return line.substr(first, last - first + 1);
    };
    std::string head;
    const std::size_t lines = std::min(rope.len_lines(), kFrontMatterLines);
    for (std::size_t i = 0; i < lines; ++i) {
        std::string line = rope.line(LineIdx{i});
        const std::string bare = trimmed(line);
        head += line;
        if (i == 0 && bare != "---") break;
        if (i > 0 && (bare == "---" || bare == "...")) break;
    }
    FrontMatter front = parse_properties(head);
    if (front.unclosed) return std::nullopt;
    // In a remote vault others may have typed above the front matter: the text then holds the
    // stamp below its first line, and a block made at the top would be a second one.
    if (app.fs && app.fs->as_remote() && lines > 0 && trimmed(rope.line(LineIdx{0})) != "---") {
        for (std::size_t i = 1; i < lines; ++i) {
            const std::string bare = trimmed(rope.line(LineIdx{i}));
            for (const auto& [name, value] : values)
                if (bare.starts_with(name + ":")) return std::nullopt;
        }
    }
    for (auto& [name, value] : values) set_property(front.properties, name, PropertyValue::text(value));
    const std::string block = format_properties(front.properties);
    // Only the bytes that differ change, so the user's own steps around them stay undoable.
    const std::string_view old_block = std::string_view(head).substr(
        std::min(front.span.start, head.size()), std::min(front.span.end, head.size()) - std::min(front.span.start, head.size()));
    auto [same_front, same_back] = common_utf8_ends(old_block, block);
    if (same_front == old_block.size() && same_front == block.size()) return std::nullopt;
    const CharIdx from = rope.byte_to_char(ByteIdx{front.span.start + same_front});
    const CharIdx to = rope.byte_to_char(ByteIdx{front.span.end - same_back});
    StampEdit stamp{from, std::string(old_block.substr(same_front, old_block.size() - same_front - same_back)),
                    block.substr(same_front, block.size() - same_front - same_back)};
    // Not an undo step: Undo takes back the user's edits, and the next save writes the
    // properties again. A stamp inside a step's change (a reloaded or restored text), or a
    // block made at the start where a step changed it, joins that step: undoing it brings back
    // the text before it whole, and no step is lost to the stamp.
    if (!put_stamp_text(note, from, to, stamp.after)) return std::nullopt;
    return stamp;
}

// A new note takes its file name from its leading heading. A rename that can't happen says
// why, and is tried again at the next save.
void rename_to_title(App& app, OpenNote& note, std::string_view text, bool force, bool has_history, double now) {
    const std::optional<FirstHeading> heading = first_heading(text);
    if (!heading) return;
    const std::size_t heading_line = heading->line;
    if (!force) {
        const Document& doc = note.editor.doc;
        const CharIdx caret = doc.primary_selection().head;
        if (doc.rope().char_to_line(caret).value == heading_line) return;
    }
    const std::string name = file_name_from_title(heading->text);
    if (name.empty() || !note.path.has_parent_path()) return;
    const std::filesystem::path old_path = note.path;
    if (old_path.filename() == std::filesystem::path(name + ".md")) {
        note.name_from_title = false;
        return;
    }
    // The notes that link to it are found from every note's links.
    wait_for_index_behind(app, now);
    std::filesystem::path target;
    FsResult<void> moved = fs_other("every name near it is taken");
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (app.fs) {
            target = free_path_in(*app.fs, old_path.parent_path(), name);
        } else {
            target = old_path.parent_path() / (name + ".md");
            for (std::uint64_t n = 2; std::filesystem::exists(target); ++n)
                target = old_path.parent_path() / (name + " " + std::to_string(n) + ".md");
        }
        moved = move_path(app, old_path, target);
        if (moved) break;
        target.clear();
        if (moved.kind() != FsErrorKind::already_exists) break;
    }
    if (target.empty()) {
        set_status(app, "Couldn't rename " + curly_quoted(note.title) + " to " + curly_quoted(name) + ": " + moved.error(),
                   now);
        return;
    }
    const std::optional<std::string> old_inside = path_in_vault(app, old_path);
    const std::optional<std::string> new_inside = path_in_vault(app, target);
    if (has_history && old_inside && new_inside) {
        HistoryStore store = HistoryStore::open(app.fs, app.device_id);
        (void)store.record_move(*old_inside, *new_inside, unix_now());
    }
    note.title = file_stem_text(target);
    note.path = target;
    note.name_from_title = false;
    if (old_inside && new_inside) {
        rename_in_index(app.index, old_path, target);
        (void)app.search.rename_notes(old_path.string(), target.string());
        move_kept_undo(app, *old_inside, *new_inside);
        // Links to the note written before it was named follow it.
        MovedNotes moved{.to = target, .was = {}};
        if (find_entry(app.index, target)) moved.was.push_back(old_path);
        (void)rewrite_links_to(app, old_path, repoint_through(old_path, target), &moved);
        // A rename before the scan lands resolves links with the note at its new name.
        move_in_link_lookup(app.links, old_path, target);
    }
    rescan_vault_and_workspace(app);
}

// Where the text another program left in the file went before the save replaced it.
enum class OutsideText { none, in_history, in_trash, beside, lost };

// One save's facts, gathered once and read by each step.
struct SaveRun {
    OpenNote& note;
    bool immediate = false;   // written on the UI thread now
    bool force = false;       // every save but the autosave's: its text is kept as a version
    bool background = false;  // queued on the path writers
    std::shared_ptr<const std::string> text;
    std::optional<std::string> inside;  // the note's vault path
    std::optional<HistoryStore> store;  // the vault's history, when it keeps versions
    bool indexed = false;               // has an index entry
    bool searched = false;              // has a search entry
    OutsideText outside = OutsideText::none;      // a text this tab never read, replaced by this save
    std::optional<VersionEntry> outside_version;  // the version holding it, when in the History
    std::filesystem::path outside_copy;           // the file holding it, when beside the note
    std::optional<StampEdit> stamp;               // the automatic properties set for this save
    std::optional<Blake3Digest> disk_digest;      // of the file as this save found it
};

// An immediate save waits for a background write of the same file still under way.
SaveResult wait_for_earlier_write(App& app, std::size_t index, bool immediate, double now) {
    if (!immediate || !app.writes_in_flight.contains(app.notes[index].path)) return {};
    const std::filesystem::path path = app.notes[index].path;
    if (wait_for_note_writes(app, std::span(&path, 1), now)) return {};
    SaveResult failed(SaveErrorKind::still_writing, FsErrorKind::none, app.notes[index].title,
                      "an earlier save of it is still being written; try again in a moment");
    set_status(app, failed.error(), now);
    return failed;
}

bool nothing_to_write(const App& app, const OpenNote& note) {
    if (app.recorder || !note.unsaved()) return true;
    const auto flying = app.writes_in_flight.find(note.path);
    return flying != app.writes_in_flight.end() && flying->second.second == note.edit_version();
}

// The kept undo history goes with the text; its fingerprint and JSON are made on the writer thread.
void queue_undo_history(App& app, const SaveRun& run) {
    if (!run.inside || !app.persists || !undo_file_path(*run.inside)) return;
    queue_kept_undo(app.fs, *run.inside,
                    [text = run.text, steps = std::make_shared<const nlohmann::json>(run.note.editor.doc.undo_to_json())] {
                        return kept_undo_json(*text, *steps);
                    });
}

// The newest version the History reads back, when it holds this text.
std::optional<VersionEntry> newest_version_with(const HistoryStore& store, std::string_view note, std::string_view text) {
    std::vector<VersionEntry> versions = store.list_versions(note);
    TextCache cache;
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        if (std::optional<std::string> kept = store.read_version_text(*it, cache))
            return *kept == text ? std::optional(std::move(*it)) : std::nullopt;
    }
    return std::nullopt;
}

// Keeps the other program's text in the History: as a version of its own, or as the newest one
// already there (another tavrik on the vault kept it with its own save).
OutsideText keep_outside_version(SaveRun& run, const std::string& other) {
    Result<bool> kept = run.store->save_version(*run.inside, other, unix_now(), true, true);
    if (!kept) return OutsideText::lost;
    if (*kept) {
        std::vector<VersionEntry> versions = run.store->list_versions(*run.inside);
        for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
            if (it->outside && it->device == run.store->device) {
                run.outside_version = std::move(*it);
                break;
            }
        }
        return OutsideText::in_history;
    }
    run.outside_version = newest_version_with(*run.store, *run.inside, other);
    return run.outside_version ? OutsideText::in_history : OutsideText::lost;
}

// Keeps the file as it is on disk in the history: its first version (a background write keeps
// that itself, off the UI thread), and a text another program wrote since the tab last read or
// wrote the file. Such a text the History can't keep is moved to Recently deleted, and this save
// writes the file again at once. The file is read once for both.
void keep_disk_versions(App& app, SaveRun& run) {
    if (!run.inside || !app.fs || app.writes_in_flight.contains(run.note.path)) return;
    std::optional<FsResult<std::string>> read;
    std::optional<Blake3Digest> read_digest;
    auto on_disk = [&]() -> const FsResult<std::string>& {
        if (!read) {
            read.emplace(read_text_anywhere(app, run.note.path));
            if (*read) {
                read_digest = blake3(**read);
                (void)take_byte_order_mark(**read);  // a version is the note's text
            }
        }
        return *read;
    };
    const bool changed_outside = run.note.file_stamp && modified_time(app, run.note.path) != run.note.file_stamp &&
                                 on_disk() && *on_disk() != *run.text && read_digest != run.note.file_digest;
    // A background write leaves the file alone when it no longer holds this.
    run.disk_digest = read ? read_digest : run.note.file_digest;
    if (changed_outside) {
        // A remote vault's open note takes the other program's change in before the save
        // writes over it: merged with the tab's text, it comes back to the tab as others'
        // edits, and nothing of it is lost to tell.
        if (RemoteVaultOps* remote = app.fs->as_remote(); remote && run.note.live_path && remote->take_in_file(*run.inside))
            return;
        // Kept as what it is, even when it is the note's first version.
        run.outside = run.store ? keep_outside_version(run, *on_disk()) : OutsideText::lost;
        if (run.outside == OutsideText::lost && move_to_trash(*app.fs, *run.inside, unix_now())) {
            // The file is gone from its place until written again: written now, not queued.
            run.outside = OutsideText::in_trash;
            run.immediate = true;
            run.background = false;
        }
    } else if (run.note.outside_unkept && run.store) {
        // Another program's newest text, read into the tab between the kept versions.
        if (on_disk() && *on_disk() != *run.text) (void)run.store->save_version(*run.inside, *on_disk(), unix_now(), true, true);
    } else if (run.store && !run.background && run.store->list_versions(*run.inside).empty() && on_disk()) {
        (void)run.store->save_version(*run.inside, *on_disk(), unix_now(), true);
    }
    if (read && *read) run.note.outside_unkept = false;
}

// Where a note outside the vault keeps another program's text: beside it, its name saying so.
std::filesystem::path other_text_path(const std::filesystem::path& note, int n) {
    const std::string number = n == 1 ? std::string() : " " + std::to_string(n);
    std::filesystem::path name = note.stem();
    name += " (changed by another program" + number + ")";
    name += note.extension();
    return note.parent_path() / name;
}

// Writes the bytes whole into the first free name beside the note; a file already there is
// never written over.
FsResult<std::filesystem::path> write_beside(const std::filesystem::path& note, std::string_view bytes) {
    return write_under_free_name(note, bytes, [&](int n) { return other_text_path(note, n); });
}

// A note outside the vault has no History and no Recently deleted: a text another program
// wrote since the tab last read or wrote the file is kept in a file of its own beside the note
// before this save replaces it. When it can't be kept there, the save is refused: the file
// keeps the other text, and the tab its own until a later save.
SaveResult keep_outside_text_beside(App& app, SaveRun& run, double now) {
    OpenNote& note = run.note;
    if (run.inside || !note.file_stamp || app.writes_in_flight.contains(note.path)) return {};
    const std::optional<FileStamp> stamp = modified_time(app, note.path);
    if (stamp == note.file_stamp) return {};
    FsResult<std::string> there = read_disk_file(note.path);
    const std::optional<Blake3Digest> digest = there ? std::optional(blake3(*there)) : std::nullopt;
    if (!there || digest == note.file_digest) return {};
    std::string room;
    if (*there == note_file_bytes(*run.text, note.byte_order_mark, room)) return {};
    FsResult<std::filesystem::path> kept = write_beside(note.path, *there);
    if (!kept) {
        const FsErrorKind kind = kept.kind();
        SaveResult refused(SaveErrorKind::write_failed, kind, note.title,
                           "another program changed it, and its text couldn't be kept beside it (" +
                               std::move(kept).take_error().message + ")");
        set_status(app, refused.error(), now);
        return refused;
    }
    run.outside = OutsideText::beside;
    run.outside_copy = std::move(*kept);
    // Kept: should this write fail, the next save finds nothing new to keep.
    note.file_stamp = stamp;
    note.file_digest = digest;
    return {};
}

// A status line is easy to miss: the outside change is also told in a notice that stays, with
// the way to see the two texts side by side.
void tell_outside_change(App& app, const SaveRun& run, const std::string& title, double now) {
    const std::string name = "\u201c" + title + "\u201d";
    const std::string copy = "\u201c" + path_component_text(run.outside_copy.filename()) + "\u201d";
    std::string status;
    std::string where;
    switch (run.outside) {
        case OutsideText::none: return;
        case OutsideText::in_history:
            status = name + " was changed outside tavrik too: yours is saved, and the other is in its History";
            where = "the other program's text is kept in its History.";
            break;
        case OutsideText::in_trash:
            status = name + " was changed outside tavrik too: yours is saved, and the other is in Recently deleted";
            where = "the other program's text is in Recently deleted.";
            break;
        case OutsideText::beside:
            status = name + " was changed outside tavrik too: yours is saved, and the other is beside it, as " + copy;
            where = "the other program's text is beside it, as " + copy + ".";
            break;
        case OutsideText::lost:
            status = name + " was changed outside tavrik too: yours is saved, and the other couldn't be kept";
            where = "the other program's text couldn't be kept.";
            break;
    }
    set_status(app, status, now);
    Notice notice = Notice::warning(name + " was changed by another program while you were writing in it. Yours is "
                                           "saved, and " + where)
                        .with_heading("Changed by another program")
                        .sticky();
    if (run.outside_version)
        notice.actions.push_back({"Compare the two", notice_action::CompareVersion{run.note.path.string(),
                                                                                    run.outside_version->time,
                                                                                    run.outside_version->object}});
    if (run.outside == OutsideText::beside)
        notice = std::move(notice)
                     .with_open("Open", run.outside_copy.string())
                     .with_show_in_folder("Show in folder", run.outside_copy.string());
    // One card per note: the newest clash takes the place of the one before.
    if (run.note.outside_notice)
        send_notice_message(app.notices.sender, notice_message::Dismiss{*run.note.outside_notice});
    run.note.outside_notice = post_notice(app.notices.sender, std::move(notice));
}

// The writer thread writes the file and brings back its index and search entries.
void queue_write(App& app, const SaveRun& run) {
    const std::uint64_t serial = ++app.write_serial;
    app.writes_in_flight[run.note.path] = {serial, run.note.edit_version()};
    NoteWriteJob job;
    job.results = write_results_sender(app);
    job.path = run.note.path;
    job.text = run.text;
    job.byte_order_mark = run.note.byte_order_mark;
    job.stamp = run.stamp;
    job.on_disk = run.disk_digest;
    job.index_entry = run.indexed;
    job.search_entry = run.searched;
    if (run.inside) {
        job.fs = app.fs;
        // A remote vault's sync may move the file while the write waits: it goes where the
        // file went, even once no tab shows the note.
        if (RemoteVaultOps* remote = app.fs->as_remote())
            if (std::shared_ptr<Fs> saving = remote->saving_fs()) job.fs = std::move(saving);
        job.vault_path = run.inside;
        if (run.store) {
            job.history_device = app.device_id;
            job.automatic_keys = automatic_property_keys(app);
        }
    }
    if (app.waker) job.repaint = [waker = app.waker] { waker->wake(); };
    job.serial = serial;
    job.vault = app.vault_serial;
    queue_note_write(*app.writers, std::move(job));
}

SaveResult write_now(App& app, const SaveRun& run, double now) {
    OpenNote& note = run.note;
    std::string room;
    const std::string_view bytes = note_file_bytes(*run.text, note.byte_order_mark, room);
    std::shared_ptr<const ReplacedFile> replaced = open_replaced_file(app, note.path);
    FsResult<void> written = write_file(app, note.path, bytes);
    if (!written) {
        if (run.stamp) take_back_stamp(note, *run.stamp);
        const FsErrorKind kind = written.kind();
        SaveResult failed(SaveErrorKind::write_failed, kind, note.title, std::move(written).take_error().message);
        set_status(app, failed.error(), now);
        return failed;
    }
    if (replaced) watch_replaced_file(note, std::move(replaced), now);
    note.file_stamp = modified_time(app, note.path);
    note.file_digest = blake3(bytes);
    note.disk_text = run.text;
    note.saved_version = note.edit_version();
    if (run.store) (void)keep_version(*run.store, *run.inside, *run.text, unix_now(), run.force, automatic_property_keys(app));
    return {};
}

// Brings the index entry up to date when the write was made here, and the search entry after
// an immediate write; the note's old title when the index entry changed here.
std::optional<std::string> update_entries(App& app, const SaveRun& run) {
    if (!run.indexed) return std::nullopt;
    const std::filesystem::path& path = run.note.path;
    const std::string& text = *run.text;
    std::optional<std::string> old_title;
    if (run.immediate || !app.writers) {
        old_title = note_title(app.index, path);
        const std::vector<std::string> old_tags = note_tags(app.index, path);
        const TagNamesBefore before = tag_names_before(app.index, old_tags);
        // The editor's parse gives the tags when it is of this text.
        if (std::optional<std::vector<std::string>> tags = editor_parse_tags(text, run.note.editor))
            update_note_entry_tagged(app.index, path, text, std::move(*tags));
        else
            update_note_entry(app.index, path, text);
        if (note_tags(app.index, path) != old_tags) patch_tag_names(app.tags, app.index, before, note_tags(app.index, path));
    }
    if (run.searched && !run.background) app.search.update_note(path.string(), text, true);
    return old_title;
}

SaveResult save_note_tab_once(App& app, std::size_t index, bool force, double now) {
    if (index >= app.notes.size() || app.notes[index].read_only) return {};
    const bool immediate = force || app.notes[index].name_from_title;
    if (SaveResult waited = wait_for_earlier_write(app, index, immediate, now); !waited) return waited;
    OpenNote& note = app.notes[index];
    tidy_pending_table(note.editor);
    if (nothing_to_write(app, note)) return {};
    // Each step under a span of its own: a save's frame in the log says which step took it.
    std::optional<SpanGuard> part(std::in_place, "save: the file looked at");
    if (app.vault_path && vault::starts_with_components(note.path, *app.vault_path) &&
        check_vault_folder(app, now, true)) {
        // Writing would make the folder again: the tab keeps the text until the folder is
        // found or the notes are saved elsewhere. Only a save asked for says so.
        if (!force) return {};
        SaveResult failed(SaveErrorKind::write_failed, FsErrorKind::not_found, note.title,
                          "its vault's folder is gone; find it, or save the open notes elsewhere");
        set_status(app, failed.error(), now);
        return failed;
    }
    // Something another program put in its place that can't be kept as a version stays.
    if (std::optional<SaveResult> beside = save_beside_replacement(app, note, now)) return std::move(*beside);
    // Its file gone from under the tab: the tab follows a file another program moved; else an
    // autosave leaves the place empty, and a save asked for writes the file there again, told.
    if (note_file_gone(app, note, now) && !force) return {};
    // Another program's change to other lines than the typing comes in first: the save writes both.
    if (note.file_stamp && app.fs && app.fs->is_on_disk() && !app.writes_in_flight.contains(note.path)) {
        if (const std::optional<FileStamp> stamp = modified_time(app, note.path); stamp && stamp != note.file_stamp) {
            (void)merge_outside_change(app, note, *stamp, now);
            // A file another program is still writing isn't replaced under it by an autosave.
            if (!force && outside_write_awaited(note, *stamp, now)) return {};
        }
    }

    part.emplace("save: properties stamped");
    std::optional<StampEdit> stamp = set_automatic_properties(app, note);
    SaveRun run{.note = note, .immediate = immediate, .force = force, .stamp = std::move(stamp)};
    run.background = !immediate && app.writers;
    run.text = std::make_shared<const std::string>(note.editor.doc.rope().to_string());
    run.inside = path_in_vault(app, note.path);
    if (run.inside && !app.device_id.empty()) run.store.emplace(HistoryStore::open(app.fs, app.device_id));
    run.indexed = run.inside && is_note_path(note.path.native());
    run.searched = run.indexed && !app.search.entries().empty();

    part.emplace("save: outside text kept");
    if (SaveResult kept = keep_outside_text_beside(app, run, now); !kept) {
        if (run.stamp) take_back_stamp(note, *run.stamp);
        return kept;
    }
    part.emplace("save: undo steps kept");
    queue_undo_history(app, run);
    part.emplace("save: versions kept");
    keep_disk_versions(app, run);
    part.emplace("save: written");
    if (run.background) {
        queue_write(app, run);
    } else if (SaveResult written = write_now(app, run, now); !written) {
        return written;
    }
    const bool indexed_now = run.indexed && (run.immediate || !app.writers);
    const std::optional<std::string> old_title = update_entries(app, run);
    part.reset();

    const std::string title = note.title;
    const std::filesystem::path written_to = note.path;
    if (note.name_from_title) rename_to_title(app, note, *run.text, force, run.store.has_value(), now);
    tell_outside_change(app, run, title, now);
    if (indexed_now) waypoints_after_save(app, app.notes[index].path, old_title, now);
    if (!run.background) after_note_saved(app, written_to);
    return {};
}

}  // namespace

void keep_replaced_text(App& app, OpenNote& note, const std::string& text, double now) {
    if (app.recorder) return;
    SaveRun run{.note = note};
    run.inside = path_in_vault(app, note.path);
    if (run.inside && !app.device_id.empty()) run.store.emplace(HistoryStore::open(app.fs, app.device_id));
    if (run.store) {
        run.outside = keep_outside_version(run, text);
    } else if (run.inside) {
        run.outside = OutsideText::lost;
    } else {
        std::string room;
        FsResult<std::filesystem::path> kept = write_beside(note.path, note_file_bytes(text, note.byte_order_mark, room));
        run.outside = kept ? OutsideText::beside : OutsideText::lost;
        if (kept) run.outside_copy = std::move(*kept);
    }
    tell_outside_change(app, run, note.title, now);
}

SaveResult save_note_tab(App& app, std::size_t index, bool force, double now) {
    SaveResult saved = save_note_tab_once(app, index, force, now);
    // A write queued reports later (take_write_results); one that failed here marks the tab.
    if (!saved && index < app.notes.size()) app.notes[index].save_failed = true;
    else if (index < app.notes.size() && !app.notes[index].unsaved()) app.notes[index].save_failed = false;
    return saved;
}

std::optional<std::string> save_document(App& app, std::size_t index, bool force, double now) {
    SaveResult saved = save_note_tab(app, index, force, now);
    if (saved) return std::nullopt;
    return saved.error();
}

std::optional<FirstHeading> first_heading(std::string_view text) {
    std::size_t at = body_start(text);
    std::size_t line_number = 0;
    for (std::size_t pos = 0; pos < at && pos < text.size(); ++pos)
        if (text[pos] == '\n') ++line_number;
    for (int i = 0; i < 5 && at < text.size(); ++i) {
        const std::size_t end = text.find('\n', at);
        std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with("# ")) return FirstHeading{line_number, std::string(line.substr(2))};
        if (end == std::string_view::npos) break;
        at = end + 1;
        ++line_number;
    }
    return std::nullopt;
}

}  // namespace tavrik
