#pragma once
// The data parts of plugin views: a scrolling strip of tiles, a labelled range bar, a bar
// chart, a grid of metric cards and a board of lanes.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/basics/kit_context.h"
#include "ui/views/view_parts/view_part.h"
#include "ui/views/view_parts/view_render_state.h"

namespace tavrik {

void show_tiles(const KitContext& kit, std::string_view plugin, const view_part::Tiles& tiles, ViewRenderState& state);
void show_range(const KitContext& kit, std::string_view plugin, const view_part::Range& range);
void show_bars(const KitContext& kit, std::string_view plugin, const view_part::Bars& bars);
void show_metrics(const KitContext& kit, std::string_view plugin, const view_part::Metrics& metrics);
void show_lanes(const KitContext& kit, const view_part::Lanes& lanes, ViewRenderState& state);

// How far a strip of `count` tiles reaches past `visible` points (0 when it fits).
float tiles_overflow(std::size_t count, float visible);
// Which bar labels are drawn: a label is left out when it would start less than 10 after the
// end of the last one drawn. `lefts` and `widths` are the labels' places (empty labels: width 0).
std::vector<bool> bar_labels_drawn(std::span<const float> lefts, std::span<const float> widths,
                                   std::span<const std::string> labels);
// The readout of a bar chart: the hovered bar's amount and label, or "up to" the largest value.
std::string bars_readout(const view_part::Bars& bars, std::optional<std::size_t> hovered);

}  // namespace tavrik
