#include "app/commands/menus/menu_layout.h"

#include <algorithm>
#include <cmath>

#include "shared/overloaded.h"

namespace tavrik {
namespace {

constexpr float kMenuMinWidth = 200.0f;
constexpr float kMenuMaxWidth = 420.0f;

float chip_strip_width(const MenuChoices& choices) {
    float width = 0.0f;
    for (std::size_t i = 0; i < choices.choices.size(); ++i) {
        if (i > 0) width += 4.0f;
        // A chip whose icon word is 2 is a wide chip.
        width += choices.choices[i].chip == 2 ? 44.0f : 26.0f;
    }
    return width;
}

}  // namespace

float menu_row_height(const MenuEntry& entry) {
    return std::visit(Overloaded{[](const MenuItem&) { return kMenuItemHeight; },
                                 [](const MenuSubmenu&) { return kMenuItemHeight; },
                                 [](const MenuChoices&) { return kMenuChoicesHeight; },
                                 [](const MenuHeading&) { return kMenuHeadingHeight; },
                                 [](const MenuSeparator&) { return kMenuSeparatorHeight; }},
                      entry.entry);
}

bool menu_has_icons(std::span<const MenuEntry> entries) {
    for (const MenuEntry& e : entries) {
        if (const auto* item = std::get_if<MenuItem>(&e.entry); item && item->icon) return true;
        if (const auto* sub = std::get_if<MenuSubmenu>(&e.entry); sub && sub->icon) return true;
    }
    return false;
}

MenuSize measure_menu(std::span<const MenuEntry> entries, const MenuTextWidth& text_width) {
    if (entries.empty()) return {kMenuMinWidth, 10.0f};
    float height = 10.0f;
    float label = 0.0f;
    float shortcut = 0.0f;
    float choices_label = 0.0f;
    float strip = 0.0f;
    bool has_chips = false;
    for (const MenuEntry& e : entries) {
        height += menu_row_height(e);
        if (const auto* item = std::get_if<MenuItem>(&e.entry)) {
            label = std::max(label, text_width(item->label, 13.5f));
            if (item->second) shortcut = std::max(shortcut, text_width(*item->second, 12.0f));
        } else if (const auto* sub = std::get_if<MenuSubmenu>(&e.entry)) {
            label = std::max(label, text_width(sub->label, 13.5f));
        } else if (const auto* choices = std::get_if<MenuChoices>(&e.entry)) {
            choices_label = std::max(choices_label, text_width(choices->label, 13.0f));
            if (!choices->choices.empty()) {
                has_chips = true;
                strip = std::max(strip, chip_strip_width(*choices));
            }
        }
    }
    const float icon_column = menu_has_icons(entries) ? 44.0f : 22.0f;
    const float plain = label + 28.0f + icon_column + shortcut + 12.0f;
    const float chips = has_chips ? std::ceil(choices_label) + 2.0f + icon_column + 22.0f + strip : 0.0f;
    float width = std::max(plain, chips);
    width = std::min(std::max(width, kMenuMinWidth), std::max(kMenuMaxWidth, chips));
    return {width, height};
}

MenuPoint place_menu(MenuPoint place, MenuSize size, const MenuScreen& screen) {
    MenuPoint at{place.x + 2.0f, place.y + 2.0f};
    if (at.x + size.width > screen.right - kMenuMargin) at.x = place.x - 2.0f - size.width;
    if (at.y + size.height > screen.bottom - kMenuMargin)
        at.y = std::max(screen.bottom - kMenuMargin - size.height, screen.top + kMenuMargin);
    return at;
}

MenuPoint place_submenu(float row_left, float row_top, float row_right, MenuSize size, const MenuScreen& screen) {
    MenuPoint at{row_right - 2.0f, row_top - 5.0f};
    if (at.x + size.width > screen.right - kMenuMargin) at.x = row_left + 2.0f - size.width;
    if (at.y + size.height > screen.bottom - kMenuMargin)
        at.y = std::max(screen.bottom - kMenuMargin - size.height, screen.top + kMenuMargin);
    return at;
}

}  // namespace tavrik
