// A theme file's text on arbitrary bytes: a usable theme always comes back, its dark flag
// follows its bg, and what it writes reads back to the same colours.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ui/kit/theme/theme_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const OpenedTheme opened = theme_from_text("fuzz", text, std::nullopt);
    if (opened.theme.dark != theme_is_dark(opened.theme) && !opened.problem) std::abort();
    if (opened.problem && !opened.problem->starts_with("Theme \xe2\x80\x9c" "fuzz")) std::abort();
    const OpenedTheme again = theme_from_text("fuzz", theme_file_text(opened.theme, opened.theme.name), std::nullopt);
    for (const ColorKeyInfo& info : color_key_table())
        if (key_color(again.theme, info.key) != key_color(opened.theme, info.key)) std::abort();
    if (again.theme.extra.size() > opened.theme.extra.size()) std::abort();
    return 0;
}
