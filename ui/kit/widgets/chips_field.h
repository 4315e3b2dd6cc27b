#pragma once
// Short items as pill-shaped chips that flow into rows, with optional icons, details and remove
// buttons.

#include <optional>
#include <span>
#include <string>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct Chip {
    Icon icon = {};
    std::string label = {};
    std::optional<std::string> detail = {};
    bool plain = false;
    bool removable = false;
};

struct ChipMenu {
    std::size_t index = 0;
    ImVec2 pos = {};
};

struct ChipsResponse {
    std::optional<std::size_t> clicked = {};
    std::optional<std::size_t> removed = {};
    std::optional<ChipMenu> menu = {};
};

ChipsResponse chips_field(const KitContext& kit, Id id, std::span<const Chip> chips, float inset);

// A chip's width for its measured label and detail widths and the label limit.
float chip_width(const Chip& chip, float label_width, float detail_width, float label_limit);

}  // namespace tavrik
