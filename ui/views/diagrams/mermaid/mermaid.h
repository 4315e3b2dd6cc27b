#pragma once
// Fenced "mermaid" blocks drawn as SVG: flowcharts (`flowchart` or `graph`) on a layered
// layout, and sequence diagrams. The note's colours fill the diagram theme's colour settings,
// over a light or a dark base theme, so a diagram looks like part of the note in either.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/result.h"
#include "ui/views/diagrams/diagram_renderer.h"

namespace tavrik {

inline constexpr std::string_view kNotAMermaidDiagram = "Not a diagram mermaid can draw";
// Against sources that would take too long: bytes, nesting of groups and blocks, and nodes or
// messages.
inline constexpr std::size_t kLargestMermaidSource = 256 * 1024;
inline constexpr std::size_t kDeepestMermaidNesting = 256;
inline constexpr std::size_t kMostMermaidItems = 2000;

// The theme a diagram is drawn in: settings by name, colours as "#rrggbb".
struct MermaidTheme {
    std::vector<std::pair<std::string, std::string>> settings;
    const std::string& operator[](std::string_view name) const;
};
MermaidTheme mermaid_base_theme(bool dark);
// Which settings each of the note's colours fills, by role: 28 in all.
struct MermaidFill {
    Rgb8 EditorColors::* colour;
    std::vector<std::string_view> settings;
};
const std::vector<MermaidFill>& mermaid_colour_fills();
// The base theme with those settings taken from the note's colours.
MermaidTheme mermaid_theme(const EditorColors& colors);

// The diagram's SVG, or "Not a diagram mermaid can draw".
Result<std::string> render_mermaid(std::string_view source, const DiagramRequest& request);

class MermaidRenderer final : public DiagramRenderer {
public:
    std::string name() const override { return "mermaid"; }
    bool accepts(std::string_view language) const override;
    Result<std::string> render(std::string_view source, const DiagramRequest& request) const override;
};

}  // namespace tavrik
