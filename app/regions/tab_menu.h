#pragma once
// The right-click menus of a tab (closing, splitting and moving it, the note's own entries, the
// file's place on disk, and what plugins add for the zone "tab") and of a pinned panel's
// button in the title bar.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/tabs/tab_groups.h"

namespace tavrik {

struct App;

enum class TabMenuAction : std::uint8_t {
    Separator,
    Close,
    CloseOthers,
    CloseRight,
    SplitRight,
    SplitDown,
    MoveToNextGroup,
    TogglePreview,
    Merge,
    CopyMarkdown,
    CopyPlainMarkdown,
    ExportPage,
    ExportPlain,
    CopyPath,
    ShowInFolder,
    SaveCopy,
    TogglePanel,
    MuteNotices,
    UnmuteNotices,
    ClearNotices,
    UnpinPanel,
};

struct TabMenuEntry {
    TabMenuAction action = TabMenuAction::Separator;
    std::string label;  // empty for a separator
    std::optional<std::string> shortcut;
    friend bool operator==(const TabMenuEntry&, const TabMenuEntry&) = default;
};

// The entries for the tab, in order; empty for a tab no document has.
std::vector<TabMenuEntry> tab_menu_entries(const App& app, TabId tab);

// The menu of a pinned panel's button: open or hide it, the notices' own entries, unpin.
std::vector<TabMenuEntry> panel_button_menu_entries(const App& app, std::string_view panel,
                                                    std::optional<std::string_view> shown);

}  // namespace tavrik
