#pragma once
// The context menu's size and its place on screen: it opens beside the pointer, flips to the
// other side at the right edge and moves up at the bottom, never above the top margin.

#include <functional>
#include <span>
#include <string_view>

#include "app/process/area_state/context_menu.h"

namespace tavrik {

inline constexpr float kMenuItemHeight = 30.0f;
inline constexpr float kMenuChoicesHeight = 34.0f;
inline constexpr float kMenuHeadingHeight = 26.0f;
inline constexpr float kMenuSeparatorHeight = 9.0f;
inline constexpr float kMenuMargin = 8.0f;

// The width of a label at a size (points), in the interface face at weight 450.
using MenuTextWidth = std::function<float(std::string_view text, float size)>;

struct MenuSize {
    float width = 0.0f;
    float height = 0.0f;
};

float menu_row_height(const MenuEntry& entry);
// True when an Item or Submenu of the list has an icon.
bool menu_has_icons(std::span<const MenuEntry> entries);
MenuSize measure_menu(std::span<const MenuEntry> entries, const MenuTextWidth& text_width);

struct MenuPoint {
    float x = 0.0f;
    float y = 0.0f;
};
struct MenuScreen {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
};

// The menu's top-left corner for a pointer place.
MenuPoint place_menu(MenuPoint place, MenuSize size, const MenuScreen& screen);
// A submenu's top-left corner beside its row (left, top, right edges of the row).
MenuPoint place_submenu(float row_left, float row_top, float row_right, MenuSize size, const MenuScreen& screen);

}  // namespace tavrik
