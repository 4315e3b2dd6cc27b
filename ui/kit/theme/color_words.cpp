#include "ui/kit/theme/color_words.h"

#include "core/markdown/unicode_text.h"
#include "shared/color.h"

namespace tavrik {

const std::array<NamedColor, 9> named_colors = {{
    {"red", Color32::rgb(0xef, 0x6b, 0x6b)},
    {"orange", Color32::rgb(0xf0, 0xa3, 0x5e)},
    {"yellow", Color32::rgb(0xe8, 0xc9, 0x5b)},
    {"green", Color32::rgb(0x6f, 0xcf, 0x8e)},
    {"teal", Color32::rgb(0x56, 0xc7, 0xc0)},
    {"blue", Color32::rgb(0x6a, 0xa7, 0xf5)},
    {"purple", Color32::rgb(0xa7, 0x8b, 0xfa)},
    {"pink", Color32::rgb(0xf0, 0x7f, 0xb8)},
    {"gray", Color32::rgb(0x9a, 0x9a, 0xa5)},
}};

std::optional<Color32> color_from_name(std::string_view name) {
    name = mdtext::trim_white(name);
    if (mdtext::equals_ignore_ascii_case(name, "grey")) name = "gray";
    for (const NamedColor& c : named_colors)
        if (mdtext::equals_ignore_ascii_case(name, c.name)) return c.color;
    return std::nullopt;
}

std::optional<Color32> color_from_name_or_hex(std::string_view text) {
    if (auto named = color_from_name(text)) return named;
    if (auto hex = parse_hex_color(text)) return Color32::from_color(*hex);
    return std::nullopt;
}

}  // namespace tavrik
