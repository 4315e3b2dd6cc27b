#include "ui/shell/chrome/plugin_panel.h"

#include <algorithm>
#include <string>

namespace tavrik {

bool is_builtin_panel_id(std::string_view id) {
    return id == "properties" || id == "outline" || id == "history" || id == "links";
}

bool register_panel(std::vector<PanelKind>& panels, PanelKind panel) {
    if (is_builtin_panel_id(panel.id)) return false;
    panel.command = "panel.toggle." + panel.id;
    auto same = std::ranges::find_if(panels, [&](const PanelKind& p) { return p.id == panel.id; });
    if (same != panels.end()) {
        panel.badge = same->badge;
        *same = std::move(panel);
    } else {
        panel.badge.reset();
        panels.push_back(std::move(panel));
    }
    return true;
}

void remove_side_panel(std::vector<PanelKind>& panels, std::string_view id) {
    if (is_builtin_panel_id(id)) return;
    std::erase_if(panels, [&](const PanelKind& p) { return p.id == id; });
}

bool set_panel_badge(std::vector<PanelKind>& panels, std::string_view id, bool shown, std::uint64_t count) {
    auto it = std::ranges::find_if(panels, [&](const PanelKind& p) { return p.id == id; });
    if (it == panels.end()) return false;
    it->badge = shown && count != 0 ? std::optional<std::uint64_t>(count) : std::nullopt;
    return true;
}

}  // namespace tavrik
