#include "ui/views/cards/tag_order.h"

#include <algorithm>
#include <string_view>

#include "shared/text_case.h"

namespace tavrik {

namespace {

bool nested(std::string_view name) { return name.find('/') != std::string_view::npos; }

// Byte order of the lower-case forms, with plain tags first.
bool key_less(bool nested_a, std::string_view lower_a, bool nested_b, std::string_view lower_b) {
    if (nested_a != nested_b) return !nested_a;
    return std::lexicographical_compare(lower_a.begin(), lower_a.end(), lower_b.begin(), lower_b.end(),
                                        [](char x, char y) {
                                            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                                        });
}

}  // namespace

bool tag_name_less(std::span<const std::string> names, std::size_t a, std::size_t b) {
    const std::string& na = names[a];
    const std::string& nb = names[b];
    return key_less(nested(na), lower_text(na), nested(nb), lower_text(nb));
}

void sort_tag_positions(std::span<const std::string> names, std::vector<std::size_t>& order) {
    if (order.size() < 2) return;
    // Lower-cased once up front, only the names in `order`: the comparison's lower-casing of a
    // lower-case name is a copy for ASCII, and the order is the same.
    std::vector<std::string> lower;
    lower.reserve(order.size());
    for (std::size_t p : order) lower.push_back(lower_text(names[p]));
    std::vector<std::size_t> local(order.size());
    for (std::size_t k = 0; k < local.size(); ++k) local[k] = k;
    std::stable_sort(local.begin(), local.end(),
                     [&](std::size_t a, std::size_t b) { return tag_name_less(lower, a, b); });
    std::vector<std::size_t> sorted;
    sorted.reserve(order.size());
    for (std::size_t k : local) sorted.push_back(order[k]);
    order = std::move(sorted);
}

std::vector<Chip> chips_at(std::span<const std::size_t> positions,
                           std::span<const TagDisplay> displays) {
    std::vector<Chip> chips;
    chips.reserve(positions.size());
    for (std::size_t p : positions) {
        if (p >= displays.size()) continue;
        Chip chip;
        chip.label = displays[p].label;
        chip.detail = displays[p].count;
        chips.push_back(std::move(chip));
    }
    return chips;
}

}  // namespace tavrik
