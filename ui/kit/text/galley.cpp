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
    ImFont* font = nullptr;
    float scale = 1.0f;  // font units (pixels of the built font) to points
    float ascent = 0.0f;
    float descent = 0.0f;
    float line_height = 0.0f;
    bool exact = true;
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
    std::vector<const ImFontGlyph*> font_glyphs;
    std::vector<RowSpan> spans;
};

// Buffers grown past this many characters (about 50 MB of them) are given back afterwards
// rather than kept for good.
constexpr std::size_t kKeptScratchChars = std::size_t{1} << 21;

void trim(Scratch& s) {
    if (s.chars.capacity() <= kKeptScratchChars) return;
    s = Scratch{};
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

    const float ppp = job->pixels_per_point > 0.0f ? job->pixels_per_point : 1.0f;
    std::vector<SectionFont>& sfonts = scratch.sfonts;
    sfonts.clear();
    sfonts.reserve(job->sections.size());
    for (const LayoutSection& sec : job->sections) {
        const TextFormat& f = sec.format;
        ResolvedFont r = fonts.resolve(f.family, f.weight, f.size * ppp, f.opsz);
        SectionFont sf;
        sf.font = r.font;
        sf.exact = r.exact;
        if (r.font) {
            sf.scale = r.scale / ppp;
            sf.ascent = r.font->Ascent * sf.scale;
            sf.descent = -r.font->Descent * sf.scale;
            sf.line_height = r.font->FontSize * sf.scale;
        } else {
            sf.ascent = f.size * 0.8f;
            sf.descent = f.size * 0.2f;
            sf.line_height = f.size;
        }
        if (f.line_height) sf.line_height = *f.line_height;
        galley->exact_fonts = galley->exact_fonts && sf.exact;
        sfonts.push_back(sf);
    }

    std::vector<Char>& chars = scratch.chars;
    decode(job->text, job->sections, chars);
    const std::size_t n = chars.size();
    galley->char_count = n;
    {
        std::u32string& cps = scratch.cps;
        cps.resize(n);
        for (std::size_t i = 0; i < n; ++i) cps[i] = chars[i].cp;
        galley->is_boundary = grapheme_starts(cps);
    }
    galley->char_glyph.assign(n, Galley::no_glyph);

    auto glyph_info = [&](char32_t cp, std::uint32_t section) -> const ImFontGlyph* {
        ImFont* font = sfonts[section].font;
        if (!font || cp == '\n' || cp == '\r') return nullptr;
        if (cp > 0xFFFF) return font->FindGlyph(static_cast<ImWchar>(0xFFFD));
        const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
        if (!g) {
            if (!fonts.glyph_unavailable(cp)) {
                fonts.want_glyph(cp);
                galley->exact_fonts = false;
            }
            g = font->FindGlyph(static_cast<ImWchar>(cp));
        }
        return g;
    };

    // Advances in points, with the section's leading space at its first character.
    std::vector<float>& adv = scratch.adv;
    adv.assign(n, 0.0f);
    std::vector<const ImFontGlyph*>& font_glyphs = scratch.font_glyphs;
    font_glyphs.assign(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const Char& c = chars[i];
        const LayoutSection& sec = job->sections[c.section];
        font_glyphs[i] = glyph_info(c.cp, c.section);
        if (const ImFontGlyph* g = font_glyphs[i]) {
            adv[i] = g->AdvanceX * sfonts[c.section].scale;
            if (adv[i] > 0.0f) adv[i] += sec.format.letter_spacing;
        }
        if (i == 0 || chars[i - 1].section != c.section) adv[i] += sec.leading_space;
    }

    float max_w = job->wrap.max_width;
    if (std::isnan(max_w) || max_w < 0.0f) max_w = 0.0f;
    const std::size_t max_rows = job->wrap.max_rows == 0 ? 1 : job->wrap.max_rows;

    std::vector<RowSpan>& spans = scratch.spans;
    spans.clear();
    bool cut = false;
    std::size_t cut_at = n;
    {
        std::size_t p = 0;
        while (true) {
            std::size_t para_end = p;
            while (para_end < n && chars[para_end].cp != '\n') ++para_end;
            std::size_t row_start = p;
            float x = 0.0f;
            std::size_t last_break = 0;
            for (std::size_t i = p; i < para_end && !cut; ++i) {
                if (i > row_start && galley->is_boundary[i] && x + adv[i] > max_w && !is_space(chars[i].cp)) {
                    std::size_t k = (!job->wrap.break_anywhere && last_break > row_start) ? last_break : i;
                    if (spans.size() + 1 == max_rows) {
                        spans.push_back({row_start, k, false});
                        cut = true;
                        cut_at = k;
                        break;
                    }
                    spans.push_back({row_start, k, false});
                    row_start = k;
                    x = 0.0f;
                    for (std::size_t j = k; j < i; ++j) x += adv[j];
                    last_break = 0;
                }
                x += adv[i];
                if (is_space(chars[i].cp) && i + 1 <= para_end && galley->is_boundary[i + 1]) last_break = i + 1;
            }
            if (cut) break;
            bool has_nl = para_end < n;
            std::size_t end = has_nl ? para_end + 1 : n;
            if (has_nl && spans.size() + 1 == max_rows && para_end + 1 == n) {
                // Only an empty row would follow: keep the break on this row instead.
                spans.push_back({row_start, n, false});
                break;
            }
            if (has_nl && spans.size() + 1 == max_rows) {
                // The row limit falls on a line break: what follows is cut.
                spans.push_back({row_start, para_end, false});
                cut = true;
                cut_at = (para_end > 0 && chars[para_end - 1].cp == '\r') ? para_end - 1 : para_end;
                if (cut_at < spans.back().end) spans.back().end = cut_at;
                break;
            }
            spans.push_back({row_start, end, has_nl});
            if (!has_nl) break;
            p = end;
        }
    }
    galley->elided = cut;

    // Place glyphs row by row.
    galley->glyphs.reserve(n + 1);
    galley->rows.reserve(spans.size());
    float y = 0.0f;
    float widest = 0.0f;
    for (std::size_t r = 0; r < spans.size(); ++r) {
        const RowSpan& span = spans[r];
        GalleyRow row;
        row.char_begin = CharIdx(span.begin);
        row.char_end = CharIdx(span.end);
        row.ends_with_newline = span.newline;
        row.glyph_begin = static_cast<std::uint32_t>(galley->glyphs.size());

        float ascent = 0.0f, descent = 0.0f, height = 0.0f;
        auto take_metrics = [&](std::uint32_t section) {
            const SectionFont& sf = sfonts[section];
            ascent = std::max(ascent, sf.ascent);
            descent = std::max(descent, sf.descent);
            height = std::max(height, sf.line_height);
        };
        if (span.begin < span.end) {
            for (std::size_t i = span.begin; i < span.end; ++i) take_metrics(chars[i].section);
        } else {
            std::size_t at = std::min(span.begin, n);
            take_metrics(at < n ? chars[at].section : (n ? chars[n - 1].section : 0));
        }
        height = std::max(height, ascent + descent);
        float baseline = ascent + (height - ascent - descent) * 0.5f;

        float x = 0.0f;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const Char& c = chars[i];
            Glyph g;
            g.codepoint = c.cp;
            g.char_index = CharIdx(i);
            g.section = c.section;
            g.baseline = baseline;
            g.slanted = job->sections[c.section].format.slanted;
            bool starts_section = i == 0 || chars[i - 1].section != c.section;
            float lead = starts_section ? job->sections[c.section].leading_space : 0.0f;
            g.x = x + lead;
            g.advance = adv[i] - lead;
            if (const ImFontGlyph* fg = font_glyphs[i]; fg && fg->Visible) {
                const SectionFont& sf = sfonts[c.section];
                float top = baseline - sf.ascent;
                g.quad_min = ImVec2(g.x + fg->X0 * sf.scale, top + fg->Y0 * sf.scale);
                g.quad_max = ImVec2(g.x + fg->X1 * sf.scale, top + fg->Y1 * sf.scale);
                g.uv_min = ImVec2(fg->U0, fg->V0);
                g.uv_max = ImVec2(fg->U1, fg->V1);
                g.visible = true;
            }
            galley->char_glyph[i] = static_cast<std::uint32_t>(galley->glyphs.size());
            galley->glyphs.push_back(g);
            x += adv[i];
        }
        // Line-break characters sit at the row's end.
        float row_width = x;
        for (std::uint32_t gi = row.glyph_begin; gi < galley->glyphs.size(); ++gi) {
            Glyph& g = galley->glyphs[gi];
            if (g.codepoint == '\n' || g.codepoint == '\r') g.x = row_width;
        }

        if (cut && r + 1 == spans.size() && job->wrap.overflow_character) {
            // Make room for the overflow character, then add it.
            std::string_view ell = *job->wrap.overflow_character;
            std::uint32_t section = n ? chars[std::min(cut_at, n) - (cut_at > 0 ? 1 : 0)].section : 0;
            char32_t ell_cp = 0;
            if (!ell.empty()) {
                std::size_t at = 0;
                ell_cp = next_utf8(ell, at);
            }
            const ImFontGlyph* eg = ell_cp ? glyph_info(ell_cp, section) : nullptr;
            float ell_adv = eg ? eg->AdvanceX * sfonts[section].scale : 0.0f;
            std::size_t keep = galley->glyphs.size();
            while (keep > row.glyph_begin) {
                const Glyph& last = galley->glyphs[keep - 1];
                bool fits = last.x + last.advance + ell_adv <= max_w;
                bool breaks_cluster = !galley->is_boundary[last.char_index.value + 1];
                if (fits && !is_space(last.codepoint) && !breaks_cluster) break;
                --keep;
            }
            for (std::size_t gi = keep; gi < galley->glyphs.size(); ++gi) {
                galley->char_glyph[galley->glyphs[gi].char_index.value] = Galley::no_glyph;
            }
            galley->glyphs.resize(keep);
            std::size_t first_cut = keep > row.glyph_begin ? galley->glyphs[keep - 1].char_index.value + 1 : span.begin;
            row.char_end = CharIdx(first_cut);
            float ex = keep > row.glyph_begin ? galley->glyphs[keep - 1].x + galley->glyphs[keep - 1].advance : 0.0f;
            if (eg) {
                Glyph g;
                g.codepoint = ell_cp;
                g.char_index = CharIdx(first_cut);
                g.section = section;
                g.baseline = baseline;
                g.x = ex;
                g.advance = ell_adv;
                const SectionFont& sf = sfonts[section];
                float top = baseline - sf.ascent;
                g.quad_min = ImVec2(ex + eg->X0 * sf.scale, top + eg->Y0 * sf.scale);
                g.quad_max = ImVec2(ex + eg->X1 * sf.scale, top + eg->Y1 * sf.scale);
                g.uv_min = ImVec2(eg->U0, eg->V0);
                g.uv_max = ImVec2(eg->U1, eg->V1);
                g.visible = eg->Visible;
                galley->glyphs.push_back(g);
                ex += ell_adv;
            }
            row_width = ex;
        }

        row.glyph_end = static_cast<std::uint32_t>(galley->glyphs.size());
        row.rect = ImRect(0.0f, y, row_width, y + height);
        row.baseline = baseline;
        widest = std::max(widest, row_width);
        y += height;
        galley->rows.push_back(row);
    }

    if (job->halign != TextAlign::Left) {
        float avail = std::isfinite(max_w) ? std::max(max_w, widest) : widest;
        for (GalleyRow& row : galley->rows) {
            float shift = avail - row.rect.GetWidth();
            if (job->halign == TextAlign::Center) shift *= 0.5f;
            row.rect.Min.x += shift;
            row.rect.Max.x += shift;
        }
    }
    float left = 0.0f;
    for (const GalleyRow& row : galley->rows) left = std::min(left, row.rect.Min.x);
    galley->rect = ImRect(left, 0.0f, left + widest, y);
    if (job->halign != TextAlign::Left && !galley->rows.empty()) {
        float min_x = galley->rows[0].rect.Min.x, max_x = galley->rows[0].rect.Max.x;
        for (const GalleyRow& row : galley->rows) min_x = std::min(min_x, row.rect.Min.x), max_x = std::max(max_x, row.rect.Max.x);
        galley->rect = ImRect(min_x, 0.0f, max_x, y);
    }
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
