#pragma once
// The fonts of one atlas: named families (a font file with fallbacks merged in for missing
// glyphs) rasterised with FreeType at every (family, weight, pixel size) that text asks for.
// A size, weight or character first asked for during a frame is drawn with the nearest font
// built so far and queued; `rebuild` (between frames) adds it and bumps the generation, which
// throws away every layout made with the old atlas. A rebuild leaves out the fonts nobody asked
// for over the last few rebuilds, so sizes met once do not stay forever.
// A window marks its frames with `end_frame`. A font asked for in one frame is built before the
// next, unless fonts of the frame before went unused in this one: an animation passing through
// sizes or weights. Then a font is built only once two frames in a row ask for it, and the
// passing ones are drawn with the nearest built font and dropped.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// One font of an atlas: a family at a weight, an optical size and a whole pixel size.
struct FontKey {
    std::string family;
    float weight = 0;
    float opsz = 0;
    int size_px = 0;
    auto operator<=>(const FontKey&) const = default;
};

struct ResolvedFont {
    ImFont* font = nullptr;
    // Multiply the font's metrics by this to get the asked pixel size.
    float scale = 1.0f;
    // False while a stand-in is used until the next rebuild.
    bool exact = false;
};

class FontRegistry {
public:
    struct VariableRaster;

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
    ResolvedFont resolve(std::string_view family, float weight, float size_px,
                         float opsz = 0.0f);
    // Asks for a character missing from the atlas; ignored when no file has it.
    void want_glyph(char32_t codepoint);
    bool glyph_unavailable(char32_t codepoint) const;

    // Something asked for is missing from the atlas.
    bool needs_rebuild() const { return changed_ || !queued_.empty(); }
    // Between frames: fonts asked for only in earlier frames are dropped from the queue.
    void end_frame();
    // What a window rebuilds for: families, the default size or characters changed, or a queued
    // font is due by the rule above.
    bool rebuild_due() const;
    // Only between frames: the atlas's fonts are replaced.
    Result<void> rebuild();
    std::uint64_t generation() const { return generation_; }
    // The fonts the atlas holds or will hold after the next rebuild.
    std::size_t font_count() const;

    ImFontAtlas* atlas() { return atlas_.get(); }
    ImFont* default_font() const { return default_font_; }
    // The pixel size of the default font (ImGui's own widgets use it).
    void set_default_size(float size_px);

    // The font `resolve` would use for these: unknown families and out-of-range axes as it
    // reads them.
    FontKey key_for(std::string_view family, float weight, float size_px, float opsz = 0.0f) const;
    // The fonts text asked for during the last frame `end_frame` closed, built or not.
    std::vector<FontKey> fonts_asked_last_frame() const;

private:
    using Key = FontKey;
    struct Family {
        std::string name;
        std::vector<FontData> faces;  // the main face first
        FontAxes axes;
    };

    const Family* family(std::string_view name) const;

    std::unique_ptr<ImFontAtlas> atlas_;
    std::map<std::string, Family, std::less<>> families_;
    // Faces of families replaced since the last rebuild, kept until the atlas no longer reads them.
    std::vector<FontData> retired_;
    struct Built {
        ImFont* font = nullptr;
        std::uint64_t asked = 0;  // the generation it was last asked for in
        std::uint64_t frame = 0;  // the last frame that asked for it
        bool fresh = false;       // built from the queue by the last rebuild, not yet past a frame
    };

    Key default_key_;
    std::map<Key, Built> built_;
    struct Queued {
        std::uint64_t asked = 0;  // the generation it was asked in
        std::uint64_t frame = 0;  // the last frame that asked for it
        int frames_in_a_row = 1;  // frames in a row up to `frame` that asked for it
    };
    // Asked for since the last rebuild and not built yet.
    std::map<Key, Queued> queued_;
    std::set<char32_t> wanted_;
    std::set<char32_t> unavailable_;
    // Per variable font: its glyphs, rasterised once.
    std::map<Key, std::unique_ptr<VariableRaster>> rasters_;
    ImVector<ImWchar> ranges_;
    // Per variable family: the characters of `ranges_` its main face lacks, which its fallbacks fill.
    std::map<std::string, ImVector<ImWchar>, std::less<>> fallback_ranges_;
    ImFont* default_font_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint64_t frame_ = 0;  // the frame under way
    bool changed_ = true;
    // The last frame left fonts of the one before unused.
    bool passing_ = false;
};

}  // namespace tavrik
