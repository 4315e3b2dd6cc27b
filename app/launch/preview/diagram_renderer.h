#pragma once
// A renderer of fenced blocks by language: named, asked whether it takes a fence language, and
// asked to draw a block's source as SVG text (or say why it can't). The registry keeps one per
// name; the newest registration of a name replaces the earlier one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/color.h"
#include "shared/result.h"

namespace tavrik {

// The theme's diagram colours a renderer draws with.
struct DiagramColours {
    Color page, node, heading, border, line, text, other, group, note, accent;
    friend bool operator==(const DiagramColours&, const DiagramColours&) = default;
};

// What a renderer is given besides the block's source.
struct BlockDrawRequest {
    float scale = 1.0f;
    bool dark = false;
    DiagramColours colours;
};

class DiagramRenderer {
public:
    virtual ~DiagramRenderer() = default;
    virtual std::string name() const = 0;
    // Whether the renderer draws blocks fenced with that language.
    virtual bool accepts(std::string_view language) const = 0;
    // SVG text, or the error text shown in place of the drawing.
    virtual Result<std::string> render(std::string_view source, const BlockDrawRequest& request) const = 0;
    // Whether the drawing is a formula picture (false for diagrams).
    virtual bool draws_formulas() const { return false; }
    // Cached drawings go stale when this changes; none: they never do.
    virtual std::optional<std::uint64_t> generation() const { return std::nullopt; }
};

// Named renderers in registration order; registering a name again replaces it in place.
class DiagramRendererList {
public:
    void add(std::shared_ptr<const DiagramRenderer> renderer);
    // The first renderer that takes the language; none when no renderer does.
    std::shared_ptr<const DiagramRenderer> for_language(std::string_view language) const;
    const std::vector<std::shared_ptr<const DiagramRenderer>>& all() const { return renderers_; }
    std::uint64_t generation() const { return generation_; }

private:
    std::vector<std::shared_ptr<const DiagramRenderer>> renderers_;
    std::uint64_t generation_ = 0;
};

// "#rrggbb" in lower case, alpha dropped.
std::string svg_colour(Color colour);

}  // namespace tavrik
