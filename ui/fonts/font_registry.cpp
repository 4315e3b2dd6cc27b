#include "ui/fonts/font_registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include <imgui_freetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

namespace tavrik {

struct FontRegistry::FileData {
    std::vector<char> bytes;
};

namespace {

constexpr const char* noto_dir = "/usr/share/fonts/truetype/noto/";
constexpr const char* dejavu_dir = "/usr/share/fonts/truetype/dejavu/";

// Latin, combining marks, Greek, Cyrillic, punctuation, currency, arrows, shapes; other
// characters join the atlas when text asks for them.
constexpr ImWchar base_ranges[] = {
    0x0020, 0x017F, 0x0300, 0x036F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
    0x20A0, 0x20BF, 0x2190, 0x21FF, 0x2500, 0x257F, 0x25A0, 0x25FF, 0xFFFD, 0xFFFD, 0,
};

std::string dir_file(const char* dir, const char* name) { return std::string(dir) + name; }

// None when FreeType cannot read the bytes as a font.
std::optional<FontAxes> read_axes(const std::vector<char>& bytes) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return std::nullopt;
    std::optional<FontAxes> result;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                           static_cast<FT_Long>(bytes.size()), 0, &face) == 0) {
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
            FT_Done_MM_Var(lib, mm);
        }
        // Outline fonts only: ImGui's builder cannot use bitmap-only faces.
        if (FT_IS_SCALABLE(face)) result = axes;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return result;
}

// Glyphs of a variable font at one instance, rasterised here because ImGui's builder knows
// only a font's default instance; they go into the atlas as custom glyph rectangles.
struct VariableGlyph {
    int rect = -1;
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;
};

std::vector<VariableGlyph> add_variable_glyphs(ImFontAtlas& atlas, ImFont* font, const std::vector<char>& bytes,
                                               float weight, float opsz, int size_px, const ImVector<ImWchar>& ranges) {
    std::vector<VariableGlyph> out;
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return out;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()), 0,
                           &face) != 0) {
        FT_Done_FreeType(lib);
        return out;
    }
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(face, &mm) == 0) {
        std::vector<FT_Fixed> coords(mm->num_axis);
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            coords[i] = mm->axis[i].def;
            if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't') && weight > 0) coords[i] = static_cast<FT_Fixed>(weight * 65536.0f);
            if (mm->axis[i].tag == FT_MAKE_TAG('o', 'p', 's', 'z') && opsz > 0) coords[i] = static_cast<FT_Fixed>(opsz * 65536.0f);
        }
        FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
        FT_Done_MM_Var(lib, mm);
    }
    // The same size request as ImGui's FreeType builder, so metrics agree with the atlas font.
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    req.height = static_cast<FT_Long>(size_px) * 64;
    FT_Request_Size(face, &req);
    const float ascender = std::ceil(face->size->metrics.ascender / 64.0f);
    for (int r = 0; r + 1 < ranges.Size && ranges[r] != 0; r += 2) {
        for (unsigned cp = ranges[r]; cp <= ranges[r + 1]; ++cp) {
            FT_UInt index = FT_Get_Char_Index(face, cp);
            if (index == 0) continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) continue;
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            VariableGlyph g;
            g.width = std::max(1, static_cast<int>(bm.width));
            g.height = std::max(1, static_cast<int>(bm.rows));
            g.alpha.assign(static_cast<std::size_t>(g.width) * g.height, 0);
            for (unsigned y = 0; y < bm.rows; ++y) {
                for (unsigned x = 0; x < bm.width; ++x) g.alpha[y * g.width + x] = bm.buffer[y * bm.pitch + x];
            }
            float advance = face->glyph->advance.x / 64.0f;
            ImVec2 offset(static_cast<float>(face->glyph->bitmap_left), ascender - face->glyph->bitmap_top);
            g.rect = atlas.AddCustomRectFontGlyph(font, static_cast<ImWchar>(cp), g.width, g.height, advance, offset);
            out.push_back(std::move(g));
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

void copy_variable_glyphs(ImFontAtlas& atlas, const std::vector<VariableGlyph>& glyphs) {
    for (const VariableGlyph& g : glyphs) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(g.rect);
        if (!r || !r->IsPacked()) continue;
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                unsigned char a = g.alpha[static_cast<std::size_t>(y) * g.width + x];
                std::size_t at = static_cast<std::size_t>(r->Y + y) * atlas.TexWidth + r->X + x;
                if (atlas.TexPixelsAlpha8) atlas.TexPixelsAlpha8[at] = a;
                if (atlas.TexPixelsRGBA32) atlas.TexPixelsRGBA32[at] = IM_COL32(255, 255, 255, a);
            }
        }
    }
}

}  // namespace

FontRegistry::FontRegistry() : atlas_(std::make_unique<ImFontAtlas>()) {
    struct Standard {
        std::string_view name;
        std::string path;
        std::vector<std::string> fallbacks;
    };
    const Standard standard[] = {
        {family_proportional, dir_file(noto_dir, "NotoSans-Regular.ttf"), {dir_file(dejavu_dir, "DejaVuSans.ttf")}},
        {family_proportional_italic, dir_file(noto_dir, "NotoSans-Italic.ttf"), {dir_file(dejavu_dir, "DejaVuSans-Oblique.ttf")}},
        {family_proportional_bold, dir_file(noto_dir, "NotoSans-Bold.ttf"), {dir_file(dejavu_dir, "DejaVuSans-Bold.ttf")}},
        {family_proportional_bold_italic, dir_file(noto_dir, "NotoSans-BoldItalic.ttf"), {dir_file(dejavu_dir, "DejaVuSans-BoldOblique.ttf")}},
        {family_monospace, dir_file(dejavu_dir, "DejaVuSansMono.ttf"), {dir_file(dejavu_dir, "DejaVuSans.ttf")}},
        {family_monospace_italic, dir_file(dejavu_dir, "DejaVuSansMono-Oblique.ttf"), {dir_file(dejavu_dir, "DejaVuSans-Oblique.ttf")}},
        {family_monospace_bold, dir_file(dejavu_dir, "DejaVuSansMono-Bold.ttf"), {dir_file(dejavu_dir, "DejaVuSans-Bold.ttf")}},
        {family_monospace_bold_italic, dir_file(dejavu_dir, "DejaVuSansMono-BoldOblique.ttf"), {dir_file(dejavu_dir, "DejaVuSans-BoldOblique.ttf")}},
    };
    for (const Standard& s : standard) {
        // A missing standard file leaves the family out; text then uses the proportional
        // family, or ImGui's built-in font when even that is missing.
        (void)add_family(FontFamily{std::string(s.name), s.path, s.fallbacks});
    }
    keys_.push_back(make_key(family_proportional, 400.0f, 14.0f, 0.0f));
}

FontRegistry::~FontRegistry() = default;

const FontRegistry::FileData* FontRegistry::file(const std::string& path) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second.get();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return nullptr;
    std::streamoff size = in.tellg();
    if (size <= 0) return nullptr;
    auto data = std::make_unique<FileData>();
    data->bytes.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(data->bytes.data(), size)) return nullptr;
    return files_.emplace(path, std::move(data)).first->second.get();
}

Result<void> FontRegistry::add_family(FontFamily spec) {
    if (spec.name.empty()) return make_error("A font family needs a name.");
    const FileData* data = file(spec.path);
    if (!data) return make_error("Cannot read the font file \"" + spec.path + "\".");
    std::optional<FontAxes> axes = read_axes(data->bytes);
    if (!axes) return make_error("The file \"" + spec.path + "\" is not a font that can be used.");
    // Fallbacks that cannot be read or are no fonts are left out.
    std::erase_if(spec.fallbacks, [this](const std::string& p) {
        const FileData* f = file(p);
        return f == nullptr || !read_axes(f->bytes);
    });
    Family fam{spec, *axes};
    families_.insert_or_assign(spec.name, std::move(fam));
    dirty_ = true;
    return {};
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

FontRegistry::Key FontRegistry::make_key(std::string_view name, float weight, float size_px, float opsz) const {
    const Family* f = family(name);
    Key key;
    key.family = f ? f->spec.name : std::string(family_proportional);
    key.size_px = std::max(1, static_cast<int>(std::lround(size_px)));
    if (f && f->axes.wght) key.weight = weight > 0 ? std::clamp(weight, f->axes.wght_min, f->axes.wght_max) : 400.0f;
    if (f && f->axes.opsz && opsz > 0) key.opsz = std::clamp(opsz, f->axes.opsz_min, f->axes.opsz_max);
    return key;
}

ResolvedFont FontRegistry::resolve(std::string_view name, float weight, float size_px, float opsz) {
    if (!(size_px > 0.0f) || !std::isfinite(size_px)) size_px = 1.0f;
    Key key = make_key(name, weight, size_px, opsz);
    if (auto it = built_.find(key); it != built_.end()) {
        return {it->second, size_px / it->second->FontSize, true};
    }
    if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) {
        keys_.push_back(key);
        dirty_ = true;
    }
    // Stand-in: the same family at the nearest built size, else the default font.
    ImFont* best = default_font_;
    int best_gap = 1 << 30;
    for (const auto& [k, font] : built_) {
        if (k.family != key.family) continue;
        int gap = std::abs(k.size_px - key.size_px);
        if (gap < best_gap) best_gap = gap, best = font;
    }
    if (!best) return {};
    return {best, size_px / best->FontSize, false};
}

void FontRegistry::want_glyph(char32_t cp) {
    if (cp > 0xFFFF || cp < 0x20) return;  // the atlas holds 16-bit characters only
    if (unavailable_.count(cp) || wanted_.count(cp)) return;
    wanted_.insert(cp);
    dirty_ = true;
}

bool FontRegistry::glyph_unavailable(char32_t cp) const { return cp > 0xFFFF || unavailable_.count(cp) > 0; }

void FontRegistry::set_default_size(float size_px) {
    Key key = make_key(family_proportional, 400.0f, size_px, 0.0f);
    if (keys_.front() == key) return;
    std::erase(keys_, key);
    keys_.insert(keys_.begin(), key);
    dirty_ = true;
}

Result<void> FontRegistry::rebuild() {
    atlas_->Clear();
    atlas_->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    built_.clear();
    default_font_ = nullptr;

    ImFontGlyphRangesBuilder ranges;
    ranges.AddRanges(base_ranges);
    for (char32_t cp : wanted_) ranges.AddChar(static_cast<ImWchar>(cp));
    ranges_.clear();
    ranges.BuildRanges(&ranges_);

    std::vector<VariableGlyph> variable_glyphs;
    static const ImWchar metrics_only[] = {0x20, 0x20, 0};
    for (const Key& key : keys_) {
        const Family* fam = family(key.family);
        const bool variable = fam && (fam->axes.wght || fam->axes.opsz);
        const FileData* main = fam ? file(fam->spec.path) : nullptr;
        ImFont* font = nullptr;
        if (!main) {
            ImFontConfig cfg;
            cfg.SizePixels = static_cast<float>(key.size_px);
            font = atlas_->AddFontDefault(&cfg);
        } else {
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;
            std::snprintf(cfg.Name, sizeof cfg.Name, "%s %d", key.family.c_str(), key.size_px);
            // A variable font gives only its metrics here; its glyphs are added below.
            font = atlas_->AddFontFromMemoryTTF(const_cast<char*>(main->bytes.data()),
                                                static_cast<int>(main->bytes.size()),
                                                static_cast<float>(key.size_px), &cfg,
                                                variable ? metrics_only : ranges_.Data);
            for (const std::string& path : fam->spec.fallbacks) {
                const FileData* extra = file(path);
                if (!extra) continue;
                ImFontConfig merge;
                merge.FontDataOwnedByAtlas = false;
                merge.MergeMode = true;
                atlas_->AddFontFromMemoryTTF(const_cast<char*>(extra->bytes.data()),
                                             static_cast<int>(extra->bytes.size()),
                                             static_cast<float>(key.size_px), &merge, ranges_.Data);
            }
        }
        if (!font) return make_error("Cannot load the font family \"" + key.family + "\".");
        if (variable && main) {
            // Custom glyphs are added after the merged fallbacks, so they win where both exist.
            auto glyphs = add_variable_glyphs(*atlas_, font, main->bytes, key.weight, key.opsz, key.size_px, ranges_);
            std::move(glyphs.begin(), glyphs.end(), std::back_inserter(variable_glyphs));
        }
        built_[key] = font;
    }
    if (!atlas_->Build()) return make_error("Cannot build the font atlas.");
    copy_variable_glyphs(*atlas_, variable_glyphs);
    default_font_ = built_[keys_.front()];
    for (char32_t cp : wanted_) {
        bool found = false;
        for (const auto& [k, font] : built_) {
            if (font->FindGlyphNoFallback(static_cast<ImWchar>(cp))) {
                found = true;
                break;
            }
        }
        if (!found) unavailable_.insert(cp);
    }
    std::erase_if(wanted_, [this](char32_t cp) { return unavailable_.count(cp) > 0; });
    ++generation_;
    dirty_ = false;
    return {};
}

}  // namespace tavrik
