#pragma once
// A labelled row of small colour swatches (one meaning no colour) and previews of line styles;
// the user picks one and the caller applies it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

enum class SwatchKind : std::uint8_t { NoColor, Color, LineStyle };

struct LineStyle {
    bool start_arrow = false;
    bool end_arrow = false;
    LineShape shape = LineShape::Straight;
    LinePattern pattern = LinePattern::Solid;
};

struct Swatch {
    SwatchKind kind = SwatchKind::NoColor;
    Color32 color = {};
    LineStyle line = {};
    std::string label = {};
    bool selected = false;
};

std::pair<Response, std::optional<std::size_t>> swatch_strip(const KitContext& kit, std::string_view label,
                                                             std::span<const Swatch> swatches, float indent,
                                                             float label_width);

}  // namespace tavrik
