#include "ui/kit/fonts/font_loaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/kit/fonts/fallback_fonts.h"
#include "ui/kit/fonts/font_bytes.h"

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

// The fallback faces opened so far for one atlas, each an ImGui source of its own that the
// fallback sources of every font draw through, and which face draws each character.
class FallbackFaceSet {
public:
    struct Face {
        FontData data;
        ImFontConfig config;
        const ImFontLoader* loader = nullptr;
    };

    explicit FallbackFaceSet(ImFontAtlas* atlas) : atlas_(atlas), faces_(system_fallback_faces().size()) {}
    FallbackFaceSet(const FallbackFaceSet&) = delete;
    FallbackFaceSet& operator=(const FallbackFaceSet&) = delete;
    ~FallbackFaceSet() {
        for (std::optional<std::unique_ptr<Face>>& face : faces_)
            if (face && *face && (*face)->loader->FontSrcDestroy) (*face)->loader->FontSrcDestroy(atlas_, &(*face)->config);
    }

    // The first face that has the character: of all the faces, or only the colour emoji face.
    std::optional<std::size_t> face_for(char32_t cp, bool colour_only) {
        auto [it, added] = choices_.try_emplace((static_cast<std::uint64_t>(cp) << 1) | (colour_only ? 1u : 0u));
        if (!added) return it->second;
        const std::vector<FallbackFace>& faces = system_fallback_faces();
        for (std::size_t i = 0; i < faces.size(); ++i) {
            if ((colour_only && !faces[i].colour) || !faces[i].covers(cp)) continue;
            Face* f = face(i);
            if (f && f->loader->FontSrcContainsGlyph(atlas_, &f->config, static_cast<ImWchar>(cp))) {
                it->second = i;
                break;
            }
        }
        return it->second;
    }

    // Read and opened on first use; none when it cannot be.
    Face* face(std::size_t index) {
        std::optional<std::unique_ptr<Face>>& slot = faces_[index];
        if (slot) return slot->get();
        slot.emplace();
        const FallbackFace& want = system_fallback_faces()[index];
        std::optional<FontBytes> bytes = map_font_file(want.path);
        if (!bytes) return nullptr;
        auto f = std::make_unique<Face>();
        f->data = FontData{std::move(*bytes), want.index};
        ImFontConfig& c = f->config;
        c.FontData = const_cast<char*>(f->data.file.bytes->data());
        c.FontDataSize = static_cast<int>(f->data.file.bytes->size());
        c.FontDataOwnedByAtlas = false;
        c.FontNo = want.index;
        // Drawn into the font it serves: that font's metrics stay.
        c.MergeMode = true;
        std::snprintf(c.Name, sizeof c.Name, "fallback %zu", index);
        f->loader = want.colour ? colour_bitmap_loader() : ImGuiFreeType::GetFontLoader();
        if (!f->loader->FontSrcInit(atlas_, &c)) return nullptr;
        *slot = std::move(f);
        return slot->get();
    }

private:
    ImFontAtlas* atlas_;
    // By index into the system's fallback faces; empty until tried, null when it cannot be opened.
    std::vector<std::optional<std::unique_ptr<Face>>> faces_;
    std::unordered_map<std::uint64_t, std::optional<std::size_t>> choices_;
};

namespace {

// A fallback source's record: the atlas's face set, shared with its other fonts' sources.
using SetRef = std::shared_ptr<FallbackFaceSet>;

// A font's baked size: the faces it has drawn from so far, each with its loader's record.
struct BakedFaces {
    std::vector<std::pair<std::size_t, std::unique_ptr<std::byte[]>>> opened;
};

const FallbackSources::Loader& fallback_loader(const ImFontConfig* src) {
    return *reinterpret_cast<const FallbackSources::Loader*>(src->FontLoader);
}

FallbackFaceSet* fallback_set(const ImFontConfig* src) {
    const auto* ref = static_cast<const SetRef*>(src->FontLoaderData);
    return ref ? ref->get() : nullptr;
}

bool fallback_source_init(ImFontAtlas* atlas, ImFontConfig* src) {
    FallbackSources& owner = *fallback_loader(src).owner;
    SetRef set = owner.faces.lock();
    if (!set) {
        set = std::make_shared<FallbackFaceSet>(atlas);
        owner.faces = set;
    }
    src->FontLoaderData = new SetRef(std::move(set));
    return true;
}

void fallback_source_destroy(ImFontAtlas*, ImFontConfig* src) {
    delete static_cast<SetRef*>(src->FontLoaderData);
    src->FontLoaderData = nullptr;
}

std::optional<std::size_t> fallback_face_for(const ImFontConfig* src, ImWchar cp) {
    const bool colour_only = fallback_loader(src).colour_only;
    FallbackFaceSet* set = fallback_set(src);
    if (!set || (colour_only && static_cast<char32_t>(cp) < first_colour_first)) return std::nullopt;
    return set->face_for(static_cast<char32_t>(cp), colour_only);
}

bool fallback_contains(ImFontAtlas*, ImFontConfig* src, ImWchar cp) { return fallback_face_for(src, cp).has_value(); }

bool fallback_baked_init(ImFontAtlas*, ImFontConfig*, ImFontBaked*, void* data) {
    new (data) BakedFaces();
    return true;
}

void fallback_baked_destroy(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void* data) {
    auto* mine = static_cast<BakedFaces*>(data);
    if (FallbackFaceSet* set = fallback_set(src))
        for (auto& [index, record] : mine->opened) {
            FallbackFaceSet::Face* f = set->face(index);
            if (f && f->loader->FontBakedDestroy) f->loader->FontBakedDestroy(atlas, &f->config, baked, record.get());
        }
    mine->~BakedFaces();
}

bool fallback_load_glyph(ImFontAtlas* atlas, ImFontConfig* src, ImFontBaked* baked, void* data, ImWchar cp,
                         ImFontGlyph* out, float* out_advance) {
    const std::optional<std::size_t> index = fallback_face_for(src, cp);
    if (!index) return false;
    FallbackFaceSet::Face* f = fallback_set(src)->face(*index);
    // The face is set to this size the first time the size draws from it.
    auto* mine = static_cast<BakedFaces*>(data);
    auto it = std::find_if(mine->opened.begin(), mine->opened.end(), [&](const auto& e) { return e.first == *index; });
    if (it == mine->opened.end()) {
        auto record = std::make_unique<std::byte[]>(std::max<std::size_t>(1, f->loader->FontBakedSrcLoaderDataSize));
        if (f->loader->FontBakedInit && !f->loader->FontBakedInit(atlas, &f->config, baked, record.get())) return false;
        mine->opened.emplace_back(*index, std::move(record));
        it = std::prev(mine->opened.end());
    }
    return f->loader->FontBakedLoadGlyph(atlas, &f->config, baked, it->second.get(), cp, out, out_advance);
}

FallbackSources::Loader make_fallback_loader(FallbackSources* owner, bool colour_only) {
    FallbackSources::Loader l;
    l.loader.Name = colour_only ? "fallback faces, colour first" : "fallback faces";
    l.loader.FontSrcInit = fallback_source_init;
    l.loader.FontSrcDestroy = fallback_source_destroy;
    l.loader.FontSrcContainsGlyph = fallback_contains;
    l.loader.FontBakedInit = fallback_baked_init;
    l.loader.FontBakedDestroy = fallback_baked_destroy;
    l.loader.FontBakedLoadGlyph = fallback_load_glyph;
    l.loader.FontBakedSrcLoaderDataSize = sizeof(BakedFaces);
    l.owner = owner;
    l.colour_only = colour_only;
    return l;
}

}  // namespace

FallbackSources::FallbackSources() : colour_first(make_fallback_loader(this, true)), rest(make_fallback_loader(this, false)) {}

void add_fallback_source(ImFontAtlas& atlas, ImFont* font, const FallbackSources::Loader& loader) {
    ImFontConfig cfg;
    cfg.MergeMode = true;
    cfg.DstFont = font;
    cfg.FontLoader = &loader.loader;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", loader.loader.Name);
    atlas.AddFont(&cfg);
}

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
