// Copies of a note, the sidebar and the desktop, the pickers commands open, and new boards.

#include <algorithm>

#include "app/process/record/note_targets.h"
#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/new_note.h"
#include "app/notes/note_ops/picker_rows.h"
#include "app/notes/note_ops/plain_export.h"
#include "app/notes/disk_paths.h"
#include "app/process/record/app.h"
#include "app/notes/documents/note_tabs.h"
#include "core/dates/dates.h"
#include "core/vault/index_queries.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/trash.h"
#include "fs/vault_path.h"
#include "ui/kit/gui/gui_context.h"

namespace tavrik {

namespace {

// The vault-relative text of a path inside the vault, else the whole path.
std::string relative_or_whole(const App& app, const std::filesystem::path& path) {
    if (app.vault_path)
        if (auto inside = vault_path_of(*app.vault_path, path)) return *inside;
    return path.string();
}

void collect_folders(const std::vector<VaultTreeNode>& nodes, std::vector<std::filesystem::path>& out) {
    for (const VaultTreeNode& node : nodes) {
        if (!node.is_folder()) continue;
        out.push_back(node.path);
        collect_folders(*node.children, out);
    }
}

}  // namespace

void reopen_closed_tab(App& app, double now) {
    while (!app.closed_tabs.empty()) {
        std::filesystem::path path = std::move(app.closed_tabs.back());
        app.closed_tabs.pop_back();
        if (app.fs && is_file(*app.fs, path)) {
            open_document(app, path, true, {}, now);
            return;
        }
    }
    set_status_str(app, "No closed tabs to reopen", now);
}

void copy_note_path(App& app, const std::filesystem::path& path, double now) {
    app.clipboard->set_text(path.string());
    set_status_str(app, "Copied path", now);
}

void copy_note_markdown(App& app, const std::filesystem::path& path, bool plain, double now) {
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) {
        set_status(app, "Couldn't read it: " + text.error(), now);
        return;
    }
    app.clipboard->set_text(plain ? plain_markdown_text(app, path, *text) : *text);
    set_status_str(app, plain ? "Copied as plain markdown" : "Copied its markdown", now);
}

void show_in_folder(App& app, const std::filesystem::path& path, double now) {
    if (auto shown = shell_of(app).show_in_folder(path); !shown)
        set_status(app, "Couldn't show it in its folder: " + shown.error(), now);
}

void pick_move_destination(App& app, std::vector<std::filesystem::path> paths, double now) {
    if (!app.vault_path || paths.empty()) return;
    std::vector<std::filesystem::path> folders{*app.vault_path};
    collect_folders(app.tree.nodes, folders);
    std::erase_if(folders, [&](const std::filesystem::path& folder) {
        return std::none_of(paths.begin(), paths.end(), [&](const auto& item) { return can_move_into(item, folder); });
    });
    const std::string name = paths.size() == 1 ? quoted_name(app, paths.front()) : std::to_string(paths.size()) + " items";
    if (folders.empty()) {
        set_status(app, "There's no other folder to move " + name + " to", now);
        return;
    }
    std::vector<PickerItem> items;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        PickerItem item;
        item.key = std::to_string(i);
        if (folders[i] == *app.vault_path) {
            item.title = "Top of the vault";
        } else {
            item.title = display_name(app, folders[i]);
            item.subtitle = relative_or_whole(app, folders[i]);
        }
        items.push_back(std::move(item));
    }
    app.pending_move = PendingMove{std::move(paths), std::move(folders)};
    open_picker(app, "move", "Move " + name + " to", "Find a folder…", IconKind::FolderOpen, std::move(items));
}

void pick_recently_deleted(App& app, bool forget, double now) {
    std::vector<TrashItem> trash = app.fs ? list_trash(*app.fs) : std::vector<TrashItem>{};
    if (trash.empty()) {
        set_status_str(app, "Nothing's been deleted lately", now);
        return;
    }
    std::vector<PickerItem> items = deleted_rows(trash, unix_now());
    if (forget)
        open_picker(app, "deleted-forget", "Delete from Recently deleted", "Find one to delete permanently…",
                    IconKind::Trash, std::move(items));
    else
        open_picker(app, "deleted", "Recently deleted", "Find one to put back…", IconKind::Trash, std::move(items));
}

void pick_template(App& app, std::string_view purpose, std::string_view title, double now) {
    const std::vector<std::filesystem::path> templates = template_notes(app);
    if (templates.empty()) {
        set_status(app,
                   "No templates yet: put notes in “" + app.settings.templates_folder +
                       "” (Settings, Daily notes, says where)",
                   now);
        return;
    }
    const auto read = [&app](const std::filesystem::path& path) -> std::optional<std::string> {
        FsResult<std::string> text = read_text_anywhere(app, path);
        return text ? std::optional<std::string>(std::move(*text)) : std::nullopt;
    };
    std::vector<PickerItem> items = template_rows(templates, templates_folder_path(app).value_or(""), read);
    open_picker(app, purpose, title, "Pick a template…", IconKind::File, std::move(items));
}

void pick_icon_pack(App& app) {
    std::vector<PickerItem> items = icon_pack_rows(app.icon_packs, app.settings.icon_pack);
    open_picker(app, "icons", "Icon packs", "Pick an icon pack…", IconKind::Image, std::move(items));
}

void new_board_in(App& app, const std::optional<std::filesystem::path>& folder, double now) {
    const std::optional<std::filesystem::path> where = folder ? folder : app.vault_path;
    if (!where) return;
    if (std::optional<std::filesystem::path> path = free_board_path(app.fs.get(), *where)) create_empty_board(app, *path, now);
}

void new_drawing_in(App& app, const std::optional<std::filesystem::path>& folder, double now) {
    const std::optional<std::filesystem::path> where = folder ? folder : app.vault_path;
    if (!where) return;
    if (std::optional<std::filesystem::path> path = free_numbered_path(app.fs.get(), *where, "Drawing", "excalidraw"))
        new_drawing_at(app, *path, now);
}

}  // namespace tavrik
