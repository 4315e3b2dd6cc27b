#pragma once
// Sparkline, stat tiles and progress bar.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/basics/kit_context.h"

namespace tavrik {

// Whether the text's first character is a letter or a digit of any script: a unit after a
// number is then written after a blank ("3 kg", but "40%").
bool starts_with_letter_or_digit(std::string_view text);

// One value per bucket: the largest sample of the bucket's slice (from 0, NaN ignored).
std::vector<double> downsample_peaks(std::span<const double> samples, std::size_t buckets);

// The sparkline's corner label: the largest value (from 0, NaN ignored), with two decimals when
// any sample has a fractional part, and the unit (after a blank when it starts with a letter or
// digit).
std::string sparkline_label(std::span<const double> samples, std::string_view unit);

struct StatTile {
    std::string value = {};
    std::string label = {};
};

void sparkline(const KitContext& kit, std::span<const double> samples, std::string_view unit,
               float height);
void stat_tiles(const KitContext& kit, std::span<const StatTile> tiles);
void progress_bar(const KitContext& kit, float fraction, Color32 color);

// The points the sparkline draws for its samples in the plot span (x0..x1, top..bottom).
std::vector<ImVec2> sparkline_points(std::span<const double> samples, float x0, float x1, float top,
                                     float bottom);

}  // namespace tavrik
