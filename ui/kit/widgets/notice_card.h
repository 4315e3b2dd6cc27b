#pragma once
// One notice as a raised card: an icon tile, a title, the message, a corner note, action
// buttons and a close button.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct ClosableCard {
    std::vector<std::string> actions = {};
    std::optional<Color32> accent = {};
    Icon icon = {};
    Color32 icon_tint = {};
    const KitContext& kit;
    Id id = 0;
    std::string_view body = {};
    std::optional<std::string_view> title = {};
    std::optional<std::string_view> corner_note = {};
    float width = 320.0f;
    bool close_on_hover = false;
    bool clickable = false;
};

struct CardResponse {
    std::optional<std::size_t> action = {};
    ImRect rect = {};
    bool pointer_over = false;
    bool dismissed = false;
};

CardResponse closable_card(const ClosableCard& card);

}  // namespace tavrik
