#include "app/process/record/note_targets.h"

#include <chrono>
#include <new>

#include "app/process/area_state/board_files.h"
#include "app/process/record/app.h"
#include "core/board/board.h"
#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "fs/atomic_write.h"
#include "fs/vault_path.h"

namespace tavrik {

std::optional<std::size_t> active_tab_index(const App& app) {
    if (app.groups.groups.empty()) return std::nullopt;
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return std::nullopt;
    for (std::size_t i = 0; i < app.boards.size(); ++i)
        if (app.boards[i].tab_id == *group.current) return i;
    return std::nullopt;
}

std::optional<std::filesystem::path> focused_path(const App& app) {
    if (app.groups.groups.empty()) return std::nullopt;
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return std::nullopt;
    const TabId tab = *group.current;
    for (const OpenNote& note : app.notes)
        if (note.tab_id == tab) return note.path;
    for (const OpenBoard& board : app.boards)
        if (board.tab_id == tab) return board.path;
    for (const OpenDrawing& drawing : app.drawings)
        if (drawing.tab_id == tab) return drawing.path;
    return std::nullopt;
}

namespace {

std::string name_text(const std::filesystem::path& path) {
    return path.has_filename() ? path_component_text(path.filename()) : std::string();
}

// The file name up to its last dot; a name whose only dot leads it, and "..", stay whole.
std::string stem_text(const std::filesystem::path& path) {
    const std::string name = name_text(path);
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name == "..") return name;
    return name.substr(0, dot);
}

}  // namespace

std::string display_name(const App& app, const std::filesystem::path& path) {
    if (app.fs && is_folder(*app.fs, path)) {
        if (auto folder_note = find_folder_note(*app.fs, path))
            if (auto title = note_title(app.index, *folder_note)) return *title;
        return name_text(path);
    }
    if (!is_note_path(path.native())) return name_text(path);
    if (auto title = note_title(app.index, path)) return *title;
    return stem_text(path);
}

std::string quoted_name(const App& app, const std::filesystem::path& path) {
    return "“" + display_name(app, path) + "”";
}

bool refuse_read_only(App& app, const std::filesystem::path& path, double now) {
    for (const OpenNote& note : app.notes) {
        if (note.path == path && note.read_only) {
            set_status_str(app, kOnlyToRead, now);
            return true;
        }
    }
    return false;
}

bool has_disk_file(const App& app, const std::filesystem::path& path) {
    if (!app.vault_path || !app.fs) return true;
    const auto vault_path = vault_path_of(app.fs->root(), path);
    if (!vault_path) return true;
    return app.fs->is_on_disk() && app.fs->disk_path(*vault_path).has_value();
}

void open_picker(App& app, std::string_view id, std::string_view title, std::string_view placeholder, Icon icon,
                 std::vector<PickerItem> items) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].in_use) {
            start = i;
            break;
        }
    }
    PaletteState state;
    state.selected = start;
    state.picker = PalettePicker{std::string(id), std::string(title), std::string(placeholder), icon, std::move(items)};
    app.palette = std::move(state);
}

void notice_with_open(App& app, std::string_view title, const std::filesystem::path& path) {
    Notice notice =
        Notice::success(std::string(title)).with_open("Open", path.string()).with_show_in_folder("Show in folder", path.string());
    post_notice(app.notices.sender, std::move(notice));
}

Dialogs& dialogs_of(App& app) {
    if (!app.dialogs) app.dialogs = system_dialogs();
    return *app.dialogs;
}

void choose_paths(App& app, DialogKind kind, FileDialogRequest request, DialogThen then, double now) {
    Dialogs& dialogs = dialogs_of(app);
    if (dialogs.can_show()) {
        const auto opened = std::chrono::steady_clock::now();
        std::vector<std::filesystem::path> chosen = run_dialog(dialogs, kind, request);
        if (dialogs.last_shown()) {
            // The system's dialog held the frame while it was open: what follows is timed from
            // its close, so a status it sets is not over before it is seen.
            then(app, std::move(chosen),
                 now + std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count());
            return;
        }
    }
    if (app.own_picker) {  // one picker at a time: a second ask is answered as cancelled
        then(app, {}, now);
        return;
    }
    const PickerMode mode = kind == DialogKind::Save     ? PickerMode::Save
                            : kind == DialogKind::Folder ? PickerMode::Folder
                            : request.many               ? PickerMode::OpenFiles
                                                         : PickerMode::OpenFile;
    std::vector<std::string> extensions = request.filter ? request.filter->extensions : std::vector<std::string>{};
    app.own_picker = App::OwnPicker{
        open_file_picker(mode, request.title, request.folder, request.file_name, std::move(extensions)), std::move(then)};
}

void tell_out_of_memory(App& app, std::string_view what, double now) {
    set_status(app, "Couldn't " + std::string(what) + ": there wasn't enough memory", now);
}

namespace {

// Whether the picked file is one of the open vault's notes, boards or drawings on disk, followed
// through links.
bool replaces_vault_document(const App& app, const std::filesystem::path& picked) {
    if (!app.vault_path || !app.fs || !app.fs->is_on_disk()) return false;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(picked, ec)) return false;
    // Through links and other spellings of the same place.
    const std::filesystem::path file = std::filesystem::weakly_canonical(picked, ec);
    if (ec) return false;
    const std::filesystem::path root = std::filesystem::weakly_canonical(app.fs->root(), ec);
    if (ec) return false;
    const std::optional<std::string> inside = vault_path_of(root, file);
    return inside && (is_note_path(*inside) || is_board_path(*inside) || has_drawing_extension(*inside));
}

}  // namespace

void write_picked_export(App& app, const std::filesystem::path& picked, std::string_view bytes,
                         std::string_view done, std::string_view what, double now) {
    // Written there, the export would take the document's place with no version of it kept.
    if (replaces_vault_document(app, picked)) {
        set_status(app, "Couldn't write " + picked.string() +
                            ": it is a note, board or drawing of this vault, which an export never replaces",
                   now);
        return;
    }
    try {
        if (FsResult<void> written = write_file_atomic(picked, bytes); !written) {
            set_status(app, "Couldn't write " + picked.string() + ": " + written.error(), now);
            return;
        }
        notice_with_open(app, done, picked);
    } catch (const std::bad_alloc&) {
        tell_out_of_memory(app, what, now);
    }
}

Shell& shell_of(App& app) {
    if (!app.shell) app.shell = system_shell();
    return *app.shell;
}

void persist_settings(App& app) {
    if (!app.saves_settings || !app.settings_saver) return;
    app.settings_saver->save(app.settings, std::chrono::steady_clock::now());
}

}  // namespace tavrik
