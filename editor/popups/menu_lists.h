#pragma once
// The slash and link menus' lists, drawn in their caret popups: rows that a moving pointer
// selects and a click chooses, the selected row scrolled into view after a keyboard move, and
// a line saying so when there is nothing to list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "editor/menus/link_menu.h"
#include "editor/menus/slash_menu.h"
#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct MenuOutcome {
    enum class Kind : std::uint8_t { Nothing = 0, Chosen = 1, Dismissed = 2 };
    Kind kind = Kind::Nothing;
    std::size_t row = 0;
};

// The row's colour: its callout colour (a theme key) or `accent`.
Color32 slash_row_colour(const Theme& theme, const SlashItem& item);

MenuOutcome slash_menu(const KitContext& kit, const ImRect& caret, const std::vector<const SlashItem*>& rows,
                       SlashMenuState& state);

// `new_note`: the extra row's name, shown after the candidates.
MenuOutcome link_menu(const KitContext& kit, const ImRect& caret, const std::vector<LinkCandidate>& rows,
                      const std::optional<std::string>& new_note, LinkMenuState& state);

}  // namespace tavrik
