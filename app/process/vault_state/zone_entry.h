#pragma once
// What a plugin put into one of the application's places (a menu zone, a section heading, a
// sidebar button, the title bar), kept in the order added.

#include <memory>
#include <optional>
#include <string>

#include "ui/kit/widgets/hover_card_state.h"
#include "ui/views/view_parts/view_part.h"

namespace tavrik {

struct ZoneEntry {
    std::string plugin;
    std::string key;
    std::string title;
    std::string place;
    std::optional<std::string> icon_colour;
    std::optional<std::string> icon;
    // The view shown as a card next to the item, at `card_side`.
    std::shared_ptr<const ViewPart> card;
    CardSide card_side = CardSide::Below;
    friend bool operator==(const ZoneEntry&, const ZoneEntry&) = default;
};

}  // namespace tavrik
