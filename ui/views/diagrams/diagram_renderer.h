#pragma once
// A renderer of fenced blocks by language: named, asked whether it takes a fence language, and
// asked to draw a block's source as SVG text (or say why it can't). Renderers are shared
// read-only objects; the render thread and an export may call one at the same time.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/result.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {

// What a renderer is given besides the block's source.
struct DiagramRequest {
    std::uint32_t fit_width = 0;  // 1: lay the drawing out to `width`
    float width = 720.0f;         // points available
    float scale = 1.0f;           // 1 for notes at a 16-point text size
    EditorColors colors;
};

class DiagramRenderer {
public:
    virtual ~DiagramRenderer() = default;
    virtual std::string name() const = 0;
    // Whether the renderer draws blocks fenced with that language.
    virtual bool accepts(std::string_view language) const = 0;
    // SVG text, or the error text shown in place of the drawing.
    virtual Result<std::string> render(std::string_view source, const DiagramRequest& request) const = 0;
    // Whether the drawing depends on the width available.
    virtual bool fits_width() const { return false; }
    // Changes whenever the renderer would draw the same input differently.
    virtual std::uint64_t generation() const { return 0; }
};

// "#rrggbb" in lower case.
std::string svg_colour(Rgb8 colour);

}  // namespace tavrik
