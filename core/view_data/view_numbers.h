#pragma once
// Points and numbers as view and drawing data carry them: a point is a list of two numbers,
// integers or floats, kept as 32-bit floats.

#include <optional>

#include "core/value/value.h"

namespace tavrik::view_data {

struct ViewPoint {
    float x = 0.0f, y = 0.0f;
};

// low <= v <= high; never for NaN.
inline bool in_view_range(float v, float low, float high) { return v >= low && v <= high; }

// [x, y] with two numbers; none for anything else.
inline std::optional<ViewPoint> read_view_point(const PlainData& data) {
    const ValueList* list = data.as_list();
    if (!list || list->size() != 2 || !(*list)[0].is_number() || !(*list)[1].is_number()) return std::nullopt;
    return ViewPoint{static_cast<float>(value_number((*list)[0])), static_cast<float>(value_number((*list)[1]))};
}

}  // namespace tavrik::view_data
