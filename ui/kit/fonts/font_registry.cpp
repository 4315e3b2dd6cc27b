#include "ui/kit/fonts/font_registry.h"

#include "ui/kit/fonts/fallback_fonts.h"
#include "ui/kit/fonts/font_loaders.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/fonts/system_fonts.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include <imgui_freetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

namespace tavrik {

namespace {

const std::string& bytes_of(const FontData& data) {
    static const std::string none;
    return data.file.bytes ? *data.file.bytes : none;
}

// A FreeType library and one face of a font's bytes, closed when it goes.
struct OpenFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;

    explicit OpenFace(const FontData& data) {
        const std::string& bytes = bytes_of(data);
        if (bytes.empty() || FT_Init_FreeType(&lib) != 0) return;
        if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                               static_cast<FT_Long>(data.index), &face) != 0)
            face = nullptr;
    }
    OpenFace(const OpenFace&) = delete;
    OpenFace& operator=(const OpenFace&) = delete;
    ~OpenFace() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

}  // namespace

std::optional<FontAxes> read_font_axes(const FontData& data) {
    OpenFace open(data);
    if (!open.face) return std::nullopt;
    FT_Face face = open.face;
    FontAxes axes;
    FT_MM_Var* mm = nullptr;
    if (FT_HAS_MULTIPLE_MASTERS(face) && FT_Get_MM_Var(face, &mm) == 0) {
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            const FT_Var_Axis& a = mm->axis[i];
            float lo = a.minimum / 65536.0f, hi = a.maximum / 65536.0f;
            if (a.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
                axes.wght = true;
                axes.wght_min = lo;
                axes.wght_max = hi;
            }
            if (a.tag == FT_MAKE_TAG('o', 'p', 's', 'z')) {
                axes.opsz = true;
                axes.opsz_min = lo;
                axes.opsz_max = hi;
            }
        }
        FT_Done_MM_Var(open.lib, mm);
    }
    // Outline fonts only: text faces are drawn at any size.
    if (!FT_IS_SCALABLE(face)) return std::nullopt;
    return axes;
}

FontAxes font_axes(const FontData& data) { return read_font_axes(data).value_or(FontAxes{}); }

namespace {

// The standard families, found through fontconfig once per process.
struct StandardFamily {
    std::string name;
    std::vector<FontData> faces;
};

const std::vector<StandardFamily>& standard_families() {
    static const std::vector<StandardFamily> families = [] {
        struct Want {
            std::string_view name;
            const char* family;
            int weight;
            bool italic;
            const char* fallback;
        };
        const Want wants[] = {
            {family_proportional, "Noto Sans", 400, false, "DejaVu Sans"},
            {family_proportional_italic, "Noto Sans", 400, true, "DejaVu Sans"},
            {family_proportional_bold, "Noto Sans", 700, false, "DejaVu Sans"},
            {family_proportional_bold_italic, "Noto Sans", 700, true, "DejaVu Sans"},
            {family_monospace, "DejaVu Sans Mono", 400, false, "DejaVu Sans"},
            {family_monospace_italic, "DejaVu Sans Mono", 400, true, "DejaVu Sans"},
            {family_monospace_bold, "DejaVu Sans Mono", 700, false, "DejaVu Sans"},
            {family_monospace_bold_italic, "DejaVu Sans Mono", 700, true, "DejaVu Sans"},
        };
        // Through the font cache: a start whose families it holds asks fontconfig nothing.
        const std::shared_ptr<const SystemFonts> system = system_font_database();
        std::map<std::string, std::optional<FaceSet>, std::less<>> sets;
        const auto face = [&](const char* family, int weight, bool italic) -> std::optional<FontData> {
            auto it = sets.find(family);
            if (it == sets.end()) it = sets.emplace(family, resolve_font_family(*system, family)).first;
            if (!it->second) return std::nullopt;
            const FaceSet& set = *it->second;
            if (weight < 600) return italic ? set.italic : std::optional<FontData>(set.regular);
            return italic ? set.bold_italic : set.bold;
        };
        std::vector<StandardFamily> out;
        for (const Want& w : wants) {
            // A missing standard face leaves the family out; text then uses the proportional
            // family, or ImGui's built-in font when even that is missing.
            std::optional<FontData> main = face(w.family, w.weight, w.italic);
            if (!main) continue;
            StandardFamily family{std::string(w.name), {std::move(*main)}};
            if (auto fallback = face(w.fallback, w.weight, w.italic)) family.faces.push_back(std::move(*fallback));
            out.push_back(std::move(family));
        }
        return out;
    }();
    return families;
}

}  // namespace

// The per-instance loaders of variable faces and the fallback sources' loaders, kept as long as
// the atlas's sources point at them.
struct FontRegistry::Loaders {
    std::list<VariableInstanceLoader> instances;
    FallbackSources fallbacks;
    const ImFontLoader* instance(float weight, float opsz) {
        for (const VariableInstanceLoader& l : instances)
            if (l.weight == weight && l.opsz == opsz) return &l.loader;
        return &instances.emplace_back(make_variable_instance_loader(weight, opsz)).loader;
    }
};

FontRegistry::FontRegistry() : loaders_(std::make_unique<Loaders>()), atlas_(std::make_unique<ImFontAtlas>()) {
    atlas_->SetFontLoader(ImGuiFreeType::GetFontLoader());
    // Room for a few sizes of a few scripts before the atlas has to grow, which moves every glyph.
    atlas_->TexMinWidth = 2048;
    atlas_->TexMinHeight = 1024;
    reset_families();
}

FontRegistry::~FontRegistry() = default;

void FontRegistry::reset_families() {
    for (auto& [name, fam] : families_) retired_.insert(retired_.end(), fam.faces.begin(), fam.faces.end());
    families_.clear();
    for (const StandardFamily& s : standard_families()) {
        std::vector<FontData> rest(s.faces.begin() + 1, s.faces.end());
        (void)set_family(s.name, s.faces.front(), std::move(rest));
    }
    changed_ = true;
}

Result<void> FontRegistry::add_family(FontFamily spec) {
    if (spec.name.empty()) return make_error("A font family needs a name.");
    std::optional<FontBytes> main = map_font_file(spec.path);
    if (!main) return make_error("Cannot read the font file \"" + spec.path + "\".");
    std::vector<FontData> fallbacks;
    for (const std::string& path : spec.fallbacks)
        if (std::optional<FontBytes> bytes = map_font_file(path)) fallbacks.push_back(FontData{std::move(*bytes), 0});
    Result<void> set = set_family(spec.name, FontData{std::move(*main), 0}, std::move(fallbacks));
    if (!set) return make_error("The file \"" + spec.path + "\" is not a font that can be used.");
    return {};
}

Result<void> FontRegistry::set_family(std::string name, FontData main, std::vector<FontData> fallbacks) {
    if (name.empty()) return make_error("A font family needs a name.");
    std::optional<FontAxes> axes = read_font_axes(main);
    if (!axes) return make_error("That face is not a font that can be used.");
    // Fallbacks that are no fonts are left out.
    std::erase_if(fallbacks, [](const FontData& f) { return !read_font_axes(f); });
    Family fam{name, {std::move(main)}, *axes};
    fam.faces.insert(fam.faces.end(), std::make_move_iterator(fallbacks.begin()), std::make_move_iterator(fallbacks.end()));
    if (auto old = families_.find(name); old != families_.end())
        retired_.insert(retired_.end(), old->second.faces.begin(), old->second.faces.end());
    families_.insert_or_assign(std::move(name), std::move(fam));
    changed_ = true;
    return {};
}

std::vector<FontData> FontRegistry::family_faces(std::string_view name) const {
    auto it = families_.find(name);
    return it == families_.end() ? std::vector<FontData>{} : it->second.faces;
}

bool FontRegistry::has_family(std::string_view name) const { return families_.find(name) != families_.end(); }

FontAxes FontRegistry::axes(std::string_view name) const {
    const Family* f = family(name);
    return f ? f->axes : FontAxes{};
}

const FontRegistry::Family* FontRegistry::family(std::string_view name) const {
    auto it = families_.find(name);
    if (it != families_.end()) return &it->second;
    it = families_.find(family_proportional);
    return it != families_.end() ? &it->second : nullptr;
}

FontKey FontRegistry::key_for(std::string_view name, float weight, float opsz) const {
    const Family* f = family(name);
    Key key;
    key.family = f ? f->name : std::string(family_proportional);
    if (f && f->axes.wght) key.weight = weight > 0 ? std::clamp(weight, f->axes.wght_min, f->axes.wght_max) : 400.0f;
    if (f && f->axes.opsz && opsz > 0) key.opsz = std::clamp(opsz, f->axes.opsz_min, f->axes.opsz_max);
    return key;
}

ImFont* FontRegistry::make_font(const Key& key) {
    const Family* fam = family(key.family);
    if (!fam || fam->faces.empty()) {
        ImFontConfig cfg;
        std::snprintf(cfg.Name, sizeof cfg.Name, "built-in");
        ImFont* font = atlas_->AddFontDefault(&cfg);
        if (font) {
            add_fallback_source(*atlas_, font, loaders_->fallbacks.colour_first);
            add_fallback_source(*atlas_, font, loaders_->fallbacks.rest);
        }
        return font;
    }
    const bool variable = fam->axes.wght || fam->axes.opsz;
    ImFont* font = nullptr;
    for (std::size_t i = 0; i < fam->faces.size(); ++i) {
        const FontData& face = fam->faces[i];
        ImFontConfig cfg;
        cfg.FontDataOwnedByAtlas = false;
        cfg.FontNo = face.index;
        cfg.MergeMode = i > 0;
        cfg.DstFont = font;
        std::snprintf(cfg.Name, sizeof cfg.Name, "%s %g", key.family.c_str(), key.weight);
        // The main face of a variable family at the key's instance, with light hinting, which
        // keeps the instance's weight; its fallbacks as they are.
        if (i == 0 && variable) {
            cfg.FontLoader = loaders_->instance(key.weight, key.opsz);
            cfg.FontLoaderFlags = ImGuiFreeTypeLoaderFlags_LightHinting;
        }
        ImFont* added = atlas_->AddFontFromMemoryTTF(const_cast<char*>(bytes_of(face).data()),
                                                     static_cast<int>(bytes_of(face).size()), 0.0f, &cfg);
        if (i == 0) font = added;
        if (!font) return nullptr;
        // Emoji in colour ahead of the family's other faces; what no face of the family has, from
        // the system's fallback faces. ImGui's own text draws from these as the kit's layout does.
        if (i == 0) add_fallback_source(*atlas_, font, loaders_->fallbacks.colour_first);
    }
    add_fallback_source(*atlas_, font, loaders_->fallbacks.rest);
    return font;
}

ResolvedFont FontRegistry::resolve(std::string_view name, float weight, float size_px, float opsz) {
    if (!(size_px > 0.0f) || !std::isfinite(size_px)) size_px = 1.0f;
    size_px = std::min(size_px, 4096.0f);
    const Key key = key_for(name, weight, opsz);
    auto it = built_.find(key);
    if (it == built_.end()) it = built_.emplace(key, make_font(key)).first;
    return {it->second, size_px};
}

ImFont* FontRegistry::default_font() { return resolve(family_proportional, 400.0f, default_size_).font; }

FontMetrics FontRegistry::metrics(const ResolvedFont& font) {
    if (!font.font) return {font.size_px * 0.8f, font.size_px * 0.2f, font.size_px};
    const ImFontBaked* baked = font.font->GetFontBaked(font.size_px, 1.0f);
    if (!baked) return {font.size_px * 0.8f, font.size_px * 0.2f, font.size_px};
    const float k = font.size_px / baked->Size;
    return {baked->Ascent * k, -baked->Descent * k, font.size_px};
}

namespace {

// ImGui rasterises at whole pixel sizes; the glyph is scaled to the size asked for.
FontGlyph glyph_from(const ImFontGlyph& g, const ImFontBaked& baked, float size_px) {
    const float k = size_px / baked.Size;
    FontGlyph out;
    out.advance = g.AdvanceX * k;
    out.quad_min = ImVec2(g.X0 * k, (g.Y0 - baked.Ascent) * k);
    out.quad_max = ImVec2(g.X1 * k, (g.Y1 - baked.Ascent) * k);
    out.uv_min = ImVec2(g.U0, g.V0);
    out.uv_max = ImVec2(g.U1, g.V1);
    out.visible = g.Visible;
    out.coloured = g.Colored;
    return out;
}

}  // namespace

std::optional<std::size_t> FontRegistry::colour_face_for(char32_t cp) {
    auto [it, added] = colour_face_of_.try_emplace(cp);
    if (!added) return it->second;
    const std::vector<FallbackFace>& faces = system_fallback_faces();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (!faces[i].colour || !faces[i].covers(cp)) continue;
        if (ImFont* font = fallback_font(i); font && font->IsGlyphInFont(static_cast<ImWchar>(cp))) {
            it->second = i;
            break;
        }
    }
    return it->second;
}

ImFont* FontRegistry::fallback_font(std::size_t index) {
    if (auto it = fallback_fonts_.find(index); it != fallback_fonts_.end()) return it->second;
    const FallbackFace& face = system_fallback_faces()[index];
    ImFont* font = nullptr;
    if (std::optional<FontBytes> bytes = map_font_file(face.path)) {
        FontData data{std::move(*bytes), face.index};
        if (face.colour || read_font_axes(data)) {
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;
            cfg.FontNo = face.index;
            if (face.colour) cfg.FontLoader = colour_bitmap_loader();
            std::snprintf(cfg.Name, sizeof cfg.Name, "fallback %zu", index);
            font = atlas_->AddFontFromMemoryTTF(const_cast<char*>(bytes_of(data).data()),
                                                static_cast<int>(bytes_of(data).size()), 0.0f, &cfg);
            if (font) fallback_bytes_.push_back(std::move(data));
        }
    }
    fallback_fonts_.emplace(index, font);
    return font;
}

std::optional<FontGlyph> FontRegistry::glyph(const ResolvedFont& font, char32_t cp) {
    if (!font.font || cp > IM_UNICODE_CODEPOINT_MAX) return std::nullopt;
    // Emoji of the supplementary planes are drawn in colour, ahead of a text face's plain ones,
    // the font's main face included.
    if (cp >= first_colour_first)
        if (std::optional<std::size_t> index = colour_face_for(cp))
            if (ImFontBaked* colour = fallback_font(*index)->GetFontBaked(font.size_px, 1.0f))
                if (const ImFontGlyph* g = colour->FindGlyphNoFallback(static_cast<ImWchar>(cp)))
                    return glyph_from(*g, *colour, font.size_px);
    // The font's faces, then its fallback sources (`make_font`).
    ImFontBaked* baked = font.font->GetFontBaked(font.size_px, 1.0f);
    if (!baked) return std::nullopt;
    if (const ImFontGlyph* g = baked->FindGlyph(static_cast<ImWchar>(cp))) return glyph_from(*g, *baked, font.size_px);
    return std::nullopt;
}

bool FontRegistry::glyph_unavailable(const ResolvedFont& font, char32_t cp) {
    if (!font.font || cp > IM_UNICODE_CODEPOINT_MAX) return true;
    return !font.font->IsGlyphInFont(static_cast<ImWchar>(cp));
}

bool FontRegistry::needs_rebuild() const {
    return changed_ || moved_ || (atlas_->TexData && atlas_->TexData != texture_);
}

void FontRegistry::begin_frame(bool renderer_has_textures) {
    ImFontAtlasUpdateNewFrame(atlas_.get(), ++frame_, renderer_has_textures);
}

void FontRegistry::end_frame() {
    if (atlas_->TexData && atlas_->TexData != texture_) moved_ = true;
}

Result<void> FontRegistry::rebuild() {
    if (changed_) {
        // Fonts of the old families go; the fallback faces' fonts stay.
        for (auto& [key, font] : built_)
            if (font) atlas_->RemoveFont(font);
        built_.clear();
        retired_.clear();
    }
    texture_ = atlas_->TexData;
    changed_ = false;
    moved_ = false;
    ++generation_;
    return {};
}

}  // namespace tavrik
