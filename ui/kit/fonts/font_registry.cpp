#include "ui/kit/fonts/font_registry.h"

#include "ui/kit/fonts/font_set.h"
#include "ui/kit/fonts/system_fonts.h"

#include "core/vault/vault_scan.h"
#include "shared/processors.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include <imgui_freetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

namespace tavrik {

namespace {

// Latin-1, punctuation, currency, arrows and shapes, which the window's own text uses; other
// characters (other scripts, combining marks) join the atlas when text asks for them. Every
// font of the atlas is rasterised with every character here at each rebuild, so the list is
// kept short: a rebuild after the first frame builds a dozen fonts or more.
constexpr ImWchar base_ranges[] = {
    0x0020, 0x00FF, 0x2000, 0x206F, 0x20A0, 0x20BF, 0xFFFD, 0xFFFD, 0,
};

// A font nobody asked for during this many rebuilds is left out of the next one.
constexpr std::uint64_t forget_after_rebuilds = 3;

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
    // Outline fonts only: ImGui's builder cannot use bitmap-only faces.
    if (!FT_IS_SCALABLE(face)) return std::nullopt;
    return axes;
}

FontAxes font_axes(const FontData& data) { return read_font_axes(data).value_or(FontAxes{}); }

// Glyphs of a variable font at one instance, rasterised here because ImGui's builder knows
// only a font's default instance; they go into the atlas as custom glyph rectangles. They are
// kept across rebuilds, so a rebuild rasterises only new fonts and new characters.
struct FontRegistry::VariableRaster {
    struct Glyph {
        ImWchar codepoint = 0;
        int width = 0, height = 0;
        float advance = 0;
        ImVec2 offset;
        std::vector<unsigned char> alpha;
    };
    std::vector<bool> tried = std::vector<bool>(0x10000);
    std::vector<Glyph> glyphs;
};

namespace {

using VariableRaster = FontRegistry::VariableRaster;

// Rasterises the characters of `ranges` the raster has not tried yet.
void rasterise_new_glyphs(VariableRaster& raster, const FontData& data, float weight, float opsz, int size_px,
                          const ImVector<ImWchar>& ranges) {
    std::vector<unsigned> todo;
    for (int r = 0; r + 1 < ranges.Size && ranges[r] != 0; r += 2)
        for (unsigned cp = ranges[r]; cp <= ranges[r + 1]; ++cp)
            if (!raster.tried[cp]) todo.push_back(cp);
    if (todo.empty()) return;
    for (unsigned cp : todo) raster.tried[cp] = true;
    OpenFace open(data);
    if (!open.face) return;
    FT_Face face = open.face;
    FT_MM_Var* mm = nullptr;
    if (FT_Get_MM_Var(face, &mm) == 0) {
        std::vector<FT_Fixed> coords(mm->num_axis);
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            coords[i] = mm->axis[i].def;
            if (mm->axis[i].tag == FT_MAKE_TAG('w', 'g', 'h', 't') && weight > 0) coords[i] = static_cast<FT_Fixed>(weight * 65536.0f);
            if (mm->axis[i].tag == FT_MAKE_TAG('o', 'p', 's', 'z') && opsz > 0) coords[i] = static_cast<FT_Fixed>(opsz * 65536.0f);
        }
        FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
        FT_Done_MM_Var(open.lib, mm);
    }
    // The same size request as ImGui's FreeType builder, so metrics agree with the atlas font.
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    req.height = static_cast<FT_Long>(size_px) * 64;
    FT_Request_Size(face, &req);
    const float ascender = std::ceil(face->size->metrics.ascender / 64.0f);
    for (unsigned cp : todo) {
        FT_UInt index = FT_Get_Char_Index(face, cp);
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        VariableRaster::Glyph g;
        g.codepoint = static_cast<ImWchar>(cp);
        g.width = std::max(1, static_cast<int>(bm.width));
        g.height = std::max(1, static_cast<int>(bm.rows));
        g.alpha.assign(static_cast<std::size_t>(g.width) * g.height, 0);
        for (unsigned y = 0; y < bm.rows; ++y) {
            for (unsigned x = 0; x < bm.width; ++x) g.alpha[y * g.width + x] = bm.buffer[y * bm.pitch + x];
        }
        g.advance = face->glyph->advance.x / 64.0f;
        g.offset = ImVec2(static_cast<float>(face->glyph->bitmap_left), ascender - face->glyph->bitmap_top);
        raster.glyphs.push_back(std::move(g));
    }
}

// The characters of `ranges` that `data` has no glyph for, as ImGui glyph ranges.
ImVector<ImWchar> missing_ranges(const FontData& data, const ImVector<ImWchar>& ranges) {
    ImVector<ImWchar> out;
    OpenFace open(data);
    for (int r = 0; r + 1 < ranges.Size && ranges[r] != 0; r += 2) {
        for (unsigned cp = ranges[r]; cp <= ranges[r + 1]; ++cp) {
            if (open.face && FT_Get_Char_Index(open.face, cp) != 0) continue;
            if (!out.empty() && out.back() + 1u == cp) {
                out.back() = static_cast<ImWchar>(cp);
            } else {
                out.push_back(static_cast<ImWchar>(cp));
                out.push_back(static_cast<ImWchar>(cp));
            }
        }
    }
    out.push_back(0);
    return out;
}

// ImGui's FreeType builder picks the atlas's width from the area of the glyphs it rasterises
// itself and leaves out custom rectangles, which hold every glyph of a variable font: with a few
// dozen variable fonts it chooses a 512-pixel-wide atlas in which some glyphs fail to pack, and
// the builder aborts. The width here counts both: the custom rectangles as they are, and each font
// file's characters at a square of its pixel size, an overestimate.
int atlas_width_for(const ImFontAtlas& atlas) {
    const double pad = atlas.TexGlyphPadding;
    double area = 0;
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects) area += (r.Width + pad) * (r.Height + pad);
    for (const ImFontConfig& cfg : atlas.ConfigData) {
        double chars = 0;
        for (const ImWchar* r = cfg.GlyphRanges; r && r[0]; r += 2) chars += r[1] - r[0] + 1;
        area += chars * (cfg.SizePixels + pad) * (cfg.SizePixels + pad);
    }
    int width = 1024;
    while (width < 4096 && area > 1.0 * width * width) width *= 2;
    return width;
}

// Writes each placed glyph (its custom rectangle's index and bitmap) into the built atlas.
void copy_variable_glyphs(ImFontAtlas& atlas, const std::vector<std::pair<int, const VariableRaster::Glyph*>>& placed) {
    for (const auto& [rect, g] : placed) {
        const ImFontAtlasCustomRect* r = atlas.GetCustomRectByIndex(rect);
        if (!r || !r->IsPacked()) continue;
        for (int y = 0; y < g->height; ++y) {
            for (int x = 0; x < g->width; ++x) {
                unsigned char a = g->alpha[static_cast<std::size_t>(y) * g->width + x];
                std::size_t at = static_cast<std::size_t>(r->Y + y) * atlas.TexWidth + r->X + x;
                if (atlas.TexPixelsAlpha8) atlas.TexPixelsAlpha8[at] = a;
                if (atlas.TexPixelsRGBA32) atlas.TexPixelsRGBA32[at] = IM_COL32(255, 255, 255, a);
            }
        }
    }
}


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

FontRegistry::FontRegistry() : atlas_(std::make_unique<ImFontAtlas>()) {
    reset_families();
    default_key_ = key_for(family_proportional, 400.0f, 14.0f, 0.0f);
}

FontRegistry::~FontRegistry() = default;

void FontRegistry::reset_families() {
    for (auto& [name, fam] : families_) retired_.insert(retired_.end(), fam.faces.begin(), fam.faces.end());
    families_.clear();
    rasters_.clear();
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
    std::erase_if(rasters_, [&](const auto& entry) { return entry.first.family == name; });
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

FontKey FontRegistry::key_for(std::string_view name, float weight, float size_px, float opsz) const {
    const Family* f = family(name);
    Key key;
    key.family = f ? f->name : std::string(family_proportional);
    key.size_px = std::max(1, static_cast<int>(std::lround(size_px)));
    if (f && f->axes.wght) key.weight = weight > 0 ? std::clamp(weight, f->axes.wght_min, f->axes.wght_max) : 400.0f;
    if (f && f->axes.opsz && opsz > 0) key.opsz = std::clamp(opsz, f->axes.opsz_min, f->axes.opsz_max);
    return key;
}

ResolvedFont FontRegistry::resolve(std::string_view name, float weight, float size_px, float opsz) {
    if (!(size_px > 0.0f) || !std::isfinite(size_px)) size_px = 1.0f;
    Key key = key_for(name, weight, size_px, opsz);
    if (auto it = built_.find(key); it != built_.end()) {
        it->second.asked = generation_;
        it->second.frame = frame_;
        return {it->second.font, size_px / it->second.font->FontSize, true};
    }
    if (key != default_key_) {
        auto [it, added] = queued_.try_emplace(key, Queued{generation_, frame_, 1});
        Queued& q = it->second;
        if (!added && q.frame != frame_) {
            q.frames_in_a_row = q.frame + 1 == frame_ ? q.frames_in_a_row + 1 : 1;
            q.frame = frame_;
        }
    }
    // Stand-in: the same family at the nearest built size and weight, else the default font.
    ImFont* best = default_font_;
    float best_gap = INFINITY;
    for (const auto& [k, built] : built_) {
        if (k.family != key.family) continue;
        // A pixel of size counts as much as 50 units of weight.
        const float gap = 50.0f * static_cast<float>(std::abs(k.size_px - key.size_px)) + std::fabs(k.weight - key.weight) +
                          std::fabs(k.opsz - key.opsz);
        if (gap < best_gap) best_gap = gap, best = built.font;
    }
    if (!best) return {};
    return {best, size_px / best->FontSize, false};
}

void FontRegistry::want_glyph(char32_t cp) {
    if (cp > 0xFFFF || cp < 0x20) return;  // the atlas holds 16-bit characters only
    if (unavailable_.count(cp) || wanted_.count(cp)) return;
    wanted_.insert(cp);
    changed_ = true;
}

void FontRegistry::end_frame() {
    const std::size_t queued = queued_.size();
    std::erase_if(queued_, [this](const auto& entry) { return entry.second.frame != frame_; });
    passing_ = queued_.size() != queued;
    for (auto& [key, built] : built_) {
        passing_ = passing_ || (built.fresh && built.frame != frame_);
        built.fresh = false;
    }
    ++frame_;
}

bool FontRegistry::rebuild_due() const {
    if (changed_) return true;
    return std::any_of(queued_.begin(), queued_.end(),
                       [this](const auto& entry) { return !passing_ || entry.second.frames_in_a_row >= 2; });
}

bool FontRegistry::glyph_unavailable(char32_t cp) const { return cp > 0xFFFF || unavailable_.count(cp) > 0; }

void FontRegistry::set_default_size(float size_px) {
    Key key = key_for(family_proportional, 400.0f, size_px, 0.0f);
    if (default_key_ == key) return;
    default_key_ = key;
    changed_ = true;
}

std::vector<FontKey> FontRegistry::fonts_asked_last_frame() const {
    std::vector<FontKey> out;
    if (frame_ == 0) return out;
    for (const auto& [key, built] : built_)
        if (built.frame == frame_ - 1) out.push_back(key);
    for (const auto& [key, queued] : queued_)
        if (queued.frame == frame_ - 1 && !built_.count(key)) out.push_back(key);
    return out;
}

std::size_t FontRegistry::font_count() const {
    std::size_t n = 1;
    for (const auto& [key, built] : built_) n += key != default_key_;
    for (const auto& [key, queued] : queued_) n += key != default_key_ && !built_.count(key);
    return n;
}

Result<void> FontRegistry::rebuild() {
    // The default font, then every font asked for lately, each with when it was last asked for.
    std::vector<std::pair<Key, Built>> keys{{default_key_, Built{nullptr, generation_, frame_}}};
    for (const auto& [key, built] : built_)
        if (key != default_key_ && generation_ - built.asked < forget_after_rebuilds) keys.emplace_back(key, built);
    // While an animation passes, fonts asked for in one frame only stay queued.
    std::map<Key, Queued> waiting;
    for (const auto& [key, queued] : queued_) {
        if (key == default_key_ || built_.count(key)) continue;
        if (passing_ && queued.frames_in_a_row < 2) waiting.emplace(key, queued);
        else keys.emplace_back(key, Built{nullptr, queued.asked, queued.frame, true});
    }
    atlas_->Clear();
    atlas_->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    built_.clear();
    queued_ = std::move(waiting);
    default_font_ = nullptr;

    ImFontGlyphRangesBuilder ranges;
    ranges.AddRanges(base_ranges);
    for (char32_t cp : wanted_) ranges.AddChar(static_cast<ImWchar>(cp));
    ranges_.clear();
    ranges.BuildRanges(&ranges_);
    fallback_ranges_.clear();

    // The variable fonts' new glyphs first, on several threads: each raster and each FreeType
    // face is one thread's alone, and the atlas is not touched.
    std::vector<std::pair<VariableRaster*, const Key*>> to_raster;
    for (const auto& [key, entry] : keys) {
        const Family* fam = family(key.family);
        if (!fam || fam->faces.empty() || !(fam->axes.wght || fam->axes.opsz)) continue;
        std::unique_ptr<VariableRaster>& raster = rasters_[key];
        if (!raster) raster = std::make_unique<VariableRaster>();
        to_raster.emplace_back(raster.get(), &key);
    }
    std::atomic<std::size_t> next_raster{0};
    const auto raster_some = [&](std::size_t) {
        for (std::size_t i = next_raster++; i < to_raster.size(); i = next_raster++) {
            const Key& key = *to_raster[i].second;
            rasterise_new_glyphs(*to_raster[i].first, family(key.family)->faces.front(), key.weight, key.opsz,
                                 key.size_px, ranges_);
        }
    };
    run_chunk_tasks(std::min<std::size_t>({to_raster.size(), logical_processors(), kMaxScanThreads}), raster_some, true,
                    spawn_thread);

    std::vector<std::pair<int, const VariableRaster::Glyph*>> placed;
    static const ImWchar metrics_only[] = {0x20, 0x20, 0};
    for (auto& [key, entry] : keys) {
        const Family* fam = family(key.family);
        const bool variable = fam && (fam->axes.wght || fam->axes.opsz);
        ImFont* font = nullptr;
        if (!fam || fam->faces.empty()) {
            ImFontConfig cfg;
            cfg.SizePixels = static_cast<float>(key.size_px);
            font = atlas_->AddFontDefault(&cfg);
        } else {
            const FontData& main = fam->faces.front();
            ImFontConfig cfg;
            cfg.FontDataOwnedByAtlas = false;
            cfg.FontNo = static_cast<int>(main.index);
            std::snprintf(cfg.Name, sizeof cfg.Name, "%s %d", key.family.c_str(), key.size_px);
            // A variable font gives only its metrics here; its glyphs are added below.
            font = atlas_->AddFontFromMemoryTTF(const_cast<char*>(bytes_of(main).data()),
                                                static_cast<int>(bytes_of(main).size()),
                                                static_cast<float>(key.size_px), &cfg,
                                                variable ? metrics_only : ranges_.Data);
            // The variable face's own glyphs are drawn below, so its fallbacks rasterise only
            // the characters it lacks; ImGui skips those a fixed main face already holds.
            const ImVector<ImWchar>* fill = &ranges_;
            if (variable) {
                auto [it, added] = fallback_ranges_.try_emplace(key.family);
                if (added) it->second = missing_ranges(main, ranges_);
                fill = &it->second;
            }
            for (std::size_t i = 1; i < fam->faces.size() && fill->Size > 1; ++i) {
                const FontData& extra = fam->faces[i];
                ImFontConfig merge;
                merge.FontDataOwnedByAtlas = false;
                merge.MergeMode = true;
                merge.FontNo = static_cast<int>(extra.index);
                atlas_->AddFontFromMemoryTTF(const_cast<char*>(bytes_of(extra).data()),
                                             static_cast<int>(bytes_of(extra).size()),
                                             static_cast<float>(key.size_px), &merge, fill->Data);
            }
        }
        if (!font) return make_error("Cannot load the font family \"" + key.family + "\".");
        if (variable) {
            // Custom glyphs are added after the merged fallbacks, so they win where both exist.
            const std::unique_ptr<VariableRaster>& raster = rasters_[key];
            for (const VariableRaster::Glyph& g : raster->glyphs)
                placed.emplace_back(atlas_->AddCustomRectFontGlyph(font, g.codepoint, g.width, g.height, g.advance, g.offset), &g);
        }
        entry.font = font;
        built_[key] = entry;
    }
    atlas_->TexDesiredWidth = atlas_width_for(*atlas_);
    if (!atlas_->Build()) return make_error("Cannot build the font atlas.");
    copy_variable_glyphs(*atlas_, placed);
    std::erase_if(rasters_, [this](const auto& entry) { return !built_.count(entry.first); });
    default_font_ = built_[default_key_].font;
    for (char32_t cp : wanted_) {
        bool found = false;
        for (const auto& [k, built] : built_) {
            if (built.font->FindGlyphNoFallback(static_cast<ImWchar>(cp))) {
                found = true;
                break;
            }
        }
        if (!found) unavailable_.insert(cp);
    }
    std::erase_if(wanted_, [this](char32_t cp) { return unavailable_.count(cp) > 0; });
    retired_.clear();
    ++generation_;
    changed_ = false;
    return {};
}

}  // namespace tavrik
