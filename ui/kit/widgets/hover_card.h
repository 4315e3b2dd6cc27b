#pragma once
// The hover card: one small floating card for the whole window that comes up beside an anchor
// after the pointer rests on it, holds the caller's content and fades away; and the kit's
// hover tip built on it.

#include <functional>
#include <optional>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/widgets/hover_card_state.h"

namespace tavrik {

struct HoverCardParams {
    std::optional<Color32> tint = {};
    const Theme* theme = nullptr;
    Id owner = 0;
    ImRect anchor = {};
    float width = 200.0f;
    float margin = 8.0f;
    bool interactive = false;
    bool enabled = true;
    CardSide side = CardSide::Right;
};

// Called every frame by the anchor's owner after drawing the anchor.
void hover_card(const HoverCardParams& params, bool hovered, const std::function<void()>& content);

// An item's own card (a plugin's view): what it draws, and the side of the item it opens at.
struct ItemCard {
    std::function<void(const KitContext&)> draw;
    CardSide side = CardSide::Below;
};
// The item's card beside its anchor while hovered, 324 points wide.
void show_item_card(const KitContext& kit, const Response& anchor, const ItemCard& card);

// The tip's title and its detail (the text after the first line break; none without one).
struct TipText {
    std::string_view title;
    std::optional<std::string_view> detail;
};
TipText split_tip(std::string_view text);

// The side of a control's tip: above when the control's bottom lies within 120 points of the
// screen's bottom, else below.
CardSide tip_side(const ImRect& control, float screen_bottom);

// A plain tip under (or above) any widget: the text's first line as a title, the rest faint.
void hover_tip(const KitContext& kit, const Response& anchor, std::string_view tip);

// The id of the window's hover-card slot, and who holds it.
Id hover_card_id();
std::optional<Id> hover_card_owner();

}  // namespace tavrik
