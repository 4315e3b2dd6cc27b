#include "app/plugins/plugin_items.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "plugin/manifest/plugin_manifest.h"
#include "ui/views/view_parts/show_view_part.h"
#include "ui/views/view_parts/view_part.h"

namespace tavrik {
namespace {

const std::string* text_of(const ValueMap& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : found->second.as_text();
}

std::optional<std::string> optional_text(const ValueMap& object, std::string_view key) {
    if (const std::string* text = text_of(object, key)) return *text;
    return std::nullopt;
}

// The plugin's own colour when the manifest declares one of that name, else the text as given.
std::optional<std::string> qualified_color(const PluginManifest& plugin, const ValueMap& object, std::string_view key) {
    const std::string* text = text_of(object, key);
    if (!text) return std::nullopt;
    for (const ColorSpec& color : plugin.colors)
        if (color.name == *text) return plugin.id + "/" + *text;
    return *text;
}

}  // namespace

std::int32_t item_order(const PlainData& value, std::int32_t absent) {
    double number = 0;
    if (const std::int64_t* whole = value.as_integer())
        number = static_cast<double>(*whole);
    else if (const double* real = value.as_float())
        number = *real;
    else
        return absent;
    if (std::isnan(number)) return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (number <= low) return std::numeric_limits<std::int32_t>::min();
    if (number >= high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(number));
}

MadeToolItem make_tool_item(const PluginManifest& plugin, std::string id, const PlainData& value) {
    MadeToolItem made;
    ToolItem& item = made.item;
    item.id = std::move(id);
    item.hint = plugin.name;
    item.group = plugin.id;
    item.icon = resolve_plugin_icon(plugin.id, "plugin");
    item.order = 900;
    const ValueMap* object = value.as_map();
    if (!object) return made;
    if (const std::string* hint = text_of(*object, "hint")) item.hint = *hint;
    if (const std::string* group = text_of(*object, "group")) item.group = *group;
    item.text = optional_text(*object, "text");
    item.command = optional_text(*object, "command");
    item.color = qualified_color(plugin, *object, "color");
    if (const std::string* icon = text_of(*object, "icon")) item.icon = resolve_plugin_icon(plugin.id, *icon);
    if (auto order = object->find("order"); order != object->end()) item.order = item_order(order->second, 900);
    for (auto [key, field] : {std::pair{"on", &item.on}, std::pair{"enabled", &item.enabled}}) {
        auto found = object->find(key);
        if (const bool* flag = found == object->end() ? nullptr : found->second.as_bool()) *field = *flag;
    }
    if (const std::string* zone = text_of(*object, "zone")) {
        if (*zone == "center") {
            item.zone = ToolZone::Center;
        } else if (*zone == "right") {
            item.zone = ToolZone::Right;
        } else if (*zone != "left") {
            made.warning = "“" + item.id + "” asked for a zone “" + *zone +
                           "”, which isn't one of left, center, right; it goes to left";
        }
    }
    return made;
}

std::vector<ToolItem> collect_formatting_bar_buttons(const ToolItemRegistry& items, std::vector<ToolItem> own,
                                                     const FormattingState& state) {
    return collect_tools(items, std::move(own), state);
}

MadeStatusItem make_status_item(const PluginManifest& plugin, std::string id, const PlainData& value) {
    MadeStatusItem made;
    StatusItem& item = made.item;
    item.id = std::move(id);
    item.hint = plugin.name;
    if (const std::string* text = value.as_text()) {
        item.text = *text;
        return made;
    }
    const ValueMap* object = value.as_map();
    if (!object) return made;
    if (const std::string* text = text_of(*object, "text")) item.text = *text;
    if (const std::string* hint = text_of(*object, "hint")) item.hint = *hint;
    item.command = optional_text(*object, "command");
    item.color = qualified_color(plugin, *object, "color");
    item.icon_color = qualified_color(plugin, *object, "icon_color");
    if (const std::string* icon = text_of(*object, "icon")) item.icon = resolve_plugin_icon(plugin.id, *icon);
    if (auto card = object->find("card"); card != object->end()) {
        std::size_t counter = 0;
        item.card = std::make_shared<const ViewPart>(parse_view_part(card->second, 0, counter));
        item.card_plugin = plugin.id;
    }
    if (auto order = object->find("order"); order != object->end()) item.order = item_order(order->second, 0);
    if (const std::string* side = text_of(*object, "side")) {
        if (*side == "left") {
            item.side = StatusSide::Left;
        } else if (*side != "right") {
            made.warning = "“" + item.id + "” asked for a side “" + *side + "”, which isn't one of right, left; it goes to right";
        }
    }
    return made;
}

}  // namespace tavrik
