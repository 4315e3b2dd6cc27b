#include "ui/views/typeset/typeset_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_MULTIPLE_MASTERS_H
#include <hb.h>
#include <hb-ot.h>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include <fmt/format.h>

#include "shared/number.h"
#include "shared/utf8.h"
#include "ui/views/math/formula.h"
#include "ui/views/math/glyph_outline.h"
#include "ui/views/math/math_renderer.h"
#include "ui/views/typeset/typeset_world.h"
#include "ui/views/typeset/typst_math.h"

namespace tavrik::typeset {
namespace {

constexpr double kMarginX = 2.0, kMarginY = 4.0;  // the preamble's page margins
constexpr double kLeading = 0.65;                   // ems between one line's baseline area and the next
constexpr double kBlockGap = 1.2;                   // ems between blocks
constexpr double kRawScale = 0.8;                   // raw text is set smaller
constexpr double kPxPerPt = 4.0 / 3.0;

std::string svg_num(double v) { return rounded_decimal(v, 3); }

std::string svg_hex(Rgb8 c) { return fmt::format("#{:02x}{:02x}{:02x}", c.r, c.g, c.b); }

// One face of the world's fonts, opened for this setting only (so threads share nothing).
struct Face {
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    double upem = 1000.0;
    double ascender = 0.8, descender = 0.2, cap_height = 0.7;  // ems
    bool bold = false, italic = false;
    std::string family;
    std::unordered_map<std::uint32_t, bool> defined;  // glyphs written into <defs>, and whether they have ink
};

class Faces {
public:
    Faces() { FT_Init_FreeType(&lib_); }
    ~Faces() {
        for (auto& f : faces_) {
            if (f->hb) hb_font_destroy(f->hb);
            if (f->ft) FT_Done_Face(f->ft);
        }
        if (lib_) FT_Done_FreeType(lib_);
    }
    Faces(const Faces&) = delete;
    Faces& operator=(const Faces&) = delete;

    // The face's index, or -1 when the bytes are no font. A weight sets a variable face's
    // `wght` axis (the face then counts as bold at 600 and above).
    int open(const FontBytes& bytes, std::optional<double> weight = std::nullopt) {
        if (!lib_ || !bytes.bytes || bytes.bytes->empty()) return -1;
        auto f = std::make_unique<Face>();
        if (FT_New_Memory_Face(lib_, reinterpret_cast<const FT_Byte*>(bytes.bytes->data()),
                               static_cast<FT_Long>(bytes.bytes->size()), 0, &f->ft) != 0)
            return -1;
        if (f->ft->units_per_EM == 0) {
            FT_Done_Face(f->ft);
            return -1;
        }
        // HarfBuzz reads the same bytes itself, at one unit per font unit.
        hb_blob_t* blob = hb_blob_create(bytes.bytes->data(), static_cast<unsigned>(bytes.bytes->size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        f->hb = hb_font_create(face);
        hb_face_destroy(face);
        hb_blob_destroy(blob);
        hb_font_set_scale(f->hb, f->ft->units_per_EM, f->ft->units_per_EM);
        if (weight && !set_weight(*f, *weight)) {
            hb_font_destroy(f->hb);
            FT_Done_Face(f->ft);
            return -1;
        }
        f->upem = f->ft->units_per_EM;
        f->ascender = f->ft->ascender / f->upem;
        f->descender = -f->ft->descender / f->upem;
        f->bold = (f->ft->style_flags & FT_STYLE_FLAG_BOLD) != 0 || (weight && *weight >= 600.0);
        f->italic = (f->ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        if (f->ft->family_name) f->family = f->ft->family_name;
        hb_position_t cap = 0;
        if (hb_ot_metrics_get_position(f->hb, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap) && cap > 0) f->cap_height = cap / f->upem;
        else f->cap_height = std::min(f->ascender, 0.7);
        faces_.push_back(std::move(f));
        return static_cast<int>(faces_.size()) - 1;
    }

    // Whether the face has a `wght` axis, which then is set to the weight in both libraries.
    bool set_weight(Face& f, double weight) const {
        if (!FT_HAS_MULTIPLE_MASTERS(f.ft)) return false;
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(f.ft, &mm) != 0 || !mm) return false;
        std::vector<FT_Fixed> coords(mm->num_axis);
        bool found = false;
        for (FT_UInt i = 0; i < mm->num_axis; ++i) {
            const FT_Var_Axis& axis = mm->axis[i];
            double v = axis.def / 65536.0;
            if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't')) {
                v = std::clamp(weight, axis.minimum / 65536.0, axis.maximum / 65536.0);
                found = true;
            }
            coords[i] = static_cast<FT_Fixed>(std::lround(v * 65536.0));
        }
        FT_Done_MM_Var(lib_, mm);
        if (!found || FT_Set_Var_Design_Coordinates(f.ft, static_cast<FT_UInt>(coords.size()), coords.data()) != 0)
            return false;
        const hb_variation_t wght{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(weight)};
        hb_font_set_variations(f.hb, &wght, 1);
        return true;
    }

    Face& operator[](int i) { return *faces_[static_cast<std::size_t>(i)]; }
    std::size_t size() const { return faces_.size(); }

    // The glyph's id in <defs>, writing its outline there the first time; empty without ink.
    std::string use(int face, std::uint32_t glyph, std::string& defs) {
        Face& f = (*this)[face];
        auto [it, fresh] = f.defined.try_emplace(glyph, false);
        if (fresh) {
            const std::string d = math::glyph_outline_path(f.ft, glyph);
            it->second = !d.empty();
            if (it->second) defs += fmt::format("<path id=\"g{}-{}\" d=\"{}\"/>", face, glyph, d);
        }
        return it->second ? fmt::format("g{}-{}", face, glyph) : std::string{};
    }

private:
    FT_Library lib_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_;
};

struct Glyph {
    int face = 0;
    std::uint32_t id = 0;
    double x = 0.0, y = 0.0;  // points from the fragment's origin
};

// A shaped run of one style, or a formula.
struct Fragment {
    std::vector<Glyph> glyphs;
    double width = 0.0, ascent = 0.0, descent = 0.0, size = 12.0;
    Rgb8 fill;
    bool space = false;  // white space only: not counted at a line's end
    std::string formula_svg;  // a formula: its SVG at 16 units per em
    double formula_height = 0.0;  // ems above the baseline
};

struct Line {
    std::vector<Fragment> fragments;
    double width = 0.0;
};

struct Setter {
    const TypstDocument& doc;
    Faces faces;
    std::vector<int> text_faces;
    int mono = -1;
    std::string defs, body;
    double y = kMarginY;
    double ink_bottom = kMarginY;
    bool first_block = true;

    explicit Setter(const TypstDocument& d) : doc(d) {}

    int text_face(bool bold, bool italic) const {
        int best = -1, best_score = -1;
        for (int i : text_faces) {
            const Face& f = const_cast<Faces&>(faces)[i];
            int score = (f.bold == bold ? 2 : 0) + (f.italic == italic ? 1 : 0);
            if (doc.rules.text_font && f.family == *doc.rules.text_font) score += 4;
            if (score > best_score) {
                best = i;
                best_score = score;
            }
        }
        return best;
    }

    int face_for(const Span& s, bool heading) const {
        if (s.raw && mono >= 0) return mono;
        return text_face(s.strong || heading, s.emph);
    }

    Fragment shape(std::string_view text, int face, double size, Rgb8 fill) {
        Fragment out;
        out.size = size;
        out.fill = fill;
        out.space = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
        Face& f = faces[face];
        out.ascent = f.cap_height * size;
        out.descent = f.descender * size;
        hb_buffer_t* buf = hb_buffer_create();
        hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buf);
        hb_shape(f.hb, buf, nullptr, 0);
        unsigned n = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
        const double k = size / f.upem;
        double x = 0.0;
        for (unsigned i = 0; i < n; ++i) {
            out.glyphs.push_back({face, info[i].codepoint, x + pos[i].x_offset * k, -pos[i].y_offset * k});
            x += pos[i].x_advance * k;
        }
        out.width = x;
        hb_buffer_destroy(buf);
        return out;
    }

    // A formula as a fragment; the refusal with its offset in the document otherwise.
    std::variant<Fragment, Diagnostic> formula(const std::string& tex, bool display, double size, Rgb8 fill,
                                                std::size_t at) {
        const math::FormulaColor colour = math::formula_color(fill.r, fill.g, fill.b);
        Result<math::FormulaLayout> laid = math::layout_formula(tex, display, colour);
        if (!laid) return Diagnostic{laid.error(), at};
        const auto font = math::default_math_font();
        if (!font) return Diagnostic{font.error(), at};
        math::MathBox box{laid->width, laid->height, laid->depth, std::move(laid->list)};
        Fragment out;
        out.size = size;
        out.fill = fill;
        out.width = laid->width * size;
        out.ascent = laid->height * size;
        out.descent = laid->depth * size;
        out.formula_height = laid->height;
        out.formula_svg = math::formula_svg(**font, box, colour, math::kFormulaUnitsPerEm, 1.0);
        return out;
    }

    // Break points of a text, as byte offsets (ICU's line rules), the end included.
    static std::vector<std::size_t> break_points(std::string_view text) {
        std::vector<std::size_t> out;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        if (U_FAILURE(status) || !it) {
            out.push_back(text.size());
            return out;
        }
        // UTF-16 index to byte offset.
        std::vector<std::size_t> byte_of(static_cast<std::size_t>(u.length()) + 1, text.size());
        std::size_t b = 0;
        int32_t i16 = 0;
        while (b < text.size() && i16 < u.length()) {
            char32_t c = 0;
            const std::size_t n = std::max<std::size_t>(decode_utf8(text, b, c), 1);
            byte_of[static_cast<std::size_t>(i16)] = b;
            i16 += (c >= 0x10000 && c <= 0x10FFFF) ? 2 : 1;
            b += n;
        }
        it->setText(u);
        for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next())
            out.push_back(byte_of[std::min<std::size_t>(static_cast<std::size_t>(p), byte_of.size() - 1)]);
        if (out.empty() || out.back() != text.size()) out.push_back(text.size());
        return out;
    }

    // Lines of spans within `width` points.
    std::variant<std::vector<Line>, Diagnostic> break_lines(const std::vector<Span>& spans, double width, double size,
                                                            Rgb8 fill, bool heading, bool keep_spaces) {
        // Words: pieces between break points, cut again where the style changes.
        std::vector<std::vector<Fragment>> words;
        std::vector<bool> hard_after;
        std::string text;
        struct Piece {
            std::size_t from, to;
            const Span* span;
        };
        std::vector<Piece> pieces;
        const auto flush_group = [&]() -> std::optional<Diagnostic> {
            if (text.empty()) return std::nullopt;
            std::size_t from = 0;
            for (std::size_t to : break_points(text)) {
                std::vector<Fragment> word;
                for (const Piece& p : pieces) {
                    const std::size_t a = std::max(from, p.from), b = std::min(to, p.to);
                    if (a >= b) continue;
                    const Span& s = *p.span;
                    if (s.kind == Span::Kind::Math) {
                        auto rows = typst_math_to_tex(s.text);
                        if (auto* r = std::get_if<MathRefusal>(&rows)) return Diagnostic{r->message, s.at + 1 + r->at};
                        const MathRows& m = std::get<MathRows>(rows);
                        if (m.size() != 1 || m[0].size() != 1)
                            return Diagnostic{"alignment and line breaks in an inline formula aren't supported", s.at};
                        auto f = formula(m[0][0], false, size, fill, s.at);
                        if (auto* d = std::get_if<Diagnostic>(&f)) return *d;
                        word.push_back(std::move(std::get<Fragment>(f)));
                        continue;
                    }
                    const int face = face_for(s, heading);
                    const double sz = s.raw ? size * kRawScale : size;
                    word.push_back(shape(std::string_view(text).substr(a, b - a), face, sz, fill));
                }
                if (!word.empty()) {
                    words.push_back(std::move(word));
                    hard_after.push_back(false);
                }
                from = to;
            }
            text.clear();
            pieces.clear();
            return std::nullopt;
        };
        for (const Span& s : spans) {
            if (s.kind == Span::Kind::Break) {
                if (auto d = flush_group()) return *d;
                if (!hard_after.empty()) hard_after.back() = true;
                else {
                    words.emplace_back();
                    hard_after.push_back(true);
                }
                continue;
            }
            const std::size_t from = text.size();
            if (s.kind == Span::Kind::Math) text += "\xEF\xBF\xBC";  // U+FFFC stands for the formula
            else text += keep_spaces ? s.text : s.text;
            pieces.push_back({from, text.size(), &s});
        }
        if (auto d = flush_group()) return *d;

        std::vector<Line> lines(1);
        for (std::size_t i = 0; i < words.size(); ++i) {
            double inked = 0.0, full = 0.0;  // the word's width without and with its trailing space
            for (const Fragment& f : words[i]) {
                full += f.width;
                if (!f.space) inked = full;
            }
            // Trailing space inside the last fragment is measured with it: close enough for breaking.
            Line& line = lines.back();
            if (!line.fragments.empty() && line.width + inked > width) lines.emplace_back();
            Line& target = lines.back();
            for (Fragment& f : words[i]) target.fragments.push_back(std::move(f));
            target.width += full;
            if (hard_after[i]) lines.emplace_back();
        }
        if (lines.size() > 1 && lines.back().fragments.empty()) lines.pop_back();
        return lines;
    }

    void block_gap(double ems, double size) {
        if (!first_block) y += ems * size;
        first_block = false;
    }

    // Draws the lines from x, the first line's top at y; moves y below them.
    void draw_lines(const std::vector<Line>& lines, double x, double size, bool centred, double width) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            double ascent = 0.0, descent = 0.0;
            for (const Fragment& f : line.fragments) {
                ascent = std::max(ascent, f.ascent);
                descent = std::max(descent, f.descent);
            }
            if (line.fragments.empty()) ascent = 0.7 * size;
            if (i > 0) y += kLeading * size;
            const double baseline = y + ascent;
            double pen = centred ? x + std::max(0.0, (width - line.width) / 2) : x;
            for (const Fragment& f : line.fragments) {
                draw(f, pen, baseline);
                pen += f.width;
            }
            ink_bottom = std::max(ink_bottom, baseline + descent);
            y = baseline + std::max(0.0, descent - 0.25 * size);
        }
    }

    void draw(const Fragment& f, double x, double baseline) {
        if (!f.formula_svg.empty()) {
            const double k = f.size / math::kFormulaUnitsPerEm;
            body += fmt::format("<g transform=\"matrix({0} 0 0 {0} {1} {2})\">{3}</g>", svg_num(k), svg_num(x - k),
                                svg_num(baseline - (f.formula_height * math::kFormulaUnitsPerEm + 1.0) * k), f.formula_svg);
            return;
        }
        if (f.glyphs.empty() || f.space) return;
        body += fmt::format("<g fill=\"{}\">", svg_hex(f.fill));
        for (const Glyph& g : f.glyphs) {
            const std::string id = faces.use(g.face, g.id, defs);
            if (id.empty()) continue;
            const double k = f.size / faces[g.face].upem;
            body += fmt::format("<use xlink:href=\"#{}\" transform=\"matrix({} 0 0 {} {} {})\"/>", id, svg_num(k), svg_num(-k),
                                svg_num(x + g.x), svg_num(baseline + g.y));
        }
        body += "</g>";
    }

    std::optional<Diagnostic> display_math(const Block& b, double x, double width, double size) {
        auto parsed = typst_math_to_tex(b.math);
        if (auto* r = std::get_if<MathRefusal>(&parsed)) return Diagnostic{r->message, b.at + 1 + r->at};
        const MathRows& rows = std::get<MathRows>(parsed);
        std::vector<std::vector<Fragment>> cells;
        std::vector<double> columns;
        for (const auto& row : rows) {
            cells.emplace_back();
            for (std::size_t c = 0; c < row.size(); ++c) {
                // Typst aligns at `&`: cells after it are laid out as continuing the formula.
                auto f = formula(c == 0 ? row[c] : "{}" + row[c], true, size, doc.rules.text_fill, b.at);
                if (auto* d = std::get_if<Diagnostic>(&f)) return *d;
                Fragment& frag = std::get<Fragment>(f);
                if (columns.size() <= c) columns.push_back(0.0);
                columns[c] = std::max(columns[c], frag.width);
                cells.back().push_back(std::move(frag));
            }
        }
        double total = 0.0;
        for (double w : columns) total += w;
        const double left = x + std::max(0.0, (width - total) / 2);
        for (std::size_t r = 0; r < cells.size(); ++r) {
            double ascent = 0.0, descent = 0.0;
            for (const Fragment& f : cells[r]) {
                ascent = std::max(ascent, f.ascent);
                descent = std::max(descent, f.descent);
            }
            if (r > 0) y += kLeading * size;
            const double baseline = y + ascent;
            double pen = left;
            for (std::size_t c = 0; c < cells[r].size(); ++c) {
                const Fragment& f = cells[r][c];
                // Odd columns end at their right edge, even ones start at their left.
                const double at = columns.size() == 1 ? left + (columns[0] - f.width) / 2
                                  : c % 2 == 0        ? pen + columns[c] - f.width
                                                      : pen;
                draw(f, at, baseline);
                pen += columns[c];
            }
            y = baseline + descent;
            ink_bottom = std::max(ink_bottom, y);
        }
        return std::nullopt;
    }

    std::optional<Diagnostic> run() {
        const double size = doc.rules.text_size;
        const double content = std::max(1.0, doc.rules.width - 2 * kMarginX);
        const double indent = 1.2 * size;
        Block::Kind previous = Block::Kind::Paragraph;
        for (const Block& b : doc.blocks) {
            switch (b.kind) {
                case Block::Kind::Paragraph: {
                    block_gap(kBlockGap, size);
                    auto lines = break_lines(b.spans, content, size, doc.rules.text_fill, false, false);
                    if (auto* d = std::get_if<Diagnostic>(&lines)) return *d;
                    draw_lines(std::get<std::vector<Line>>(lines), kMarginX, size, false, content);
                    break;
                }
                case Block::Kind::Heading: {
                    const double hs = size * (b.level == 1 ? 1.4 : b.level == 2 ? 1.2 : 1.0);
                    block_gap(kBlockGap, size);
                    auto lines = break_lines(b.spans, content, hs, doc.rules.heading_fill, true, false);
                    if (auto* d = std::get_if<Diagnostic>(&lines)) return *d;
                    draw_lines(std::get<std::vector<Line>>(lines), kMarginX, hs, false, content);
                    break;
                }
                case Block::Kind::ListItem: {
                    block_gap(previous == Block::Kind::ListItem ? kLeading : kBlockGap, size);
                    const double left = kMarginX + indent * std::min(b.level, 64) * 1.0;
                    const int face = text_face(false, false);
                    const std::string mark = b.ordered ? fmt::format("{}.", b.number) : "\xE2\x80\xA2";
                    Fragment marker = shape(mark, face, size, doc.rules.text_fill);
                    const double body_x = left + std::max(marker.width, 0.5 * size) + 0.5 * size;
                    auto lines = break_lines(b.spans, std::max(1.0, content - (body_x - kMarginX)), size,
                                             doc.rules.text_fill, false, false);
                    if (auto* d = std::get_if<Diagnostic>(&lines)) return *d;
                    auto& ls = std::get<std::vector<Line>>(lines);
                    const double top = y;
                    double ascent = marker.ascent;
                    if (!ls.empty())
                        for (const Fragment& f : ls.front().fragments) ascent = std::max(ascent, f.ascent);
                    draw(marker, left, top + ascent);
                    draw_lines(ls, body_x, size, false, content);
                    break;
                }
                case Block::Kind::Raw: {
                    block_gap(kBlockGap, size);
                    // Each line of the block keeps its spaces; a long one is broken like text.
                    std::vector<Span> spans;
                    std::string_view rest = b.spans.empty() ? std::string_view{} : b.spans.front().text;
                    for (;;) {
                        const std::size_t nl = rest.find('\n');
                        std::string line(rest.substr(0, nl));
                        std::erase(line, '\r');
                        for (std::size_t t = line.find('\t'); t != std::string::npos; t = line.find('\t'))
                            line.replace(t, 1, "  ");
                        if (!line.empty()) spans.push_back({Span::Kind::Text, std::move(line), false, false, true, b.at});
                        spans.push_back({Span::Kind::Break, {}, false, false, false, b.at});
                        if (nl == std::string_view::npos) break;
                        rest.remove_prefix(nl + 1);
                    }
                    spans.pop_back();
                    auto lines = break_lines(spans, content, size, doc.rules.text_fill, false, true);
                    if (auto* d = std::get_if<Diagnostic>(&lines)) return *d;
                    draw_lines(std::get<std::vector<Line>>(lines), kMarginX, size * kRawScale, false, content);
                    break;
                }
                case Block::Kind::Math: {
                    block_gap(kBlockGap, size);
                    const double left = kMarginX + indent * std::min(b.level, 64);
                    if (auto d = display_math(b, left, std::max(1.0, content - (left - kMarginX)), size)) return d;
                    break;
                }
            }
            previous = b.kind;
        }
        return std::nullopt;
    }
};

}  // namespace

std::variant<std::string, Diagnostic> set_document(const TypstDocument& doc, const TypesetWorld& world) {
    Setter setter(doc);
    for (const FontBytes& f : world.fonts().text) {
        const int i = setter.faces.open(f);
        if (i >= 0) setter.text_faces.push_back(i);
    }
    // A variable text face without a bold file of its own gives its bold instance.
    const bool has_bold = std::any_of(setter.text_faces.begin(), setter.text_faces.end(),
                                      [&](int i) { return setter.faces[i].bold; });
    if (!has_bold && !world.fonts().text.empty()) {
        const int bold = setter.faces.open(world.fonts().text.front(), 700.0);
        if (bold >= 0) setter.text_faces.push_back(bold);
    }
    if (world.fonts().code) setter.mono = setter.faces.open(*world.fonts().code);
    if (setter.text_faces.empty() && setter.mono >= 0) setter.text_faces.push_back(setter.mono);
    if (setter.text_faces.empty()) return Diagnostic{"no font to set the text in", std::nullopt};
    if (auto d = setter.run()) return *d;
    const double width = doc.rules.width;
    const double height = std::max(setter.y, setter.ink_bottom) + kMarginY;
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"{}\" "
        "height=\"{}\" viewBox=\"0 0 {} {}\">",
        svg_num(width * kPxPerPt), svg_num(height * kPxPerPt), svg_num(width), svg_num(height));
    if (!setter.defs.empty()) svg += "<defs>" + setter.defs + "</defs>";
    svg += setter.body;
    svg += "</svg>";
    return svg;
}

}  // namespace tavrik::typeset
