#pragma once
// The side panels plugins add. Each has a toggle command "panel.toggle.<id>" that the caller
// registers after the panel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/paint/icon.h"

namespace tavrik::commands {

// Draws the panel's body into the current window.
using PanelDraw = std::function<void()>;

struct PluginPanel {
    std::optional<std::uint64_t> badge;
    std::string id;
    std::string title;
    std::string toggle_id;
    std::string owner;
    Icon icon;
    std::shared_ptr<PanelDraw> draw;
};

// "properties", "outline", "history" and "links" are the application's own panels.
bool is_builtin_panel_id(std::string_view id);

// Appends a panel or replaces the one with that id in place, keeping its badge. False for a
// built-in id.
bool register_panel(std::vector<PluginPanel>& panels, std::string_view id, std::string_view title, Icon icon,
                    std::string_view owner, std::shared_ptr<PanelDraw> draw);
const PluginPanel* find_panel(const std::vector<PluginPanel>& panels, std::string_view id);
// The badge shows the count when shown is set and the count is not zero; false for an unknown id.
bool set_panel_badge(std::vector<PluginPanel>& panels, std::string_view id, bool shown, std::uint64_t count);

}  // namespace tavrik::commands
