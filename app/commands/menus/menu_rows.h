#pragma once
// The rows of a context menu window and its submenu window, the wrapper every small popup
// draws its content through, and the popup that places and answers the whole menu.

#include <optional>
#include <span>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/process/area_state/context_menu.h"
#include "app/commands/menus/menu_layout.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/popups/popup_body.h"

namespace tavrik {

struct OpenSubmenu {
    bool open = false;
    std::size_t index = 0;
    ImRect row;
};

// Draws one window's rows; a picked entry's action goes into `chosen`. Only a window given an
// open-submenu state draws Submenu entries (so a submenu opens no further submenu).
void menu_rows(const KitContext& kit, std::span<const MenuEntry> entries, bool has_icons,
               std::optional<NoteAction>& chosen, OpenSubmenu* submenu, float width);

// Minimum width, row spacing and, with a maximum height, a scroll area.
template <typename Body>
auto popup_content(Id popup, std::optional<float> min_width, std::optional<float> max_height, float row_spacing,
                   Body&& body) -> decltype(body()) {
    return popup_body(PopupBodySettings{min_width, max_height, row_spacing, popup}, std::forward<Body>(body));
}

struct MenuAnswer {
    enum class Kind { Nothing, Close, Action };
    Kind kind = Kind::Nothing;
    std::optional<NoteAction> action;
};

// The menu opened at `menu.x`, `menu.y` at UI time `menu.opened_at`, for this frame.
MenuAnswer context_menu_popup(const KitContext& kit, const ContextMenu& menu, const MenuScreen& screen);

// A label's width in the interface face at weight 450.
float menu_text_width(const KitContext& kit, std::string_view text, float size);

}  // namespace tavrik
