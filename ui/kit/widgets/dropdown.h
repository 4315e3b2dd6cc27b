#pragma once
// Drop-downs: a button showing the current choice that opens its options in a floating card,
// with a searching form that filters them as the user types; and the floating card itself.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct DropdownOption {
    Icon icon = {};
    std::string label = {};
    std::optional<std::string> detail = {};
    std::optional<std::string> hint = {};
    bool separator_above = false;
};

// Where a floating card goes: its id, its top-left corner and, when known, its size.
struct FloatingPlacement {
    Id id = 0;
    ImVec2 pos = {};
    std::optional<ImVec2> size = {};
};

std::optional<std::size_t> dropdown(const KitContext& kit, const ImRect& rect, Id id,
                                    std::span<const std::string> texts, std::size_t selected);
std::optional<std::size_t> dropdown_popup(const KitContext& kit, const ImRect& rect, Id id,
                                           std::span<const DropdownOption> options,
                                           std::size_t selected);
std::optional<std::size_t> search_dropdown(const KitContext& kit, const ImRect& rect, Id id,
                                           std::span<const DropdownOption> options,
                                           std::size_t selected, std::string_view placeholder);
void paint_dropdown_button(const Theme& theme, const FontFace& face, const ImRect& rect,
                           const Response& button, const DropdownOption* selected, bool open);
// Runs `content` in a raised card (elevation 1, `raised`) in a floating area above the page.
Response floating_card(const FloatingPlacement& placement, const KitContext& kit, float radius,
                       float margin, const std::function<void()>& content);

// The wrapper other surfaces put their popups in: the card on top of the page, and whether a
// press outside the card and its anchor, or Escape, asks to close it.
struct FloatingPopup {
    Response card;
    bool dismissed = false;
};
FloatingPopup floating_popup(const FloatingPlacement& placement, const ImRect& anchor, const KitContext& kit,
                             float radius, float margin, const std::function<void()>& content);

// The list's height: 44 for an option with a hint, else 30; 9 more above a separator that is
// not the first option; 12 for the card's margins.
float option_list_height(std::span<const DropdownOption> options);

}  // namespace tavrik
