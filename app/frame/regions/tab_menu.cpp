#include "app/frame/regions/tab_menu.h"

#include <algorithm>

#include "app/commands/runner/command_runner.h"
#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/process/record/note_targets.h"
#include "app/notes/note_ops/plain_export.h"
#include "app/notes/note_ops/web_export.h"
#include "app/frame/regions/side_panel_stage.h"
#include "app/commands/item_lists/place_entries.h"
#include "app/plugins/plugin_queries.h"
#include "app/process/record/app.h"
#include "app/frame/regions/region_layout.h"
#include "app/frame/regions/window_regions.h"
#include "core/vault/note_path.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::optional<std::filesystem::path> tab_path(const App& app, TabId tab) {
    for (const OpenNote& n : app.notes)
        if (n.tab_id == tab) return n.path;
    for (const OpenBoard& b : app.boards)
        if (b.tab_id == tab) return b.path;
    for (const OpenDrawing& d : app.drawings)
        if (d.tab_id == tab) return d.path;
    return std::nullopt;
}

std::vector<MenuEntry> menu_of(const std::vector<TabMenuEntry>& entries, TabId tab, std::string_view panel) {
    std::vector<MenuEntry> out;
    for (const TabMenuEntry& e : entries) {
        if (e.action == TabMenuAction::Separator) {
            out.push_back(MenuEntry{MenuSeparator{}});
            continue;
        }
        MenuItem item;
        item.label = e.label;
        item.second = e.shortcut;
        item.action = TabMenuChoice{e.action, tab, std::string(panel)};
        out.push_back(MenuEntry{std::move(item)});
    }
    return out;
}

void split_tab(App& app, TabId tab, bool down, double now) {
    const std::optional<GroupId> group = group_of_tab(app.groups, tab);
    if (!group) return;
    if (!split_off_tab(app.groups, *group, down ? 3 : 1, tab)) {
        set_status_str(app, "A split needs a note on each side: open another one first", now);
        return;
    }
    place_tab(app, tab, now);
}

void move_to_next_group(App& app, TabId tab, double now) {
    const std::optional<GroupId> group = group_of_tab(app.groups, tab);
    if (!group) return;
    const std::vector<GroupId> ids = group_ids_in_order(app.groups);
    auto it = std::find(ids.begin(), ids.end(), *group);
    if (ids.size() < 2 || it == ids.end()) return;
    const GroupId next = std::next(it) == ids.end() ? ids.front() : *std::next(it);
    move_tab(app.groups, tab, next, std::nullopt);
    place_tab(app, tab, now);
}

}  // namespace

void run_tab_menu_action(App& app, TabMenuAction action, TabId tab, std::string_view panel, double now) {
    using A = TabMenuAction;
    switch (action) {
        case A::TogglePanel: toggle_plugin_panel(app, panel); return;
        case A::MuteNotices:
        case A::UnmuteNotices:
            set_notices_muted(app.notices, action == A::MuteNotices);
            app.settings.quiet_notices = app.notices.muted;
            persist_settings(app);
            return;
        case A::ClearNotices: clear_notices(app.notices); return;
        case A::UnpinPanel:
            std::erase(app.settings.pinned_panels, std::string(panel));
            persist_settings(app);
            return;
        default: break;
    }
    if (!tab_exists(app, tab)) return;
    const std::optional<std::filesystem::path> path = tab_path(app, tab);
    switch (action) {
        case A::Close: close_tab(app, tab, now); return;
        case A::CloseOthers: close_other_tabs(app, tab, false, now); return;
        case A::CloseRight: close_other_tabs(app, tab, true, now); return;
        case A::SplitRight: split_tab(app, tab, false, now); return;
        case A::SplitDown: split_tab(app, tab, true, now); return;
        case A::MoveToNextGroup: move_to_next_group(app, tab, now); return;
        case A::TogglePreview:
            place_tab(app, tab, now);
            run_window_command(app, "toggle_preview", now);
            return;
        case A::Merge:
            place_tab(app, tab, now);
            pick_merge_target(app, now);
            return;
        default: break;
    }
    if (!path) return;
    switch (action) {
        case A::CopyMarkdown: copy_note_markdown(app, *path, false, now); return;
        case A::CopyPlainMarkdown: copy_note_markdown(app, *path, true, now); return;
        case A::ExportPage: export_web_page(app, *path, false, now); return;
        case A::ExportPlain: export_plain_markdown(app, *path, now); return;
        case A::CopyPath: copy_note_path(app, *path, now); return;
        case A::ShowInFolder: show_in_folder(app, *path, now); return;
        case A::SaveCopy: save_copy(app, *path, now); return;
        default: return;
    }
}

std::vector<TabMenuEntry> tab_menu_entries(const App& app, TabId tab) {
    if (!tab_exists(app, tab)) return {};
    using A = TabMenuAction;
    auto item = [&](A action, std::string label, std::optional<std::string_view> command = std::nullopt) {
        TabMenuEntry e{action, std::move(label), std::nullopt};
        if (command) e.shortcut = command_shortcut(app, *command);
        return e;
    };
    const TabMenuEntry separator{};
    std::vector<TabMenuEntry> out = {
        item(A::Close, "Close", "close_tab"),
        item(A::CloseOthers, "Close others"),
        item(A::CloseRight, "Close tabs to the right"),
        separator,
        item(A::SplitRight, "Split right", "split_right"),
        item(A::SplitDown, "Split down", "split_down"),
    };
    if (app.groups.groups.size() >= 2) out.push_back(item(A::MoveToNextGroup, "Move to next group"));
    const std::optional<std::filesystem::path> path = tab_path(app, tab);
    if (path && is_note_path(path->native())) {
        out.push_back(separator);
        out.push_back(item(A::TogglePreview,
                           app.settings.live_preview ? "Show the markdown as it's written" : "Show notes as they read",
                           "toggle_preview"));
        out.push_back(item(A::Merge, "Merge into another note…"));
        out.push_back(item(A::CopyMarkdown, "Copy its markdown"));
        out.push_back(item(A::CopyPlainMarkdown, "Copy as plain markdown"));
        out.push_back(item(A::ExportPage, "Export as a web page…"));
        out.push_back(item(A::ExportPlain, "Export as plain markdown…"));
    }
    if (path) {
        out.push_back(separator);
        if (has_disk_file(app, *path)) {
            out.push_back(item(A::CopyPath, "Copy path"));
            out.push_back(item(A::ShowInFolder, "Show in folder"));
        } else {
            out.push_back(item(A::SaveCopy, "Save a copy…"));
        }
    }
    return out;
}

std::vector<TabMenuEntry> panel_button_menu_entries(const App& app, std::string_view panel,
                                                    std::optional<std::string_view> shown) {
    using A = TabMenuAction;
    std::vector<TabMenuEntry> out;
    out.push_back({A::TogglePanel, shown == panel ? "Hide" : "Open", std::nullopt});
    if (panel == "notices") {
        if (app.notices.muted) {
            out.push_back({A::UnmuteNotices, "Unmute notices", std::nullopt});
        } else {
            out.push_back({A::MuteNotices, "Mute notices", std::nullopt});
        }
        if (!app.notices.listed.empty()) out.push_back({A::ClearNotices, "Clear notifications", std::nullopt});
    }
    out.push_back({A::UnpinPanel, "Unpin from the tab bar", std::nullopt});
    return out;
}

PlainData tab_menu_target(const App& app, TabId tab) {
    std::vector<std::pair<std::string, PlainData>> fields;
    if (std::optional<TabLabel> label = tab_label(app, tab)) fields.emplace_back("title", label->title);
    if (const std::optional<std::filesystem::path> path = tab_path(app, tab); path && app.vault_path) {
        if (std::optional<std::string> inside = vault_path_of(*app.vault_path, *path)) fields.emplace_back("path", *inside);
    }
    PlainData target = ValueMap{};
    extend_target_fields(target, std::move(fields));
    return target;
}

std::vector<MenuEntry> tab_menu(const App& app, TabId tab) {
    std::vector<TabMenuEntry> entries = tab_menu_entries(app, tab);
    if (entries.empty()) return {};
    std::vector<MenuEntry> out = menu_of(entries, tab, "");
    show_plugin_menu_items(app, "tab", tab_menu_target(app, tab), out);
    return out;
}

std::vector<MenuEntry> panel_button_menu(App& app, std::string_view panel) {
    const std::optional<std::string> shown = shown_side_panel(app);
    std::vector<TabMenuEntry> entries =
        panel_button_menu_entries(app, panel, shown ? std::optional<std::string_view>(*shown) : std::nullopt);
    std::vector<MenuEntry> out = menu_of(entries, 0, panel);
    // A plugin's panel "{plugin}/{key}": its own plugin's items of "panel/own/{key}".
    if (const std::size_t slash = panel.find('/'); slash != std::string_view::npos) {
        show_plugin_menu_items(app, "panel/own/" + std::string(panel.substr(slash + 1)), PlainData(ValueMap{}), out,
                               std::string(panel.substr(0, slash)));
    }
    return out;
}

void open_tab_menu(App& app, TabId tab, float x, float y, double now) {
    std::vector<MenuEntry> entries = tab_menu(app, tab);
    if (entries.empty()) return;
    app.context_menu = ContextMenu{std::move(entries), x, y, now};
}

void open_panel_button_menu(App& app, std::string_view panel, float x, float y, double now) {
    app.context_menu = ContextMenu{panel_button_menu(app, panel), x, y, now};
}

}  // namespace tavrik
