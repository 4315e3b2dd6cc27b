#include "ui/views/math/math_svg.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

#include "shared/number.h"
#include "ui/views/math/glyph_outline.h"

namespace tavrik::math {
namespace {

struct FreeTypeFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    explicit FreeTypeFace(const FontBytes& bytes) {
        if (!bytes.bytes || FT_Init_FreeType(&lib) != 0) return;
        if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.bytes->data()),
                               static_cast<FT_Long>(bytes.bytes->size()), 0, &face) != 0)
            face = nullptr;
    }
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;
};

std::string number(double v) { return rounded_decimal(v, 3); }

std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::string formula_svg(const MathFont& font, const MathBox& box, FormulaColor color, double units_per_em,
                        double margin) {
    margin = std::max(margin, 0.0);
    units_per_em = std::max(units_per_em, 0.0);
    const double w = std::ceil(std::max(box.width, 0.0) * units_per_em + 2 * margin);
    const double h = std::ceil(std::max(box.height + box.depth, 0.0) * units_per_em + 2 * margin);
    const double ox = margin, oy = margin + std::max(box.height, 0.0) * units_per_em;
    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\">"
        "<g fill=\"#{2:02x}{3:02x}{4:02x}\" fill-opacity=\"{5}\">",
        number(std::max(w, 1.0)), number(std::max(h, 1.0)), channel(color.r), channel(color.g), channel(color.b),
        number(std::clamp(color.a, 0.0f, 1.0f)));
    FreeTypeFace ft(font.bytes());
    if (ft.face && ft.face->units_per_EM > 0) {
        std::unordered_map<GlyphId, std::string> paths;
        for (const PlacedGlyph& g : box.list.glyphs) {
            auto [it, fresh] = paths.try_emplace(g.glyph);
            if (fresh) it->second = glyph_outline_path(ft.face, g.glyph);
            if (it->second.empty()) continue;
            const double k = g.scale * units_per_em / ft.face->units_per_EM;
            out += fmt::format("<path transform=\"matrix({} 0 0 {} {} {})\" d=\"{}\"/>", number(k), number(-k),
                               number(ox + g.x * units_per_em), number(oy + g.y * units_per_em), it->second);
        }
    }
    for (const PlacedRule& r : box.list.rules) {
        out += fmt::format("<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\"/>", number(ox + r.x * units_per_em),
                           number(oy + r.y * units_per_em), number(std::max(r.width, 0.0) * units_per_em),
                           number(std::max(r.height, 0.0) * units_per_em));
    }
    out += "</g></svg>";
    return out;
}

}  // namespace tavrik::math
