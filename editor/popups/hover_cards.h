#pragma once
// Hover cards and tooltips as the editor and its neighbours ask for them: the card's spec
// passed each frame (the window keeps one card at a time, see ui/kit/widgets/hover_card.h), and
// `show_tip`, a text in a card under or over a control that is also the control's accessible
// name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/widgets/hover_card.h"

namespace tavrik {

// Who holds the window's card slot and since when.
using HoverCardOwner = HoverCardSlots::Holder;

struct HoverCardSpec {
    std::optional<Color32> glow;
    const Theme* theme = nullptr;
    Id id = 0;
    ImRect anchor_rect;
    float width = 200.0f;
    float margin = 8.0f;
    bool interactive = false;
    bool enabled = true;
    CardSide side = CardSide::Right;
};

// The margin as the frame uses it: truncated, limited to -128..127.
float hover_card_margin(float margin);

void hover_card(const HoverCardSpec& spec, bool want, const std::function<void()>& content);

// Shows the text as the control's tooltip and accessible name; gives the control back.
const Response& show_tip(const KitContext& kit, const Response& control, std::string_view text);
// "{}" in the template stands for the argument; the text is formed only when it is needed.
const Response& show_tip_formatted(const KitContext& kit, const Response& control,
                                   std::string_view template_text, std::string_view argument);

// Whether the application's context menu was visible in this or the previous frame.
bool context_menu_visible();

}  // namespace tavrik
