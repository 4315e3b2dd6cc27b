#include "editor/layout/text_formats.h"

#include <algorithm>
#include <cmath>

#include "core/markdown/unicode_text.h"
#include "shared/color.h"
#include "shared/text_case.h"
#include "ui/kit/theme/color_words.h"

namespace tavrik::note_layout {

namespace {

// Fences, code lines and front matter are set in the monospace family.
bool is_mono_kind(LineKind kind) {
    return kind == LineKind::Fence || kind == LineKind::Code || kind == LineKind::FrontMatterLine;
}

float ascent_of(FontRegistry& fonts, std::string_view family, float weight, float size) {
    ResolvedFont r = fonts.resolve(family, weight, size);
    if (!r.font) return size * 0.8f;
    return fonts.metrics(r).ascent;
}

Color32 scaled_channels(Color32 c, float f) {
    auto s = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(v) * f)));
    };
    return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

}  // namespace

float base_font_size(LineKind kind, std::uint8_t level) {
    if (is_mono_kind(kind)) return 14.0f;
    if (kind == LineKind::Heading) {
        switch (level) {
            case 1: return 30.0f;
            case 2: return 24.0f;
            case 3: return 20.0f;
            default: return 17.0f;
        }
    }
    return 16.0f;
}

float line_height_factor(LineKind kind) {
    if (kind == LineKind::Heading) return 1.35f;
    if (is_mono_kind(kind)) return 1.6f;
    return 1.65f;
}

ChosenFamily choose_text_family(FontRegistry& fonts, float weight, bool italic) {
    FontAxes axes = fonts.axes(family_proportional);
    bool bold = !axes.wght && weight >= 600.0f;
    std::string_view want = bold ? (italic ? family_proportional_bold_italic : family_proportional_bold)
                                 : (italic ? family_proportional_italic : family_proportional);
    if (fonts.has_family(want)) return {std::string(want), false};
    std::string_view upright = bold ? family_proportional_bold : family_proportional;
    if (fonts.has_family(upright)) return {std::string(upright), italic};
    return {std::string(family_proportional), italic};
}

TextFormat text_format_for(const LayoutContext& ctx, LineKind kind, std::uint8_t level,
                           StyleMask mask) {
    const Theme& th = *ctx.theme;
    const float base = base_font_size(kind, level) * ctx.zoom;
    const bool code = (mask & (CODE | MATH)) && !is_mono_kind(kind);
    float size = code ? 0.88f * base : (mask & FOOTNOTE) ? 0.72f * base : base;

    float weight = 400.0f;
    if (kind == LineKind::Heading) weight = level == 1 ? 720.0f : level == 2 ? 690.0f : 650.0f;
    if (mask & STRONG) weight = std::max(weight, 680.0f);

    TextFormat f;
    f.size = size;
    const bool mono = is_mono_kind(kind) || code;
    if (mono) {
        f.family = std::string(family_monospace);
    } else {
        ChosenFamily fam = choose_text_family(*ctx.fonts, weight, (mask & EMPHASIS) != 0);
        f.family = std::move(fam.family);
        f.slanted = fam.slanted;
        FontAxes axes = ctx.fonts->axes(f.family);
        if (axes.wght) f.weight = weight;
        if (axes.opsz) f.opsz = size;
    }

    f.color = kind == LineKind::Heading ? th.heading : kind == LineKind::FrontMatterLine ? th.text_muted : th.text;
    if (kind != LineKind::Heading && (mask & STRONG)) f.color = th.heading;
    if (mask & (LINK | URL | WIKILINK)) f.color = th.link;
    if (mask & WIKILINK) f.underline = {1.0f, scaled_channels(th.link, 0.35f)};
    if (mask & TAG) {
        f.color = th.tag;
        f.background = th.tag_bg;
    }
    if (mask & HIGHLIGHT) f.background = th.highlight_bg;
    if (code) {
        f.color = th.code_text;
        f.background = th.code_bg;
    }
    if (mask & INFO) f.color = th.text_muted;
    if (mask & STRIKE) {
        f.color = th.text_muted;
        f.strikethrough = {1.0f, th.text_muted};
    }
    if (mask & DONE) {
        f.color = th.text_faint;
        f.strikethrough = {1.0f, th.text_faint};
    }
    if (mask & (MARKER | FOOTNOTE)) f.color = th.accent;
    if (mask & (SYNTAX | PROPERTY_KEY)) f.color = th.text_faint;
    if ((mask & UNDERLINE) && !(mask & SYNTAX)) f.underline = {1.0f, f.color};

    if (f.background == Color32::transparent())
        f.line_height = base * line_height_factor(kind);

    if (code) {
        fit_run_to_row(ctx, f, base, base * line_height_factor(kind));
        f.background = Color32::transparent();
    }
    return f;
}

namespace {

std::optional<Color32> hex_colour(std::string_view text) {
    if (auto c = parse_hex_color(text)) return Color32::from_color(*c);
    return std::nullopt;
}

bool starts_with_hash(std::string_view text) { return !text.empty() && text.front() == '#'; }

Color32 darkened_word(Color32 c) {
    auto s = [](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::min(255.0f, std::round(static_cast<float>(v) * 0.72f)));
    };
    return {s(c.r), s(c.g), s(c.b), c.a};
}

std::optional<Color32> span_text_colour(const Theme& th, std::string_view v) {
    if (starts_with_hash(v)) return hex_colour(v);
    if (auto key = theme_color_by_key(th, v)) return key;
    if (auto word = color_from_name(v)) return th.dark ? *word : darkened_word(*word);
    return hex_colour(v);
}

std::optional<Color32> span_background(const Theme& th, std::string_view v) {
    if (starts_with_hash(v)) return hex_colour(v);
    if (auto key = theme_color_by_key(th, v)) return key;
    std::optional<Color32> tint = color_from_name(v);
    if (!tint) tint = hex_colour(v);
    if (!tint) return std::nullopt;
    return tint->scaled(0.32f);
}

}  // namespace

TextFormat span_text_format(const LayoutContext& ctx, LineKind kind, std::uint8_t level,
                            StyleMask mask, const InlineMark& span) {
    const SyntaxStyle* st = span.style.get();
    if (st) {
        if (st->bold) mask |= STRONG;
        if (st->italic) mask |= EMPHASIS;
        if (st->underline) mask |= UNDERLINE;
        if (st->strike) mask |= STRIKE;
        if (st->mono) mask |= CODE;
    }
    TextFormat f = text_format_for(ctx, kind, level, mask);
    if (!st) return f;
    if (st->color)
        if (auto c = span_text_colour(*ctx.theme, *st->color)) f.color = *c;
    if (st->background)
        if (auto c = span_background(*ctx.theme, *st->background)) f.background = *c;
    return f;
}

std::optional<Color32> span_code_background(const Theme& theme, const InlineMark& span) {
    if (!span.style || !span.style->mono || !span.style->background) return std::nullopt;
    const std::string_view v = *span.style->background;
    if (starts_with_hash(v)) return hex_colour(v);
    return theme_color_by_key(theme, v);
}

void fit_run_to_row(const LayoutContext& ctx, TextFormat& format, float base_size,
                    float row_height) {
    float d = ascent_of(*ctx.fonts, family_proportional, 400.0f, base_size) -
              ascent_of(*ctx.fonts, format.family, format.weight, format.size);
    format.line_height = std::max(row_height - 2.0f * d, 1.0f);
}

namespace {

bool is_line_break_tag(std::string_view text) {
    std::string t = mdtext::lower_ascii(mdtext::trim_white(text));
    return t == "<br>" || t == "<br/>" || t == "<br />";
}

}  // namespace

std::optional<RunSection> run_section(const RunContext& rc, const StyleRun& run) {
    std::size_t start = std::max(run.start, rc.start);
    std::size_t end = std::min({run.end, rc.end, rc.line.size()});
    if (start >= end) return std::nullopt;
    if ((run.mask & SYNTAX) && !is_line_break_tag(rc.line.substr(start, end - start)))
        return std::nullopt;
    StyleMask mask = run.mask | rc.extra_mask;
    TextFormat f = text_format_for(*rc.layout, LineKind::Plain, 0, mask);
    if (run.mask & CODE) fit_run_to_row(*rc.layout, f, 16.0f * rc.layout->zoom, rc.row_height);
    return RunSection{start, end, std::move(f)};
}

}  // namespace tavrik::note_layout
