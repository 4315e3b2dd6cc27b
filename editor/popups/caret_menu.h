#pragma once
// The popups of the slash and link menus: hung under the caret (above it when there is no room
// below), kept inside the window, framed as a popup card; a press elsewhere dismisses them.

#include <cstddef>
#include <cstdint>
#include <functional>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/id.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

enum class CaretMenu : std::uint8_t { Slash, Link };

// "slash-menu" or "link-menu".
Id caret_menu_id(CaretMenu menu);

// The height the menu is placed by before it is drawn: up to 7 slash rows of 44, up to 8 link
// rows of 30, with 12 of margins; 56 resp. 42 for an empty list.
float caret_menu_height(CaretMenu menu, std::size_t rows);

// The menu's top-left corner for the caret's rectangle on screen.
ImVec2 caret_menu_origin(CaretMenu menu, const ImRect& caret, std::size_t rows, const ImRect& screen);

struct CaretMenuFrame {
    ImRect rect;
    // A press in the window outside the menu, in a frame in which the content gave nothing.
    bool dismissed = false;
};

// Draws the menu at the caret; `content` returns whether it gave an outcome this frame.
CaretMenuFrame caret_menu_popup(CaretMenu menu, const Theme& theme, const ImRect& caret,
                                std::size_t rows, const std::function<bool()>& content);

}  // namespace tavrik
