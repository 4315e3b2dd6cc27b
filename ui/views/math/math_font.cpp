#include "ui/views/math/math_font.h"

#include <hb-ot.h>
#include <hb.h>

#include <array>
#include <filesystem>

namespace tavrik::math {

Result<std::shared_ptr<const MathFont>> MathFont::load(const FontBytes& bytes) {
    if (!bytes.bytes || bytes.bytes->empty()) return Error{"the math font is empty"};
    std::shared_ptr<MathFont> f(new MathFont);
    f->bytes_ = bytes;
    const std::string& data = *bytes.bytes;
    f->blob_ = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY, nullptr,
                              nullptr);
    f->face_ = hb_face_create(f->blob_, 0);
    f->font_ = hb_font_create(f->face_);
    const unsigned upem = hb_face_get_upem(f->face_);
    if (upem == 0 || !hb_ot_math_has_data(f->face_)) return Error{"the font has no math table: " + bytes.path};
    f->upem_ = upem;
    hb_font_set_scale(f->font_, static_cast<int>(upem), static_cast<int>(upem));
    hb_font_make_immutable(f->font_);

    auto c = [&](hb_ot_math_constant_t k) { return f->em(hb_ot_math_get_constant(f->font_, k)); };
    auto pct = [&](hb_ot_math_constant_t k) { return hb_ot_math_get_constant(f->font_, k) / 100.0; };
    MathConstants& m = f->constants_;
    m.script_scale = pct(HB_OT_MATH_CONSTANT_SCRIPT_PERCENT_SCALE_DOWN);
    m.script_script_scale = pct(HB_OT_MATH_CONSTANT_SCRIPT_SCRIPT_PERCENT_SCALE_DOWN);
    if (m.script_scale <= 0.0) m.script_scale = 0.7;
    if (m.script_script_scale <= 0.0) m.script_script_scale = 0.5;
    m.delimited_sub_formula_min_height = c(HB_OT_MATH_CONSTANT_DELIMITED_SUB_FORMULA_MIN_HEIGHT);
    m.display_operator_min_height = c(HB_OT_MATH_CONSTANT_DISPLAY_OPERATOR_MIN_HEIGHT);
    m.axis_height = c(HB_OT_MATH_CONSTANT_AXIS_HEIGHT);
    m.accent_base_height = c(HB_OT_MATH_CONSTANT_ACCENT_BASE_HEIGHT);
    m.subscript_shift_down = c(HB_OT_MATH_CONSTANT_SUBSCRIPT_SHIFT_DOWN);
    m.subscript_top_max = c(HB_OT_MATH_CONSTANT_SUBSCRIPT_TOP_MAX);
    m.subscript_baseline_drop_min = c(HB_OT_MATH_CONSTANT_SUBSCRIPT_BASELINE_DROP_MIN);
    m.superscript_shift_up = c(HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP);
    m.superscript_shift_up_cramped = c(HB_OT_MATH_CONSTANT_SUPERSCRIPT_SHIFT_UP_CRAMPED);
    m.superscript_bottom_min = c(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MIN);
    m.superscript_baseline_drop_max = c(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BASELINE_DROP_MAX);
    m.sub_superscript_gap_min = c(HB_OT_MATH_CONSTANT_SUB_SUPERSCRIPT_GAP_MIN);
    m.superscript_bottom_max_with_subscript = c(HB_OT_MATH_CONSTANT_SUPERSCRIPT_BOTTOM_MAX_WITH_SUBSCRIPT);
    m.space_after_script = c(HB_OT_MATH_CONSTANT_SPACE_AFTER_SCRIPT);
    m.upper_limit_gap_min = c(HB_OT_MATH_CONSTANT_UPPER_LIMIT_GAP_MIN);
    m.upper_limit_baseline_rise_min = c(HB_OT_MATH_CONSTANT_UPPER_LIMIT_BASELINE_RISE_MIN);
    m.lower_limit_gap_min = c(HB_OT_MATH_CONSTANT_LOWER_LIMIT_GAP_MIN);
    m.lower_limit_baseline_drop_min = c(HB_OT_MATH_CONSTANT_LOWER_LIMIT_BASELINE_DROP_MIN);
    m.fraction_numerator_shift_up = c(HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_SHIFT_UP);
    m.fraction_numerator_display_shift_up = c(HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_DISPLAY_STYLE_SHIFT_UP);
    m.fraction_denominator_shift_down = c(HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_SHIFT_DOWN);
    m.fraction_denominator_display_shift_down = c(HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_DISPLAY_STYLE_SHIFT_DOWN);
    m.fraction_numerator_gap_min = c(HB_OT_MATH_CONSTANT_FRACTION_NUMERATOR_GAP_MIN);
    m.fraction_numerator_display_gap_min = c(HB_OT_MATH_CONSTANT_FRACTION_NUM_DISPLAY_STYLE_GAP_MIN);
    m.fraction_rule_thickness = c(HB_OT_MATH_CONSTANT_FRACTION_RULE_THICKNESS);
    m.fraction_denominator_gap_min = c(HB_OT_MATH_CONSTANT_FRACTION_DENOMINATOR_GAP_MIN);
    m.fraction_denominator_display_gap_min = c(HB_OT_MATH_CONSTANT_FRACTION_DENOM_DISPLAY_STYLE_GAP_MIN);
    m.radical_vertical_gap = c(HB_OT_MATH_CONSTANT_RADICAL_VERTICAL_GAP);
    m.radical_display_vertical_gap = c(HB_OT_MATH_CONSTANT_RADICAL_DISPLAY_STYLE_VERTICAL_GAP);
    m.radical_rule_thickness = c(HB_OT_MATH_CONSTANT_RADICAL_RULE_THICKNESS);
    m.radical_extra_ascender = c(HB_OT_MATH_CONSTANT_RADICAL_EXTRA_ASCENDER);
    m.radical_kern_before_degree = c(HB_OT_MATH_CONSTANT_RADICAL_KERN_BEFORE_DEGREE);
    m.radical_kern_after_degree = c(HB_OT_MATH_CONSTANT_RADICAL_KERN_AFTER_DEGREE);
    m.radical_degree_bottom_raise = pct(HB_OT_MATH_CONSTANT_RADICAL_DEGREE_BOTTOM_RAISE_PERCENT);
    return std::shared_ptr<const MathFont>(std::move(f));
}

MathFont::~MathFont() {
    if (font_) hb_font_destroy(font_);
    if (face_) hb_face_destroy(face_);
    if (blob_) hb_blob_destroy(blob_);
}

GlyphId MathFont::glyph(char32_t c) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(font_, c, &g) ? g : 0;
}

GlyphBox MathFont::box(GlyphId glyph) const {
    GlyphBox b;
    b.advance = em(hb_font_get_glyph_h_advance(font_, glyph));
    hb_glyph_extents_t e{};
    if (hb_font_get_glyph_extents(font_, glyph, &e)) {
        b.left = em(e.x_bearing);
        b.right = em(static_cast<std::int64_t>(e.x_bearing) + e.width);
        b.top = em(e.y_bearing);
        b.bottom = em(static_cast<std::int64_t>(e.y_bearing) + e.height);
    }
    return b;
}

double MathFont::italic_correction(GlyphId glyph) const {
    return em(hb_ot_math_get_glyph_italics_correction(font_, glyph));
}

double MathFont::top_accent(GlyphId glyph) const {
    return em(hb_ot_math_get_glyph_top_accent_attachment(font_, glyph));
}

std::vector<GlyphVariant> MathFont::variants(GlyphId glyph, bool vertical) const {
    const hb_direction_t dir = vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;
    std::array<hb_ot_math_glyph_variant_t, 32> buffer{};
    std::vector<GlyphVariant> out;
    unsigned offset = 0;
    for (;;) {
        unsigned count = static_cast<unsigned>(buffer.size());
        const unsigned total = hb_ot_math_get_glyph_variants(font_, glyph, dir, offset, &count, buffer.data());
        for (unsigned i = 0; i < count; ++i) out.push_back({buffer[i].glyph, em(buffer[i].advance)});
        offset += count;
        if (count == 0 || offset >= total) break;
    }
    return out;
}

std::vector<AssemblyPart> MathFont::assembly(GlyphId glyph, bool vertical) const {
    const hb_direction_t dir = vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR;
    std::array<hb_ot_math_glyph_part_t, 16> buffer{};
    std::vector<AssemblyPart> out;
    unsigned offset = 0;
    for (;;) {
        unsigned count = static_cast<unsigned>(buffer.size());
        hb_position_t italic = 0;
        const unsigned total =
            hb_ot_math_get_glyph_assembly(font_, glyph, dir, offset, &count, buffer.data(), &italic);
        for (unsigned i = 0; i < count; ++i) {
            const hb_ot_math_glyph_part_t& p = buffer[i];
            out.push_back({p.glyph, em(p.start_connector_length), em(p.end_connector_length), em(p.full_advance),
                           (p.flags & HB_OT_MATH_GLYPH_PART_FLAG_EXTENDER) != 0});
        }
        offset += count;
        if (count == 0 || offset >= total) break;
    }
    return out;
}

double MathFont::min_connector_overlap(bool vertical) const {
    return em(hb_ot_math_get_min_connector_overlap(font_, vertical ? HB_DIRECTION_BTT : HB_DIRECTION_LTR));
}

std::span<const char* const> math_font_paths() {
    static constexpr const char* paths[] = {
        "/usr/share/texmf/fonts/opentype/public/tex-gyre-math/texgyretermes-math.otf",
        "/usr/share/fonts/opentype/tex-gyre-math/texgyretermes-math.otf",
        "/usr/share/fonts/opentype/texgyre/texgyretermes-math.otf",
    };
    return paths;
}

Result<std::shared_ptr<const MathFont>> default_math_font() {
    static const Result<std::shared_ptr<const MathFont>> loaded = [] {
        for (const char* path : math_font_paths()) {
            if (!std::filesystem::exists(path)) continue;
            if (std::optional<FontBytes> bytes = map_font_file(path)) return MathFont::load(*bytes);
        }
        return Result<std::shared_ptr<const MathFont>>(Error{"the math font (fonts-texgyre-math) isn't installed"});
    }();
    return loaded;
}

}  // namespace tavrik::math
