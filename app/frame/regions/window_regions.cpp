#include "app/frame/regions/window_regions.h"

#include <algorithm>
#include <utility>

#include "app/commands/runner/command_runner.h"
#include "app/frame/regions/notices_panel.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/rename_entry.h"
#include "app/desktop/shell.h"
#include "app/plugins/plugin_files.h"
#include "app/plugins/plugin_sections.h"
#include "app/process/status/status_sources.h"
#include "app/process/vault/vault_folder.h"
#include "app/area/editors/spell_follower.h"
#include "app/process/logging/not_in_build.h"
#include "app/frame/stage_trace.h"
#include "app/notes/note_ops/favourites.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/new_note.h"
#include "app/area/onboarding.h"
#include "app/desktop/window_mark.h"
#include "app/panels/empty_area.h"
#include "app/panels/favourites_drop.h"
#include "app/panels/notice_actions.h"
#include "app/process/record/app.h"
#include "app/vaults/remote/remote_vaults.h"
#include "app/vaults/tree/sidebar_menus.h"
#include "app/vaults/tree/tree_actions.h"
#include "app/process/timing_seam.h"
#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/side_panel_stage.h"
#include "app/frame/regions/tab_menu.h"
#include "app/frame/regions/workspace_calls.h"
#include "core/vault/index_queries.h"
#include "core/vault/note_path.h"
#include "core/vault/vault_tree.h"
#include "editor/code/code_highlighter.h"
#include "fs/vault_path.h"
#include "editor/frame/editor_ui.h"
#include "editor/layout/engine_formulas.h"
#include "editor/queries/note_queries.h"
#include "ui/shell/commands/command_table.h"
#include "ui/shell/commands/key_chord.h"
#include "ui/shell/commands/binding_edit.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/shell/notices/notice_cards.h"
#include "ui/kit/paint/layers.h"
#include "ui/shell/sidebar/section_header.h"
#include "ui/shell/sidebar/sidebar_panel.h"
#include "ui/shell/sidebar/tree_rows.h"
#include "ui/shell/status/status_bar.h"
#include "ui/shell/status/status_texts.h"
#include "remote/remote_vault.h"
#include "remote/server_address.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/views/view_requests.h"
#include "ui/views/view_parts/plugin_views.h"
#include "ui/views/view_parts/show_view_part.h"
#include "ui/kit/basics/plugin_card_request.h"
#include "ui/kit/text_pieces/welcome_pieces.h"
#include "ui/shell/item_cards/item_card.h"
#include "app/commands/item_lists/plugin_places.h"
#include "app/plugins/plugin_zones.h"

namespace tavrik {
namespace {

KitContext kit_of(const App& app) { return KitContext{app.theme, app.face}; }

// Something other than the window's regions holds the keyboard.
bool overlay_open(App& app) {
    return app.context_menu || app.pending_dialog || app.replace_all || app.board_export || palette_open(app) ||
           app.settings_window_open || app.own_picker;
}

bool in_vault_folder(const App& app, const std::filesystem::path& path) {
    return app.vault_path && vault::starts_with_components(path, *app.vault_path);
}

// ---- title bar ----

// The plugin items of one end of the title bar, in the order put; those of a plugin the open
// vault keeps out are left out.
std::vector<ZoneEntry> title_zone_entries(const App& app, ZoneSide side) {
    const std::string_view place = side == ZoneSide::Left ? "titlebar/left" : "titlebar/right";
    const PluginPresence plugins = plugin_presence(app);
    std::vector<ZoneEntry> out;
    for (const ZoneEntry& entry : zone_entries(app))
        if (entry.place == place && !(plugins.held_back && plugins.held_back(entry.plugin))) out.push_back(entry);
    return out;
}

TitleItem title_zone_item(const App& app, const ZoneEntry& entry) {
    TitleItem item;
    item.label = entry.title;
    item.icon = resolve_plugin_icon(entry.plugin, entry.icon.value_or("plugin"));
    item.color = view_color(app.theme, entry.plugin, entry.icon_colour);
    item.card = zone_entry_card(entry);
    return item;
}

void title_stage(App& app, const WindowRegions& r, WindowChrome& chrome, double now) {
    SpanGuard span("show_titlebar");
    TitleBarView view;
    view.palette_chord = command_shortcut(app, "quick_open");
    view.sidebar_chord = command_shortcut(app, "toggle_sidebar");
    view.sidebar_visible = app.sidebar_shown;
    view.palette_open = palette_open(app);
    const std::optional<std::string> shown = shown_side_panel(app);
    const std::vector<PanelKind> pinned = pinned_panel_kinds(app);
    for (const PanelKind& panel : pinned) {
        TitleItem item;
        item.label = panel.label;
        if (std::optional<std::string> chord = command_shortcut(app, panel.command)) item.label += " (" + *chord + ")";
        item.icon = panel.icon;
        item.on = shown == panel.id;
        if (panel.badge) item.badge = static_cast<unsigned>(std::min<std::uint64_t>(*panel.badge, 99'999));
        view.tools.push_back(std::move(item));
    }
    // The picker's button is marked while the panel shown has no button of its own.
    view.panels = shown && std::none_of(pinned.begin(), pinned.end(), [&](const PanelKind& p) { return p.id == *shown; });
    view.picker_open = regions_state(app).panel_picker && !regions_state(app).picker_at_switch;
    for (const ZoneEntry& entry : title_zone_entries(app, ZoneSide::Left)) view.left_items.push_back(title_zone_item(app, entry));
    for (const ZoneEntry& entry : title_zone_entries(app, ZoneSide::Right))
        view.right_items.push_back(title_zone_item(app, entry));
    run_title_actions(app, title_bar(kit_of(app), r.title, view, chrome), now);
}

// ---- sidebar ----

const TagList& sidebar_tags(App& app) {
    TagList& list = regions_state(app).tags;
    if (refresh_tag_list(list, app.index, app.tags)) gui().request_repaint();
    return list;
}

// Opens the folders above a vault item and scrolls its row into view once the tree draws it;
// false for a path outside the vault.
bool reveal_tree_row(const App& app, SidebarState& sidebar, const std::filesystem::path& path) {
    if (!app.vault_path || !vault_path_of(*app.vault_path, path)) return false;
    for (std::filesystem::path folder = path.parent_path(); folder != *app.vault_path && vault_path_of(*app.vault_path, folder);
         folder = folder.parent_path())
        sidebar.open_folders.insert(folder.string());
    sidebar.reveal_target = path.string();
    return true;
}

// Opens the row's name field with its name as shown (a note's without ".md"), the folders
// above it open and the row scrolled into view.
void start_tree_rename(const App& app, SidebarState& sidebar, const std::filesystem::path& path) {
    if (!reveal_tree_row(app, sidebar, path)) return;
    sidebar.selected = path.string();
    sidebar.rename_target = path.string();
    sidebar.rename_text = is_note_path(path.native()) ? file_stem_text(path) : path_component_text(path.filename());
    sidebar.rename_focused = false;
}

// The rows' hover cards, once for this app: facts from the open vault, and "Show in sidebar"
// taken after the sidebar is drawn (the rows are being walked while a card draws).
void install_sidebar_cards(App& app) {
    RegionsState& state = regions_state(app);
    if (!state.card_unhides) state.card_unhides = std::make_shared<std::vector<std::filesystem::path>>();
    if (state.item_cards_installed) return;
    state.item_cards_installed = true;
    install_item_cards([&app]() { return app.fs; },
                       [unhides = state.card_unhides](const std::filesystem::path& path) { unhides->push_back(path); });
}

// A folder the tree closed joins app.sidebar_collapsed, one it opened leaves it. The open
// folders are the few the person opened; they are gone through only in a frame that changed them.
void follow_open_folders(App& app, RegionsState& regions) {
    const OrderedPaths& open = regions.sidebar.open_folders;
    if (open == regions.open_seen) return;
    if (app.vault_path) {
        for (const std::string& folder : regions.open_seen)
            if (!open.contains(folder))
                if (std::optional<std::string> inside = vault_path_of(*app.vault_path, folder))
                    app.sidebar_collapsed.insert(*inside);
        for (const std::string& folder : open)
            if (!regions.open_seen.contains(folder))
                if (std::optional<std::string> inside = vault_path_of(*app.vault_path, folder))
                    app.sidebar_collapsed.erase(*inside);
    }
    regions.open_seen = open;
}

// The open folders at or under a renamed item open under its new name once the tree shows it;
// until the rescan lands, the rows under the old name stay as they were. Those last seen follow
// too: app.sidebar_collapsed was re-pointed with the rename and hears of no change.
void follow_renames(App& app, RegionsState& regions) {
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& moves = app.sidebar_moves;
    // Looked for in the tree only when it or the moves changed: in a folder of 166,000 notes
    // the two looks took 15-20 ms, in every frame until the rescan landed.
    if (moves.empty() || (regions.moves_checked_of == app.tree.changes && regions.moves_checked == moves.size()))
        return;
    std::size_t done = 0;
    for (; done < moves.size(); ++done) {
        const auto& [from, to] = moves[done];
        if (find_tree_node(app.tree.nodes, from) && !find_tree_node(app.tree.nodes, to)) break;
        const Repoint repoint = repoint_through(from, to);
        for (OrderedPaths* folders : {&regions.sidebar.open_folders, &regions.open_seen}) {
            OrderedPaths moved;
            for (const std::string& folder : *folders) {
                const std::optional<std::filesystem::path> now_at = repoint(folder);
                moved.insert(now_at ? now_at->string() : folder);
            }
            *folders = std::move(moved);
        }
    }
    moves.erase(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(done));
    regions.moves_checked_of = app.tree.changes;
    regions.moves_checked = moves.size();
}

// The tree's open folders after the frame's renames and asks; a vault opened since the last
// frame starts with none, then those above the notes its workspace brought back.
void update_open_folders(App& app, RegionsState& regions) {
    if (regions.open_of != app.vault_serial) {
        if (regions.open_of) {
            regions.sidebar.open_folders.clear();
            regions.open_seen.clear();
            app.sidebar_moves.clear();
        }
        regions.open_of = app.vault_serial;
    }
    follow_renames(app, regions);
    for (const std::filesystem::path& folder : std::exchange(app.sidebar_opens, {}))
        if (in_vault_folder(app, folder)) regions.sidebar.open_folders.insert(folder.string());
}

// An empty tree may only be what a folder vault's folder gave: none when it is gone, or
// when it can't be listed. The empty sidebar then says so instead of calling it empty.
VaultFolderLook sidebar_vault_folder(App& app) {
    if (vault_folder_gone(app)) return VaultFolderLook::Missing;
    if (!app.vault_path || !app.fs || !app.tree.nodes.empty() || !app.fs->is_on_disk() || app.fs->as_remote())
        return VaultFolderLook::Readable;
    const FsResult<std::vector<ListEntry>> listed = app.fs->list(std::nullopt);
    if (listed) return VaultFolderLook::Readable;
    return listed.kind() == FsErrorKind::not_found ? VaultFolderLook::Missing : VaultFolderLook::Unreadable;
}

// The sidebar drawn; what the person asked of it is gathered in `actions`.
void show_sidebar(App& app, const WindowRegions& r, std::vector<SidebarAction>& actions) {
    SpanGuard span("show_sidebar");
    // A heading keeps its buttons shown only while the menu opened from it is open.
    if (!app.context_menu) clear_held_heading();
    SidebarState& sidebar = regions_state(app).sidebar;
    update_open_folders(app, regions_state(app));
    if (!r.sidebar) return;
    sidebar.width = app.sidebar_width;
    sidebar.visible = true;
    for (const std::filesystem::path& path : std::exchange(app.sidebar_reveals, {}))
        reveal_tree_row(app, sidebar, path);
    if (app.sidebar_rename) start_tree_rename(app, sidebar, *app.sidebar_rename);
    app.sidebar_rename.reset();
    SidebarContext ctx;
    ctx.vault_root = app.vault_path;
    ctx.vault_folder = sidebar_vault_folder(app);
    ctx.fs = app.fs.get();
    ctx.pictures = app.images.get();
    if (const RemoteVaultOps* remote = app.fs ? app.fs->as_remote() : nullptr) ctx.remote = remote_vault_status(*remote);
    ctx.tree = &app.tree.nodes;
    ctx.tree_changes = app.tree.changes;
    ctx.index = &app.index;
    const TagList& tags = sidebar_tags(app);
    ctx.tags = tags.tags;
    ctx.tags_version = tags.version;
    ctx.tag_count = ctx.tags.size();
    if (app.current_note && *app.current_note < app.notes.size()) ctx.current_document = app.notes[*app.current_note].path.string();
    ctx.recent_vaults = app.recent_vaults;
    ctx.new_note_chord = command_shortcut(app, "new_note");
    ctx.today_chord = command_shortcut(app, "open_today");
    ctx.theme = &app.theme;
    ctx.face = &app.face;
    ctx.no_overlay_open = !overlay_open(app);
    ctx.favourites_section = favourites_section_for_sidebar(app, sidebar.expanded_groups);
    ctx.plugin_sections = plugin_sidebar_sections(app);
    // Built by the frame before the regions when stale.
    const SidebarPluginRows& plugin_rows = regions_state(app).plugin_rows;
    ctx.section_actions = plugin_rows.section_actions;
    ctx.openers = plugin_rows.openers;
    if (app.plugins) {
        for (const VaultCard& card : app.plugins->vault_cards) ctx.plugin_cards.push_back({card.plugin, card.shows_on, card.key});
        ctx.draw_plugin_card = [&app](const PluginCardContribution& card, const std::filesystem::path& path) {
            const PluginCardRequest request = plugin_card_request({card.plugin, card.key}, path.string());
            plugin_card_body(kit_of(app), PluginCardLook{}, [&](const KitContext& kit, float) {
                show_plugin_card(plugin_views(app), kit, PluginViewKey{request.plugin_id, request.view_key, request.item_path},
                                 std::nullopt);
            });
        };
    }
    for (const std::filesystem::path& favourite : app.favourite_paths) ctx.favourites.insert(favourite.string());
    for (const std::filesystem::path& hidden : app.vault_state.hidden_set) ctx.hidden.insert(hidden.string());
    ctx.show_hidden = app.settings.show_hidden;
    install_sidebar_cards(app);
    RegionsState& regions = regions_state(app);
    if (app.sidebar_selection != regions.selection_seen) {
        sidebar.selected = app.sidebar_selection ? std::optional<std::string>(app.sidebar_selection->string()) : std::nullopt;
        sidebar.multi.clear();
        regions.multi_handed.clear();
    }
    const std::optional<std::string> selected_before = sidebar.selected;
    const bool switcher_was_open = sidebar.vault_popover_open;
    // The tree's keys are taken inside the panel, only while the tree has the keyboard.
    sidebar_panel(*r.sidebar, sidebar, ctx, actions);
    // Escape closing the vault switcher gives the keys back to the note, as a dialog's does.
    if (switcher_was_open && !sidebar.vault_popover_open && key_pressed_any(Key::Escape))
        app.focus_editor_request = true;
    // The commands act on the rows the person picked last, or cleared (a press outside the tree).
    if (sidebar.selected != selected_before)
        app.sidebar_selection = sidebar.selected ? std::optional<std::filesystem::path>(*sidebar.selected) : std::nullopt;
    if (!std::equal(sidebar.multi.begin(), sidebar.multi.end(), regions.multi_handed.begin(), regions.multi_handed.end())) {
        regions.multi_handed.assign(sidebar.multi.begin(), sidebar.multi.end());
        app.sidebar_multi_selection.assign(sidebar.multi.begin(), sidebar.multi.end());
    }
    regions.selection_seen = app.sidebar_selection;
    follow_open_folders(app, regions);
    for (const std::filesystem::path& path : std::exchange(*regions_state(app).card_unhides, {}))
        actions.push_back(sidebar_action::Unhide{path.string()});
}

void sidebar_stage(App& app, const WindowRegions& r, double now) {
    std::vector<SidebarAction> actions;
    show_sidebar(app, r, actions);
    if (actions.empty()) return;
    // Timed apart from the drawing: a rename asked from a row rewrites links.
    SpanGuard span("sidebar: what it was asked");
    run_sidebar_actions(app, actions, now);
}

// ---- tab strips and editors ----

TabView tab_view(const TabLabel& l, bool current) {
    TabView v;
    v.id = l.tab;
    v.title = l.title;
    v.detail = l.path;
    v.icon = l.icon;
    v.color = l.color;
    v.modified = l.changed;
    v.preview = l.transient;
    v.current = current;
    return v;
}

// The open tab list of a group: its rows are the group's tabs; a pick shows or closes one.
void tab_list_stage(App& app, double now) {
    if (!app.tab_list) return;
    const EditorGroup* group = find_group(app.groups, app.tab_list->group);
    if (!group) {
        app.tab_list.reset();
        return;
    }
    std::vector<TabView> rows;
    for (TabId id : group->tabs) {
        if (std::optional<TabLabel> label = tab_label(app, id)) rows.push_back(tab_view(*label, group->current == id));
    }
    const TabListOutcome outcome = show_tab_list(*app.tab_list, kit_of(app), rows, now);
    if (const auto* pick = std::get_if<tab_list_outcome::Activate>(&outcome)) {
        app.tab_list.reset();
        place_tab(app, pick->tab_id, now);
    } else if (const auto* gone = std::get_if<tab_list_outcome::CloseTab>(&outcome)) {
        close_tab(app, gone->tab_id, now);
    } else if (std::holds_alternative<tab_list_outcome::ClosePopup>(outcome)) {
        app.tab_list.reset();
    }
}

// ---- status bar and notices ----

std::uint64_t selected_chars(const Document& doc) {
    std::uint64_t n = 0;
    for (const Selection& s : doc.selections()) {
        const std::uint64_t a = s.anchor.value, h = s.head.value;
        n += a > h ? a - h : h - a;
    }
    return n;
}

// The idle window draws at least this often (run_window_app waits a second at most).
constexpr double kIdleRepaintSeconds = 1.0;

void status_stage(App& app, const WindowRegions& r, double now) {
    SpanGuard span("show_status");
    StatusBarInfo info;
    if (std::optional<std::string_view> text = shown_status(app.status, now)) {
        info.message = std::string(*text);
        // A repaint asked for wakes the window at once: asked at every frame, it would draw
        // frame after frame while a message stands. The idle window draws each second, so only
        // a message that ends sooner asks for its own.
        const double left = kStatusShownFor - (now - app.status.set_at);
        if (left < kIdleRepaintSeconds) gui().request_repaint_after(left);
    }
    if (app.current_note && *app.current_note < app.notes.size()) {
        OpenNote& note = app.notes[*app.current_note];
        const Document& doc = note.editor.doc;
        const auto [line, column] = caret_line_column(doc);
        info.caret_line = line;
        info.caret_column = column;
        info.cursor_count = doc.selections().size();
        info.selected = selected_chars(doc);
        RegionsState& state = regions_state(app);
        if (state.words_of != note.tab_id) {
            state.words = {};
            state.words_of = note.tab_id;
        }
        info.words = word_count(state.words, doc);
        info.read_only = note.read_only;
        info.color = note.color;
        info.saving = app.writes_in_flight.count(note.path) > 0;
        info.path = note.path.string();
        if (note.owner_plugin) {
            auto [plugin, inside] = own_file_label(app, *note.owner_plugin, note.path);
            info.path = plugin + "/" + inside;
        } else if (app.vault_path) {
            if (std::optional<std::filesystem::path> inside = vault::strip_root(note.path, *app.vault_path))
                info.path = vault::lossy_utf8(inside->generic_string());
        }
        if (!app.status_bar_items.providers.empty() || !app.status_bar_items.plugin_items.empty()) {
            const std::string text = doc.rope().to_string();
            StatusContext context{info.path, text, static_cast<std::uint32_t>(line), static_cast<std::uint32_t>(column),
                                  static_cast<std::size_t>(info.words)};
            info.items = status_items_for(app.status_bar_items, context);
        }
    }
    // Unsaved is what the dot of the tab in front shows, for a note, a board and a drawing alike.
    info.nothing_open = true;
    if (!app.groups.groups.empty()) {
        if (const std::optional<TabId> front = focused_group(app.groups).current) {
            if (const std::optional<TabLabel> label = tab_label(app, *front)) {
                info.edited = label->changed;
                info.nothing_open = false;
            }
        }
    }
    // Unseen notices count on the button; showing the panel marks them seen.
    age_notices(app.notices, now);
    if (regions_state(app).notices_panel_was_shown) {
        for (NoticeRecord& n : app.notices.listed) n.seen = true;
        regions_state(app).notices_panel_was_shown = false;
    }
    info.notice_count = unread_notices(app.notices);
    if (info.notice_count > 0) {
        NoticeKind worst = NoticeKind::Info;
        for (const NoticeRecord& n : app.notices.listed) {
            if (!n.seen && static_cast<int>(n.notice.kind) > static_cast<int>(worst)) worst = n.notice.kind;
        }
        info.notice_color = notice_kind_color(app.theme, worst);
        info.notices_command = command_shortcut(app, "toggle_notices");
    }
    const KitContext kit = kit_of(app);
    if (std::optional<std::string> command = note_status_badge(kit, r.status, info)) {
        run_command_remembered(app, *command, now);
        run_pending_commands(app, now);
    }
    if (std::optional<NoticeWhat> picked = show_notices(app.notices, kit, r.status.Max.x - 12.0f, r.status.Min.y - 8.0f)) {
        run_notice_button(app, *picked, now);
        run_pending_commands(app, now);
    }
}

// ---- edges ----

void edges_stage(App& app, const WindowRegions& r, WindowChrome& chrome) {
    if (r.sidebar) {
        SidebarState& sidebar = regions_state(app).sidebar;
        if (sidebar_resize_edge(*r.sidebar, sidebar, app.theme)) save_workspace_of(app);
        app.sidebar_width = sidebar.width;
    }
    if (!chrome.maximized() && !chrome.fullscreen()) {
        const ImVec2 size = gui().screen_size();
        layer_painter(Layer::Foreground)
            ->AddRect(ImVec2(0.5f, 0.5f), ImVec2(size.x - 0.5f, size.y - 0.5f), app.theme.border.to_imgui(), 0.0f, 0,
                      1.0f);
    }
    window_resize_edges(chrome);
}

}  // namespace

Color32 notice_kind_color(const Theme& theme, NoticeKind kind) {
    switch (kind) {
        case NoticeKind::Error: return theme.danger;
        case NoticeKind::Warning: return theme.warning;
        case NoticeKind::Success: return theme.success;
        default: return theme.accent;
    }
}

void run_window_command(App& app, std::string_view id, double now) {
    RegionsState& state = regions_state(app);
    CommandGui window;
    window.fullscreen = state.fullscreen;
    GuiContext* g = gui_if_any();
    if (g) window.zoom = g->zoom_factor();
    window.tree_has_focus = g && g->has_focus(sidebar_tree_keys_id());
    run_command_by_id(app, window, id, now);
    if (window.fullscreen_request && g) {
        state.fullscreen = *window.fullscreen_request;
        g->send_command(WindowCommand{.kind = WindowCommand::Kind::Fullscreen, .flag = state.fullscreen, .text = {}});
    }
    if (g && window.zoom != g->zoom_factor()) {
        g->set_zoom_factor(window.zoom);
        // Every galley and layout of the old scale is made again.
        app.layout_changed = true;
        // The new level, said for a moment in the status line.
        set_status(app, window_zoom_text(window.zoom), now);
    }
}

void run_command_remembered(App& app, std::string_view id, double now) {
    std::erase(app.recent_commands, std::string(id));
    app.recent_commands.insert(app.recent_commands.begin(), std::string(id));
    if (app.recent_commands.size() > kRecentCommands) app.recent_commands.resize(kRecentCommands);
    app.layout_changed = true;
    run_window_command(app, id, now);
}

void run_pending_commands(App& app, double now) {
    // A command may ask for more: those run on the next call.
    const std::vector<std::string> queued = std::exchange(app.pending_commands, {});
    for (const std::string& id : queued) run_window_command(app, id, now);
}

RegionsState& regions_state(App& app) {
    if (!app.regions) app.regions = std::make_shared<RegionsState>();
    return *app.regions;
}

std::optional<std::string> command_shortcut(const App& app, std::string_view command) {
    auto bound = app.settings.bindings.find(command);
    if (bound != app.settings.bindings.end()) {
        if (!bound->second) return std::nullopt;
        return commands::shortcut_text(*bound->second);
    }
    const commands::Command c = commands::command_by_id(command);
    if (c == commands::no_command) return std::nullopt;
    if (std::optional<commands::KeyChord> chord = commands::default_chord(c)) return commands::shortcut_text(*chord);
    return std::nullopt;
}

void run_title_actions(App& app, const std::vector<TitleAction>& actions, double now) {
    for (const TitleAction& action : actions) {
        if (std::holds_alternative<title_action::ToggleSidebar>(action)) {
            app.sidebar_shown = !app.sidebar_shown;
            save_workspace_of(app);
        } else if (std::holds_alternative<title_action::OpenPalette>(action)) {
            open_palette(app);
        } else if (const auto* picker = std::get_if<title_action::TogglePanelPicker>(&action)) {
            toggle_panel_picker(app, picker->rect);
        } else if (const auto* tool = std::get_if<title_action::RunTool>(&action)) {
            const std::vector<PanelKind> pinned = pinned_panel_kinds(app);
            if (tool->index < pinned.size()) toggle_plugin_panel(app, pinned[tool->index].id);
        } else if (const auto* menu = std::get_if<title_action::ToolMenu>(&action)) {
            const std::vector<PanelKind> pinned = pinned_panel_kinds(app);
            if (menu->index < pinned.size()) open_panel_button_menu(app, pinned[menu->index].id, menu->x, menu->y, now);
        } else if (const auto* run = std::get_if<title_action::RunZoneItem>(&action)) {
            const std::vector<ZoneEntry> entries = title_zone_entries(app, run->side);
            // The item's plugin is told when its script runs; a stopped one's click goes nowhere.
            if (run->index < entries.size()) {
                const ZoneEntry& entry = entries[run->index];
                (void)run_place_item(app, entry.plugin, entry.place, entry.key, PlainData(ValueMap{}));
            }
        } else if (const auto* menu = std::get_if<title_action::ZoneItemMenu>(&action)) {
            const std::vector<ZoneEntry> entries = title_zone_entries(app, menu->side);
            if (menu->index < entries.size()) {
                const ZoneEntry& entry = entries[menu->index];
                const std::string place = "button/" + entry.place + "/" + entry.key;
                std::vector<MenuEntry> items = button_menu_items(zone_entries(app), plugin_presence(app), entry.plugin, place);
                if (!items.empty()) open_context_menu(app, std::move(items), menu->x, menu->y, now);
            }
        }
    }
}

namespace {
SidebarInput sidebar_input(const App& app) {
    SidebarInput input;
    input.command_held = ImGui::GetCurrentContext() && ImGui::GetIO().KeyCtrl;
    input.chord_of = [&app](std::string_view command) { return command_shortcut(app, command); };
    return input;
}
}  // namespace

void run_sidebar_actions(App& app, const std::vector<SidebarAction>& actions, double now) {
    using namespace sidebar_action;
    for (const SidebarAction& action : actions) {
        if (const auto* open = std::get_if<Open>(&action)) {
            const std::filesystem::path path(open->path);
            // Ctrl held opens it in a tab of its own, as the new-tab flag does.
            const bool keep = open->keep || sidebar_input(app).command_held;
            if (in_vault_folder(app, path)) open_document(app, path, keep, OpenOptions{}, now);
        } else if (const auto* file = std::get_if<OpenFile>(&action)) {
            const std::filesystem::path path(file->path);
            if (in_vault_folder(app, path)) open_vault_file(app, path, now);
        } else if (const auto* made = std::get_if<NewNote>(&action)) {
            if (!app.vault_path) continue;
            std::filesystem::path folder = *app.vault_path;
            if (made->folder && in_vault_folder(app, *made->folder)) folder = *made->folder;
            (void)create_and_open(app, folder / "Untitled.md", "", true, now);
        } else if (std::holds_alternative<HideSidebar>(action)) {
            app.sidebar_shown = false;
            save_workspace_of(app);
        } else if (std::holds_alternative<SaveLayout>(action)) {
            save_workspace_of(app);
        } else if (const auto* other = std::get_if<SwitchVault>(&action)) {
            switch_vault_to(app, std::filesystem::path(other->vault), now);
        } else if (std::holds_alternative<ShowVaultInFolder>(action)) {
            if (!app.vault_path) continue;
            if (!app.shell) app.shell = system_shell();
            if (Result<void> shown = app.shell->show_in_folder(*app.vault_path); !shown)
                set_status(app, "Couldn't show the vault's folder: " + shown.error(), now);
        } else if (const auto* reveal = std::get_if<Reveal>(&action)) {
            regions_state(app).sidebar.reveal_target = reveal->path;
        } else if (run_favourite_action(app, regions_state(app).sidebar.expanded_groups, action, now)) {
        } else if (run_tree_action(app, action, now)) {
        } else {
            // Every other kind of action is the sidebar menus'.
            (void)sidebar_menus(app, action, sidebar_input(app), now);
        }
    }
}

void run_tab_actions(App& app, GroupId group, const std::vector<TabId>& drawn, const std::vector<TabAction>& actions,
                     double now) {
    using namespace tab_action;
    auto at = [&](std::size_t i) -> std::optional<TabId> {
        if (i < drawn.size()) return drawn[i];
        return std::nullopt;
    };
    for (const TabAction& action : actions) {
        if (const auto* a = std::get_if<Activate>(&action)) {
            if (std::optional<TabId> tab = at(a->index)) place_tab(app, *tab, now);
        } else if (const auto* c = std::get_if<Close>(&action)) {
            if (std::optional<TabId> tab = at(c->index)) close_tab(app, *tab, now);
        } else if (const auto* s = std::get_if<Swap>(&action)) {
            SpanGuard span("slot_in_group");
            EditorGroup* g = find_group(app.groups, group);
            std::optional<TabId> x = at(s->index), y = at(s->other);
            if (!g || !x || !y) continue;
            auto px = std::find(g->tabs.begin(), g->tabs.end(), *x);
            auto py = std::find(g->tabs.begin(), g->tabs.end(), *y);
            if (px != g->tabs.end() && py != g->tabs.end()) std::iter_swap(px, py);
        } else if (const auto* rcv = std::get_if<Receive>(&action)) {
            SpanGuard span("slot_in_group");
            if (!tab_exists(app, rcv->tab_id) || !find_group(app.groups, group)) continue;
            std::optional<std::size_t> position;
            if (std::optional<TabId> before = at(rcv->slot)) {
                const EditorGroup* g = find_group(app.groups, group);
                auto it = std::find(g->tabs.begin(), g->tabs.end(), *before);
                if (it != g->tabs.end()) position = static_cast<std::size_t>(it - g->tabs.begin());
            }
            move_tab(app.groups, rcv->tab_id, group, position);
            place_tab(app, rcv->tab_id, now);
        } else if (const auto* k = std::get_if<Keep>(&action)) {
            std::optional<TabId> tab = at(k->index);
            if (!tab) continue;
            if (std::optional<std::size_t> note = note_index_of_tab(app, *tab)) app.notes[*note].preview = false;
        } else if (std::holds_alternative<NewNoteHere>(action)) {
            if (!find_group(app.groups, group)) continue;
            app.groups.focused = group;
            new_note_in(app, std::nullopt, now);
        } else if (const auto* m = std::get_if<Menu>(&action)) {
            if (std::optional<TabId> tab = at(m->index)) open_tab_menu(app, *tab, m->x, m->y, now);
        } else if (const auto* t = std::get_if<ToggleList>(&action)) {
            app.tab_list = toggle_tab_list(app.tab_list, group, ImVec2(t->x, t->y), now);
        } else if (const auto* an = std::get_if<AnchorList>(&action)) {
            if (app.tab_list && app.tab_list->group == group) app.tab_list->anchor = ImVec2(an->x, an->y);
        }
    }
}

void run_tab_strips(App& app, const std::vector<GroupFrame>& frames, double now) {
    for (const GroupFrame& f : frames) {
        const EditorGroup* group = find_group(app.groups, f.group);
        if (!group) continue;
        std::vector<TabId> drawn;
        std::vector<TabView> views;
        std::optional<std::size_t> current;
        for (TabId id : group->tabs) {
            std::optional<TabLabel> label = tab_label(app, id);
            if (!label) continue;
            if (group->current == id) current = drawn.size();
            drawn.push_back(id);
            views.push_back(tab_view(*label, group->current == id));
        }
        std::vector<TabAction> actions =
            tab_strip(kit_of(app), f.strip, views, current, TabGroupView{f.group, f.focused, f.list_open});
        run_tab_actions(app, f.group, drawn, actions, now);
    }
    refresh_current_note(app);
}

void draw_window_regions(App& app, GuiContext& gui, WindowFrame& frame, double now, const EditorStages& editors) {
    (void)frame;
    FakeWindowChrome headless;
    WindowChrome& chrome = app.window_chrome ? *app.window_chrome : static_cast<WindowChrome&>(headless);
    if (app.window_chrome && !app.window_mark_set) app.window_mark_set = apply_window_mark(chrome);
    const ImVec2 screen = gui.screen_size();
    const WindowRegions r = window_regions(screen, app.sidebar_shown ? app.sidebar_width : 0.0f,
                                           shown_side_panel(app) ? app.side_panel_width : 0.0f);
    stage_ran(FrameStage::LayoutAndBackground);
    layer_painter(Layer::Background)
        ->AddRectFilled(ImVec2(0, 0), screen, app.theme.bg.scaled(app.surface_alpha[0]).to_imgui());

    stage_ran(FrameStage::TitleBar);
    title_stage(app, r, chrome, now);
    stage_ran(FrameStage::Sidebar);
    sidebar_stage(app, r, now);
    const bool bars = app.settings.formatting_bar != FormattingBar::Never;
    const auto [rects, dividers] = group_rects(app.groups, r.editor_area);
    (void)dividers;
    std::vector<GroupFrame> frames = tab_group_frames(rects, r.editor_area, rects.size() == 1, app, bars, r.tab_row);
    stage_ran(FrameStage::TabStrips);
    run_tab_strips(app, frames, now);
    // The tabs may have changed: lay the groups out again for the bars and the editors.
    const auto [after, after_dividers] = group_rects(app.groups, r.editor_area);
    frames = tab_group_frames(after, r.editor_area, after.size() == 1, app, bars, r.tab_row);
    if (editors) editors(r, frames, after_dividers);
    stage_ran(FrameStage::SidePanel);
    run_side_panel_stage(app, r.side_panel, now);
    tab_list_stage(app, now);
    stage_ran(FrameStage::StatusLine);
    status_stage(app, r, now);
    edges_stage(app, r, chrome);
}

}  // namespace tavrik
