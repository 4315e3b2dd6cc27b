#include "app/regions/tab_menu.h"

#include "app/notes_ops/note_targets.h"
#include "app/record/app.h"
#include "app/regions/region_layout.h"
#include "app/regions/window_regions.h"
#include "core/vault/note_path.h"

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

}  // namespace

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
    // Plugin items for the zone "tab": no plugin runs in this build.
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
    // A plugin's panel ("plugin/…") adds the items of its zone: no plugin runs in this build.
    return out;
}

}  // namespace tavrik
