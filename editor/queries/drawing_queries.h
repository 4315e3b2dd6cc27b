#pragma once
// Questions the drawing editor asks of a drawing's elements. Elements are records with `id`,
// `type`, `x`, `y`, `width`, `height` (either may be negative), `points` (relative to x and
// y), `containerId` (optional) and `isDeleted`, as a drawing's elements have them; ids
// compare as exact byte strings.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/queries/board_queries.h"

namespace tavrik {

// Select-all: live elements that are not bound inside another.
template <typename Element>
std::vector<std::string> live_element_ids(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const Element& e : elements) {
        if (!e.isDeleted && !e.containerId) out.push_back(e.id);
    }
    return out;
}

// Elements not bound inside another, deleted ones included.
template <typename Element>
std::vector<std::string> top_level_element_ids(const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const Element& e : elements) {
        if (!e.containerId) out.push_back(e.id);
    }
    return out;
}

// The listed ids, in list order, that name a live element.
template <typename Element>
std::vector<std::string> existing_element_ids(const std::vector<std::string>& ids,
                                              const std::vector<Element>& elements) {
    std::vector<std::string> out;
    for (const std::string& id : ids) {
        if (std::any_of(elements.begin(), elements.end(),
                        [&](const Element& e) { return !e.isDeleted && e.id == id; }))
            out.push_back(id);
    }
    return out;
}

// Copies of the live selected elements and of the live elements bound inside them.
template <typename Element>
std::vector<Element> copy_selected_elements(const std::vector<Element>& elements,
                                            const std::vector<std::string>& ids) {
    std::vector<Element> out;
    for (const Element& e : elements) {
        if (e.isDeleted) continue;
        if (board_detail::listed(ids, e.id) || (e.containerId && board_detail::listed(ids, *e.containerId)))
            out.push_back(e);
    }
    return out;
}

// For each id in list order, the index of the first element with it; unknown ids drop.
template <typename Element>
std::vector<std::size_t> selected_element_indices(const std::vector<std::string>& ids,
                                                  const std::vector<Element>& elements) {
    std::vector<std::size_t> out;
    for (const std::string& id : ids) {
        auto it = std::find_if(elements.begin(), elements.end(), [&](const Element& e) { return e.id == id; });
        if (it != elements.end()) out.push_back(static_cast<std::size_t>(it - elements.begin()));
    }
    return out;
}

struct ElementStart {
    std::size_t index = 0;
    float x = 0, y = 0;
    friend bool operator==(const ElementStart&, const ElementStart&) = default;
};

template <typename Element>
std::vector<ElementStart> selected_element_starts(const std::vector<std::string>& ids,
                                                  const std::vector<Element>& elements) {
    std::vector<ElementStart> out;
    for (std::size_t i : selected_element_indices(ids, elements)) out.push_back({i, elements[i].x, elements[i].y});
    return out;
}

// Grows `start` by every element's box: its points for arrows, lines and strokes, else its
// rectangle; a NaN side is ignored.
template <typename Element>
CornerRect elements_bounds(const std::vector<Element>& elements, CornerRect start) {
    CornerRect r = start;
    auto grow = [&r](float lo_x, float lo_y, float hi_x, float hi_y) {
        if (!std::isnan(lo_x)) r.min_x = std::isnan(r.min_x) ? lo_x : std::min(r.min_x, lo_x);
        if (!std::isnan(lo_y)) r.min_y = std::isnan(r.min_y) ? lo_y : std::min(r.min_y, lo_y);
        if (!std::isnan(hi_x)) r.max_x = std::isnan(r.max_x) ? hi_x : std::max(r.max_x, hi_x);
        if (!std::isnan(hi_y)) r.max_y = std::isnan(r.max_y) ? hi_y : std::max(r.max_y, hi_y);
    };
    for (const Element& e : elements) {
        const bool pointed = e.type == "arrow" || e.type == "line" || e.type == "freedraw";
        if (pointed && !e.points.empty()) {
            float lo_x = e.x + e.points[0].x, hi_x = lo_x, lo_y = e.y + e.points[0].y, hi_y = lo_y;
            for (const auto& p : e.points) {
                lo_x = std::min(lo_x, e.x + p.x);
                hi_x = std::max(hi_x, e.x + p.x);
                lo_y = std::min(lo_y, e.y + p.y);
                hi_y = std::max(hi_y, e.y + p.y);
            }
            grow(lo_x, lo_y, hi_x, hi_y);
        } else {
            grow(std::min(e.x, e.x + e.width), std::min(e.y, e.y + e.height), std::max(e.x, e.x + e.width),
                 std::max(e.y, e.y + e.height));
        }
    }
    return r;
}

}  // namespace tavrik
