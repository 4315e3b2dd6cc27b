#pragma once
// The formatting bar's buttons from everywhere: the program's own, those plugins put there, and
// those providers give each frame, gathered into one list in display order.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/shell/chrome/tool_items.h"

namespace tavrik {

// Asked every frame with the state of the note being edited.
using ToolProvider = std::function<std::optional<ToolItem>(const FormattingState& context)>;

struct ToolItemRegistry {
    std::vector<ToolProvider> providers;
    std::vector<std::pair<std::string, ToolItem>> plugin_items;  // (plugin id, item), first-added order
};

// Adds a plugin's button, or replaces the one of the same plugin with the same id.
void put_plugin_tool(ToolItemRegistry& registry, std::string_view plugin_id, ToolItem item);

// The program's own items, the plugins', then the providers', sorted by zone then order and
// otherwise kept in that order.
std::vector<ToolItem> collect_tools(const ToolItemRegistry& registry, std::vector<ToolItem> own,
                                    const FormattingState& context);

// Takes out every button of the plugin with that id; an id that is not there changes nothing.
void remove_plugin_tool(ToolItemRegistry& registry, std::string_view plugin_id, std::string_view item_id);
// Takes out every button of the plugin.
void forget_plugin_tools(ToolItemRegistry& registry, std::string_view plugin_id);

}  // namespace tavrik
