#pragma once
// The demo's chart renderer: a fenced "bars" block, one "label: number" per line, drawn as a
// horizontal bar chart in SVG. Bars whose value is negative, not a number or infinite are
// drawn 0 wide with their value text kept; the longest bar goes to the largest finite value.

#include <optional>
#include <string>
#include <string_view>

#include "ui/views/diagrams/diagram_renderer.h"

namespace tavrik {

struct BarLine {
    std::string label;
    float value = 0.0f;
    friend bool operator==(const BarLine&, const BarLine&) = default;
};

inline constexpr std::string_view kNoBarLines = "No `label: number` lines";

// The label before the first ":" and the number after it, both trimmed; none when the line
// has no ":" or the rest does not read as a number.
std::optional<BarLine> parse_bar_line(std::string_view line);

// The chart as SVG text on one line, or the error kNoBarLines when no line is a bar line.
Result<std::string> render_bars(std::string_view source, const DiagramRequest& request);

// The shortest decimal that reads back as the same 32-bit float, without an exponent
// ("300", "0.1", "NaN", "inf", "-inf").
std::string short_float_text(float value);

class BarsRenderer final : public DiagramRenderer {
public:
    std::string name() const override { return "demo/bars"; }
    bool accepts(std::string_view language) const override;
    Result<std::string> render(std::string_view source, const DiagramRequest& request) const override;
};

}  // namespace tavrik
