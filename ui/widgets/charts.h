#pragma once
// Sparkline, stat tiles and progress bar.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// One value per bucket: the largest sample of the bucket's slice (from 0, NaN ignored).
std::vector<double> downsample_peaks(std::span<const double> samples, std::size_t buckets);

// The sparkline's corner label: the largest value (from 0, NaN ignored), with two decimals when
// any sample has a fractional part, and the unit (after a blank when it starts with a letter or
// digit).
std::string sparkline_label(std::span<const double> samples, std::string_view unit);

}  // namespace tavrik
