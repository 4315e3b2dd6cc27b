#include "app/process/status/status_sources.h"

#include <string>
#include <utility>

namespace tavrik {
namespace {

BarStatusItem bar_item(StatusItem item) {
    BarStatusItem bar;
    bar.id = std::move(item.id);
    bar.text = std::move(item.text);
    if (!item.hint.empty()) bar.hint = std::move(item.hint);
    bar.command = std::move(item.command);
    bar.color = std::move(item.color);
    bar.icon = item.icon;
    bar.icon_color = std::move(item.icon_color);
    bar.right = item.side == StatusSide::Right;
    bar.card = item.card;
    // A plugin item's id is its plugin id, "/" and its key.
    bar.card_plugin = item.card_plugin.value_or(bar.id.substr(0, bar.id.find('/')));
    bar.order = item.order;
    return bar;
}

}  // namespace

void add_status_source(StatusItems& store, std::string_view plugin, StatusSource source) {
    store.providers.push_back({std::string(plugin), std::move(source)});
}

std::vector<BarStatusItem> status_items_for(const StatusItems& store, const StatusContext& context) {
    std::vector<BarStatusItem> out;
    for (StatusItem& item : collect_status_items(store, context)) out.push_back(bar_item(std::move(item)));
    return out;
}

}  // namespace tavrik
