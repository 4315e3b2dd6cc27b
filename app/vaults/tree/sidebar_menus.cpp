#include "app/vaults/tree/sidebar_menus.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/favourites.h"
#include "app/notes/note_ops/new_note.h"
#include "app/notes/note_ops/plugin_openers.h"
#include "app/process/record/note_targets.h"
#include "app/panels/favourites_drop.h"
#include "app/plugins/plugin_sections.h"
#include "app/plugins/plugin_zones.h"
#include "app/process/record/app.h"
#include "app/commands/vault_choice/vault_folders.h"
#include "app/commands/vault_choice/vault_pickers.h"
#include "app/vaults/tree/new_board.h"
#include "app/commands/item_lists/plugin_places.h"
#include "core/vault/manual_order.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "core/vault/vault_tree.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

namespace na = note_action;
using Path = std::filesystem::path;

MenuEntry tree_item(std::string label, ItemAction action, std::optional<std::string> icon,
                    std::optional<std::string> hint = std::nullopt, bool danger = false) {
    MenuItem made;
    made.label = std::move(label);
    made.second = std::move(hint);
    made.action = NoteAction(std::move(action));
    made.icon = std::move(icon);
    made.danger = danger;
    return MenuEntry{std::move(made)};
}

MenuEntry tree_separator() { return MenuEntry{MenuSeparator{}}; }

std::optional<std::string> chord(const ChordOf& chord_of, std::string_view command) {
    if (!chord_of) return std::nullopt;
    return chord_of(command);
}

bool is_note(const Path& path) { return is_note_path(path.generic_string()); }

bool in_open_vault(const App& app, const Path& path) {
    return app.vault_path && vault::starts_with_components(path, *app.vault_path);
}

bool has_manual_order(const App& app, const Path& folder) {
    return app.vault_path && folder_has_manual_order(app.vault_state.note_order, *app.vault_path, folder);
}

bool favourite(const App& app, const Path& path) {
    return app.vault_path && is_favourite(app.vault_state.favourite_paths, *app.vault_path, path);
}

bool hidden(const App& app, const Path& path) { return app.vault_state.hidden_set.count(path) > 0; }

// Every hidden path in ascending path order.
std::vector<Path> hidden_in_order(const App& app) {
    std::vector<Path> out(app.vault_state.hidden_set.begin(), app.vault_state.hidden_set.end());
    std::sort(out.begin(), out.end());
    return out;
}

bool template_holds_notes(const App& app) { return !template_notes(app).empty(); }

bool is_template(const App& app, const Path& path) {
    const std::vector<Path> templates = template_notes(app);
    return std::any_of(templates.begin(), templates.end(),
                       [&](const Path& t) { return vault::same_components(t, path); });
}

// The favourite a favourites row names: its target path, else the path in its "{index}:{path}" key.
std::optional<std::string> favourite_vault_path(std::string_view item, const commands::ItemTarget& target) {
    if (target.kind == commands::ItemTarget::Kind::Path) return target.text;
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return std::string(item.substr(colon + 1));
}

void open_palette_with(App& app, std::string query) {
    PaletteState palette;
    palette.query = std::move(query);
    app.palette = std::move(palette);
}

std::vector<MenuEntry> built_in_heading_entries(const App& app, std::string_view section);

}  // namespace

std::vector<MenuEntry> item_menu_entries(const App& app, const Path& path, bool folder, const ChordOf& chord_of) {
    std::vector<MenuEntry> out;
    const bool note = !folder && is_note(path);
    const bool file = !folder;
    const Path here = folder || !path.has_parent_path() ? path : path.parent_path();

    if (file && !note) {
        out.push_back(tree_item("Open", na::OpenFile{path}, "reveal"));
        const std::vector<PluginOpener> openers = plugin_openers(app, path);
        for (const PluginOpener& opener : openers)
            out.push_back(tree_item("Open in " + opener.label, na::OpenWith{path, opener.label}, "file-code"));
        if (!openers.empty())
            out.push_back(tree_item("Open in this computer's app", na::OpenWith{path, std::nullopt}, "reveal"));
    }
    if (note) out.push_back(tree_item("Open in new tab", na::OpenInNewTab{path}, "plus"));
    if (file) out.push_back(tree_separator());
    if (file && is_template(app, path)) {
        out.push_back(tree_item("New note from this template", na::NewNoteFromThisTemplate{path}, "new-note"));
        out.push_back(tree_item("Use for new notes in\u2026", na::UseTemplateForFolder{path}, "folder-open"));
        out.push_back(tree_separator());
    }
    if (folder) {
        std::optional<Path> folder_note;
        if (app.fs) folder_note = find_folder_note(*app.fs, path);
        if (folder_note) {
            out.push_back(tree_item("Open folder note", na::OpenFolderNote{*folder_note}, "file"));
        } else {
            out.push_back(tree_item("Create folder note", na::CreateFolderNote{path}, "new-note"));
        }
        if (!folder_note || !note_has_waypoint(app.index, *folder_note))
            out.push_back(tree_item("Add waypoint", na::AddWaypoint{path}, "list"));
        out.push_back(tree_separator());
    }
    out.push_back(tree_item("New note here", na::NewNoteHere{here}, "new-note"));
    if (template_holds_notes(app))
        out.push_back(tree_item("New note from template\u2026", na::NewNoteFromTemplateHere{here}, "file"));
    out.push_back(tree_item("New canvas here", na::NewCanvasHere{here}, "canvas"));
    out.push_back(tree_item("New drawing here", na::NewDrawingHere{here}, "pen"));
    out.push_back(tree_item("New folder here", na::NewFolderHere{here}, "new-folder"));
    if (has_manual_order(app, here)) {
        out.push_back(tree_separator());
        out.push_back(tree_item("Sort by name again", na::SortByNameAgain{here}, "list"));
    }
    out.push_back(tree_separator());
    out.push_back(tree_item("Rename", na::Rename{path}, "rename", chord(chord_of, "rename_note")));
    out.push_back(tree_item("Move to\u2026", na::MoveTo{path}, "folder-open", chord(chord_of, "note.move")));
    if (note) {
        out.push_back(tree_item("Duplicate", na::Duplicate{path}, "file"));
        out.push_back(tree_item("Copy its markdown", na::CopyMarkdown{path}, "copy"));
        out.push_back(tree_item("Copy as plain markdown", na::CopyPlainMarkdown{path}, "copy"));
        out.push_back(tree_item("Export as a web page\u2026", na::ExportPage{path}, std::nullopt));
        out.push_back(tree_item("Export as plain markdown\u2026", na::ExportMarkdown{path}, std::nullopt));
    }
    const bool on_disk = has_disk_file(app, path);
    if (file && !on_disk) out.push_back(tree_item("Save a copy\u2026", na::SaveCopy{path}, "file"));
    if (on_disk) {
        out.push_back(tree_item("Copy path", na::CopyPath{path}, "link"));
        out.push_back(tree_item("Show in folder", na::ShowInFolder{path}, "reveal"));
    }
    if (favourite(app, path)) {
        out.push_back(tree_item("Remove from favourites", na::SetFavourite{path, false}, "star-on"));
    } else {
        out.push_back(tree_item("Add to favourites", na::SetFavourite{path, true}, "star"));
    }
    if (hidden(app, path)) {
        out.push_back(tree_item("Show in sidebar", na::SetHidden{path, false}, "eye"));
    } else {
        out.push_back(tree_item("Hide from sidebar", na::SetHidden{path, true}, "eye-off"));
    }
    const std::string target = app.vault_path ? vault_path_of(*app.vault_path, path).value_or("") : std::string();
    std::vector<MenuEntry> plugin_rows = heading_menu_items(zone_entries(app), plugin_presence(app),
                                                            folder ? "folder" : note ? "note" : "file", std::nullopt, target);
    for (MenuEntry& e : plugin_rows) out.push_back(std::move(e));
    out.push_back(tree_item("Delete", na::AskMoveToTrash{path}, "trash", chord(chord_of, "trash_note"), true));
    out.push_back(tree_item("Delete permanently\u2026", na::AskDeletePermanently{path}, std::nullopt,
                       chord(chord_of, "note.delete_forever"), true));
    return out;
}

std::vector<MenuEntry> tag_menu_entries(const App& app, std::string_view tag) {
    std::vector<MenuEntry> out;
    out.push_back(tree_item("Notes tagged #" + std::string(tag), na::NotesTagged{std::string(tag)}, "search"));
    out.push_back(tree_item("Rename tag\u2026", na::RenameTag{std::string(tag)}, "rename"));
    append_plugin_items(out, heading_menu_items(zone_entries(app), plugin_presence(app), "tag", std::nullopt, std::string(tag)));
    return out;
}

std::vector<MenuEntry> heading_menu_entries(const App& app, std::string_view section) {
    std::vector<MenuEntry> out = built_in_heading_entries(app, section);
    const HeadingPlace place = heading_place(section);
    append_plugin_items(out, heading_menu_items(zone_entries(app), plugin_presence(app), place.key, place.plugin));
    return out;
}

namespace {
std::vector<MenuEntry> built_in_heading_entries(const App& app, std::string_view section) {
    std::vector<MenuEntry> out;
    if (section != "notes" || !app.vault_path) return out;
    const Path& root = *app.vault_path;
    out.push_back(tree_item("New note", na::NewNoteHere{root}, "new-note"));
    if (template_holds_notes(app)) out.push_back(tree_item("New note from template\u2026", na::NewNoteFromTemplateHere{root}, "file"));
    out.push_back(tree_item("New canvas", na::NewCanvasHere{root}, "canvas"));
    out.push_back(tree_item("New drawing", na::NewDrawingHere{root}, "pen"));
    out.push_back(tree_item("New folder", na::NewFolderHere{root}, "new-folder"));
    if (has_manual_order(app, root)) {
        out.push_back(tree_separator());
        out.push_back(tree_item("Sort by name again", na::SortByNameAgain{root}, "list"));
    }
    if (!app.vault_state.hidden_set.empty()) {
        MenuSubmenu sub;
        sub.label = "Hidden items (" + std::to_string(app.vault_state.hidden_set.size()) + ")";
        sub.icon = "eye-off";
        if (app.settings.show_hidden) {
            sub.entries.push_back(tree_item("Stop showing hidden items", na::ToggleHiddenItems{}, "eye-off"));
        } else {
            sub.entries.push_back(tree_item("Show hidden items", na::ToggleHiddenItems{}, "eye"));
        }
        sub.entries.push_back(tree_separator());
        const std::vector<Path> paths = hidden_in_order(app);
        for (std::size_t i = 0; i < paths.size() && i < 12; ++i) {
            const bool is_dir = app.fs && is_folder(*app.fs, paths[i]);
            sub.entries.push_back(tree_item(display_name(app, paths[i]), na::SetHidden{paths[i], false},
                                       is_dir ? "folder" : "file", std::string("Show again")));
        }
        out.push_back(MenuEntry{std::move(sub)});
    }
    return out;
}
}  // namespace

std::vector<MenuEntry> new_note_menu_entries(const App& app) {
    std::vector<MenuEntry> out;
    if (!app.vault_path) return out;
    out.push_back(tree_item("New note", na::NewNoteHere{*app.vault_path}, "new-note"));
    out.push_back(tree_item("New note from template\u2026", na::NewNoteFromTemplate{}, "file"));
    append_plugin_items(out, heading_menu_items(zone_entries(app), plugin_presence(app), "new-note", std::nullopt, std::string()));
    return out;
}

std::vector<MenuEntry> selection_menu_entries(const std::vector<Path>& paths) {
    std::vector<MenuEntry> out;
    const std::string n = std::to_string(paths.size());
    out.push_back(tree_item("Move " + n + " items to\u2026", na::MoveManyTo{paths}, "folder-open"));
    out.push_back(tree_separator());
    out.push_back(tree_item("Move " + n + " items to Trash", na::AskMoveManyToTrash{paths}, "trash", std::nullopt, true));
    return out;
}

std::vector<MenuEntry> section_item_menu_entries(const App& app, std::string_view section, std::string_view item_id,
                                                 const commands::ItemTarget& target,
                                                 const std::vector<std::string>& allowed_keys) {
    std::vector<MenuEntry> out;
    const bool path_target = target.kind == commands::ItemTarget::Kind::Path;
    if (section == "favourites") {
        if (!app.vault_path || !path_target) return out;
        const Path abs = *app.vault_path / Path(target.text);
        if (is_note(abs)) out.push_back(tree_item("Open in new tab", na::OpenInNewTab{abs}, "plus"));
        out.push_back(tree_item("Show in sidebar", na::ShowInSidebar{abs}, "sidebar"));
        if (favourite(app, abs)) {
            out.push_back(tree_item("Remove from favourites", na::SetFavourite{abs, false}, "star-on"));
        } else {
            out.push_back(tree_item("Add to favourites", na::SetFavourite{abs, true}, "star"));
        }
        return out;
    }
    if (path_target && app.vault_path && is_note_path(target.text)) {
        out.push_back(tree_item("Open in new tab", na::OpenInNewTab{*app.vault_path / Path(target.text)}, "plus"));
    }
    const std::size_t slash = section.find('/');
    if (slash != std::string_view::npos) {
        append_plugin_items(out, section_item_menu_items(zone_entries(app), plugin_presence(app), section.substr(0, slash),
                                                         "section/" + std::string(section.substr(slash + 1)),
                                                         allowed_keys, item_id));
    }
    return out;
}

void open_context_menu(App& app, std::vector<MenuEntry> entries, float x, float y, double now) {
    if (entries.empty()) return;
    app.context_menu.reset();
    app.context_menu = ContextMenu{std::move(entries), x, y, now};
}

bool sidebar_menus(App& app, const SidebarAction& action, const SidebarInput& input, double now) {
    using namespace sidebar_action;
    if (std::holds_alternative<sidebar_action::OpenFolder>(action)) {
        open_folder_dialog(app, now);
    } else if (std::holds_alternative<OpenEncryptedVault>(action)) {
        pick_encrypted_vault(app, now);
    } else if (std::holds_alternative<NewVault>(action)) {
        open_new_vault_dialog(app, now);
    } else if (std::holds_alternative<ConnectServer>(action)) {
        open_connect_dialog(app);
    } else if (std::holds_alternative<SignOut>(action)) {
        app.dialog_hosts.remote->sign_out_of_open_vault(app, now);
    } else if (std::holds_alternative<OpenSettings>(action)) {
        app.settings_window_open = true;
    } else if (std::holds_alternative<OpenToday>(action)) {
        CommandGui gui;
        run_command_by_id(app, gui, "open_today", now);
    } else if (const auto* tag = std::get_if<SearchTag>(&action)) {
        open_palette_with(app, "#" + tag->tag + " ");
    } else if (const auto* menu = std::get_if<TagMenu>(&action)) {
        open_context_menu(app, tag_menu_entries(app, menu->tag), menu->at.x, menu->at.y, now);
    } else if (const auto* menu = std::get_if<ItemMenu>(&action)) {
        open_context_menu(app, item_menu_entries(app, Path(menu->path), menu->folder, input.chord_of), menu->at.x,
                          menu->at.y, now);
    } else if (std::holds_alternative<NewFolder>(action)) {
        if (app.vault_path) new_folder(app, *app.vault_path, now);
    } else if (std::holds_alternative<NewCanvas>(action)) {
        new_board(app, std::nullopt, now);
    } else if (const auto* menu = std::get_if<SectionMenu>(&action)) {
        open_context_menu(app, heading_menu_entries(app, menu->section), menu->at.x, menu->at.y, now);
    } else if (const auto* menu = std::get_if<NewMenu>(&action)) {
        open_context_menu(app, new_note_menu_entries(app), menu->at.x, menu->at.y, now);
    } else if (const auto* placed = std::get_if<SectionAction>(&action)) {
        // A heading's button runs with nothing; a plugin whose script isn't running is not told.
        (void)run_place_item(app, placed->action.plugin, placed->action.section, placed->action.action,
                             PlainData(ValueMap{}));
    } else if (const auto* button = std::get_if<SectionActionMenu>(&action)) {
        const std::string place = "button/" + button->action.section + "/" + button->action.action;
        open_context_menu(app, button_menu_items(zone_entries(app), plugin_presence(app), button->action.plugin, place),
                          button->at.x, button->at.y, now);
    } else if (const auto* shown = std::get_if<Unhide>(&action)) {
        const Path path(shown->path);
        if (set_hidden(app, path, false))
            set_status(app, "\u201c" + display_name(app, path) + "\u201d shows in the sidebar again", now);
    } else if (const auto* star = std::get_if<ToggleFavourite>(&action)) {
        (void)toggle_favourite(app, Path(star->path), star->on);
    } else if (const auto* menu = std::get_if<sidebar_action::SectionItemMenu>(&action)) {
        commands::ItemTarget target = menu->target;
        if (menu->section == "favourites") {
            if (std::optional<std::string> path = favourite_vault_path(menu->item, menu->target))
                target = {commands::ItemTarget::Kind::Path, *path};
        }
        std::vector<std::string> keys;
        if (menu->entries) {
            for (const commands::MenuEntry& e : *menu->entries) keys.push_back(e.command);
        }
        open_context_menu(app, section_item_menu_entries(app, menu->section, menu->item, target, keys), menu->at.x,
                          menu->at.y, now);
    } else if (const auto* ask = std::get_if<ConfirmDelete>(&action)) {
        if (in_open_vault(app, ask->path)) app.pending_dialog = dialog_kind::MoveToTrash{Path(ask->path)};
    } else if (const auto* ask = std::get_if<ConfirmDeleteMany>(&action)) {
        std::vector<Path> paths;
        for (const std::string& p : ask->paths) {
            if (in_open_vault(app, p)) paths.emplace_back(p);
        }
        if (!paths.empty()) app.pending_dialog = dialog_kind::MoveManyToTrash{std::move(paths)};
    } else if (const auto* menu = std::get_if<SelectionMenu>(&action)) {
        std::vector<Path> paths(menu->paths.begin(), menu->paths.end());
        open_context_menu(app, selection_menu_entries(paths), menu->at.x, menu->at.y, now);
    } else if (const auto* drop = std::get_if<DropOnSection>(&action)) {
        if (drop->section != "favourites") {
            const std::size_t slash = drop->section.find('/');
            if (slash == std::string::npos) return true;
            const std::string plugin = drop->section.substr(0, slash);
            const PluginPresence plugins = plugin_presence(app);
            // Only a running plugin is told, and only what it may read.
            if (std::optional<nlohmann::ordered_json> told =
                    section_drop_payload(app.vault_path, drop->dragged, drop->item, plugins.reads_notes(plugin));
                told && plugins.running(plugin)) {
                ValueMap fields;
                for (const auto& [name, value] : told->items())
                    if (value.is_string()) fields.emplace(name, value.get<std::string>());
                deliver_section_drop(app, *drop, PlainData(std::move(fields)));
            }
            return true;
        }
        FavouriteDrop made;
        if (const auto* from = std::get_if<commands::DraggedSectionItem>(&drop->dragged)) {
            made.dragged = from->item_key;
        } else if (const auto* tree = std::get_if<commands::DraggedTreeItem>(&drop->dragged)) {
            if (!app.vault_path) return true;
            std::optional<std::string> inside = vault_path_of(*app.vault_path, Path(tree->path));
            if (!inside) return true;
            made.dragged = *inside;
        }
        if (drop->item) {
            made.onto = drop->item->item;
            made.after = drop->item->position == ItemDropPosition::After;
        }
        favourites_section(app, made);
    } else if (const auto* click = std::get_if<SectionItemClicked>(&action)) {
        if (click->section == "favourites") {
            if (std::optional<std::string> path = favourite_vault_path(click->item, click->target))
                open_sidebar_item(app, *path, now);
            return true;
        }
        tell_section_item_clicked(app, click->section, click->item);
        if (click->target.kind == commands::ItemTarget::Kind::Path && app.vault_path) {
            open_document(app, *app.vault_path / Path(click->target.text), false, OpenOptions{}, now);
        } else if (click->target.kind == commands::ItemTarget::Kind::Command) {
            CommandGui gui;
            run_command_by_id(app, gui, click->target.text, now);
        }
    } else {
        (void)input;
        return false;
    }
    return true;
}

}  // namespace tavrik
