#pragma once
// The items plugins put on the status bar and the formatting bar: a script's value read into a
// `StatusItem` or a `ToolItem`, with the warning for a side or zone word outside the allowed
// ones, and the formatting bar's buttons gathered in order.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value/value.h"
#include "ui/looks/onboarding/tool_registry.h"
#include "ui/shell/chrome/tool_items.h"
#include "ui/shell/status/status_items.h"

namespace tavrik {

struct PluginManifest;

struct MadeStatusItem {
    StatusItem item;
    std::optional<std::string> warning;  // for the plugin's log
};

// A text value is the item's text; an object is read key by key ("text", "hint", "command",
// "color", "icon_color", "icon", "card", "order", "side"); anything else gives the defaults.
// A colour named among the manifest's colours becomes "plugin id/name". Never fails.
MadeStatusItem make_status_item(const PluginManifest& plugin, std::string id, const PlainData& value);

struct MadeToolItem {
    ToolItem item;
    std::optional<std::string> warning;
};

// An object read key by key ("icon", "text", "hint", "command", "zone", "group", "order", "on",
// "enabled", "color"); the "plugin" icon, the plugin's name as hint, its id as group and order
// 900 by default. Never fails.
MadeToolItem make_tool_item(const PluginManifest& plugin, std::string id, const PlainData& value);

// The bar's own buttons, then the plugins' in the order first set, then the providers', sorted
// stably by zone and then by order (`collect_tools`).
std::vector<ToolItem> collect_formatting_bar_buttons(const ToolItemRegistry& items, std::vector<ToolItem> own,
                                                     const FormattingState& state = {});

// An "order" value as a 32-bit number: a float loses its fraction, values beyond the range
// give its nearest end, and a float that is no number gives 0.
std::int32_t item_order(const PlainData& value, std::int32_t absent);

}  // namespace tavrik
