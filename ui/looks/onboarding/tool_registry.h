#pragma once
// The formatting bar's buttons from everywhere: the program's own, those plugins put there, and
// those providers give each frame, gathered into one list in display order.

#include <functional>
#include <optional>
#include <string>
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

// Plugins' requests for buttons, as the plugin bridge hands them over.
class PluginToolRequests {
public:
    virtual ~PluginToolRequests() = default;
    // The (plugin id, item) pairs asked for since the last call.
    virtual std::vector<std::pair<std::string, ToolItem>> take() = 0;
};
// The stand-in while the plugin bridge is not in this build: no requests ever (logged once).
PluginToolRequests& plugin_tool_requests_not_built();

// Puts every pending request into the registry.
void take_plugin_tools(ToolItemRegistry& registry, PluginToolRequests& requests);

}  // namespace tavrik
