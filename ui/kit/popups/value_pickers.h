#pragma once
// The popup bodies of icon and colour properties: a searchable icon grid, and nine named
// colours with a custom one. Both answer with the property's new value as text.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

// A usable icon with its name ("eye-off", or a custom icon's registered name).
struct NamedIcon {
    Icon icon;
    std::string name;
};

// An icon's hover text in the picker: its name, and for a plugin's icon a second line
// "From " and the plugin's name.
std::string icon_hover_text(std::string_view name);

// The 109 built-in icons by name, in icon order.
std::vector<NamedIcon> builtin_named_icons();

struct IconGroup {
    std::string name;
    std::vector<NamedIcon> icons;
};
// The featured icons that match, in their fixed order.
std::vector<NamedIcon> featured_icons(std::string_view query);
// Matching icons grouped by the part of the name before the first "." (else `default_group`),
// groups in order of their first icon.
std::vector<IconGroup> icon_groups(std::span<const NamedIcon> icons, std::string_view query,
                                   std::string_view default_group);

struct IconPickerParams {
    Id popup = 0;
    std::string& query;
    std::span<const NamedIcon> icons;  // every usable icon, in the registry's order
    std::string_view default_group;
    std::optional<Icon> current;
    bool allow_clear = false;
};
// Writes the chosen icon's name, or "" for "None", into `answer`.
void icon_picker_body(const KitContext& kit, const IconPickerParams& params,
                      std::optional<std::string>& answer);

// Writes a colour name or "#rrggbb" into `answer`.
void colour_picker_body(const KitContext& kit, Id popup, std::string_view current,
                        std::optional<std::string>& answer);

}  // namespace tavrik
