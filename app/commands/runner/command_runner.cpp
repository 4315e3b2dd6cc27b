#include "app/commands/runner/command_runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>

#include "app/process/record/note_targets.h"
#include "app/commands/runner/note_commands.h"
#include "app/panels/tree_reveal.h"
#include "app/notes/documents/board_menu.h"
#include "app/notes/note_ops/favourites.h"
#include "app/notes/documents/link_titles.h"
#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/vault/hidden_items.h"
#include "app/process/logging/not_in_build.h"
#include "app/notes/note_ops/attachments.h"
#include "app/notes/note_ops/duplicate_note.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/notes/note_ops/new_note.h"
#include "app/notes/note_ops/path_lists.h"
#include "app/notes/note_ops/periodic_notes.h"
#include "app/notes/note_ops/plain_export.h"
#include "app/notes/note_ops/waypoints.h"
#include "app/notes/note_ops/web_export.h"
#include "app/notes/documents/save_all.h"
#include "app/commands/looks/look_picker.h"
#include "app/panels/rename_and_toggle.h"
#include "app/plugins/plugin_commands.h"
#include "app/plugins/package_review.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/process/record/app.h"
#include "app/panels/panel_toggle.h"
#include "app/notes/rewrite/replace_all.h"
#include "app/process/vault/switch_vault.h"
#include "app/notes/release_notes.h"
#include "app/notes/startup_notices.h"
#include "app/notes/update_actions.h"
#include "app/commands/vault_choice/vault_folders.h"
#include "app/commands/vault_choice/vault_pickers.h"
#include "core/daily/daily_note.h"
#include "core/markdown/parse.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/trash.h"
#include "core/vault/vault_tree.h"
#include "editor/queries/note_queries.h"
#include "fs/vault_path.h"

namespace tavrik {

using commands::Command;

namespace {

OpenNote* current_note(App& app) {
    if (!app.current_note || *app.current_note >= app.notes.size()) return nullptr;
    return &app.notes[*app.current_note];
}

// The current note, or the status "Open a note first".
OpenNote* need_current_note(App& app, double now) {
    OpenNote* note = current_note(app);
    if (!note) set_status_str(app, kOpenNoteFirst, now);
    return note;
}

bool exists_in_vault(const App& app, const std::filesystem::path& path) {
    if (!app.fs) return false;
    const auto vault_path = vault_path_of(app.fs->root(), path);
    return vault_path && app.fs->exists(*vault_path);
}

// The file "Rename note", "Delete note" and "Delete note permanently…" act on: the sidebar's item
// while the file tree holds the keys and the item still exists, else the focused document. A
// selection left from an earlier visit to the tree never counts: from the palette or a chord in
// the editor, the command acts on the note in front. Renaming and moving to the trash have
// none, after "This is only to read", when an open read-only tab shows it.
std::optional<std::filesystem::path> file_command_target(App& app, const CommandGui& gui, Command command, double now) {
    std::optional<std::filesystem::path> target;
    if (app.sidebar_selection && gui.tree_has_focus && exists_in_vault(app, *app.sidebar_selection))
        target = app.sidebar_selection;
    if (!target) target = focused_path(app);
    if (target && command != Command::NoteDeleteForever && refuse_read_only(app, *target, now)) return std::nullopt;
    return target;
}

// The current note's path when the vault keeps it as a file of its own.
std::optional<std::filesystem::path> current_disk_path(App& app, double now) {
    OpenNote* note = need_current_note(app, now);
    if (!note) return std::nullopt;
    if (!has_disk_file(app, note->path)) {
        set_status_str(app, kNoPathOfItsOwn, now);
        return std::nullopt;
    }
    return note->path;
}

void push_to_editor(App& app, EditorCommand command) {
    if (OpenNote* note = current_note(app)) push_editor_command(note->editor, std::move(command));
}

// Opens the palette with a query, or closes it (quick_open: notes; ">": commands; "/": text).
void toggle_palette(App& app, std::optional<char> mode) {
    auto open_with = [&](std::string query) {
        PaletteState state;
        state.query = std::move(query);
        app.palette = std::move(state);
    };
    if (!mode) {
        if (!app.palette) {
            open_with("");
        } else if (app.palette->query.starts_with('>')) {
            app.palette->query.clear();
        } else {
            app.palette.reset();
            app.focus_editor_request = true;
        }
        return;
    }
    if (app.palette && app.palette->query.starts_with(*mode)) {
        app.palette.reset();
        app.focus_editor_request = true;
        return;
    }
    open_with(std::string(1, *mode) + " ");
}

void toggle_focus_mode(App& app) {
    if (!app.focus_mode) {
        app.focus_mode = FocusModeMemory{app.sidebar_shown, app.shown_panel};
        app.sidebar_shown = false;
        app.shown_panel.reset();
        return;
    }
    app.sidebar_shown = app.focus_mode->sidebar_shown;
    app.shown_panel = app.focus_mode->side_panel;
    app.focus_mode.reset();
}

std::uint64_t clock_nanos_in_second() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    if (since.count() < 0) return 0;
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return static_cast<std::uint64_t>(nanos % 1'000'000'000);
}

void open_random_note(App& app, double now) {
    std::vector<const VaultTreeNode*> notes;
    collect_note_nodes(app.tree.nodes, notes);
    const OpenNote* current = current_note(app);
    std::vector<std::filesystem::path> candidates;
    for (const VaultTreeNode* node : notes)
        if (!current || node->path.lexically_normal() != current->path.lexically_normal())
            candidates.push_back(node->path);
    if (candidates.empty()) {
        set_status_str(app, "No other notes to open", now);
        return;
    }
    open_document(app, candidates[clock_nanos_in_second() % candidates.size()], true, {}, now);
}

void ask_link_titles(App& app, double now) {
    OpenNote* note = need_current_note(app, now);
    if (!note) return;
    const std::string text = note->editor.doc.rope().to_string();
    const Rope rope(text);
    const std::vector<ParsedLine> lines = parse_markdown(text, ParseOptions{});
    const std::vector<BareLink> links = bare_links_of_note(NoteParse{rope, lines, true});
    if (links.empty()) {
        set_status_str(app, "There are no bare web addresses in this note", now);
        return;
    }
    if (links.size() == 1)
        set_status_str(app, "Asking its page for its title…", now);
    else
        set_status(app, "Asking " + std::to_string(links.size()) + " pages for their titles…", now);
    const TabId tab = note->tab_id;
    const std::size_t asked = std::min(links.size(), kLinkTitlesAsked);
    for (std::size_t i = 0; i < asked; ++i) offer_link_to_plugins(app, tab, links[i].start, links[i].text, true);
}

OpenBoard* focused_board(App& app) {
    if (app.groups.groups.empty()) return nullptr;
    const EditorGroup& group = focused_group(app.groups);
    if (!group.current) return nullptr;
    for (OpenBoard& board : app.boards)
        if (board.tab_id == *group.current) return &board;
    return nullptr;
}

void set_board_tool(App& app, std::uint8_t tool, double now) {
    OpenBoard* board = focused_board(app);
    if (!board || !board->editor) {
        set_status_str(app, "Open a board first", now);
        return;
    }
    board->editor->set_tool(tool);
    board->editor->focus_canvas();
}

void empty_recently_deleted(App& app, double now) {
    std::vector<TrashItem> items = app.fs ? list_trash(*app.fs) : std::vector<TrashItem>{};
    if (items.empty()) {
        set_status_str(app, "Nothing's been deleted lately", now);
        return;
    }
    dialog_kind::DeleteManyPermanently dialog;
    for (TrashItem& item : items) dialog.names.push_back(std::move(item.name));
    app.pending_dialog = std::move(dialog);
}

void delete_forever(App& app, const CommandGui& gui, double now) {
    std::vector<std::filesystem::path> items;
    if (gui.tree_has_focus && !app.sidebar_multi_selection.empty()) {
        // A selected folder's contents go with it, not again on their own.
        for (const auto& path : outermost_selected(app.sidebar_multi_selection))
            if (!refuse_read_only(app, path, now)) items.push_back(path);
    } else if (auto target = file_command_target(app, gui, Command::NoteDeleteForever, now)) {
        items.push_back(*target);
    }
    if (!items.empty()) app.pending_dialog = dialog_kind::DeletePermanently{std::move(items)};
}

void rename_target(App& app, const CommandGui& gui, double now) {
    auto target = file_command_target(app, gui, Command::RenameNote, now);
    if (!target) return;
    // A folder note stands for its folder, except at the vault's top. Only a note named as its
    // folder may be one: the folder is listed for the first such note only then (a listing of a
    // folder of 166,000 notes took 90 ms of the frame).
    if (app.fs && app.vault_path) {
        const std::filesystem::path folder = target->parent_path();
        const std::optional<std::string> name = vault::last_name_of(folder);
        if (folder != *app.vault_path && vault_path_of(app.fs->root(), folder) && name &&
            stem_matches(target->native(), *name)) {
            auto folder_note = find_folder_note(*app.fs, folder);
            if (folder_note && *folder_note == *target) target = folder;
        }
    }
    start_sidebar_rename(app, *target);
}

void close_all_note_tabs(App& app, double now) {
    for (std::size_t i = app.notes.size(); i-- > 0;) close_note_tab(app, i, now);
}

void open_settings_or_close(App& app) {
    if (!app.settings_window_open) {
        app.settings_window_open = true;
        return;
    }
    app.settings_window_open = false;
    app.focus_editor_request = true;
}

}  // namespace

float stepped_zoom(float zoom, float delta) {
    const double kept = std::clamp(static_cast<double>(zoom) + delta, double{kMinZoom}, double{kMaxZoom});
    return static_cast<float>(std::round(kept * 10.0) / 10.0);
}

void open_connect_dialog(App& app) {
    dialog_kind::Connect form;
    app.pending_dialog = std::move(form);
}

void run_command(App& app, CommandGui& gui, Command command, double now) {
    emit_event(app, app_events::CommandRan{std::string(commands::command_id(command))});
    switch (command) {
    case Command::QuickOpen: toggle_palette(app, std::nullopt); return;
    case Command::CommandPalette: toggle_palette(app, '>'); return;
    case Command::SearchNotes: toggle_palette(app, '/'); return;
    case Command::ReplaceInNotes: start_replace_in_notes(app); return;
    case Command::Settings: open_settings_or_close(app); return;
    case Command::AppCheckUpdates: check_for_updates_now(app, now); return;
    case Command::AppUpdate: install_update_now(app, now); return;
    case Command::AppCrashReports: crash_reports_action(app, now); return;
    case Command::AppWelcome: app.welcome_tour_started = now; return;
    case Command::AppReleaseNotes: show_release_notes(app, now); return;
    case Command::OpenFolder: open_folder_dialog(app, now); return;
    case Command::OpenVault: pick_encrypted_vault(app, now); return;
    case Command::NewVault: open_new_vault_dialog(app, now); return;
    case Command::VaultConnect: open_connect_dialog(app); return;
    case Command::VaultSignOut: app.dialog_hosts.remote->sign_out_of_open_vault(app, now); return;
    case Command::VaultNewFolder:
        if (app.vault_path) new_folder(app, *app.vault_path, now);
        return;
    case Command::VaultToggleHidden: toggle_hidden_items(app, now); return;
    case Command::VaultReload:
        rescan_vault(app);
        set_status_str(app, "Reloaded the vault", now);
        return;
    case Command::NewNote: new_note_in(app, std::nullopt, now); return;
    case Command::Save: save_all(app, now); return;
    case Command::RenameNote: rename_target(app, gui, now); return;
    case Command::NoteMove: {
        auto path = focused_path(app);
        if (!path) {
            set_status_str(app, kOpenNoteFirst, now);
            return;
        }
        if (!refuse_read_only(app, *path, now)) pick_move_destination(app, {*path}, now);
        return;
    }
    case Command::NoteDuplicate:
        if (OpenNote* note = need_current_note(app, now)) duplicate_note(app, std::filesystem::path(note->path), now);
        return;
    case Command::NoteExtract: move_selection_to_new_note(app, now); return;
    case Command::NoteMerge: pick_merge_target(app, now); return;
    case Command::NoteCopyPath:
        if (auto path = current_disk_path(app, now)) copy_note_path(app, *path, now);
        return;
    case Command::NoteCopyMarkdown:
        if (OpenNote* note = need_current_note(app, now)) copy_note_markdown(app, std::filesystem::path(note->path), false, now);
        return;
    case Command::NoteCopyPlainMarkdown:
        if (OpenNote* note = need_current_note(app, now)) copy_note_markdown(app, std::filesystem::path(note->path), true, now);
        return;
    case Command::NoteRecentlyDeleted: pick_recently_deleted(app, false, now); return;
    case Command::VaultUnusedAttachments: find_unused_attachments(app, now); return;
    case Command::NoteForgetDeleted: pick_recently_deleted(app, true, now); return;
    case Command::NoteEmptyDeleted: empty_recently_deleted(app, now); return;
    case Command::NoteExportPage:
        if (OpenNote* note = need_current_note(app, now)) export_web_page(app, std::filesystem::path(note->path), false, now);
        return;
    case Command::NoteExportMarkdown:
        if (OpenNote* note = need_current_note(app, now)) export_plain_markdown(app, std::filesystem::path(note->path), now);
        return;
    case Command::NotePrint:
        if (OpenNote* note = need_current_note(app, now)) export_web_page(app, std::filesystem::path(note->path), true, now);
        return;
    case Command::NoteLinkTitles: ask_link_titles(app, now); return;
    case Command::NoteReveal:
        if (auto path = current_disk_path(app, now)) show_in_folder(app, *path, now);
        return;
    case Command::NoteRandom: open_random_note(app, now); return;
    case Command::NoteShowInSidebar:
        if (OpenNote* note = need_current_note(app, now)) {
            reveal_in_tree(app, note->path);
            save_workspace(app);
        }
        return;
    case Command::NoteFavourite:
        if (OpenNote* note = need_current_note(app, now)) toggle_favourite_of(app, std::filesystem::path(note->path), now);
        return;
    case Command::NoteFavourites: pick_favourite(app, now); return;
    case Command::NoteInsertWaypoint: add_waypoint(app, now); return;
    case Command::TrashNote:
        if (auto target = file_command_target(app, gui, Command::TrashNote, now)) app.pending_dialog = dialog_kind::MoveToTrash{*target};
        return;
    case Command::NoteDeleteForever: delete_forever(app, gui, now); return;
    case Command::TemplateInsert: {
        OpenNote* note = current_note(app);
        if (!note) {
            set_status_str(app, "Open a note to put a template in", now);
            return;
        }
        if (!refuse_read_only(app, note->path, now)) pick_template(app, "template-insert", "Insert template", now);
        return;
    }
    case Command::TemplateNew:
        app.template_new_folder.reset();
        pick_template(app, "template-new", "New note from template", now);
        return;
    case Command::OpenToday: open_daily_note(app, local_today(), now); return;
    case Command::PrevDaily: step_daily_note(app, true, now); return;
    case Command::NextDaily: step_daily_note(app, false, now); return;
    case Command::OpenThisWeek: open_week_or_month_note(app, true, now); return;
    case Command::OpenThisMonth: open_week_or_month_note(app, false, now); return;
    case Command::NextTab: cycle_tab(app, true, now); return;
    case Command::PrevTab: cycle_tab(app, false, now); return;
    case Command::CloseTab:
        if (!app.groups.groups.empty())
            if (auto tab = focused_group(app.groups).current) close_tab(app, *tab, now);
        return;
    case Command::TabsCloseOthers:
        if (OpenNote* note = need_current_note(app, now)) close_other_tabs(app, note->tab_id, false, now);
        return;
    case Command::TabsCloseAll: close_all_note_tabs(app, now); return;
    case Command::TabsReopenClosed: reopen_closed_tab(app, now); return;
    case Command::SplitRight: split_focused_group(app, false, now); return;
    case Command::SplitDown: split_focused_group(app, true, now); return;
    case Command::CloseSplit: close_focused_split(app, now); return;
    case Command::ToggleSidebar:
        app.sidebar_shown = !app.sidebar_shown;
        save_workspace(app);
        return;
    case Command::TogglePreview:
        app.settings.live_preview = !app.settings.live_preview;
        persist_settings(app);
        set_status_str(app, app.settings.live_preview ? "Live preview" : "Source mode", now);
        return;
    case Command::ToggleProperties: toggle_plugin_panel(app, "properties"); return;
    case Command::ToggleLinks: toggle_plugin_panel(app, "links"); return;
    case Command::ToggleOutline: toggle_plugin_panel(app, "outline"); return;
    case Command::ToggleHistory: toggle_plugin_panel(app, "history"); return;
    case Command::ToggleNotices: toggle_plugin_panel(app, "notices"); return;
    case Command::ToggleQuiet: {
        const bool muted = !app.notices.muted;
        set_notices_muted(app.notices, muted);
        app.settings.quiet_notices = muted;
        persist_settings(app);
        return;
    }
    case Command::ViewToggleFrontMatter:
        app.settings.show_front_matter = !app.settings.show_front_matter;
        persist_settings(app);
        return;
    case Command::ViewFocus: toggle_focus_mode(app); return;
    case Command::ViewFullscreen: gui.fullscreen_request = !gui.fullscreen; return;
    case Command::ViewZoomIn: gui.zoom = stepped_zoom(gui.zoom, 0.1f); return;
    case Command::ViewZoomOut: gui.zoom = stepped_zoom(gui.zoom, -0.1f); return;
    case Command::ViewZoomReset: gui.zoom = 1.0f; return;
    case Command::ThemePick: pick_theme(app); return;
    case Command::ThemePickIcons: pick_icon_pack(app); return;
    case Command::ThemeToggleMode: toggle_light_dark(app); return;
    case Command::BoardToolSelect:
    case Command::BoardToolHand:
    case Command::BoardToolText:
    case Command::BoardToolGroup:
    case Command::BoardToolArrow:
        set_board_tool(app, static_cast<std::uint8_t>(static_cast<int>(command) - static_cast<int>(Command::BoardToolSelect)),
                       now);
        return;
    case Command::BoardExport:
        if (OpenBoard* board = focused_board(app))
            run_board_menu_action(app, board->tab_id, board_action::Export{}, now);
        else
            set_status_str(app, "Open a board first", now);
        return;
    case Command::InsertImage: insert_picture(app, now); return;
    default: break;
    }
    if (const std::optional<BoardKey> key = board_key_of(command)) {
        if (OpenBoard* board = focused_board(app); board && board->editor) board->editor->run_key(*key);
        else set_status_str(app, "Open a board first", now);
        return;
    }
    if (commands::command_scope(command) == commands::CommandScope::Editor) push_to_editor(app, EditorCommand::run(command));
}

void run_command_by_id(App& app, CommandGui& gui, std::string_view id, double now) {
    const Command builtin = commands::command_by_id(id);
    if (builtin != commands::no_command) {
        run_command(app, gui, builtin, now);
        return;
    }
    emit_event(app, app_events::CommandRan{std::string(id)});
    if (id.starts_with("view.open.")) {
        open_plugin_view(app, id.substr(10), now);
        return;
    }
    if (id.starts_with("panel.toggle.")) {
        toggle_plugin_panel(app, id.substr(13));
        return;
    }
    if (id.starts_with(kReviewPluginCommand)) {
        plugin_review_texts(app, id.substr(kReviewPluginCommand.size()));
        return;
    }
    if (id == kFrameTimingsCommand && app.dev_mode) {
        app.frame_timings_shown = !app.frame_timings_shown;
        return;
    }
    if (id == "drawing.new") {
        new_drawing_in(app, std::nullopt, now);
        return;
    }
    if (id == "board.new") {
        new_board_in(app, std::nullopt, now);
        return;
    }
    const auto& extras = app.registry.commands;
    const auto found = std::find_if(extras.begin(), extras.end(), [&](const ExtraCommand& c) { return c.id == id; });
    if (found != extras.end() && found->snippet) {
        if (OpenNote* note = need_current_note(app, now)) {
            push_editor_command(note->editor, EditorCommand::snippet(*found->snippet, found->block));
        }
        return;
    }
    if (found != extras.end() && found->plugin) {
        if (Result<void> ran = run_plugin_command(app, *found); !ran) set_status(app, ran.error(), now);
        return;
    }
    set_status(app, "Unknown command “" + std::string(id) + "”", now);
}

}  // namespace tavrik
