#include "app/commands/runner/note_actions.h"

#include <algorithm>

#include "app/commands/runner/command_runner.h"
#include "app/commands/runner/note_commands.h"
#include "app/panels/tree_reveal.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/note_ops/favourites.h"
#include "app/notes/documents/link_titles.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/vault/hidden_items.h"
#include "app/notes/note_ops/duplicate_note.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/new_note.h"
#include "app/process/record/note_targets.h"
#include "app/notes/note_ops/personal_dictionary.h"
#include "app/notes/note_ops/plain_export.h"
#include "app/notes/note_ops/plugin_openers.h"
#include "app/panels/plugin_ops.h"
#include "app/plugins/plugin_zones.h"
#include "app/notes/note_ops/waypoints.h"
#include "app/notes/note_ops/web_export.h"
#include "app/process/record/app.h"
#include "app/commands/vault_choice/vault_folders.h"
#include "app/notes/rewrite/replace_all.h"
#include "app/process/vault/switch_vault.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"
#include "shared/overloaded.h"
#include "spell/spell_service.h"

namespace tavrik {

void create_folder_note(App& app, const std::filesystem::path& folder, double now) {
    const std::string name = folder.has_filename() ? folder.filename().string() : std::string();
    if (app.vault_path) {
        if (std::optional<std::string> inside = vault_path_of(*app.vault_path, folder)) {
            app.sidebar_collapsed.erase(*inside);
            app.sidebar_opens.insert(folder);
        }
    }
    (void)create_and_open(app, folder / (name + ".md"), "# " + name + "\n\n", false, now);
}

void open_with_system(App& app, const std::filesystem::path& path, double now) {
    if (!has_disk_file(app, path)) {
        set_status(app, "\u201c" + path.stem().string() + "\u201d is inside this vault, so another app can't open it",
                   now);
        return;
    }
    if (is_program_file(path)) {
        app.pending_dialog = dialog_kind::OpenOutside{path.string(), true};
        return;
    }
    std::filesystem::path real = path;
    if (std::optional<std::string> inside = path_in_vault(app, path); inside && app.fs) {
        if (std::optional<std::filesystem::path> disk = app.fs->disk_path(*inside)) real = *disk;
    }
    if (Result<void> opened = shell_of(app).open_file(real, false); !opened)
        set_status(app, "Couldn't open \u201c" + path.filename().string() + "\u201d: " + opened.error(), now);
}

void move_tab_to_next_group(App& app, TabId tab, double now) {
    const std::optional<GroupId> own = group_of_tab(app.groups, tab);
    if (!own) return;
    const std::vector<GroupId> order = group_ids_in_order(app.groups);
    auto at = std::find(order.begin(), order.end(), *own);
    if (at == order.end()) return;
    const GroupId target = ++at == order.end() ? order.front() : *at;
    if (target != *own) move_tab(app.groups, tab, target, std::nullopt);
    place_tab(app, tab, now);
}

void split_with_tab(App& app, TabId tab, bool down, double now) {
    const std::optional<GroupId> own = group_of_tab(app.groups, tab);
    if (!own) return;
    if (!split_off_tab(app.groups, *own, down ? 3 : 1, tab)) {
        set_status_str(app, "A split needs a note on each side: open another one first", now);
        return;
    }
    place_tab(app, tab, now);
}

void show_notes_tagged(App& app, std::string_view tag) {
    PaletteState palette;
    palette.query = "#" + std::string(tag) + " ";
    app.palette = std::move(palette);
}

void run_item_action(App& app, CommandGui& gui, const ItemAction& action, double now) {
    namespace na = note_action;
    std::visit(
        Overloaded{
            [&](const na::OpenInNewTab& a) { open_document(app, a.path, true, {}, now); },
            [&](const na::OpenFolderNote& a) { open_document(app, a.path, true, {}, now); },
            [&](const na::SaveCopy& a) { save_copy(app, a.path, now); },
            [&](const na::CopyMarkdown& a) { copy_note_markdown(app, a.path, false, now); },
            [&](const na::CopyPlainMarkdown& a) { copy_note_markdown(app, a.path, true, now); },
            [&](const na::ExportPage& a) { export_web_page(app, a.path, false, now); },
            [&](const na::ExportMarkdown& a) { export_plain_markdown(app, a.path, now); },
            [&](const na::OpenWith& a) {
                if (!a.opener) return open_with_system(app, a.path, now);
                for (const PluginOpener& opener : plugin_openers(app, a.path)) {
                    if (opener.label != *a.opener) continue;
                    return open_code_file(app, a.path, opener, now);
                }
                set_status_str(app, "No plugin opens that file that way any more", now);
            },
            [&](const na::Print& a) { export_web_page(app, a.path, true, now); },
            [&](const na::CreateFolderNote& a) { create_folder_note(app, a.folder, now); },
            [&](const na::OpenFile& a) { open_vault_file(app, a.path, now); },
            [&](const na::NewNoteHere& a) { new_note_in(app, a.folder, now); },
            [&](const na::NewNoteFromTemplateHere& a) {
                app.template_new_folder = a.folder;
                pick_template(app, "template-new", "New note from template", now);
            },
            [&](const na::NewNoteFromThisTemplate& a) { new_note_from_template(app, a.path, std::nullopt, now); },
            [&](const na::UseTemplateForFolder& a) { pick_template_folder(app, a.path, now); },
            [&](const na::NewNoteFromTemplate&) {
                app.template_new_folder.reset();
                pick_template(app, "template-new", "New note from template", now);
            },
            [&](const na::SetHidden& a) { set_hidden_of(app, a.path, a.hide, now); },
            [&](const na::SetFavourite& a) { set_favourite_of(app, a.path, a.add, now); },
            [&](const na::ShowInSidebar& a) {
                reveal_in_tree(app, a.path);
                app.sidebar_selection = a.path;
                save_workspace(app);
            },
            [&](const na::TogglePanel& a) { run_command_by_id(app, gui, "panel.toggle." + a.panel, now); },
            [&](const na::MuteNotices& a) {
                set_notices_muted(app.notices, a.mute);
                app.settings.quiet_notices = a.mute;
                persist_settings(app);
            },
            [&](const na::ClearNotices&) { clear_notices(app.notices); },
            [&](const na::PinPanel& a) {
                std::vector<std::string>& pinned = app.settings.pinned_panels;
                pinned.erase(std::remove(pinned.begin(), pinned.end(), a.panel), pinned.end());
                if (a.pin) pinned.push_back(a.panel);
                persist_settings(app);
            },
            [&](const na::ToggleHiddenItems&) { toggle_hidden_items(app, now); },
            [&](const na::NewFolderHere& a) { new_folder(app, a.folder, now); },
            [&](const na::SortByNameAgain& a) { sort_by_name_again(app, a.path, now); },
            [&](const na::Rename& a) { start_sidebar_rename(app, a.path); },
            [&](const na::Duplicate& a) { duplicate_note(app, a.path, now); },
            [&](const na::CopyPath& a) { copy_note_path(app, a.path, now); },
            [&](const na::ShowInFolder& a) { show_in_folder(app, a.path, now); },
            [&](const na::AskMoveToTrash& a) { app.pending_dialog = dialog_kind::MoveToTrash{a.path}; },
            [&](const na::AskDeletePermanently& a) {
                app.pending_dialog = dialog_kind::DeletePermanently{{a.path}};
            },
            [&](const na::MoveTo& a) { pick_move_destination(app, {a.path}, now); },
            [&](const na::MoveManyTo& a) { pick_move_destination(app, a.paths, now); },
            [&](const na::TogglePreview&) { run_command_by_id(app, gui, "toggle_preview", now); },
            [&](const na::ExtractSelection&) { move_selection_to_new_note(app, now); },
            [&](const na::MergeInto& a) {
                open_document(app, a.path, true, {}, now);
                pick_merge_target(app, now);
            },
            [&](const na::AskMoveManyToTrash& a) { app.pending_dialog = dialog_kind::MoveManyToTrash{a.paths}; },
            [&](const na::AddWaypoint& a) { make_waypoint_folder_note(app, a.folder, now); },
            [&](const na::CloseTab& a) { close_tab(app, a.tab, now); },
            [&](const na::CloseOthers& a) { close_other_tabs(app, a.tab, false, now); },
            [&](const na::CloseToTheRight& a) { close_other_tabs(app, a.tab, true, now); },
            [&](const na::Split& a) { split_with_tab(app, a.tab, a.down, now); },
            [&](const na::MoveToNextGroup& a) { move_tab_to_next_group(app, a.tab, now); },
            [&](const na::NewCanvasHere& a) { new_board_in(app, a.folder, now); },
            [&](const na::NewDrawingHere& a) { new_drawing_in(app, a.folder, now); },
            [&](const na::PluginItem& a) {
                if (Result<void> ran = run_place_item(app, a.plugin, a.place, a.key, a.value); !ran)
                    set_status(app, ran.error(), now);
            },
            [&](const na::AddPageTitle& a) {
                if (!app.current_note || *app.current_note >= app.notes.size()) return;
                offer_link_to_plugins(app, app.notes[*app.current_note].tab_id, a.position, a.url, true);
            },
            [&](const na::RenameTag& a) { ask_rename_tag(app, a.tag); },
            [&](const na::NotesTagged& a) { show_notes_tagged(app, a.tag); },
            [&](const na::AddToDictionary& a) {
                add_to_dictionary(app, a.word);
                queue_editor_command(app);
            },
            [&](const na::IgnoreWord& a) {
                if (app.speller) app.speller->ignore_word(a.word);
                queue_editor_command(app);
            },
        },
        action);
}

void run_item_action(App& app, const ItemAction& action, double now) {
    CommandGui gui;
    run_item_action(app, gui, action, now);
}

}  // namespace tavrik
