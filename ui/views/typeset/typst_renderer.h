#pragma once
// Fenced "typst" blocks: the block's text behind a fixed preamble (page width, the theme's text
// and heading colours, the fonts), set by our own typesetter into one SVG picture.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/result.h"
#include "ui/views/diagrams/diagram_renderer.h"
#include "ui/views/typeset/typst_markup.h"

namespace tavrik::typeset {

inline constexpr std::string_view kNothingToTypeset = "Nothing to typeset yet";
inline constexpr std::string_view kCantTypeset = "Can't typeset this";

// The rules a block is set by: page width W points, 12 point text in `text`, headings in
// `heading`, and the families when known (without quotes, backslashes or control characters).
PageRules page_rules(double width, Rgb8 text, Rgb8 heading, const std::optional<std::string>& text_family,
                     const std::optional<std::string>& mono_family);

// The same rules as Typst text, each line ending in a line feed: the page, the text's font, size
// and colour, the headings' colour, the formulas' font and, when known, the raw text's font.
std::string typst_preamble(const PageRules& rules);

// The block as an SVG document, or the text shown in its place.
Result<std::string> typeset_block(std::string_view source, const DiagramRequest& request);

class TypstRenderer final : public DiagramRenderer {
public:
    std::string name() const override { return "typst"; }
    bool accepts(std::string_view language) const override;
    Result<std::string> render(std::string_view source, const DiagramRequest& request) const override;
    bool fits_width() const override { return true; }
    std::uint64_t generation() const override;
};

}  // namespace tavrik::typeset
