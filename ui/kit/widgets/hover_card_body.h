#pragma once
// What a hover card draws inside its frame: a title and an optional fainter second line, two
// points apart. The tinted band along the card's top is the frame's (HoverCardParams::tint).

#include <optional>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"

namespace tavrik {

struct HoverCardText {
    std::string_view title;
    std::string_view detail;  // empty: one line only
    float wrap_width = 0.0f;  // text wider than this plus a point wraps
    float card_width = 0.0f;  // the card's outer width
    float margin = 0.0f;      // the card's inner margin
};

// Where the lines went, for callers that place things beside them.
struct HoverCardLines {
    ImRect title;
    std::optional<ImRect> detail;
};

// Called inside the card's frame; the content is at least the card's width less both margins.
HoverCardLines hover_card_body(const KitContext& kit, const HoverCardText& text);

}  // namespace tavrik
