#include "ui/looks/onboarding/tool_registry.h"

#include <algorithm>

namespace tavrik {

void put_plugin_tool(ToolItemRegistry& registry, std::string_view plugin_id, ToolItem item) {
    for (auto& [owner, existing] : registry.plugin_items) {
        if (owner == plugin_id && existing.id == item.id) {
            existing = std::move(item);
            return;
        }
    }
    registry.plugin_items.emplace_back(std::string(plugin_id), std::move(item));
}

std::vector<ToolItem> collect_tools(const ToolItemRegistry& registry, std::vector<ToolItem> own,
                                    const FormattingState& context) {
    std::vector<ToolItem> items = std::move(own);
    items.reserve(items.size() + registry.plugin_items.size() + registry.providers.size());
    for (const auto& [owner, item] : registry.plugin_items) items.push_back(item);
    for (const ToolProvider& provider : registry.providers)
        if (provider)
            if (std::optional<ToolItem> item = provider(context)) items.push_back(std::move(*item));
    const auto before = [](const ToolItem& a, const ToolItem& b) {
        if (a.zone != b.zone) return a.zone < b.zone;
        return a.order < b.order;
    };
    // The program's own items come in order: without plugin items there is nothing to sort.
    if (!std::is_sorted(items.begin(), items.end(), before)) std::stable_sort(items.begin(), items.end(), before);
    return items;
}

void remove_plugin_tool(ToolItemRegistry& registry, std::string_view plugin_id, std::string_view item_id) {
    std::erase_if(registry.plugin_items,
                  [&](const auto& it) { return it.first == plugin_id && it.second.id == item_id; });
}

void forget_plugin_tools(ToolItemRegistry& registry, std::string_view plugin_id) {
    std::erase_if(registry.plugin_items, [&](const auto& it) { return it.first == plugin_id; });
}

}  // namespace tavrik
