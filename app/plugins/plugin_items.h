#pragma once
// The items plugins put on the status bar: a script's value read into a `StatusItem`, with the
// warning for a side word outside "right" and "left".

#include <optional>
#include <string>

#include "core/value/value.h"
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

// An "order" value as a 32-bit number: a float loses its fraction, values beyond the range
// give its nearest end, and a float that is no number gives 0.
std::int32_t item_order(const PlainData& value, std::int32_t absent);

}  // namespace tavrik
