#include "ui/views/math/glyph_outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fmt/format.h>

namespace tavrik::math {

namespace {

int move_to(const FT_Vector* to, void* user) {
    auto& d = *static_cast<std::string*>(user);
    if (!d.empty()) d += 'Z';
    d += fmt::format("M{} {}", to->x, to->y);
    return 0;
}
int line_to(const FT_Vector* to, void* user) {
    *static_cast<std::string*>(user) += fmt::format("L{} {}", to->x, to->y);
    return 0;
}
int conic_to(const FT_Vector* c, const FT_Vector* to, void* user) {
    *static_cast<std::string*>(user) += fmt::format("Q{} {} {} {}", c->x, c->y, to->x, to->y);
    return 0;
}
int cubic_to(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    *static_cast<std::string*>(user) += fmt::format("C{} {} {} {} {} {}", c1->x, c1->y, c2->x, c2->y, to->x, to->y);
    return 0;
}

}  // namespace

std::string glyph_outline_path(FT_FaceRec_* face, std::uint32_t glyph) {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    static const FT_Outline_Funcs funcs{move_to, line_to, conic_to, cubic_to, 0, 0};
    std::string d;
    if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &d) != 0) return {};
    if (!d.empty()) d += 'Z';
    return d;
}

}  // namespace tavrik::math
