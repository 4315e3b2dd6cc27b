#include "ui/views/math/math_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tavrik::math {
namespace {

// Coverage added the way two layers of ink add: a + b - ab.
void add_coverage(float& into, float c) { into = into + c - into * c; }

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
};

}  // namespace

RgbaPixels raster_formula(const MathFont& font, const MathBox& box, FormulaColor color, double pixels_per_em,
                          double margin) {
    margin = std::max(margin, 0.0);
    pixels_per_em = std::max(pixels_per_em, 0.0);
    const double ink_w = std::max(box.width, 0.0), ink_h = std::max(box.height + box.depth, 0.0);
    auto size_at = [&](double ppem) {
        return std::pair<double, double>{std::ceil(ink_w * ppem + 2 * margin), std::ceil(ink_h * ppem + 2 * margin)};
    };
    auto [w, h] = size_at(pixels_per_em);
    if (w * h > static_cast<double>(kMaxRasterPixels) || w > 16384 || h > 16384) {
        const double fit = std::min({std::sqrt(static_cast<double>(kMaxRasterPixels) / (w * h)), 16384 / w, 16384 / h});
        pixels_per_em *= fit;
        margin *= fit;
        std::tie(w, h) = size_at(pixels_per_em);
    }
    RgbaPixels out;
    out.width = static_cast<std::uint32_t>(std::max(w, 1.0));
    out.height = static_cast<std::uint32_t>(std::max(h, 1.0));
    const int W = static_cast<int>(out.width), H = static_cast<int>(out.height);
    std::vector<float> cover(static_cast<std::size_t>(W) * H, 0.0f);
    const double ox = margin, oy = margin + std::max(box.height, 0.0) * pixels_per_em;

    FreeTypeFace ft(font.bytes());
    if (ft.face) {
        long current_size = -1;
        for (const PlacedGlyph& g : box.list.glyphs) {
            const long size = std::lround(g.scale * pixels_per_em * 64.0);
            if (size <= 0) continue;
            if (size != current_size) {
                if (FT_Set_Char_Size(ft.face, 0, size, 72, 72) != 0) continue;
                current_size = size;
            }
            if (FT_Load_Glyph(ft.face, g.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            const double gx = ox + g.x * pixels_per_em, gy = oy + g.y * pixels_per_em;
            const double ix = std::floor(gx), iy = std::floor(gy);
            FT_GlyphSlot slot = ft.face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_OUTLINE) continue;
            FT_Outline_Translate(&slot->outline, std::lround((gx - ix) * 64.0), -std::lround((gy - iy) * 64.0));
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bm = slot->bitmap;
            const int left = static_cast<int>(ix) + slot->bitmap_left;
            const int top = static_cast<int>(iy) - slot->bitmap_top;
            for (unsigned row = 0; row < bm.rows; ++row) {
                const int y = top + static_cast<int>(row);
                if (y < 0 || y >= H) continue;
                const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                for (unsigned col = 0; col < bm.width; ++col) {
                    const int x = left + static_cast<int>(col);
                    if (x < 0 || x >= W || src[col] == 0) continue;
                    add_coverage(cover[static_cast<std::size_t>(y) * W + x], src[col] / 255.0f);
                }
            }
        }
    }
    for (const PlacedRule& r : box.list.rules) {
        const double x0 = ox + r.x * pixels_per_em, x1 = x0 + r.width * pixels_per_em;
        const double y0 = oy + r.y * pixels_per_em, y1 = y0 + r.height * pixels_per_em;
        for (int y = std::max(static_cast<int>(std::floor(y0)), 0); y < std::min(static_cast<int>(std::ceil(y1)), H); ++y) {
            const double cy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
            for (int x = std::max(static_cast<int>(std::floor(x0)), 0); x < std::min(static_cast<int>(std::ceil(x1)), W); ++x) {
                const double cx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
                if (cx > 0 && cy > 0) add_coverage(cover[static_cast<std::size_t>(y) * W + x], static_cast<float>(cx * cy));
            }
        }
    }
    out.rgba.resize(cover.size() * 4);
    const float alpha = std::clamp(color.a, 0.0f, 1.0f);
    auto channel = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (std::size_t i = 0; i < cover.size(); ++i) {
        const float a = cover[i] * alpha;
        out.rgba[i * 4 + 0] = channel(color.r * a);
        out.rgba[i * 4 + 1] = channel(color.g * a);
        out.rgba[i * 4 + 2] = channel(color.b * a);
        out.rgba[i * 4 + 3] = channel(a);
    }
    return out;
}

}  // namespace tavrik::math
