#pragma once
// The panel picker's list: one row per panel that opens it, with a pin button that pins the
// panel to the tab bar or unpins it.

#include <optional>
#include <span>
#include <string>
#include <variant>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct PanelEntry {
    std::string id;
    std::string label;
    Icon icon;
    std::optional<std::string> plugin;  // none for the application's own panels
};

namespace panel_pick {
struct Open {
    std::string id;
    friend bool operator==(const Open&, const Open&) = default;
};
struct SetPinned {
    std::string id;
    bool pinned = false;
    friend bool operator==(const SetPinned&, const SetPinned&) = default;
};
}  // namespace panel_pick
using PanelPickAnswer = std::variant<std::monostate, panel_pick::Open, panel_pick::SetPinned>;

// Draws the rows up to the shorter of entries and details; writes `answer` on a click.
void panel_pin_list(const KitContext& kit, std::span<const PanelEntry> entries,
                    std::span<const std::string> details, std::span<const std::string> pinned,
                    std::optional<std::string_view> current, PanelPickAnswer& answer);

}  // namespace tavrik
