#pragma once
// The Tags section's order: plain tags before nested ones ("a/b"), each kind by the UTF-8
// bytes of its full Unicode lower case, equal forms in list order; and the chips for a run of
// positions.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ui/kit/widgets/chips_field.h"

namespace tavrik {

// One tag as the Tags section shows it.
struct TagDisplay {
    std::string label;
    std::string count;
};

bool tag_name_less(std::span<const std::string> names, std::size_t a, std::size_t b);
// Stable sort of positions into names by tag_name_less; each name is lower-cased once.
void sort_tag_positions(std::span<const std::string> names, std::vector<std::size_t>& order);
std::vector<Chip> chips_at(std::span<const std::size_t> positions,
                           std::span<const TagDisplay> displays);

}  // namespace tavrik
