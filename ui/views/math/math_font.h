#pragma once
// The math font as the formula layout reads it: glyphs by character, their boxes, and the
// font's MATH table (constants, italic corrections, accent attachments, size variants and
// assemblies of stretchy glyphs). All lengths are in ems of the font size (font units divided
// by the units per em), y upwards as in the font. Immutable once loaded, so any thread may read.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "shared/result.h"
#include "ui/kit/fonts/font_bytes.h"

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace tavrik::math {

using GlyphId = std::uint32_t;

struct GlyphBox {
    double advance = 0.0;
    double left = 0.0, right = 0.0;   // ink, from the origin
    double bottom = 0.0, top = 0.0;   // ink, y up from the baseline
};

// The MATH constants this layout uses, in ems (the two percentages as fractions).
struct MathConstants {
    double script_scale = 0.7, script_script_scale = 0.5;
    double delimited_sub_formula_min_height = 0.0, display_operator_min_height = 0.0;
    double axis_height = 0.0, accent_base_height = 0.0;
    double subscript_shift_down = 0.0, subscript_top_max = 0.0, subscript_baseline_drop_min = 0.0;
    double superscript_shift_up = 0.0, superscript_shift_up_cramped = 0.0, superscript_bottom_min = 0.0;
    double superscript_baseline_drop_max = 0.0, sub_superscript_gap_min = 0.0;
    double superscript_bottom_max_with_subscript = 0.0, space_after_script = 0.0;
    double upper_limit_gap_min = 0.0, upper_limit_baseline_rise_min = 0.0;
    double lower_limit_gap_min = 0.0, lower_limit_baseline_drop_min = 0.0;
    double fraction_numerator_shift_up = 0.0, fraction_numerator_display_shift_up = 0.0;
    double fraction_denominator_shift_down = 0.0, fraction_denominator_display_shift_down = 0.0;
    double fraction_numerator_gap_min = 0.0, fraction_numerator_display_gap_min = 0.0;
    double fraction_rule_thickness = 0.0;
    double fraction_denominator_gap_min = 0.0, fraction_denominator_display_gap_min = 0.0;
    double radical_vertical_gap = 0.0, radical_display_vertical_gap = 0.0;
    double radical_rule_thickness = 0.0, radical_extra_ascender = 0.0;
    double radical_kern_before_degree = 0.0, radical_kern_after_degree = 0.0;
    double radical_degree_bottom_raise = 0.0;
};

struct GlyphVariant {
    GlyphId glyph = 0;
    double advance = 0.0;  // along the stretch direction
};

struct AssemblyPart {
    GlyphId glyph = 0;
    double start_connector = 0.0, end_connector = 0.0, full_advance = 0.0;
    bool extender = false;
};

class MathFont {
public:
    // A face of the bytes that has a MATH table; the reason otherwise.
    static Result<std::shared_ptr<const MathFont>> load(const FontBytes& bytes);
    ~MathFont();
    MathFont(const MathFont&) = delete;
    MathFont& operator=(const MathFont&) = delete;

    const FontBytes& bytes() const { return bytes_; }
    const MathConstants& constants() const { return constants_; }
    // 0 (the missing glyph) when the font has none for the character.
    GlyphId glyph(char32_t c) const;
    GlyphBox box(GlyphId glyph) const;
    double italic_correction(GlyphId glyph) const;
    // The horizontal position accents attach to; the middle of the advance when the font gives none.
    double top_accent(GlyphId glyph) const;
    // Bigger forms of the glyph, smallest first (the glyph itself may be the first).
    std::vector<GlyphVariant> variants(GlyphId glyph, bool vertical) const;
    // The parts a glyph of any size is built of, bottom to top or left to right; empty: none.
    std::vector<AssemblyPart> assembly(GlyphId glyph, bool vertical) const;
    double min_connector_overlap(bool vertical) const;

private:
    MathFont() = default;
    double em(std::int64_t units) const { return static_cast<double>(units) / upem_; }

    FontBytes bytes_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* face_ = nullptr;
    hb_font_t* font_ = nullptr;
    double upem_ = 1000.0;
    MathConstants constants_;
};

// Where the math font is looked for, first found wins.
std::span<const char* const> math_font_paths();

// The process's math font, read once; the reason when no usable one is installed.
Result<std::shared_ptr<const MathFont>> default_math_font();

}  // namespace tavrik::math
