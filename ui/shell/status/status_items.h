#pragma once
// Items plugins put on the status bar, and providers that work one out afresh each frame for
// the current note; gathered once a frame into one list sorted by `order`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct Theme;
// A plugin view: the hover card of a status item.
struct ViewPart;

enum class StatusSide : std::uint8_t { Left, Right };

struct StatusItem {
    std::string id;  // plugin id, "/" and the script's name for plugin items
    std::string text;
    std::string hint;
    std::optional<std::string> command;
    std::optional<std::string> color;       // "#…" hex, else a theme colour name
    std::optional<std::string> icon_color;  // the same kinds
    std::optional<std::string> card_plugin;
    std::optional<Icon> icon;
    std::shared_ptr<const ViewPart> card;
    std::int32_t order = 0;
    StatusSide side = StatusSide::Right;
};

// An item made by the application from just an id and a text.
StatusItem plain_status_item(std::string id, std::string text);

// The current note as the frame loop sees it.
struct StatusContext {
    std::string_view path;
    std::string_view text;
    std::uint32_t line = 1;    // from 1
    std::uint32_t column = 1;  // from 1
    std::size_t words = 0;
};

struct StatusProvider {
    std::string plugin;
    std::function<std::optional<StatusItem>(const StatusContext&)> provide;
};

struct StatusItems {
    std::vector<StatusProvider> providers;
    std::vector<std::pair<std::string, StatusItem>> plugin_items;
};

// Replaces the item with the same plugin id and `id` where it stands, else appends it.
void upsert_status_item(StatusItems& store, std::string_view plugin, StatusItem item);
// Removes the plugin's items with this `id` (a status request without an object).
void remove_status_item(StatusItems& store, std::string_view plugin, std::string_view id);
// Removes every item and provider of the plugin.
void forget_status_items(StatusItems& store, std::string_view plugin);
// Plugin items then provider items, stably sorted by `order`.
std::vector<StatusItem> collect_status_items(const StatusItems& store, const StatusContext& context);

// An item's colour text: "#…" parsed as hex, anything else looked up as a theme colour.
std::optional<Color32> status_item_color(const Theme& theme, std::string_view text);

}  // namespace tavrik
