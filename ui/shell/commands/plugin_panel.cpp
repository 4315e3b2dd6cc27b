#include "ui/shell/commands/plugin_panel.h"

#include <algorithm>

namespace tavrik::commands {

namespace {

std::vector<PluginPanel>::iterator find_in(std::vector<PluginPanel>& panels, std::string_view id) {
    return std::ranges::find_if(panels, [&](const PluginPanel& p) { return p.id == id; });
}

}  // namespace

bool is_builtin_panel_id(std::string_view id) {
    return id == "properties" || id == "outline" || id == "history" || id == "links";
}

bool register_panel(std::vector<PluginPanel>& panels, std::string_view id, std::string_view title, Icon icon,
                    std::string_view owner, std::shared_ptr<PanelDraw> draw) {
    if (is_builtin_panel_id(id)) return false;
    PluginPanel panel{.badge = std::nullopt,
                      .id = std::string(id),
                      .title = std::string(title),
                      .toggle_id = "panel.toggle." + std::string(id),
                      .owner = std::string(owner),
                      .icon = icon,
                      .draw = std::move(draw)};
    auto it = find_in(panels, id);
    if (it != panels.end()) {
        panel.badge = it->badge;
        *it = std::move(panel);
    } else {
        panels.push_back(std::move(panel));
    }
    return true;
}

const PluginPanel* find_panel(const std::vector<PluginPanel>& panels, std::string_view id) {
    auto it = std::ranges::find_if(panels, [&](const PluginPanel& p) { return p.id == id; });
    return it == panels.end() ? nullptr : &*it;
}

bool set_panel_badge(std::vector<PluginPanel>& panels, std::string_view id, bool shown, std::uint64_t count) {
    auto it = find_in(panels, id);
    if (it == panels.end()) return false;
    it->badge = shown && count != 0 ? std::optional<std::uint64_t>(count) : std::nullopt;
    return true;
}

}  // namespace tavrik::commands
