#pragma once
// The frame around the side panel: its width handle, the header with the panel switcher and
// the close button, the panel picker that the switcher and the title bar open, and the table
// of built-in panels.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/shell/commands/command_table.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/popups/panel_pin_list.h"

namespace tavrik {

struct PanelKind {
    std::string id;
    std::string label;
    Icon icon;
    std::string command;  // the id of the command that shows or hides it
    std::optional<std::string> plugin;
    std::optional<std::uint64_t> badge;  // a plugin panel's count, shown on its button
};

// A side-panel record of the application's own (no plugin), toggled by the command.
PanelKind builtin_panel(std::string_view id, std::string_view title, Icon icon, commands::Command command);
// Properties, Links, Outline, History, Notifications.
std::vector<PanelKind> builtin_panel_kinds();

// Kept by the application while the panel picker is open: what it hangs under, and the tab
// group focused when it opened.
struct PanelPickerState {
    ImRect anchor;
    std::uint64_t group = 0;
};

struct PanelHeaderResult {
    bool switcher_clicked = false;
    ImRect switcher;
    ImRect header;
    ImRect content;  // below the header, what the panel itself fills
    bool close_clicked = false;
};

inline constexpr float side_panel_min_width = 240.0f;
inline constexpr float side_panel_max_width = 560.0f;

// True in the frame a drag of the handle ended.
bool side_panel_resize_edge(const KitContext& kit, const ImRect& panel, float& width);
PanelHeaderResult side_panel_frame(const KitContext& kit, const ImRect& panel, const PanelKind& shown, bool picker_open);

namespace panel_pick {
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
}  // namespace panel_pick
using PanelPickerAnswer = std::variant<std::monostate, panel_pick::Open, panel_pick::SetPinned, panel_pick::Close>;

float panel_picker_left(float anchor_left, float screen_left, float screen_right);
PanelPickerAnswer panel_picker(const ImRect& anchor, const KitContext& kit, std::span<const PanelKind> kinds,
                               std::span<const std::string> details, std::span<const std::string> pinned,
                               std::optional<std::string_view> shown);

}  // namespace tavrik
