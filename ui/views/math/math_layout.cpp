#include "ui/views/math/math_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "shared/utf8.h"

namespace tavrik::math {
namespace {

// TeX's four styles (display, text, script, script-script) and the cramped flag.
struct Style {
    int level = 1;
    bool cramped = false;
};

Style script_of(Style s) { return {s.level <= 1 ? 2 : 3, s.cramped}; }
Style sub_of(Style s) { return {s.level <= 1 ? 2 : 3, true}; }
Style numerator_of(Style s) { return {std::min(s.level + 1, 3), s.cramped}; }
Style denominator_of(Style s) { return {std::min(s.level + 1, 3), true}; }

// What a node lays out to: its box and what it draws, relative to its origin on the baseline.
struct Box {
    double width = 0.0, height = 0.0, depth = 0.0;
    double italic = 0.0;
    double accent_x = 0.0;
    bool single_glyph = false;
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedRule> rules;

    void place(const Box& b, double dx, double dy) {
        for (PlacedGlyph g : b.glyphs) {
            g.x += dx;
            g.y += dy;
            glyphs.push_back(g);
        }
        for (PlacedRule r : b.rules) {
            r.x += dx;
            r.y += dy;
            rules.push_back(r);
        }
    }
    // Moves everything down by dy (up when negative) and updates the box.
    void shift_down(double dy) {
        for (PlacedGlyph& g : glyphs) g.y += dy;
        for (PlacedRule& r : rules) r.y += dy;
        height -= dy;
        depth += dy;
    }
};

// The mu spacing between two classes (Ord Op Bin Rel Open Close Punct Inner); negative: only
// in display and text styles.
constexpr int kSpacing[8][8] = {
    {0, 1, -2, -3, 0, 0, 0, -1},   {1, 1, 0, -3, 0, 0, 0, -1},   {-2, -2, 0, 0, -2, 0, 0, -2},
    {-3, -3, 0, 0, -3, 0, 0, -3},  {0, 0, 0, 0, 0, 0, 0, 0},     {0, 1, -2, -3, 0, 0, 0, -1},
    {-1, -1, 0, -1, -1, -1, -1, -1}, {-1, 1, -2, -3, -1, 0, -1, -1},
};

class Layouter {
public:
    explicit Layouter(const MathFont& font) : font_(font), c_(font.constants()) {}

    double scale(Style s) const { return s.level <= 1 ? 1.0 : s.level == 2 ? c_.script_scale : c_.script_script_scale; }

    Box list(const MathList& nodes, Style s) {
        struct Atom {
            Box box;
            AtomClass cls;
            bool space;
        };
        std::vector<Atom> atoms;
        atoms.reserve(nodes.size());
        for (const MathNode& n : nodes) atoms.push_back({node(n, s), n.cls, n.kind == NodeKind::Space});
        // A binary operator with nothing to combine on one side counts as ordinary.
        Atom* prev = nullptr;
        for (Atom& a : atoms) {
            if (a.space) continue;
            if (a.cls == AtomClass::Bin) {
                if (!prev || prev->cls == AtomClass::Bin || prev->cls == AtomClass::Op || prev->cls == AtomClass::Rel ||
                    prev->cls == AtomClass::Open || prev->cls == AtomClass::Punct)
                    a.cls = AtomClass::Ord;
            }
            if (prev && prev->cls == AtomClass::Bin &&
                (a.cls == AtomClass::Rel || a.cls == AtomClass::Close || a.cls == AtomClass::Punct))
                prev->cls = AtomClass::Ord;
            prev = &a;
        }
        if (prev && prev->cls == AtomClass::Bin) prev->cls = AtomClass::Ord;

        Box out;
        const double mu = scale(s) / 18.0;
        std::optional<AtomClass> last;
        for (const Atom& a : atoms) {
            if (!a.space && last) {
                const int k = kSpacing[static_cast<int>(*last)][static_cast<int>(a.cls)];
                if (k > 0 || (k < 0 && s.level <= 1)) out.width += (std::abs(k) + 2) * mu;
            }
            out.place(a.box, out.width, 0.0);
            out.width += a.box.width;
            out.height = std::max(out.height, a.box.height);
            out.depth = std::max(out.depth, a.box.depth);
            if (!a.space) last = a.cls;
        }
        if (atoms.size() == 1 && !atoms[0].space) {
            out.italic = atoms[0].box.italic;
            out.accent_x = atoms[0].box.accent_x;
            out.single_glyph = atoms[0].box.single_glyph;
        } else {
            out.accent_x = out.width / 2;
        }
        return out;
    }

private:
    Box glyph_box(GlyphId g, double k) const {
        const GlyphBox m = font_.box(g);
        Box b;
        b.width = m.advance * k;
        b.height = std::max(m.top * k, 0.0);
        b.depth = std::max(-m.bottom * k, 0.0);
        b.italic = font_.italic_correction(g) * k;
        b.accent_x = font_.top_accent(g) * k;
        b.single_glyph = true;
        b.glyphs.push_back({g, 0.0, 0.0, k});
        return b;
    }

    Box char_box(char32_t ch, double k) const { return glyph_box(font_.glyph(ch), k); }

    Box word(std::string_view text, double k) const {
        Box b;
        std::size_t i = 0;
        while (i < text.size()) {
            const char32_t c = next_utf8(text, i);
            if (c == ' ') {
                const GlyphId space = font_.glyph(' ');
                b.width += (space ? font_.box(space).advance : 0.25) * k;
                continue;
            }
            const Box g = char_box(c, k);
            b.place(g, b.width, 0.0);
            b.width += g.width;
            b.height = std::max(b.height, g.height);
            b.depth = std::max(b.depth, g.depth);
        }
        b.accent_x = b.width / 2;
        return b;
    }

    // A glyph at least `size` long (vertically or horizontally): the first size variant that
    // reaches it, else an assembly of parts, else the biggest variant.
    Box stretched(char32_t ch, double size, bool vertical, double k) const {
        const GlyphId base = font_.glyph(ch);
        const std::vector<GlyphVariant> variants = font_.variants(base, vertical);
        for (const GlyphVariant& v : variants)
            if (v.advance * k >= size) return glyph_box(v.glyph, k);
        if (vertical) {
            const std::vector<AssemblyPart> parts = font_.assembly(base, true);
            if (!parts.empty()) return assembly(parts, size, k);
        }
        return glyph_box(variants.empty() ? base : variants.back().glyph, k);
    }

    // Parts stacked bottom to top, extenders repeated until the assembly reaches `size`; the
    // overlaps share out what is left over. The box sits on the baseline (no depth).
    Box assembly(const std::vector<AssemblyPart>& parts, double size, double k) const {
        const double min_overlap = font_.min_connector_overlap(true) * k;
        std::vector<const AssemblyPart*> seq;
        for (int repeats = 0; repeats <= 200; ++repeats) {
            seq.clear();
            for (const AssemblyPart& p : parts) {
                const int times = p.extender ? repeats : 1;
                for (int t = 0; t < times; ++t) seq.push_back(&p);
            }
            double sum = 0.0;
            for (const AssemblyPart* p : seq) sum += p->full_advance * k;
            const double longest = sum - min_overlap * static_cast<double>(seq.size() > 0 ? seq.size() - 1 : 0);
            if (longest >= size) break;
        }
        double sum = 0.0;
        for (const AssemblyPart* p : seq) sum += p->full_advance * k;
        double overlap = min_overlap;
        if (seq.size() > 1) {
            double most = 1e9;
            for (std::size_t i = 1; i < seq.size(); ++i)
                most = std::min(most, std::min(seq[i - 1]->end_connector, seq[i]->start_connector) * k);
            overlap = std::clamp((sum - size) / static_cast<double>(seq.size() - 1), min_overlap,
                                 std::max(most, min_overlap));
        }
        Box b;
        double pos = 0.0;
        for (const AssemblyPart* p : seq) {
            const GlyphBox m = font_.box(p->glyph);
            b.glyphs.push_back({p->glyph, 0.0, -(pos - m.bottom * k), k});
            b.width = std::max(b.width, m.advance * k);
            pos += p->full_advance * k - overlap;
        }
        b.height = pos + overlap;
        b.depth = 0.0;
        return b;
    }

    // A delimiter covering `height` above and `depth` below the baseline, centred on the axis.
    Box delimiter(char32_t ch, double height, double depth, double k) const {
        if (ch == 0) {
            Box empty;
            empty.width = 0.12 * k;
            return empty;
        }
        const double axis = c_.axis_height * k;
        const double reach = std::max(height - axis, depth + axis);
        const double size = std::max(2 * reach * 0.901, 2 * reach - 0.5 * k);
        Box d = stretched(ch, size, true, k);
        d.shift_down((d.height - d.depth) / 2 - axis);
        d.single_glyph = false;
        return d;
    }

    Box big_operator(const MathNode& n, Style s) const {
        const double k = scale(s);
        const GlyphId base = font_.glyph(n.ch);
        GlyphId g = base;
        if (s.level == 0) {
            for (const GlyphVariant& v : font_.variants(base, true)) {
                g = v.glyph;
                if (v.advance >= c_.display_operator_min_height) break;
            }
        }
        Box b = glyph_box(g, k);
        const GlyphBox m = font_.box(g);
        b.height = m.top * k;
        b.depth = -m.bottom * k;
        b.shift_down((b.height - b.depth) / 2 - c_.axis_height * k);
        b.single_glyph = false;
        return b;
    }

    Box fraction(const MathNode& n, Style s) {
        const double k = scale(s);
        const bool display = s.level == 0;
        const Box num = list(n.body, numerator_of(s));
        const Box den = list(n.lower, denominator_of(s));
        const double t = c_.fraction_rule_thickness * k;
        const double axis = c_.axis_height * k;
        const double up = std::max((display ? c_.fraction_numerator_display_shift_up : c_.fraction_numerator_shift_up) * k,
                                   axis + t / 2 + (display ? c_.fraction_numerator_display_gap_min : c_.fraction_numerator_gap_min) * k + num.depth);
        const double down =
            std::max((display ? c_.fraction_denominator_display_shift_down : c_.fraction_denominator_shift_down) * k,
                     den.height + (display ? c_.fraction_denominator_display_gap_min : c_.fraction_denominator_gap_min) * k - axis + t / 2);
        const double pad = 0.12 * k;
        const double w = std::max(num.width, den.width);
        Box b;
        b.place(num, pad + (w - num.width) / 2, -up);
        b.place(den, pad + (w - den.width) / 2, down);
        b.rules.push_back({pad, -(axis + t / 2), w, t});
        b.width = w + 2 * pad;
        b.height = std::max(up + num.height, axis + t / 2);
        b.depth = std::max(down + den.depth, 0.0);
        b.accent_x = b.width / 2;
        return b;
    }

    Box root(const MathNode& n, Style s) {
        const double k = scale(s);
        const Box body = list(n.body, {s.level, true});
        const double t = c_.radical_rule_thickness * k;
        double gap = (s.level == 0 ? c_.radical_display_vertical_gap : c_.radical_vertical_gap) * k;
        const double need = body.height + body.depth + gap + t;
        Box sign = stretched(0x221A, need, true, k);
        const double total = sign.height + sign.depth;
        if (total > need) gap += (total - need) / 2;
        const double top = body.height + gap + t;  // of the rule, above the baseline
        sign.shift_down(sign.height - top);

        Box b;
        double x = 0.0;
        if (!n.lower.empty()) {
            const Box index = list(n.lower, {3, true});
            const double bottom = top - total;
            const double raise = c_.radical_degree_bottom_raise * total;
            const double before = c_.radical_kern_before_degree * k;
            b.place(index, before, -(bottom + raise));
            b.height = std::max(b.height, bottom + raise + index.height);
            x = std::max(before + index.width + c_.radical_kern_after_degree * k, 0.0);
        }
        b.place(sign, x, 0.0);
        b.place(body, x + sign.width, 0.0);
        b.rules.push_back({x + sign.width, -top, body.width, t});
        b.width = x + sign.width + body.width;
        b.height = std::max(b.height, top + c_.radical_extra_ascender * k);
        b.depth = std::max(body.depth, sign.depth);
        b.accent_x = b.width / 2;
        return b;
    }

    Box delimited(const MathNode& n, Style s) {
        const double k = scale(s);
        const Box body = list(n.body, s);
        const Box left = delimiter(n.left, body.height, body.depth, k);
        const Box right = delimiter(n.right, body.height, body.depth, k);
        Box b;
        b.place(left, 0.0, 0.0);
        b.place(body, left.width, 0.0);
        b.place(right, left.width + body.width, 0.0);
        b.width = left.width + body.width + right.width;
        b.height = std::max({left.height, body.height, right.height});
        b.depth = std::max({left.depth, body.depth, right.depth});
        b.accent_x = b.width / 2;
        return b;
    }

    Box accent(const MathNode& n, Style s) {
        const double k = scale(s);
        const Box body = list(n.body, {s.level, true});
        // \hat and \tilde keep their size over wide bases, as in TeX (\widehat is not in the subset).
        const GlyphId g = font_.glyph(n.ch);
        Box mark = glyph_box(g, k);
        const GlyphBox m = font_.box(g);
        const double lift = std::max(body.height - c_.accent_base_height * k, 0.0);
        const double anchor = body.single_glyph ? body.accent_x : body.width / 2;
        Box b;
        b.place(body, 0.0, 0.0);
        b.place(mark, anchor - mark.accent_x, -lift);
        b.width = body.width;
        b.height = std::max(body.height, m.top * k + lift);
        b.depth = body.depth;
        b.italic = body.italic;
        b.accent_x = anchor;
        return b;
    }

    Box matrix(const MathNode& n, Style s) {
        const Style cell_style{std::max(s.level, 1), false};
        const double k = scale(cell_style);
        std::size_t columns = 0;
        for (const auto& row : n.rows) columns = std::max(columns, row.size());
        std::vector<std::vector<Box>> cells;
        std::vector<double> widths(columns, 0.0), heights, depths;
        for (const auto& row : n.rows) {
            cells.emplace_back();
            double h = 0.85 * k, d = 0.35 * k;
            for (std::size_t j = 0; j < row.size(); ++j) {
                Box cell = list(row[j], cell_style);
                widths[j] = std::max(widths[j], cell.width);
                h = std::max(h, cell.height);
                d = std::max(d, cell.depth);
                cells.back().push_back(std::move(cell));
            }
            heights.push_back(h);
            depths.push_back(d);
        }
        const double gap = 1.0 * k;
        double total = 0.0;
        for (std::size_t i = 0; i < heights.size(); ++i) total += heights[i] + depths[i];
        const double axis = c_.axis_height * k;
        Box table;
        double y = -(total / 2 + axis);  // top edge
        for (std::size_t i = 0; i < cells.size(); ++i) {
            y += heights[i];
            double x = 0.0;
            for (std::size_t j = 0; j < cells[i].size(); ++j) {
                const Box& cell = cells[i][j];
                const double dx = n.cases ? 0.0 : (widths[j] - cell.width) / 2;
                table.place(cell, x + dx, y);
                x += widths[j] + gap;
            }
            y += depths[i];
        }
        for (std::size_t j = 0; j < columns; ++j) table.width += widths[j] + (j + 1 < columns ? gap : 0.0);
        table.height = total / 2 + axis;
        table.depth = total / 2 - axis;
        if (!n.left && !n.right) return table;
        const Box left = delimiter(n.left, table.height, table.depth, scale(s));
        const Box right = delimiter(n.right, table.height, table.depth, scale(s));
        Box b;
        const double pad = n.cases ? 0.0 : 0.2 * k;
        b.place(left, 0.0, 0.0);
        b.place(table, left.width + pad + (n.cases ? 0.2 * k : 0.0), 0.0);
        b.width = left.width + pad + (n.cases ? 0.2 * k : 0.0) + table.width + pad;
        b.place(right, b.width, 0.0);
        b.width += right.width;
        b.height = std::max({left.height, table.height, right.height});
        b.depth = std::max({left.depth, table.depth, right.depth});
        return b;
    }

    Box scripts(Box base, const MathNode& n, Style s) {
        const double k = scale(s);
        const bool above = n.cls == AtomClass::Op &&
                           (n.limits == Limits::Above || (n.limits == Limits::Auto && n.limits_default && s.level == 0));
        std::optional<Box> sup, sub;
        if (n.has_sup) sup = list(n.sup, script_of(s));
        if (n.has_sub) sub = list(n.sub, sub_of(s));
        Box b;
        if (above) {
            const double w = std::max({base.width, sup ? sup->width : 0.0, sub ? sub->width : 0.0});
            b.place(base, (w - base.width) / 2, 0.0);
            b.height = base.height;
            b.depth = base.depth;
            if (sup) {
                const double gap = std::max(c_.upper_limit_gap_min * k, c_.upper_limit_baseline_rise_min * k - sup->depth);
                const double rise = base.height + gap + sup->depth;
                b.place(*sup, (w - sup->width) / 2 + base.italic / 2, -rise);
                b.height = rise + sup->height;
            }
            if (sub) {
                const double gap = std::max(c_.lower_limit_gap_min * k, c_.lower_limit_baseline_drop_min * k - sub->height);
                const double drop = base.depth + gap + sub->height;
                b.place(*sub, (w - sub->width) / 2 - base.italic / 2, drop);
                b.depth = drop + sub->depth;
            }
            b.width = w;
            b.accent_x = w / 2;
            return b;
        }
        double up = base.single_glyph ? 0.0 : base.height - c_.superscript_baseline_drop_max * k;
        double down = base.single_glyph ? 0.0 : base.depth + c_.subscript_baseline_drop_min * k;
        if (sup)
            up = std::max({up, (s.cramped ? c_.superscript_shift_up_cramped : c_.superscript_shift_up) * k,
                           sup->depth + c_.superscript_bottom_min * k});
        if (sub) down = std::max({down, c_.subscript_shift_down * k, sub->height - c_.subscript_top_max * k});
        if (sup && sub) {
            const double gap = (up - sup->depth) - (sub->height - down);
            if (gap < c_.sub_superscript_gap_min * k) down += c_.sub_superscript_gap_min * k - gap;
            const double lift = c_.superscript_bottom_max_with_subscript * k - (up - sup->depth);
            if (lift > 0) {
                up += lift;
                down -= lift;
            }
        }
        b.place(base, 0.0, 0.0);
        b.width = base.width;
        b.height = base.height;
        b.depth = base.depth;
        double end = base.width;
        if (sup) {
            b.place(*sup, base.width + base.italic, -up);
            b.height = std::max(b.height, up + sup->height);
            end = std::max(end, base.width + base.italic + sup->width);
        }
        if (sub) {
            b.place(*sub, base.width, down);
            b.depth = std::max(b.depth, down + sub->depth);
            end = std::max(end, base.width + sub->width);
        }
        b.width = end + c_.space_after_script * k;
        b.accent_x = base.accent_x;
        return b;
    }

    Box node(const MathNode& n, Style s) {
        const double k = scale(s);
        Box b;
        switch (n.kind) {
            case NodeKind::Glyph: b = n.big ? big_operator(n, s) : char_box(n.ch, k); break;
            case NodeKind::Group: b = list(n.body, s); break;
            case NodeKind::Fraction: b = fraction(n, s); break;
            case NodeKind::Root: b = root(n, s); break;
            case NodeKind::Delimited: b = delimited(n, s); break;
            case NodeKind::Accent: b = accent(n, s); break;
            case NodeKind::Text: b = word(n.text, k); break;
            case NodeKind::Word: b = word(n.text, k); break;
            case NodeKind::Space: b.width = n.space * k; return b;
            case NodeKind::Matrix: b = matrix(n, s); break;
        }
        if (n.has_sup || n.has_sub) b = scripts(std::move(b), n, s);
        return b;
    }

    const MathFont& font_;
    const MathConstants& c_;
};

}  // namespace

MathBox layout_math_list(const MathFont& font, const MathList& nodes, MathStyle style) {
    Layouter l(font);
    Box b = l.list(nodes, Style{style == MathStyle::Display ? 0 : 1, false});
    MathBox out;
    out.width = b.width;
    out.height = b.height;
    out.depth = b.depth;
    out.list.glyphs = std::move(b.glyphs);
    out.list.rules = std::move(b.rules);
    return out;
}

}  // namespace tavrik::math
