#include "app/vaults/watch/vault_gone.h"

#include <algorithm>
#include <system_error>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/replaced_note.h"
#include "app/process/file_dialogs.h"
#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "app/process/vault/vault_folder.h"
#include "app/vaults/opening/open_vault.h"
#include "app/vaults/watch/gone_notes_kept.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_tree.h"
#include "fs/disk_fs.h"
#include "fs/vault_path.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::size_t kFoldersLookedAtBeside = 10'000;

// Whether `folder` is the vault that was open: its state folder, or the folder itself, has
// the number the open vault's had (as this run saw it, else as its kept texts say, for a
// folder gone before it opened here).
bool is_the_vault(const App& app, const std::filesystem::path& folder) {
    const VaultState& state = app.vault_state;
    auto state_number = state.state_folder_number;
    auto number = state.vault_folder_number;
    if (!state_number && !number && app.config_home && state.gone_folder) {
        if (std::optional<KeptFolderOf> of = kept_folder_of(kept_texts_folder(*app.config_home, *state.gone_folder));
            of && of->folder == *state.gone_folder) {
            state_number = of->state_folder_number;
            number = of->folder_number;
        }
    }
    if (state_number && folder_number_pair(folder / ".tavrik") == state_number) return true;
    return number && folder_number_pair(folder) == number;
}

struct KeptNote {
    std::string inside;  // its vault path
    std::string text;
};

// The open notes under `root`, then the texts kept for it (in tabs of their own, or only on
// disk) that no open note stands for.
std::vector<KeptNote> open_notes_of(const App& app, const std::filesystem::path& root) {
    std::vector<KeptNote> out;
    for (const OpenNote& note : app.notes) {
        if (std::optional<std::string> inside = vault_path_of(root, note.path))
            out.push_back({std::move(*inside), note.editor.doc.rope().to_string()});
    }
    for (auto& [inside, text] : kept_texts_of(app, root)) {
        if (std::none_of(out.begin(), out.end(), [&](const KeptNote& k) { return k.inside == inside; }))
            out.push_back({std::move(inside), std::move(text)});
    }
    return out;
}

// The nearest folder that still exists on the way up from `path`.
std::optional<std::filesystem::path> existing_above(std::filesystem::path path) {
    std::error_code ec;
    while (path.has_parent_path() && path.parent_path() != path) {
        path = path.parent_path();
        if (std::filesystem::is_directory(path, ec)) return path;
    }
    return std::nullopt;
}

void reopen_with(App& app, const std::filesystem::path& folder, const std::vector<KeptNote>& kept,
                 std::optional<std::string> current, double now) {
    DiskFs there(folder);
    for (const KeptNote& note : kept) {
        // A note the folder lacks (deleted with it, or never written) is written there first.
        if (!there.exists(note.inside)) (void)write_vault_file(there, note.inside, note.text);
    }
    const std::optional<std::filesystem::path> gone = app.vault_state.gone_folder;
    open_vault(app, folder, std::make_shared<DiskFs>(folder), now);
    // The tabs hold the texts again, in a vault that writes: the kept copies go once they're saved.
    if (gone && app.config_home) app.vault_state.kept_folder = kept_texts_folder(*app.config_home, *gone);
    app.vault_state.kept_taken_back = true;
    for (const KeptNote& note : kept) {
        const std::filesystem::path path = disk_path_of(folder, note.inside);
        if (!note_index_of_path(app, path)) open_document(app, path, true, {}, now);
        const std::optional<std::size_t> index = note_index_of_path(app, path);
        if (!index) continue;
        OpenNote& tab = app.notes[*index];
        Document& doc = tab.editor.doc;
        if (doc.rope().to_string() == note.text) continue;
        // What the tab held wins over what the folder has; the autosave writes it there.
        (void)doc.replace_range(CharIdx(0), doc.len_chars(), note.text);
        tab.last_edit = now;
    }
    if (current) {
        if (std::optional<std::size_t> index = note_index_of_path(app, disk_path_of(folder, *current)))
            open_document(app, app.notes[*index].path, true, {}, now);
    }
}

// The note's place in the folder: its own, or "{stem} 2.md" and on when another text is there.
std::optional<std::string> free_place(DiskFs& folder, const KeptNote& note) {
    FsResult<std::string> there = folder.read(note.inside);
    if (!folder.exists(note.inside) || (there && *there == note.text)) return note.inside;
    const std::filesystem::path rel(note.inside);
    const std::string stem = rel.stem().string();
    const std::string ext = rel.extension().string();
    for (int n = 2; n < 1000; ++n) {
        std::filesystem::path candidate = rel;
        candidate.replace_filename(stem + " " + std::to_string(n) + ext);
        if (!folder.exists(candidate.generic_string())) return candidate.generic_string();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> find_moved_vault(const App& app) {
    if (!app.vault_state.gone_folder) return std::nullopt;
    const std::filesystem::path beside = app.vault_state.gone_folder->parent_path();
    std::error_code ec;
    std::size_t looked = 0;
    for (std::filesystem::directory_iterator it(beside, ec), end; !ec && it != end && looked < kFoldersLookedAtBeside;
         it.increment(ec), ++looked) {
        std::error_code kind;
        if (!it->is_directory(kind) || it->is_symlink(kind)) continue;
        if (is_the_vault(app, it->path())) return it->path();
    }
    return std::nullopt;
}

void reopen_with_open_notes(App& app, const std::filesystem::path& folder, double now) {
    if (!app.vault_state.gone_folder) return;
    std::optional<std::string> current;
    if (app.current_note && *app.current_note < app.notes.size())
        current = vault_path_of(*app.vault_state.gone_folder, app.notes[*app.current_note].path);
    reopen_with(app, folder, open_notes_of(app, *app.vault_state.gone_folder), current, now);
}

bool take_back_returned_vault(App& app, double now) {
    VaultState& state = app.vault_state;
    if (!state.gone_folder) return false;
    if (state.last_folder_check >= 0.0 && now - state.last_folder_check < kVaultFolderCheckEvery) return false;
    state.last_folder_check = now;
    const std::filesystem::path folder = *state.gone_folder;
    if (!folder_number(folder)) return false;
    // A folder seen while it was open must be that one again, known by its state folder when it
    // had one (a folder made anew may get the old one's number); one never there is taken as it comes.
    if (state.state_folder_number) {
        if (folder_number_pair(folder / ".tavrik") != state.state_folder_number) return false;
    } else if (state.vault_folder_number && folder_number_pair(folder) != state.vault_folder_number) {
        return false;
    }
    const std::string name = vault_folder_name(folder);
    reopen_with_open_notes(app, folder, now);
    log_at(LogLevel::Info, kAppLogTarget, "The vault's folder is back: " + vault::lossy_utf8(folder.native()));
    set_status(app, "The folder " + curly_quoted(name) + " is back", now);
    return true;
}

void locate_gone_vault(App& app, double now) {
    if (!app.vault_state.gone_folder) return;
    const std::string name = vault_folder_name(*app.vault_state.gone_folder);
    std::optional<std::filesystem::path> found = find_moved_vault(app);
    if (!found) {
        FileDialogRequest request;
        request.title = "Where is the folder " + curly_quoted(name) + " now?";
        request.folder = existing_above(*app.vault_state.gone_folder);
        std::optional<std::filesystem::path> picked = dialogs_of(app).pick_folder(request);
        if (!picked) {
            post_gone_folder_notice(app);
            return;
        }
        if (!is_the_vault(app, *picked)) {
            set_status(app, curly_quoted(vault_folder_name(*picked)) + " isn't the folder " + curly_quoted(name) +
                                ": its state folder is another's. Pick that folder, or save the open notes elsewhere",
                       now);
            // Both choices are still there to make.
            post_gone_folder_notice(app);
            return;
        }
        found = std::move(picked);
    }
    reopen_with_open_notes(app, *found, now);
    set_status(app, "Found " + curly_quoted(name) + " at " + vault::lossy_utf8(found->native()), now);
}

bool answer_quit_with_gone_folder(App& app, std::size_t answer, double now) {
    if (!app.pending_dialog) return false;
    const auto* quit = std::get_if<dialog_kind::CouldntSaveBeforeQuit>(&*app.pending_dialog);
    if (!quit) return false;
    if (!quit->folder_gone) {
        if (!quit->notes_unwritten || answer != 2) return false;
        app.pending_dialog.reset();
        save_unwritten_notes_elsewhere(app, now);
        return true;
    }
    if (answer != 0 && answer != 2) return false;
    app.pending_dialog.reset();
    if (answer == 0) locate_gone_vault(app, now);
    else save_open_notes_elsewhere(app, now);
    return true;
}

void save_unwritten_notes_elsewhere(App& app, double now) {
    std::vector<std::size_t> unwritten;
    for (std::size_t i = 0; i < app.notes.size(); ++i)
        if (app.notes[i].unsaved() && app.notes[i].save_failed) unwritten.push_back(i);
    if (unwritten.empty()) return;
    FileDialogRequest request;
    request.title = "Save the notes that couldn't be saved into a folder";
    request.folder = existing_above(app.notes[unwritten.front()].path);
    std::optional<std::filesystem::path> picked = dialogs_of(app).pick_folder(request);
    if (!picked) return;
    DiskFs folder(*picked);
    std::size_t saved = 0;
    for (std::size_t i : unwritten) {
        OpenNote& note = app.notes[i];
        KeptNote kept{path_in_vault(app, note.path).value_or(note.path.filename().string()),
                      note.editor.doc.rope().to_string()};
        std::string room;
        const std::string bytes(note_file_bytes(kept.text, note.byte_order_mark, room));
        std::optional<std::string> place = free_place(folder, kept);
        FsResult<void> written = place ? write_vault_file(folder, *place, bytes)
                                       : FsResult<void>(fs_other("every name near it is taken"));
        if (!written) {
            // The tab keeps its text, kept outside as before; the person may pick again.
            set_status(app, "Couldn't save " + kept.inside + " into " + curly_quoted(vault_folder_name(*picked)) + ": " +
                                written.error(),
                       now);
            return;
        }
        // The tab follows its text there: nothing of it waits to be written any more.
        follow_tab_to(app, note, disk_path_of(*picked, *place), bytes, now);
        ++saved;
    }
    set_status(app, "Saved " + std::to_string(saved) + (saved == 1 ? " note" : " notes") + " into " +
                        curly_quoted(vault_folder_name(*picked)),
               now);
}

void save_open_notes_elsewhere(App& app, double now) {
    if (!app.vault_state.gone_folder) return;
    FileDialogRequest request;
    request.title = "Save the open notes into a folder";
    request.folder = existing_above(*app.vault_state.gone_folder);
    std::optional<std::filesystem::path> picked = dialogs_of(app).pick_folder(request);
    if (!picked) {
        post_gone_folder_notice(app);
        return;
    }
    DiskFs folder(*picked);
    std::vector<KeptNote> kept = open_notes_of(app, *app.vault_state.gone_folder);
    std::optional<std::string> current;
    if (app.current_note && *app.current_note < app.notes.size())
        current = vault_path_of(*app.vault_state.gone_folder, app.notes[*app.current_note].path);
    for (KeptNote& note : kept) {
        std::optional<std::string> place = free_place(folder, note);
        FsResult<void> written = place ? write_vault_file(folder, *place, note.text)
                                       : FsResult<void>(fs_other("every name near it is taken"));
        if (!written) {
            // Nothing is opened: every tab keeps its text, and the person may pick again.
            set_status(app, "Couldn't save " + note.inside + " into " + curly_quoted(vault_folder_name(*picked)) + ": " +
                                written.error(),
                       now);
            post_gone_folder_notice(app);
            return;
        }
        if (current && *current == note.inside) current = *place;
        note.inside = std::move(*place);
    }
    reopen_with(app, *picked, kept, current, now);
    set_status(app, "Saved " + std::to_string(kept.size()) + (kept.size() == 1 ? " note" : " notes") + " into " +
                        curly_quoted(vault_folder_name(*picked)),
               now);
}

}  // namespace tavrik
