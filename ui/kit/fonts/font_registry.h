#pragma once
// The fonts of one atlas: named families (a font file with fallbacks merged in for missing
// glyphs), one atlas font per (family, weight, optical size). Glyphs are rasterised with
// FreeType on first use at whatever pixel size text asks for, into textures the renderer
// updates in place, so a new size or weight costs only its own glyphs. Characters no face of a
// family has come from the system's fallback faces (`fallback_fonts.h`), colour emoji included:
// every atlas font has them merged in, so ImGui's own text (its text fields) draws them too.
// The generation changes when the families change or the atlas moves its glyphs to a new
// texture: layouts made before hold stale texture coordinates.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "shared/result.h"
#include "ui/kit/fonts/font_bytes.h"

namespace tavrik {

inline constexpr std::string_view family_proportional = "proportional";
inline constexpr std::string_view family_proportional_italic = "proportional-italic";
inline constexpr std::string_view family_proportional_bold = "proportional-bold";
inline constexpr std::string_view family_proportional_bold_italic = "proportional-bold-italic";
inline constexpr std::string_view family_monospace = "monospace";
inline constexpr std::string_view family_monospace_italic = "monospace-italic";
inline constexpr std::string_view family_monospace_bold = "monospace-bold";
inline constexpr std::string_view family_monospace_bold_italic = "monospace-bold-italic";

struct FontFamily {
    std::string name;
    std::string path;
    // Files whose glyphs fill in characters the main file lacks, in order.
    std::vector<std::string> fallbacks{};
};

struct FontAxes {
    bool wght = false;
    bool opsz = false;
    float wght_min = 0, wght_max = 0;
    float opsz_min = 0, opsz_max = 0;
};

// The variation axes of a face; none when FreeType cannot read it as an outline font.
std::optional<FontAxes> read_font_axes(const FontData& data);
// The same, with no axes for an unreadable face.
FontAxes font_axes(const FontData& data);

// One font of an atlas: a family at a weight and an optical size, drawn at any pixel size.
struct FontKey {
    std::string family;
    float weight = 0;
    float opsz = 0;
    auto operator<=>(const FontKey&) const = default;
};

struct ResolvedFont {
    ImFont* font = nullptr;
    float size_px = 0.0f;  // rasterised at the nearest whole pixel size, scaled to this
};

// A font's line metrics at a size, in pixels; the descent is positive below the baseline.
struct FontMetrics {
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;
};

// A glyph at a font's size, in pixels relative to the pen on the baseline, with its place in
// the atlas's texture.
struct FontGlyph {
    float advance = 0.0f;
    ImVec2 quad_min, quad_max, uv_min, uv_max;
    bool visible = false;   // has pixels
    bool coloured = false;  // drawn in its own colours, not tinted
};

class FontRegistry {
public:
    // With the standard families (Noto Sans and DejaVu, found through fontconfig) when their
    // files exist.
    FontRegistry();
    ~FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    Result<void> add_family(FontFamily family);
    // Replaces the family: `main` first, then the faces that fill in glyphs it lacks.
    Result<void> set_family(std::string name, FontData main, std::vector<FontData> fallbacks);
    // The family's faces, its main one first; empty for an unknown family.
    std::vector<FontData> family_faces(std::string_view name) const;
    // Back to the standard families only.
    void reset_families();
    bool has_family(std::string_view name) const;
    FontAxes axes(std::string_view family) const;

    // Unknown families fall back to the proportional one. `wght`/`opsz` apply only to
    // families with those variable axes.
    ResolvedFont resolve(std::string_view family, float weight, float size_px, float opsz = 0.0f);
    FontMetrics metrics(const ResolvedFont& font);
    // The glyph of a character: from the font's own faces, else the first fallback face that
    // has it, else the font's replacement glyph; none for a font that has neither. Emoji beyond
    // the basic plane come from the colour emoji face first.
    std::optional<FontGlyph> glyph(const ResolvedFont& font, char32_t codepoint);
    // No face of the font nor any fallback face has the character.
    bool glyph_unavailable(const ResolvedFont& font, char32_t codepoint);

    // The families changed, or the atlas moved its glyphs since the generation was last bumped.
    bool needs_rebuild() const;
    // Before a frame of the ImGui context drawing with the atlas: the atlas takes what the
    // renderer did with its textures and may drop sizes unused for a while.
    void begin_frame(bool renderer_has_textures);
    // Between frames: notes whether the atlas moved its glyphs during the frame.
    void end_frame();
    bool rebuild_due() const { return needs_rebuild(); }
    // Only between frames: fonts of changed families are made again, and the generation bumped.
    Result<void> rebuild();
    std::uint64_t generation() const { return generation_; }
    // The atlas fonts made so far, fallback faces included.
    std::size_t font_count() const { return built_.size() + fallback_fonts_.size(); }

    ImFontAtlas* atlas() { return atlas_.get(); }
    ImFont* default_font();
    // The pixel size of the default font (ImGui's own widgets use it).
    void set_default_size(float size_px) { default_size_ = size_px; }
    float default_size() const { return default_size_; }

    // The font `resolve` would use for these: unknown families and out-of-range axes as it
    // reads them.
    FontKey key_for(std::string_view family, float weight, float opsz = 0.0f) const;

    struct Loaders;

private:
    using Key = FontKey;
    struct Family {
        std::string name;
        std::vector<FontData> faces;  // the main face first
        FontAxes axes;
    };

    const Family* family(std::string_view name) const;
    ImFont* make_font(const Key& key);
    ImFont* fallback_font(std::size_t index);
    // The colour emoji face that has the character, if one does.
    std::optional<std::size_t> colour_face_for(char32_t codepoint);

    // Before the atlas: its sources point at these loaders until it goes.
    std::unique_ptr<Loaders> loaders_;
    std::unique_ptr<ImFontAtlas> atlas_;
    std::map<std::string, Family, std::less<>> families_;
    // Faces of families replaced since the last rebuild, kept until the atlas no longer reads them.
    std::vector<FontData> retired_;
    std::map<Key, ImFont*> built_;
    // The colour emoji face's font, made when an emoji first needs it.
    std::map<std::size_t, ImFont*> fallback_fonts_;
    std::vector<FontData> fallback_bytes_;
    // Which colour face draws a character, once looked up.
    std::map<char32_t, std::optional<std::size_t>> colour_face_of_;
    float default_size_ = 14.0f;
    std::uint64_t generation_ = 0;
    int frame_ = 0;
    const void* texture_ = nullptr;  // the atlas texture the generation's layouts use
    bool changed_ = true;
    bool moved_ = false;
};

}  // namespace tavrik
