#include "ui/kit/fonts/font_loaders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <imgui_freetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

namespace tavrik {
namespace {

bool variable_source_init(ImFontAtlas* atlas, ImFontConfig* src) {
    if (!ImGuiFreeType::GetFontLoader()->FontSrcInit(atlas, src)) return false;
    const auto* self = reinterpret_cast<const VariableInstanceLoader*>(src->FontLoader);
    // FreeType's per-source record starts with its face.
    FT_Face face = *static_cast<FT_Face*>(src->FontLoaderData);
    FT_MM_Var* mm = nullptr;
    if (!face || FT_Get_MM_Var(face, &mm) != 0) return true;
    std::vector<FT_Fixed> coords(mm->num_axis);
    for (FT_UInt i = 0; i < mm->num_axis; ++i) {
        coords[i] = mm->axis[i].def;
        if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't') && self->weight > 0)
            coords[i] = static_cast<FT_Fixed>(self->weight * 65536.0f);
        if (mm->axis[i].tag == FT_MAKE_TAG('o', 'p', 's', 'z') && self->opsz > 0)
            coords[i] = static_cast<FT_Fixed>(self->opsz * 65536.0f);
    }
    FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
    FT_Done_MM_Var(face->glyph->library, mm);
    return true;
}

// A colour bitmap face: its library and face, and the strike drawn from.
struct BitmapFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    int strike = 0;
    float strike_px = 1.0f;
};

BitmapFace* bitmap_face(ImFontConfig* src) { return static_cast<BitmapFace*>(src->FontLoaderData); }

void bitmap_source_destroy(ImFontAtlas*, ImFontConfig* src) {
    BitmapFace* f = bitmap_face(src);
    if (!f) return;
    if (f->face) FT_Done_Face(f->face);
    if (f->lib) FT_Done_FreeType(f->lib);
    delete f;
    src->FontLoaderData = nullptr;
}

bool bitmap_source_init(ImFontAtlas* atlas, ImFontConfig* src) {
    auto* f = new BitmapFace();
    src->FontLoaderData = f;
    if (FT_Init_FreeType(&f->lib) != 0 ||
        FT_New_Memory_Face(f->lib, static_cast<const FT_Byte*>(src->FontData), src->FontDataSize,
                           static_cast<FT_Long>(src->FontNo), &f->face) != 0 ||
        f->face->num_fixed_sizes < 1) {
        if (f->face) FT_Done_Face(f->face);
        f->face = nullptr;
        bitmap_source_destroy(atlas, src);
        return false;
    }
    // The largest strike: scaled down, it stays sharp at every text size.
    for (int i = 0; i < f->face->num_fixed_sizes; ++i)
        if (f->face->available_sizes[i].y_ppem >= f->face->available_sizes[f->strike].y_ppem) f->strike = i;
    FT_Select_Size(f->face, f->strike);
    f->strike_px = std::max(1.0f, f->face->available_sizes[f->strike].y_ppem / 64.0f);
    return true;
}

bool bitmap_contains(ImFontAtlas*, ImFontConfig* src, ImWchar cp) {
    BitmapFace* f = bitmap_face(src);
    return f && FT_Get_Char_Index(f->face, cp) != 0;
}

float bitmap_scale(const BitmapFace& f, const ImFontBaked* baked, const ImFontConfig* src) {
    return baked->Size * src->RasterizerDensity * baked->RasterizerDensity / f.strike_px;
}

bool bitmap_baked_init(ImFontAtlas*, ImFontConfig* src, ImFontBaked* baked, void*) {
    BitmapFace* f = bitmap_face(src);
    if (!f) return false;
    if (!src->MergeMode) {
        const float k = f->face->size->metrics.y_ppem > 0 ? baked->Size / f->strike_px : 1.0f;
        baked->Ascent = std::ceil(f->face->size->metrics.ascender / 64.0f * k);
        baked->Descent = std::floor(f->face->size->metrics.descender / 64.0f * k);
    }
    return true;
}

void bitmap_baked_destroy(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void*) {}

// Box-filters a premultiplied BGRA bitmap down to w by h straight-alpha RGBA pixels.
std::vector<ImU32> scale_bitmap(const FT_Bitmap& bm, int w, int h) {
    std::vector<ImU32> out(static_cast<std::size_t>(w) * h);
    const float sx = static_cast<float>(bm.width) / w, sy = static_cast<float>(bm.rows) / h;
    for (int y = 0; y < h; ++y) {
        const int y0 = static_cast<int>(y * sy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * sy));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(x * sx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * sx));
            float b = 0, g = 0, r = 0, a = 0;
            int n = 0;
            for (int yy = y0; yy < y1 && yy < static_cast<int>(bm.rows); ++yy) {
                const unsigned char* row = bm.buffer + yy * bm.pitch;
                for (int xx = x0; xx < x1 && xx < static_cast<int>(bm.width); ++xx, ++n) {
                    b += row[xx * 4];
                    g += row[xx * 4 + 1];
                    r += row[xx * 4 + 2];
                    a += row[xx * 4 + 3];
                }
            }
            if (n == 0 || a <= 0.0f) continue;
            const auto straight = [&](float c) { return static_cast<ImU32>(std::min(255.0f, 255.0f * c / a + 0.5f)); };
            out[static_cast<std::size_t>(y) * w + x] = IM_COL32(straight(r), straight(g), straight(b), static_cast<ImU32>(a / n + 0.5f));
        }
    }
    return out;
}

bool bitmap_load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void*, ImWchar cp, ImFontGlyph* out,
                       float* out_advance) {
    BitmapFace* f = bitmap_face(src);
    if (!f) return false;
    const FT_UInt index = FT_Get_Char_Index(f->face, cp);
    if (index == 0 || FT_Load_Glyph(f->face, index, FT_LOAD_COLOR) != 0) return false;
    const FT_GlyphSlot slot = f->face->glyph;
    const float density = src->RasterizerDensity * baked->RasterizerDensity;
    const float k = bitmap_scale(*f, baked, src);
    const float advance = slot->advance.x / 64.0f * k / density;
    if (out_advance) {
        *out_advance = advance;
        return true;
    }
    out->Codepoint = cp;
    out->AdvanceX = advance;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return true;
    const int w = std::max(1, static_cast<int>(std::lround(bm.width * k)));
    const int h = std::max(1, static_cast<int>(std::lround(bm.rows * k)));
    const ImFontAtlasRectId pack = ImFontAtlasPackAddRect(atlas, w, h);
    if (pack == ImFontAtlasRectId_Invalid) return false;
    ImTextureRect* r = ImFontAtlasPackGetRect(atlas, pack);
    const std::vector<ImU32> pixels = scale_bitmap(bm, w, h);
    const float left = slot->bitmap_left * k / density;
    const float top = baked->Ascent - slot->bitmap_top * k / density;
    out->X0 = left;
    out->Y0 = top;
    out->X1 = left + w / density;
    out->Y1 = top + h / density;
    out->Visible = true;
    out->Colored = true;
    out->PackId = pack;
    ImFontAtlasBakedSetFontGlyphBitmap(atlas, baked, src, out, r, reinterpret_cast<const unsigned char*>(pixels.data()),
                                       ImTextureFormat_RGBA32, w * 4);
    return true;
}

}  // namespace

VariableInstanceLoader make_variable_instance_loader(float weight, float opsz) {
    VariableInstanceLoader v;
    v.loader = *ImGuiFreeType::GetFontLoader();
    v.loader.Name = "FreeType, one instance";
    // Per-source loaders share the atlas loader's library.
    v.loader.LoaderInit = nullptr;
    v.loader.LoaderShutdown = nullptr;
    v.loader.FontSrcInit = variable_source_init;
    v.weight = weight;
    v.opsz = opsz;
    return v;
}

const ImFontLoader* colour_bitmap_loader() {
    static const ImFontLoader loader = [] {
        ImFontLoader l;
        l.Name = "colour bitmaps";
        l.FontSrcInit = bitmap_source_init;
        l.FontSrcDestroy = bitmap_source_destroy;
        l.FontSrcContainsGlyph = bitmap_contains;
        l.FontBakedInit = bitmap_baked_init;
        l.FontBakedDestroy = bitmap_baked_destroy;
        l.FontBakedLoadGlyph = bitmap_load_glyph;
        return l;
    }();
    return &loader;
}

}  // namespace tavrik
