#include "ui/shell/status/status_items.h"

#include <algorithm>

#include "shared/color.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

StatusItem plain_status_item(std::string id, std::string text) {
    StatusItem item;
    item.id = std::move(id);
    item.text = std::move(text);
    return item;
}

void upsert_status_item(StatusItems& store, std::string_view plugin, StatusItem item) {
    for (auto& [owner, existing] : store.plugin_items) {
        if (owner == plugin && existing.id == item.id) {
            existing = std::move(item);
            return;
        }
    }
    store.plugin_items.emplace_back(std::string(plugin), std::move(item));
}

void remove_status_item(StatusItems& store, std::string_view plugin, std::string_view id) {
    std::erase_if(store.plugin_items, [&](const auto& entry) { return entry.first == plugin && entry.second.id == id; });
}

void forget_status_items(StatusItems& store, std::string_view plugin) {
    std::erase_if(store.plugin_items, [&](const auto& entry) { return entry.first == plugin; });
    std::erase_if(store.providers, [&](const StatusProvider& p) { return p.plugin == plugin; });
}

std::vector<StatusItem> collect_status_items(const StatusItems& store, const StatusContext& context) {
    std::vector<StatusItem> out;
    out.reserve(store.plugin_items.size() + store.providers.size());
    for (const auto& entry : store.plugin_items) out.push_back(entry.second);
    for (const StatusProvider& provider : store.providers) {
        if (!provider.provide) continue;
        if (std::optional<StatusItem> item = provider.provide(context)) out.push_back(std::move(*item));
    }
    std::stable_sort(out.begin(), out.end(), [](const StatusItem& a, const StatusItem& b) { return a.order < b.order; });
    return out;
}

std::optional<Color32> status_item_color(const Theme& theme, std::string_view text) {
    if (text.starts_with('#')) {
        std::optional<Color> c = parse_hex_color(text);
        if (!c) return std::nullopt;
        return Color32::from_color(*c);
    }
    return theme_color_by_key(theme, text);
}

}  // namespace tavrik
