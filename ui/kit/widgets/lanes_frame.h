#pragma once
// The frame that sizes and scrolls the lanes of a script-made lanes view, and the sections of
// the theme studio's sample text.

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/text/layout_job.h"

namespace tavrik {

// The lanes board draws the lanes (with the lanes, text and action list its caller holds) at
// the lane and board widths the frame worked out.
using LanesBoard = std::function<void(const KitContext& kit, Id id, float lane_width, float board_width)>;

void lanes_frame(const KitContext& kit, Id id, std::size_t lane_count, const LanesBoard& lanes_board);

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;
};

std::vector<LayoutSection> studio_sample_sections(std::span<const std::pair<ByteRange, Color32>> pieces);

}  // namespace tavrik
