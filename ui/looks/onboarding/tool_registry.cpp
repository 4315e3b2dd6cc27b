#include "ui/looks/onboarding/tool_registry.h"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace tavrik {
namespace {

class NoPluginTools final : public PluginToolRequests {
public:
    std::vector<std::pair<std::string, ToolItem>> take() override {
        if (!logged_) {
            spdlog::info("Plugin buttons on the formatting bar: the plugin bridge is not in this build");
            logged_ = true;
        }
        return {};
    }

private:
    bool logged_ = false;
};

}  // namespace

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
    for (const auto& [owner, item] : registry.plugin_items) items.push_back(item);
    for (const ToolProvider& provider : registry.providers)
        if (provider)
            if (std::optional<ToolItem> item = provider(context)) items.push_back(std::move(*item));
    std::stable_sort(items.begin(), items.end(), [](const ToolItem& a, const ToolItem& b) {
        if (a.zone != b.zone) return a.zone < b.zone;
        return a.order < b.order;
    });
    return items;
}

PluginToolRequests& plugin_tool_requests_not_built() {
    static NoPluginTools none;
    return none;
}

void take_plugin_tools(ToolItemRegistry& registry, PluginToolRequests& requests) {
    for (auto& [owner, item] : requests.take()) put_plugin_tool(registry, owner, std::move(item));
}

}  // namespace tavrik
