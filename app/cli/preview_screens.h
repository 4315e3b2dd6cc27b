#pragma once
// The preview screens the command line can name: the older "--preview NAME" form and
// "--record" use this lookup. What each screen shows belongs to the preview runner.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrik {

enum class PreviewKind : std::uint8_t {
    Empty = 0, EmptyVault = 1, Settings = 2, Palette = 3, Notices = 4, Dashboard = 5, Properties = 6,
    Markdown = 7, Math = 8, Table = 9, Template = 10, Canvas = 11, Drawing = 12, Welcome = 13,
    ReleaseNotes = 14, Connect = 15, Toggles = 16, Tabs = 17, History = 18, Panels = 19, PluginReview = 20,
    PluginPage = 21, View = 22, Panel = 23, Plugin = 24, Timings = 25, Update = 26,
};

struct PreviewScreen {
    PreviewKind kind = PreviewKind::Empty;
    // The page id of Settings, the panel name of Panels.
    std::optional<std::string> name;
    // Connect: list the vaults; History: compare; Update: (unused, false).
    bool flag = false;
    // History: compare with now.
    bool now = false;
    friend bool operator==(const PreviewScreen&, const PreviewScreen&) = default;
};

// Whole names first, then "settings:{page}" (a page of at least one byte) and "panels:{name}".
// Byte for byte; none for any other name.
std::optional<PreviewScreen> preview_screen_by_name(std::string_view name);

}  // namespace tavrik
