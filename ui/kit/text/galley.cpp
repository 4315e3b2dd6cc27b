#include "ui/kit/text/galley.h"

#include <algorithm>
#include <cmath>

#include "core/text/grapheme.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

struct Char {
    char32_t cp;
    std::uint32_t section;
};

void decode(const std::string& text, const std::vector<LayoutSection>& sections, std::vector<Char>& out) {
    out.clear();
    out.reserve(text.size());
    std::size_t sec = 0;
    for (std::size_t i = 0; i < text.size();) {
        while (sec + 1 < sections.size() && i >= sections[sec].byte_end) ++sec;
        out.push_back(Char{next_utf8(text, i), static_cast<std::uint32_t>(sec)});
    }
}

bool is_space(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200A); }

struct SectionFont {
    ResolvedFont font;
    float scale = 1.0f;  // font pixels to points
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;
};

struct RowSpan {
    std::size_t begin, end;  // chars; end includes the line break
    bool newline;
};

// Working buffers kept per thread between layouts, so a layout does not fault in fresh pages for
// them each time. Layouts don't nest, so one set per thread is enough.
struct Scratch {
    std::vector<Char> chars;
    std::vector<SectionFont> sfonts;
    std::u32string cps;
    std::vector<float> adv;
    std::vector<std::optional<FontGlyph>> font_glyphs;
    std::vector<RowSpan> spans;
};

// Buffers grown past this many characters (about 50 MB of them) are given back afterwards
// rather than kept for good.
constexpr std::size_t kKeptScratchChars = std::size_t{1} << 21;

void trim(Scratch& s) {
    if (s.chars.capacity() <= kKeptScratchChars) return;
    s = Scratch{};
}

// One layout under way: the job, the registry, the buffers and the galley being filled.
struct Layout {
    FontRegistry& fonts;
    const LayoutJob& job;
    Galley& galley;
    Scratch& s;
    float max_w = 0.0f;
    bool cut = false;
    std::size_t cut_at = 0;
};

void resolve_section_fonts(Layout& l) {
    const float ppp = l.job.pixels_per_point > 0.0f ? l.job.pixels_per_point : 1.0f;
    l.s.sfonts.clear();
    l.s.sfonts.reserve(l.job.sections.size());
    for (const LayoutSection& sec : l.job.sections) {
        const TextFormat& f = sec.format;
        SectionFont sf;
        sf.font = l.fonts.resolve(f.family, f.weight, f.size * ppp, f.opsz);
        sf.scale = 1.0f / ppp;
        const FontMetrics m = l.fonts.metrics(sf.font);
        sf.ascent = m.ascent * sf.scale;
        sf.descent = m.descent * sf.scale;
        sf.line_height = m.line_height * sf.scale;
        if (f.line_height) sf.line_height = *f.line_height;
        l.s.sfonts.push_back(sf);
    }
}

void decode_chars(Layout& l) {
    decode(l.job.text, l.job.sections, l.s.chars);
    const std::size_t n = l.s.chars.size();
    l.galley.char_count = n;
    l.s.cps.resize(n);
    for (std::size_t i = 0; i < n; ++i) l.s.cps[i] = l.s.chars[i].cp;
    l.galley.is_boundary = grapheme_starts(l.s.cps);
    l.galley.char_glyph.assign(n, Galley::no_glyph);
}

std::optional<FontGlyph> glyph_info(Layout& l, char32_t cp, std::uint32_t section) {
    if (cp == '\n' || cp == '\r') return std::nullopt;
    return l.fonts.glyph(l.s.sfonts[section].font, cp);
}

// Advances in points, with the section's leading space at its first character.
void measure_chars(Layout& l) {
    const std::size_t n = l.s.chars.size();
    l.s.adv.assign(n, 0.0f);
    l.s.font_glyphs.assign(n, std::nullopt);
    for (std::size_t i = 0; i < n; ++i) {
        const Char& c = l.s.chars[i];
        const LayoutSection& sec = l.job.sections[c.section];
        l.s.font_glyphs[i] = glyph_info(l, c.cp, c.section);
        if (const std::optional<FontGlyph>& g = l.s.font_glyphs[i]) {
            l.s.adv[i] = g->advance * l.s.sfonts[c.section].scale;
            if (l.s.adv[i] > 0.0f) l.s.adv[i] += sec.format.letter_spacing;
        }
        if (i == 0 || l.s.chars[i - 1].section != c.section) l.s.adv[i] += sec.leading_space;
    }
}

// Splits the text into rows: at line breaks, and at the last space (or anywhere, when the job
// says so) before a character that would pass the wrap width; stops at the row limit.
void break_rows(Layout& l) {
    const std::vector<Char>& chars = l.s.chars;
    const std::vector<float>& adv = l.s.adv;
    const std::size_t n = chars.size();
    const std::size_t max_rows = l.job.wrap.max_rows == 0 ? 1 : l.job.wrap.max_rows;
    std::vector<RowSpan>& spans = l.s.spans;
    spans.clear();
    l.cut = false;
    l.cut_at = n;
    std::size_t p = 0;
    while (true) {
        std::size_t para_end = p;
        while (para_end < n && chars[para_end].cp != '\n') ++para_end;
        std::size_t row_start = p;
        float x = 0.0f;
        std::size_t last_break = 0;
        for (std::size_t i = p; i < para_end && !l.cut; ++i) {
            if (i > row_start && l.galley.is_boundary[i] && x + adv[i] > l.max_w && !is_space(chars[i].cp)) {
                std::size_t k = (!l.job.wrap.break_anywhere && last_break > row_start) ? last_break : i;
                spans.push_back({row_start, k, false});
                if (spans.size() == max_rows) {
                    l.cut = true;
                    l.cut_at = k;
                    break;
                }
                row_start = k;
                x = 0.0f;
                for (std::size_t j = k; j < i; ++j) x += adv[j];
                last_break = 0;
            }
            x += adv[i];
            if (is_space(chars[i].cp) && i + 1 <= para_end && l.galley.is_boundary[i + 1]) last_break = i + 1;
        }
        if (l.cut) return;
        const bool has_nl = para_end < n;
        const std::size_t end = has_nl ? para_end + 1 : n;
        if (has_nl && spans.size() + 1 == max_rows && para_end + 1 == n) {
            // Only an empty row would follow: keep the break on this row instead.
            spans.push_back({row_start, n, false});
            return;
        }
        if (has_nl && spans.size() + 1 == max_rows) {
            // The row limit falls on a line break: what follows is cut.
            spans.push_back({row_start, para_end, false});
            l.cut = true;
            l.cut_at = (para_end > 0 && chars[para_end - 1].cp == '\r') ? para_end - 1 : para_end;
            if (l.cut_at < spans.back().end) spans.back().end = l.cut_at;
            return;
        }
        spans.push_back({row_start, end, has_nl});
        if (!has_nl) return;
        p = end;
    }
}

// The tallest ascent, descent and line height of the sections on a row.
struct RowMetrics {
    float ascent = 0.0f, descent = 0.0f, height = 0.0f, baseline = 0.0f;
};

RowMetrics row_metrics(const Layout& l, const RowSpan& span) {
    RowMetrics m;
    const auto take = [&](std::uint32_t section) {
        const SectionFont& sf = l.s.sfonts[section];
        m.ascent = std::max(m.ascent, sf.ascent);
        m.descent = std::max(m.descent, sf.descent);
        m.height = std::max(m.height, sf.line_height);
    };
    const std::vector<Char>& chars = l.s.chars;
    const std::size_t n = chars.size();
    if (span.begin < span.end) {
        for (std::size_t i = span.begin; i < span.end; ++i) take(chars[i].section);
    } else {
        const std::size_t at = std::min(span.begin, n);
        take(at < n ? chars[at].section : (n ? chars[n - 1].section : 0));
    }
    m.height = std::max(m.height, m.ascent + m.descent);
    m.baseline = m.ascent + (m.height - m.ascent - m.descent) * 0.5f;
    return m;
}

// A glyph's quad and texture place, at x on a row with this baseline.
void set_shape(Glyph& g, const FontGlyph& fg, float scale) {
    g.quad_min = ImVec2(g.x + fg.quad_min.x * scale, g.baseline + fg.quad_min.y * scale);
    g.quad_max = ImVec2(g.x + fg.quad_max.x * scale, g.baseline + fg.quad_max.y * scale);
    g.uv_min = fg.uv_min;
    g.uv_max = fg.uv_max;
    g.visible = fg.visible;
    g.coloured = fg.coloured;
}

// The row's glyphs, left to right; returns the row's width.
float place_row(Layout& l, const RowSpan& span, float baseline) {
    Galley& galley = l.galley;
    float x = 0.0f;
    for (std::size_t i = span.begin; i < span.end; ++i) {
        const Char& c = l.s.chars[i];
        const LayoutSection& sec = l.job.sections[c.section];
        Glyph g;
        g.codepoint = c.cp;
        g.char_index = CharIdx(i);
        g.section = c.section;
        g.baseline = baseline;
        g.slanted = sec.format.slanted;
        const bool starts_section = i == 0 || l.s.chars[i - 1].section != c.section;
        const float lead = starts_section ? sec.leading_space : 0.0f;
        g.x = x + lead;
        g.advance = l.s.adv[i] - lead;
        if (const std::optional<FontGlyph>& fg = l.s.font_glyphs[i]; fg && fg->visible)
            set_shape(g, *fg, l.s.sfonts[c.section].scale);
        galley.char_glyph[i] = static_cast<std::uint32_t>(galley.glyphs.size());
        galley.glyphs.push_back(g);
        x += l.s.adv[i];
    }
    return x;
}

// Cuts the last row's glyphs back until the overflow character fits, then adds it; returns the
// row's new width.
float elide_row(Layout& l, GalleyRow& row, const RowSpan& span) {
    Galley& galley = l.galley;
    const std::vector<Char>& chars = l.s.chars;
    const std::size_t n = chars.size();
    const std::string_view ell = *l.job.wrap.overflow_character;
    const std::uint32_t section = n ? chars[std::min(l.cut_at, n) - (l.cut_at > 0 ? 1 : 0)].section : 0;
    char32_t ell_cp = 0;
    if (!ell.empty()) {
        std::size_t at = 0;
        ell_cp = next_utf8(ell, at);
    }
    const std::optional<FontGlyph> eg = ell_cp ? glyph_info(l, ell_cp, section) : std::nullopt;
    const float ell_adv = eg ? eg->advance * l.s.sfonts[section].scale : 0.0f;
    std::size_t keep = galley.glyphs.size();
    while (keep > row.glyph_begin) {
        const Glyph& last = galley.glyphs[keep - 1];
        const bool fits = last.x + last.advance + ell_adv <= l.max_w;
        const bool breaks_cluster = !galley.is_boundary[last.char_index.value + 1];
        if (fits && !is_space(last.codepoint) && !breaks_cluster) break;
        --keep;
    }
    for (std::size_t gi = keep; gi < galley.glyphs.size(); ++gi)
        galley.char_glyph[galley.glyphs[gi].char_index.value] = Galley::no_glyph;
    galley.glyphs.resize(keep);
    const std::size_t first_cut = keep > row.glyph_begin ? galley.glyphs[keep - 1].char_index.value + 1 : span.begin;
    row.char_end = CharIdx(first_cut);
    float ex = keep > row.glyph_begin ? galley.glyphs[keep - 1].x + galley.glyphs[keep - 1].advance : 0.0f;
    if (eg) {
        Glyph g;
        g.codepoint = ell_cp;
        g.char_index = CharIdx(first_cut);
        g.section = section;
        g.baseline = row.baseline;
        g.x = ex;
        g.advance = ell_adv;
        set_shape(g, *eg, l.s.sfonts[section].scale);
        galley.glyphs.push_back(g);
        ex += ell_adv;
    }
    return ex;
}

// Places every row's glyphs, one row under the other; returns the widest row's width.
float place_rows(Layout& l) {
    Galley& galley = l.galley;
    const std::vector<RowSpan>& spans = l.s.spans;
    galley.glyphs.reserve(l.s.chars.size() + 1);
    galley.rows.reserve(spans.size());
    float y = 0.0f;
    float widest = 0.0f;
    for (std::size_t r = 0; r < spans.size(); ++r) {
        const RowSpan& span = spans[r];
        GalleyRow row;
        row.char_begin = CharIdx(span.begin);
        row.char_end = CharIdx(span.end);
        row.ends_with_newline = span.newline;
        row.glyph_begin = static_cast<std::uint32_t>(galley.glyphs.size());
        const RowMetrics m = row_metrics(l, span);
        row.baseline = m.baseline;
        float row_width = place_row(l, span, m.baseline);
        // Line-break characters sit at the row's end.
        for (std::uint32_t gi = row.glyph_begin; gi < galley.glyphs.size(); ++gi) {
            Glyph& g = galley.glyphs[gi];
            if (g.codepoint == '\n' || g.codepoint == '\r') g.x = row_width;
        }
        if (l.cut && r + 1 == spans.size() && l.job.wrap.overflow_character) row_width = elide_row(l, row, span);
        row.glyph_end = static_cast<std::uint32_t>(galley.glyphs.size());
        row.rect = ImRect(0.0f, y, row_width, y + m.height);
        widest = std::max(widest, row_width);
        y += m.height;
        galley.rows.push_back(row);
    }
    return widest;
}

// Shifts rows for centred or right alignment and sets the galley's rectangle.
void align_rows(Layout& l, float widest) {
    Galley& galley = l.galley;
    const float bottom = galley.rows.empty() ? 0.0f : galley.rows.back().rect.Max.y;
    if (l.job.halign != TextAlign::Left) {
        const float avail = std::isfinite(l.max_w) ? std::max(l.max_w, widest) : widest;
        for (GalleyRow& row : galley.rows) {
            float shift = avail - row.rect.GetWidth();
            if (l.job.halign == TextAlign::Center) shift *= 0.5f;
            row.rect.Min.x += shift;
            row.rect.Max.x += shift;
        }
    }
    float left = 0.0f;
    for (const GalleyRow& row : galley.rows) left = std::min(left, row.rect.Min.x);
    galley.rect = ImRect(left, 0.0f, left + widest, bottom);
    if (l.job.halign != TextAlign::Left && !galley.rows.empty()) {
        float min_x = galley.rows[0].rect.Min.x, max_x = galley.rows[0].rect.Max.x;
        for (const GalleyRow& row : galley.rows) min_x = std::min(min_x, row.rect.Min.x), max_x = std::max(max_x, row.rect.Max.x);
        galley.rect = ImRect(min_x, 0.0f, max_x, bottom);
    }
}

}  // namespace

GalleyPtr layout(FontRegistry& fonts, LayoutJob job_in) {
    auto galley = std::make_shared<Galley>();
    auto job = std::make_shared<LayoutJob>(std::move(job_in));
    if (job->sections.empty()) job->sections.push_back(LayoutSection{0, job->text.size(), 0.0f, TextFormat{}});
    galley->job = job;
    galley->font_generation = fonts.generation();

    thread_local Scratch scratch;
    struct Trim {
        Scratch& s;
        ~Trim() { trim(s); }
    } trim_after{scratch};

    Layout l{fonts, *job, *galley, scratch};
    l.max_w = job->wrap.max_width;
    if (std::isnan(l.max_w) || l.max_w < 0.0f) l.max_w = 0.0f;
    resolve_section_fonts(l);
    decode_chars(l);
    measure_chars(l);
    break_rows(l);
    galley->elided = l.cut;
    align_rows(l, place_rows(l));
    return galley;
}

std::size_t Galley::row_of(CharIdx c) const {
    if (rows.empty()) return 0;
    auto it = std::upper_bound(rows.begin(), rows.end(), c,
                               [](CharIdx v, const GalleyRow& row) { return v < row.char_end; });
    if (it == rows.end()) return rows.size() - 1;
    return static_cast<std::size_t>(it - rows.begin());
}

ImRect Galley::pos_from_char(CharIdx c) const {
    if (rows.empty()) return ImRect(0, 0, 0, 0);
    std::size_t r = row_of(c);
    const GalleyRow& row = rows[r];
    float x = row.rect.GetWidth();
    if (c.value < char_count && char_glyph[c.value] != no_glyph && c < row.char_end) {
        x = glyphs[char_glyph[c.value]].x;
    } else if (c == row.char_end && row.glyph_end > row.glyph_begin) {
        // End of an elided row: before the overflow character.
        const Glyph& last = glyphs[row.glyph_end - 1];
        if (last.char_index == c) x = last.x;
    }
    float left = row.rect.Min.x + x;
    return ImRect(left, row.rect.Min.y, left, row.rect.Max.y);
}

CharIdx Galley::char_at(ImVec2 pos) const {
    if (rows.empty()) return CharIdx(0);
    auto it = std::upper_bound(rows.begin(), rows.end(), pos.y,
                               [](float y, const GalleyRow& row) { return y < row.rect.Max.y; });
    std::size_t r = it == rows.end() ? rows.size() - 1 : static_cast<std::size_t>(it - rows.begin());
    const GalleyRow& row = rows[r];
    bool last = r + 1 == rows.size();
    // Caret candidates of this row, left to right.
    std::size_t end = row.char_end.value;
    if (row.ends_with_newline) {
        end -= 1;
        if (end > row.char_begin.value && char_glyph[end - 1] != no_glyph &&
            glyphs[char_glyph[end - 1]].codepoint == '\r') {
            end -= 1;
        }
    } else if (!last) {
        end -= 1;  // the row's end belongs to the next row
    }
    std::size_t best = row.char_begin.value;
    float best_dist = INFINITY;
    for (std::size_t c = row.char_begin.value; c <= end && c <= char_count; ++c) {
        if (!is_boundary[c]) continue;
        float x = pos_from_char(CharIdx(c)).Min.x;
        float d = std::fabs(pos.x - x);
        if (d < best_dist) best_dist = d, best = c;
        else if (x > pos.x) break;
    }
    return CharIdx(best);
}

std::optional<std::size_t> Galley::glyph_of_char(CharIdx c) const {
    if (c.value >= char_count || char_glyph[c.value] == no_glyph) return std::nullopt;
    return char_glyph[c.value];
}

}  // namespace tavrik
