#pragma once
// Short items as pill-shaped chips that flow into rows, with optional icons, details and remove
// buttons.

#include <optional>
#include <span>
#include <string>
#include <vector>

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

// The chips' measured widths and their rows, kept for a flow of many chips: made again only
// when the row width or the number of chips changes. The owner drops it when the chips change.
struct ChipsLayout {
    float row_width = -1.0f;
    std::vector<float> widths;            // of the chips measured so far, from the first
    std::vector<std::size_t> row_starts;  // the first chip of each row of those
};

// Chips a frame measures at most: a longer flow is measured over the next frames, its height
// meanwhile reckoned from the chips measured.
inline constexpr std::size_t kChipsMeasuredPerFrame = 1000;

// As chips_field, measuring through `layout`, and drawing only the rows in view: the flow's
// whole height is taken at once.
ChipsResponse chips_field(const KitContext& kit, Id id, std::span<const Chip> chips, float inset, ChipsLayout& layout);

// A chip's width for its measured label and detail widths and the label limit.
float chip_width(const Chip& chip, float label_width, float detail_width, float label_limit);

}  // namespace tavrik
