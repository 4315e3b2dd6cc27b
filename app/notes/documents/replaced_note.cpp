#include "app/notes/documents/replaced_note.h"

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "app/notes/documents/after_save.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_names.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/text_file.h"
#include "fs/atomic_write.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"
#include "shared/blake3.h"
#include "ui/shell/notices/notice_center.h"

namespace tavrik {
namespace {

// `follow`: a link is what it leads to (a write outside the vault goes through it too); a
// link leading nowhere is still a link.
AtPath at_disk_path(const std::filesystem::path& path, bool follow) {
    struct stat st {};
    if (!follow || ::stat(path.c_str(), &st) != 0) {
        if (::lstat(path.c_str(), &st) != 0) return {};
    }
    const std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (S_ISREG(st.st_mode)) return {PathHolds::file, size};
    if (S_ISDIR(st.st_mode)) return {PathHolds::folder, size};
    if (S_ISLNK(st.st_mode)) return {PathHolds::link, size};
    return {PathHolds::special, size};
}

// What the other program left, as the person is told: "a folder", "a link" and so on.
std::string what_words(PathHolds holds, bool text) {
    switch (holds) {
        case PathHolds::folder: return "a folder";
        case PathHolds::link: return "a link";
        case PathHolds::special: return "a pipe or device";
        case PathHolds::nothing:
        case PathHolds::file: break;
    }
    return text ? "a file larger than a note can be" : "a file that isn't text";
}

// The other program's thing stays; what it is decides whether a save may write over it.
// None: a text the save keeps (or the note's own file, or nothing at all).
std::optional<std::string> replacement_of(const App& app, const OpenNote& note) {
    const AtPath at = what_is_at(app, note.path);
    if (at.holds == PathHolds::nothing) return std::nullopt;
    if (at.holds != PathHolds::file) return what_words(at.holds, false);
    if (modified_time(app, note.path) == note.file_stamp) return std::nullopt;
    if (at.size > kNoteSizeLimit) return what_words(at.holds, true);
    // Small enough to read: kept as a version when it is text.
    FsResult<std::string> text = read_text_anywhere(app, note.path);
    if (!text && text.kind() == FsErrorKind::invalid_data) return what_words(at.holds, false);
    return std::nullopt;
}

// Writes the bytes under the first free name beside the note; nothing already there is
// written over. The copy's disk path.
FsResult<std::filesystem::path> write_own_copy(const App& app, const std::filesystem::path& note,
                                               std::string_view bytes) {
    FsError failed = fs_other("there is no free name beside it");
    if (path_in_vault(app, note)) {
        for (int n = 1; n <= 999; ++n) {
            const std::filesystem::path copy = own_copy_path(note, n);
            const std::optional<std::string> inside = path_in_vault(app, copy);
            if (!inside) break;
            FsResult<void> made = app.fs->create_new(*inside, bytes);
            if (made) return copy;
            if (made.kind() != FsErrorKind::already_exists) return std::move(made).take_fs_error();
        }
        return failed;
    }
    return write_under_free_name(note, bytes, [&](int n) { return own_copy_path(note, n); });
}

std::string tab_bytes(const OpenNote& note, std::string& room) {
    const std::string text = note.editor.doc.rope().to_string();
    return std::string(note_file_bytes(text, note.byte_order_mark, room));
}

OpenNote* note_at(App& app, const std::filesystem::path& path) {
    for (OpenNote& note : app.notes)
        if (note.path == path) return &note;
    return nullptr;
}

}  // namespace

void follow_tab_to(App& app, OpenNote& note, const std::filesystem::path& to, std::string_view bytes, double now) {
    note.path = to;
    note.title = file_stem_text(to);
    note.file_stamp = modified_time(app, to);
    note.file_digest = blake3(bytes);
    note.saved_version = note.edit_version();
    note.save_failed = false;
    note.replaced_told = false;
    note.gone_told = false;
    // Read again at once, so the sidebar lists the copy the tab now shows.
    if (path_in_vault(app, to)) {
        rescan_vault(app, std::nullopt, std::nullopt, now);
        save_workspace(app);
    }
    after_note_saved(app, to);
}

AtPath what_is_at(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path)) {
        if (app.fs->is_on_disk()) {
            if (std::optional<std::filesystem::path> disk = app.fs->disk_path(*inside)) return at_disk_path(*disk, false);
        }
        // No links, pipes or devices in a vault kept elsewhere: its own metadata says the rest.
        FsResult<FsMeta> meta = app.fs->metadata(*inside);
        if (!meta) return {};
        return {meta->is_dir ? PathHolds::folder : PathHolds::file, meta->len};
    }
    return at_disk_path(path, true);
}

FsResult<std::filesystem::path> write_under_free_name(const std::filesystem::path& note, std::string_view bytes,
                                                      const std::function<std::filesystem::path(int)>& name_of) {
    const std::filesystem::path temporary = note.parent_path() / write_temporary_name();
    if (FsResult<void> written = atomic_write(temporary, bytes); !written) return std::move(written).take_fs_error();
    FsError failed = fs_other("there is no free name beside it");
    for (int n = 1; n <= 999; ++n) {
        const std::filesystem::path copy = name_of(n);
        FsResult<void> moved = rename_no_replace(temporary, copy);
        if (moved) return copy;
        if (moved.kind() != FsErrorKind::already_exists) {
            failed = std::move(moved).take_fs_error();
            break;
        }
    }
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    return failed;
}

std::filesystem::path own_copy_path(const std::filesystem::path& note, int n) {
    const std::string number = n == 1 ? std::string() : " " + std::to_string(n);
    std::filesystem::path name = note.stem();
    name += " (this computer's copy" + number + ")";
    name += note.extension();
    return note.parent_path() / name;
}

std::optional<SaveResult> save_beside_replacement(App& app, OpenNote& note, double now) {
    if (!note.file_stamp || app.writes_in_flight.contains(note.path)) return std::nullopt;
    const std::optional<std::string> what = replacement_of(app, note);
    if (!what) return std::nullopt;
    const std::string name = curly_quoted(note.title);
    const std::filesystem::path replaced = note.path;
    std::string room;
    const std::string bytes = tab_bytes(note, room);
    FsResult<std::filesystem::path> copy = write_own_copy(app, note.path, bytes);
    if (!copy) {
        SaveResult failed(SaveErrorKind::write_failed, copy.kind(), note.title,
                          "another program put " + *what + " in its place, and yours couldn't be saved beside it (" +
                              std::move(copy).take_error().message + "); save it elsewhere with Save as\u2026");
        set_status(app, failed.error(), now);
        if (!note.replaced_told) {
            note.replaced_told = true;
            Notice notice = Notice::warning(name + " was replaced by " + *what +
                                            " while you were writing in it, and nothing could be written beside "
                                            "it. Your text is only in its tab: save it elsewhere.")
                                .with_heading("Replaced by another program")
                                .sticky();
            notice.actions.push_back({"Save as\u2026", notice_action::SaveNoteAs{replaced.string()}});
            post_notice(app.notices.sender, std::move(notice));
        }
        return failed;
    }
    const std::string copy_name = curly_quoted(path_component_text(copy->filename()));
    follow_tab_to(app, note, *copy, bytes, now);
    set_status(app, name + " was replaced by another program: yours is saved beside it, as " + copy_name, now);
    post_notice(app.notices.sender,
                Notice::warning(name + " was replaced by " + *what + " while you were writing in it. That is left "
                                "as it is, and yours is saved beside it, as " + copy_name + ", open in its tab.")
                    .with_heading("Replaced by another program")
                    .with_show_in_folder("Show in folder", copy->string())
                    .sticky());
    return SaveResult{};
}

void save_note_as(App& app, const std::filesystem::path& path, double now) {
    const OpenNote* note = note_at(app, path);
    if (!note) return;
    FileDialogRequest request;
    request.title = "Save as";
    request.file_name = path_component_text(own_copy_path(path, 1).filename());
    request.filter = FileFilter{"Markdown", {"md"}};
    request.folder = path.parent_path();
    choose_paths(app, DialogKind::Save, std::move(request),
                 [path](App& app, std::vector<std::filesystem::path> chosen, double now) {
                     OpenNote* note = note_at(app, path);
                     if (chosen.empty() || !note) return;
                     const std::filesystem::path& picked = chosen.front();
                     const PathHolds holds = what_is_at(app, picked).holds;
                     if (holds != PathHolds::nothing && holds != PathHolds::file) {
                         set_status_str(app, "That place can't hold a note: pick another", now);
                         return;
                     }
                     std::string room;
                     const std::string bytes = tab_bytes(*note, room);
                     if (FsResult<void> written = write_file(app, picked, bytes); !written) {
                         set_status(app, "Couldn't save " + note->title + ": " + written.error(), now);
                         return;
                     }
                     follow_tab_to(app, *note, picked, bytes, now);
                     set_status(app, "Saved as " + curly_quoted(note->title), now);
                 },
                 now);
}

}  // namespace tavrik
