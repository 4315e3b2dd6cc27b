#include "editor/layout/layout_blocks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/document/edit_text.h"
#include "core/markdown/line_scanners.h"
#include "core/markdown/unicode_text.h"
#include "editor/code/code_blocks.h"
#include "editor/layout/display_math.h"
#include "editor/layout/embed_layout.h"
#include "editor/layout/line_figures.h"
#include "editor/layout/style_runs.h"
#include "editor/layout/table_rows.h"
#include "editor/layout/text_formats.h"
#include "shared/utf8.h"
#include "ui/kit/text/galley.h"
#include "ui/kit/text/galley_cache.h"
#include "ui/kit/widgets/code_view.h"

namespace tavrik::note_layout {

Color32 callout_colour(const Theme& th, std::uint8_t type) {
    const Color32 keys[] = {th.callout_note,    th.callout_abstract, th.callout_info,
                            th.callout_todo,    th.callout_tip,      th.callout_success,
                            th.callout_question, th.callout_warning, th.callout_failure,
                            th.callout_danger,  th.callout_bug,      th.callout_example,
                            th.callout_quote};
    return type < std::size(keys) ? keys[type] : th.callout_note;
}

namespace {

bool role_keeps_markers(std::uint8_t role) {
    return role <= 1 || (role >= 11 && role <= 16);
}

bool inside_kept(const ByteRanges& kept, const StyleRun& r) {
    return std::any_of(kept.begin(), kept.end(),
                       [&](auto k) { return k.first <= r.start && r.end <= k.second; });
}

// Appends pieces of the source line to one job and records both character maps. Only the
// bytes [from, to) are mapped one by one; the hidden ends before and after them (of a long
// line) each map to one shown character, as a run.
struct LineInRope;
LineLayout lay_out_line(const LayoutContext& ctx, std::string_view text, const ParsedLine& parsed,
                        std::uint64_t line, bool render, const ByteRanges& kept,
                        std::optional<std::uint64_t> caret_column, const LineInRope* in_rope,
                        std::optional<float> item_x);
std::optional<float> item_text_x(const LayoutContext& ctx, const Rope& rope, const std::vector<ParsedLine>& lines,
                                 std::uint64_t line, const ParsedLine& parsed);

// A line's place in its rope: a long line's columns are counted down the rope's tree, not by a
// pass over the line's text.
struct LineInRope {
    const Rope* rope = nullptr;
    std::size_t first_byte = 0;
    std::size_t first_char = 0;

    std::uint32_t col_of(std::size_t byte) const {
        return static_cast<std::uint32_t>(rope->byte_to_char(ByteIdx(first_byte + byte)).value - first_char);
    }
    std::size_t byte_of(std::size_t col) const {
        col = std::min(col, rope->len_chars().value - first_char);
        return rope->char_to_byte(CharIdx(first_char + col)).value - first_byte;
    }
};

struct MapBuilder {
    std::string_view text;
    LayoutJob job;
    ColumnMap source_to_shown;
    ColumnMap shown_to_source;
    std::size_t from = 0, to = 0;
    std::uint32_t first_col = 0;             // source column of byte `from`
    std::uint32_t count = 0;                 // the line's characters
    std::vector<std::uint32_t> col_of_byte;  // source column of each byte start in [from, to]
    std::vector<std::uint32_t> stretch_map;  // source_to_shown of the columns [col(from), col(to))
    std::uint32_t head_shown = 0, tail_shown = 0;
    std::uint32_t shown = 0;
    float lead = 0.0f;

    MapBuilder(std::string_view t, std::size_t f, std::size_t e, const LineInRope* in_rope)
        : text(t), from(f), to(e) {
        first_col = in_rope ? in_rope->col_of(from) : static_cast<std::uint32_t>(utf8_char_count(t.substr(0, from)));
        col_of_byte.resize(to - from + 1, 0);
        std::uint32_t col = first_col;
        for (std::size_t i = from; i < to; ++i) {
            if (!is_utf8_continuation(t[i]) && i > from) ++col;
            col_of_byte[i - from] = col;
        }
        const std::uint32_t end_col = first_col + static_cast<std::uint32_t>(utf8_char_count(t.substr(from, to - from)));
        col_of_byte.back() = end_col;
        count = in_rope ? in_rope->col_of(t.size()) : end_col + static_cast<std::uint32_t>(utf8_char_count(t.substr(to)));
        stretch_map.assign(end_col - first_col, 0);
    }

    std::uint32_t col_of(std::size_t byte) const {
        return col_of_byte[std::clamp(byte, from, to) - from];
    }

    void skip(std::size_t s, std::size_t e) { skip_to(s, e, shown); }

    // Hidden source bytes that stand for the shown character `at`.
    void skip_to(std::size_t s, std::size_t e, std::uint32_t at) {
        e = std::min(e, text.size());
        if (s < from) head_shown = at;
        if (e > to) tail_shown = at;
        for (std::size_t i = std::max(s, from); i < std::min(e, to); ++i)
            if (!is_utf8_continuation(text[i])) stretch_map[col_of_byte[i - from] - first_col] = at;
    }

    void show(std::size_t s, std::size_t e, TextFormat format) {
        if (s >= e) return;
        for (std::size_t i = s; i < e; ++i) {
            if (is_utf8_continuation(text[i])) continue;
            const std::uint32_t col = col_of_byte[i - from];
            stretch_map[col - first_col] = shown++;
            shown_to_source.push_back(col);
        }
        job.append(text.substr(s, e - s), lead, std::move(format));
        lead = 0.0f;
    }

    // Text shown in place of source bytes (a style span's replacement): every shown
    // character stands for the source column at `at`.
    void show_replacement(std::string_view replacement, std::size_t at, TextFormat format) {
        if (replacement.empty()) return;
        const std::uint32_t col = col_of(at);
        for (std::size_t i = 0; i < replacement.size(); ++i) {
            if (is_utf8_continuation(replacement[i])) continue;
            ++shown;
            shown_to_source.push_back(col);
        }
        job.append(replacement, lead, std::move(format));
        lead = 0.0f;
    }

    void finish() {
        source_to_shown.push_run(first_col, head_shown);
        for (std::uint32_t v : stretch_map) source_to_shown.push_back(v);
        source_to_shown.push_run(count - col_of_byte.back(), tail_shown);
        source_to_shown.push_back(shown);
        shown_to_source.push_back(count);
    }
};

struct Sizes {
    float base = 0.0f;
    float factor = 0.0f;
    float min_row() const { return base * factor; }
};

GalleyPtr lay_out_job(const LayoutContext& ctx, LayoutJob job) {
    if (ctx.galleys) return ctx.galleys->layout(*ctx.fonts, std::move(job), ctx.galley_pass);
    return layout(*ctx.fonts, std::move(job));
}

float first_row_height(const Galley& g) {
    return g.rows.empty() ? 0.0f : g.rows.front().rect.GetHeight();
}

// Text sizes of a shaped text whose first row is at least `min_row` high.
void set_text_sizes(LineLayout& out, const Galley& g, float min_row) {
    float row = first_row_height(g);
    out.row_height = std::max(row, min_row);
    out.text_height = g.rect.GetHeight() + std::max(min_row - row, 0.0f);
    out.text_offset = std::round(std::max((min_row - row) * 0.5f, 0.0f));
}

float top_space_for(const LayoutContext& ctx, std::uint64_t line, std::uint8_t kind,
                    std::uint8_t level) {
    if (line == 0) return ctx.first_line_top_space;
    if (kind == static_cast<std::uint8_t>(LineKind::Heading)) return level <= 2 ? 14.0f : 8.0f;
    return 0.0f;
}

bool is_bullet(const ListPrefix& p) {
    if (p.task) return false;
    char c = p.marker.empty() ? 0 : p.marker.front();
    return c == '-' || c == '*' || c == '+';
}

// The style span in which a byte lies.
const InlineMark* span_at(const std::vector<InlineMark>& spans, std::size_t at) {
    for (const InlineMark& m : spans)
        if (m.start <= at && at < m.end) return &m;
    return nullptr;
}

// The formula span that starts at a byte.
const MathSpan* math_span_at(const std::vector<MathSpan>& spans, std::size_t at) {
    for (const MathSpan& m : spans)
        if (m.start == at && m.content_start <= m.content_end && m.content_end <= m.end) return &m;
    return nullptr;
}

// A numbered item's number, as its rendered line draws it.
TextFormat number_format(const LayoutContext& ctx) { return text_format_for(ctx, LineKind::ListItem, 0, MARKER); }

bool is_numbered(const ListPrefix& p) {
    return !p.marker.empty() && p.marker.front() >= '0' && p.marker.front() <= '9';
}

// The bytes of a line's leading blanks that end at or before a display column (tabs to stops
// of four): the indentation a container takes, short of any the text has of its own.
std::size_t indent_bytes_within(std::string_view text, std::size_t columns) {
    std::size_t i = 0, col = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        const std::size_t next = text[i] == '\t' ? (col / 4 + 1) * 4 : col + 1;
        if (next > columns) break;
        col = next;
        ++i;
    }
    return i;
}

// Where the text of the item holding a line (a line of it other than its own) starts as the
// item's rendered line draws it: its depth's step in, then its bullet's or box's room, or its
// number. None outside items, for an item's own line, and for blocks inside a quote but the
// quote's own lines.
std::optional<float> item_text_x(const LayoutContext& ctx, const Rope& rope, const std::vector<ParsedLine>& lines,
                                 std::uint64_t line, const ParsedLine& parsed) {
    if (parsed.list_depth == 0 || parsed.kind == LineKind::ListItem ||
        (parsed.quote.depth != 0 && parsed.kind != LineKind::Quote) || parsed.item_above == 0 ||
        parsed.item_above > line)
        return std::nullopt;
    const std::uint64_t at = line - parsed.item_above;
    if (at >= lines.size() || at >= rope.len_lines() || lines[at].kind != LineKind::ListItem) return std::nullopt;
    const ParsedLine& item = lines[at];
    float x = item.list_depth > 1 ? static_cast<float>(item.list_depth - 1) * 24.0f * ctx.zoom : 0.0f;
    const std::shared_ptr<const std::string> text = shared_line_text(rope, LineIdx(at));
    const std::optional<ListPrefix> prefix = parse_list_prefix(strip_line_break(*text));
    if (!prefix) return x;
    if (!is_numbered(*prefix)) return x + (is_bullet(*prefix) ? 18.0f : 26.0f) * ctx.zoom;
    if (!ctx.fonts) return x;
    return x + lay_out_job(ctx, LayoutJob::simple(prefix->marker, number_format(ctx), INFINITY))->rect.GetWidth();
}

}  // namespace

LineLayout empty_line_layout(const LayoutContext& ctx) {
    LineLayout out;
    TextFormat f;
    f.color = ctx.theme->text;
    out.shaped = lay_out_job(ctx, LayoutJob::simple("", f, INFINITY));
    out.source_to_shown = {0};
    out.shown_to_source = {0};
    out.kind = 0;
    out.role = 2;
    return out;
}

LineLayout layout_blocks(const LayoutContext& ctx, const Rope& rope,
                         const std::vector<ParsedLine>& lines, std::uint64_t line, bool render,
                         const ByteRanges& kept, std::optional<std::uint64_t> caret_column) {
    static const ParsedLine blank;
    const ParsedLine& parsed = line < lines.size() ? lines[line] : blank;
    static const std::string no_text;
    const std::shared_ptr<const std::string> shared =
        line < rope.len_lines() ? shared_line_text(rope, LineIdx(line)) : nullptr;
    const std::string& text = shared ? *shared : no_text;
    const DrawnBlock* drawn = ctx.drawn_blocks ? drawn_block_at(*ctx.drawn_blocks, line) : nullptr;
    if (render) {
        const float top = top_space_for(ctx, line, static_cast<std::uint8_t>(parsed.kind), parsed.level);
        const bool code = is_verbatim_kind(parsed.kind);
        if (drawn && (code || is_math_block(*drawn))) {
            // A block drawn as a picture in a list item stands under the item's text, as wide as
            // the room right of it. Its fence line tells where.
            const std::uint64_t first = drawn->first.value;
            // 0 outside an item. A plain float: GCC's -O3 takes an optional's value read behind
            // its check for one read uninitialized.
            const float item_x =
                first < lines.size() ? item_text_x(ctx, rope, lines, first, lines[first]).value_or(0.0f) : 0.0f;
            LayoutContext inner = ctx;
            if (item_x > 0.0f) inner.available_width = std::max(ctx.available_width - item_x, 1.0f);
            if (auto laid = layout_drawn_line(inner, *drawn, line, top)) {
                laid->indent = item_x;
                return std::move(*laid);
            }
            render = false;  // a formula that doesn't measure shows its source
        }
    }
    if (render) {
        const float top = top_space_for(ctx, line, static_cast<std::uint8_t>(parsed.kind), parsed.level);
        if (parsed.kind == LineKind::TableLine) {
            // A table in a list item stands under the item's text and scrolls in the room
            // right of it.
            const float inset = item_text_x(ctx, rope, lines, line, parsed).value_or(0.0f);
            LineLayout out = layout_table_row(ctx, ctx.tables, rope, lines, line, text, top);
            out.indent = inset;
            out.marker.column_inset = inset;
            return out;
        }
        if (parsed.kind == LineKind::Fence &&
            (parsed.role.code == RoleCode::FenceOpen || parsed.role.code == RoleCode::FenceClose)) {
            LineLayout out = layout_fence_line(ctx, text, parsed, top);
            out.indent = item_text_x(ctx, rope, lines, line, parsed).value_or(0.0f);
            return out;
        }
    }
    std::optional<LineInRope> in_rope;
    if (text.size() > kLaidOutStretchBytes)
        in_rope = LineInRope{&rope, rope.line_to_byte(LineIdx(line)).value, rope.line_to_char(LineIdx(line)).value};
    LineLayout out = lay_out_line(ctx, text, parsed, line, render, kept, caret_column, in_rope ? &*in_rope : nullptr,
                                  item_text_x(ctx, rope, lines, line, parsed));
    if (drawn && !out.figure) out.figure = formula_preview(ctx, *drawn, line, render, out.text_height);
    return out;
}

namespace {

// Code-like lines show their markers even when rendered.
bool shows_markers(LineKind kind) {
    switch (kind) {
        case LineKind::Fence:
        case LineKind::Code:
        case LineKind::FrontMatterLine:
        case LineKind::TableLine:
            return true;
        case LineKind::Plain:
        case LineKind::Heading:
        case LineKind::Quote:
        case LineKind::ListItem:
        case LineKind::Rule:
        case LineKind::SetextUnderline:
            return false;
    }
    return false;
}

// A line whose markup alone leaves nothing shown keeps its look: headings, quotes and rules.
bool may_vanish(LineKind kind) {
    return kind != LineKind::Heading && kind != LineKind::Quote && kind != LineKind::Rule;
}

// What the line is before its text is laid out: kind, sizes, whether markers hide, and the
// parts (figure, list marker, callout, embeds, code colours) that shape the text.
struct LineLook {
    LineKind line_kind = LineKind::Plain;
    std::uint8_t kind = 0;
    std::uint8_t level = 0;
    std::uint8_t role = 0;
    Sizes sz;
    bool hide = false;

    std::optional<FigureLayout> figure;  // a line that is one picture: its figure
    bool figure_line = false;            // ... below an empty text
    std::optional<ListPrefix> prefix;    // a bullet or task drawn as a marker
    float marker_room = 0.0f;

    std::uint8_t callout_type = NO_CALLOUT;
    bool callout_title = false;
    float depth_indent = 0.0f;
    float quote_left = 0.0f;  // LineLayout::quote_left
    float past_marker = 0.0f;  // room between the marker's and the text: an item's quote's
    float wrap = 1.0f;
    // A nested item's own indentation, hidden: its depth indents it instead, whatever blanks
    // or tabs it was written with.
    std::size_t item_indent_end = 0;

    std::optional<PdfPageLayout> pdf;
    std::optional<Embed> line_embed;
    std::optional<PlayerLayout> player;
    bool embed_line = false;  // one of those alone, its text hidden

    std::vector<CodePiece> code_pieces;
};

// A lazy continuation line of a list item stands under the item's text, where CommonMark
// reads it: as far in as `columns` blanks of the line's own font.
float lazy_indent(const LayoutContext& ctx, const LineLook& look, std::uint16_t columns) {
    if (!ctx.fonts) return 0.0f;
    auto width = [&](std::string text) {
        LayoutJob job;
        job.append(text, 0.0f, text_format_for(ctx, look.line_kind, look.level, 0));
        return lay_out_job(ctx, std::move(job))->rect.GetWidth();
    };
    return std::max(width(std::string(std::min<std::uint16_t>(columns, 64), ' ') + "x") - width("x"), 0.0f);
}

LineLook look_of_line(const LayoutContext& ctx, std::string_view text, const ParsedLine& parsed,
                      std::uint64_t line, bool render, std::optional<float> item_x) {
    LineLook look;
    look.line_kind = parsed.kind;
    look.kind = static_cast<std::uint8_t>(parsed.kind);
    look.level = parsed.level;
    look.role = static_cast<std::uint8_t>(parsed.role.code);
    look.sz = Sizes{base_font_size(look.line_kind, look.level) * ctx.zoom, line_height_factor(look.line_kind)};
    look.hide = render && !shows_markers(parsed.kind) && !role_keeps_markers(look.role) &&
                parsed.role.code != RoleCode::DisplayMath;
    const bool plain = parsed.kind == LineKind::Plain;

    if (plain && ctx.pictures) {
        if (auto lf = picture_line_figure(ctx, text)) {
            look.figure = std::move(lf->figure);
            look.figure_line = lf->hides_text && look.hide;
        }
    }

    if (parsed.kind == LineKind::ListItem && look.hide) {
        look.prefix = parse_list_prefix(text);
        if (look.prefix && is_numbered(*look.prefix)) look.prefix.reset();
    }
    look.marker_room = look.prefix ? (is_bullet(*look.prefix) ? 18.0f : 26.0f) * ctx.zoom : 0.0f;

    const std::uint8_t depth = parsed.quote.depth;
    look.callout_type = depth >= 1 && depth <= 4 ? parsed.quote.callouts[depth - 1] : NO_CALLOUT;
    look.callout_title = parsed.quote.callout_start && look.callout_type != NO_CALLOUT;
    look.depth_indent = depth >= 1 ? static_cast<float>(depth - 1) * 20.0f * ctx.zoom : 0.0f;
    // A line of a list item stands under the item's text, rendered or not: rendered, its
    // leading blanks hidden, as a paragraph drops them; as source, and as code always, only the
    // item's indentation, the rest being the line's own. A quote inside an item, rendered,
    // stands a quote's step past the item's text, its bars left of it as a quote's stand left
    // of the column.
    const float quote_step = 20.0f * ctx.zoom;
    if (item_x && depth == 0) {
        look.item_indent_end = look.hide && !is_verbatim_kind(parsed.kind)
                                   ? std::min(text.find_first_not_of(" \t"), text.size())
                                   : indent_bytes_within(text, parsed.item_column);
        look.depth_indent = *item_x;
    } else if (item_x && look.hide) {
        look.item_indent_end = std::min(text.find_first_not_of(" \t"), text.size());
        look.quote_left = *item_x + quote_step;
        look.depth_indent += look.quote_left;
    } else if (parsed.lazy_columns > 0) {
        look.depth_indent += lazy_indent(ctx, look, parsed.lazy_columns);
    }
    if (parsed.kind == LineKind::ListItem && parsed.list_depth > 1) {
        look.item_indent_end = std::min(text.find_first_not_of(" \t"), text.size());
        look.depth_indent += static_cast<float>(parsed.list_depth - 1) * 24.0f * ctx.zoom;
    }
    // The bullet's or box's room stands left of the text, so that every row the text wraps into
    // starts under its first.
    look.depth_indent += look.marker_room;
    // An item whose text is a quote ("- > a"): the quote starts where the item's text would.
    if (parsed.kind == LineKind::ListItem && depth > 0 && look.hide) {
        const float nested = static_cast<float>(depth - 1) * 20.0f * ctx.zoom;
        look.past_marker = nested + quote_step;
        look.quote_left = look.depth_indent - nested + quote_step;
        look.depth_indent += quote_step;
    }
    look.wrap = std::max(ctx.available_width - look.depth_indent, 1.0f);

    // A line that is one PDF page, one wiki embed or one sound or video file: its part below
    // the text, or alone when markers are hidden.
    if (plain && !look.figure) look.pdf = pdf_page_of_line(ctx, text, look.wrap);
    if (plain && !look.figure && !look.pdf && ctx.embed_cards) look.line_embed = parse_wiki_embed(text);
    if (plain && !look.figure && !look.pdf && !look.line_embed) look.player = player_of_line(ctx, text, look.wrap);
    look.embed_line = (look.pdf || look.line_embed || look.player) && look.hide;

    // A code line's highlight pieces: the block's spans, or its previous ones while new ones
    // are being made.
    if (parsed.kind == LineKind::Code && ctx.code_blocks && ctx.highlighter) {
        if (auto spans = code_line_spans(*ctx.code_blocks, LineIdx(line), *ctx.highlighter))
            look.code_pieces = code_line_pieces(text, spans->line());
    }
    return look;
}

// An inline formula shown as a picture: a placeholder character stands for it, and the text
// after it starts past the formula's width.
struct PlacedFormula {
    std::uint32_t shown_at = 0;
    FormulaMetrics metrics;
    std::string source;
    bool display = false;
};

// The line's shown text with its maps, and the formulas placed in it.
struct ShownText {
    MapBuilder mb;
    std::vector<PlacedFormula> formulas;
    float formula_em = 0.0f;
    float formula_margin = 0.0f;
    std::size_t formula_end = 0;
    std::uint32_t formula_shown = 0;  // the placeholder of the formula that ends at formula_end

    ShownText(std::string_view text, std::size_t from, std::size_t to, const LineInRope* in_rope)
        : mb(text, from, to, in_rope) {}
};

// Places the measured formula that starts the run; false when there is none.
bool place_formula(const LayoutContext& ctx, std::string_view text, const ParsedLine& parsed,
                   const LineLook& look, const StyleRun& run, ShownText& st) {
    const MathSpan* ms = math_span_at(parsed.math_spans, run.start);
    if (!ms) return false;
    PlacedFormula pf;
    pf.source = formula_with_macros(ctx.math_macros,
                                    text.substr(ms->content_start, ms->content_end - ms->content_start));
    pf.display = ms->display;
    auto measured = ctx.formulas->measure(pf.source, pf.display);
    if (!measured) return false;
    pf.metrics = *measured;
    TextFormat f = text_format_for(ctx, look.line_kind, look.level, run.mask);
    const float zero_width = lay_out_job(ctx, LayoutJob::simple("0", f, INFINITY))->rect.GetWidth();
    const float full = pf.metrics.width * st.formula_em + 2.0f * st.formula_margin;
    st.mb.skip(ms->start, ms->end);
    pf.shown_at = st.mb.shown;
    st.mb.show_replacement("0", ms->start, std::move(f));
    st.mb.lead = std::max(full - zero_width, 0.0f);
    st.formula_end = ms->end;
    st.formula_shown = pf.shown_at;
    st.formulas.push_back(std::move(pf));
    return true;
}

// Shows source bytes [s, end) in the format, coloured by the code pieces when there are any.
void show_coloured(MapBuilder& mb, const Theme& th, const std::vector<CodePiece>& code_pieces, std::size_t s,
                   std::size_t end, TextFormat f) {
    std::size_t at = s;
    for (const CodePiece& piece : code_pieces) {
        std::size_t ps = std::max(piece.start, at), pe = std::min(piece.end, end);
        if (ps >= pe) continue;
        if (ps > at) mb.show(at, ps, f);
        TextFormat pf = f;
        if (piece.kind) pf.color = syntax_kind_color(th, *piece.kind);
        mb.show(ps, pe, std::move(pf));
        at = pe;
    }
    if (at < end) mb.show(at, end, std::move(f));
}

// One style run into the shown text: hidden, replaced, or shown in its format.
void show_run(const LayoutContext& ctx, std::string_view text, const ParsedLine& parsed, const LineLook& look,
              const ByteRanges& kept, const StyleRun& run, ShownText& st,
              std::vector<std::pair<std::size_t, Color32>>& section_colours) {
    MapBuilder& mb = st.mb;
    std::size_t s = run.start;
    if (run.start < st.formula_end) {
        mb.skip_to(run.start, run.end, st.formula_shown);
        return;
    }
    const bool hide = look.hide;
    if (hide && (run.mask & MATH) && ctx.formulas && !look.figure_line && !look.embed_line &&
        place_formula(ctx, text, parsed, look, run, st))
        return;
    const InlineMark* span = hide || (run.mask & MARK) ? span_at(parsed.inline_marks, run.start) : nullptr;
    if (hide && span && span->text && !look.figure_line && !look.embed_line) {
        mb.skip(run.start, run.end);
        if (run.start == span->start)
            mb.show_replacement(*span->text, run.start, span_text_format(ctx, look.line_kind, look.level, run.mask, *span));
        return;
    }
    if (hide) {
        if (look.figure_line || look.embed_line || (run.mask & SYNTAX)) {
            mb.skip(run.start, run.end);
            return;
        }
        if ((run.mask & MARKER) && look.prefix) {
            mb.skip(run.start, run.end);
            return;
        }
        if (run.mask & WIKILINK) {
            std::size_t bar = text.substr(run.start, run.end - run.start).find('|');
            if (bar != std::string_view::npos) {
                mb.skip(run.start, run.start + bar + 1);
                s = run.start + bar + 1;
            }
        }
    } else if (!kept.empty() && inside_kept(kept, run)) {
        mb.skip(run.start, run.end);
        return;
    }
    TextFormat f;
    std::optional<Color32> code_box;
    if (look.callout_title && hide) {
        f = text_format_for(ctx, look.line_kind, look.level, run.mask | STRONG);
        f.color = callout_colour(*ctx.theme, look.callout_type);
    } else if (span) {
        f = span_text_format(ctx, look.line_kind, look.level, run.mask, *span);
        code_box = span_code_background(*ctx.theme, *span);
    } else {
        f = text_format_for(ctx, look.line_kind, look.level, run.mask);
    }
    if (!look.code_pieces.empty()) {
        show_coloured(mb, *ctx.theme, look.code_pieces, s, run.end, std::move(f));
        return;
    }
    const std::size_t before = mb.job.sections.size();
    mb.show(s, run.end, std::move(f));
    if (code_box && mb.job.sections.size() > before) section_colours.emplace_back(mb.job.sections.size() - 1, *code_box);
}

// The bytes of the line laid out: all of it, or the stretch of kLaidOutStretchBytes that holds
// the caret, both ends on character boundaries.
struct Stretch {
    std::size_t from = 0, to = 0;
};

Stretch stretch_of(std::string_view text, std::optional<std::uint64_t> caret_column, const LineInRope* in_rope) {
    if (text.size() <= kLaidOutStretchBytes) return {0, text.size()};
    std::size_t caret = 0;
    if (caret_column) {
        const auto col = static_cast<std::size_t>(*caret_column);
        caret = std::min(in_rope ? in_rope->byte_of(col) : utf8_byte_of_char(text, col), text.size() - 1);
    }
    std::size_t from = caret / kLaidOutStretchBytes * kLaidOutStretchBytes;
    std::size_t to = std::min(from + kLaidOutStretchBytes, text.size());
    while (from > 0 && is_utf8_continuation(text[from])) --from;
    while (to < text.size() && is_utf8_continuation(text[to])) ++to;
    return {from, to};
}

// A faint "…" shown for the hidden bytes [s, e), standing for the source character at `at`.
void show_hidden(const LayoutContext& ctx, const LineLook& look, MapBuilder& mb, std::size_t s, std::size_t e,
                 std::size_t at, std::string_view shown) {
    mb.skip(s, e);
    TextFormat f = text_format_for(ctx, look.line_kind, look.level, 0);
    f.color = ctx.theme->text_faint;
    mb.show_replacement(shown, at, std::move(f));
}

ShownText shown_text_of(const LayoutContext& ctx, std::string_view text, const ParsedLine& parsed,
                        const LineLook& look, const ByteRanges& kept, std::optional<std::uint64_t> caret_column,
                        const LineInRope* in_rope, std::vector<std::pair<std::size_t, Color32>>& section_colours) {
    const Stretch stretch = stretch_of(text, caret_column, in_rope);
    ShownText st(text, stretch.from, stretch.to, in_rope);
    st.mb.job.wrap.max_width = look.wrap;
    if (look.callout_title && look.hide) st.mb.lead = 26.0f * ctx.zoom;
    st.formula_em = look.sz.base * 1.15f;
    st.formula_margin = st.formula_em / 16.0f;
    if (stretch.from > 0) show_hidden(ctx, look, st.mb, 0, stretch.from, stretch.from, "\u2026 ");
    for (StyleRun run : covering_runs(parsed.runs, stretch.from, stretch.to, look.hide ? ByteRanges{} : kept)) {
        run.start = std::max(run.start, stretch.from);
        run.end = std::min(run.end, stretch.to);
        if (run.start < look.item_indent_end) {
            const std::size_t cut = std::min(run.end, look.item_indent_end);
            st.mb.skip(run.start, cut);
            run.start = cut;
        }
        if (run.start < run.end) show_run(ctx, text, parsed, look, kept, run, st, section_colours);
    }
    if (stretch.to < text.size()) show_hidden(ctx, look, st.mb, stretch.to, text.size(), stretch.to, " \u2026");
    st.mb.finish();
    if (st.mb.job.sections.empty()) st.mb.job.append("", st.mb.lead, text_format_for(ctx, look.line_kind, look.level, 0));
    return st;
}

// The hint: the alignment word of an alignment line, the placeholder of an empty heading.
// Its width, 0 without one.
float lay_out_hint(const LayoutContext& ctx, std::string_view text, const LineLook& look, bool align_line,
                   const std::string& shown_text, LineLayout& out) {
    std::string hint_word;
    if (align_line) {
        static const char* words[] = {"left", "center", "right"};
        hint_word = words[out.attr - 1];
    } else if (look.line_kind == LineKind::Heading) {
        std::string_view t = mdtext::trim_white(text);
        while (!t.empty() && t.front() == '#') t.remove_prefix(1);
        if (mdtext::trim_white(t).empty()) hint_word = "Heading " + std::to_string(look.level);
    }
    if (hint_word.empty()) return 0.0f;
    const bool no_blank = shown_text.empty() ||
                          (!shown_text.empty() && std::isspace(static_cast<unsigned char>(shown_text.back()))) ||
                          role_keeps_markers(look.role);
    TextFormat f = text_format_for(ctx, look.line_kind, look.level, 0);
    f.color = ctx.theme->text_faint;
    if (role_keeps_markers(look.role)) f.size *= 0.78f;
    out.hint = lay_out_job(ctx, LayoutJob::simple((no_blank ? "" : " ") + hint_word, f, INFINITY));
    return out.hint->rect.GetWidth();
}

// Text sizes, then the figure, PDF page, embed and player below the text.
void place_parts(const LayoutContext& ctx, LineLook& look, LineLayout& out) {
    const Galley& g = *out.shaped;
    if (look.figure_line || look.embed_line) {
        out.text_height = 0.0f;
        out.row_height = first_row_height(g);
        out.text_offset = 0.0f;
    } else {
        set_text_sizes(out, g, look.sz.min_row());
    }
    if (look.figure) {
        look.figure->top = look.figure_line ? 8.0f : out.text_height + 8.0f;
        out.figure = std::move(look.figure);
    }
    const float part_top = look.embed_line ? 8.0f : out.text_height + 8.0f;
    if (look.pdf) {
        look.pdf->top = part_top;
        out.pdf_page = std::move(look.pdf);
    }
    if (look.line_embed)
        out.embed = std::make_shared<const EmbedLayout>(layout_embed(ctx, *look.line_embed, part_top, look.depth_indent));
    if (look.player) {
        look.player->top = part_top;
        out.player = std::move(look.player);
    }
}

// Each inline formula's picture and its rectangle, its baseline on the text's.
void place_inline_formulas(const LayoutContext& ctx, const ShownText& st, LineLayout& out) {
    const Galley& g = *out.shaped;
    for (const PlacedFormula& pf : st.formulas) {
        InlineFormula f;
        if (ctx.diagrams) {
            const DiagramRequest request{pf.display ? "math" : "math-inline", pf.source,
                                         derive_editor_colors(*ctx.theme), false, st.formula_margin, std::nullopt};
            PictureState answer = request_diagram(*ctx.diagrams, request);
            if (answer.kind == PictureState::Kind::Ready) f.render = std::move(answer);
        }
        const CharIdx at(pf.shown_at);
        float x = g.pos_from_char(at).Min.x, baseline = g.pos_from_char(at).Min.y;
        if (auto glyph = g.glyph_of_char(at); glyph && !g.rows.empty()) {
            const GalleyRow& row = g.rows[std::min(g.row_of(at), g.rows.size() - 1)];
            x = row.rect.Min.x + g.glyphs[*glyph].x;
            baseline = row.rect.Min.y + g.glyphs[*glyph].baseline;
        }
        f.left = x;
        f.top = baseline - pf.metrics.height * st.formula_em - st.formula_margin;
        f.right = f.left + pf.metrics.width * st.formula_em + 2.0f * st.formula_margin;
        f.bottom = f.top + (pf.metrics.height + pf.metrics.depth) * st.formula_em + 2.0f * st.formula_margin;
        out.inline_formulas.push_back(std::move(f));
    }
}

// The list marker, callout icon or fold toggle on the first row.
void place_marker(const LayoutContext& ctx, const ParsedLine& parsed, const LineLook& look,
                  const std::string& shown_text, LineLayout& out) {
    const Galley& g = *out.shaped;
    const float row_top = g.rows.empty() ? 0.0f : g.rows.front().rect.Min.y;
    const float c = row_top + out.row_height * 0.5f;
    if (look.prefix) {
        // In the room left of the text, which the indentation holds.
        const float x0 =
            (g.char_count > 0 ? g.pos_from_char(CharIdx(0)).Min.x : 0.0f) - look.marker_room - look.past_marker;
        if (look.prefix->task) {
            out.marker.kind = MarkerKind::TaskBox;
            out.marker.left = x0 + 0.5f;
            out.marker.top = c - 7.5f;
            out.marker.right = x0 + 15.5f;
            out.marker.bottom = c + 7.5f;
            out.marker.checked = *look.prefix->task == TaskState::Checked ? 1 : 0;
        } else {
            out.marker.kind = MarkerKind::Bullet;
            out.marker.x = x0 + 6.0f;
            out.marker.y = c;
        }
    } else if (look.callout_title && look.hide) {
        out.marker.kind = MarkerKind::Callout;
        out.marker.callout_type = look.callout_type;
        out.marker.untitled = mdtext::trim_white(shown_text).empty() ? 1 : 0;
        out.marker.x = 13.0f * ctx.zoom - 4.0f;
        out.marker.y = c;
        out.marker.foldable = parsed.quote.fold != 2 ? 1 : 0;
        out.marker.chevron_x = look.wrap - 12.0f;
        out.marker.chevron_y = c;
    } else if (look.callout_title && parsed.quote.fold != 2) {
        out.marker.kind = MarkerKind::FoldToggle;
        out.marker.x = look.wrap - 12.0f;
        out.marker.y = c;
    }
}

// Alignment and indentation.
void align_and_indent(const ParsedLine& parsed, const LineLook& look, bool align_line, float hint_width,
                      LineLayout& out) {
    float align_offset = 0.0f;
    if (parsed.align == 2 || parsed.align == 3) {
        float widest = out.shaped->rect.GetWidth() + hint_width;
        if (out.figure) widest = std::max(widest, out.figure->width + out.figure->left);
        if (out.pdf_page) widest = std::max(widest, out.pdf_page->width);
        if (out.player) widest = std::max(widest, out.player->width);
        if (out.embed) widest = std::max(widest, out.embed->width);
        float f = std::max(look.wrap - widest, 0.0f);
        align_offset = std::round(parsed.align == 3 ? f : f * 0.5f);
    }
    out.indent = (align_line ? hint_width : 0.0f) + look.depth_indent + align_offset;
    out.quote_left = look.quote_left;
}

LineLayout lay_out_line(const LayoutContext& ctx, std::string_view text, const ParsedLine& parsed,
                        std::uint64_t line, bool render, const ByteRanges& kept,
                        std::optional<std::uint64_t> caret_column, const LineInRope* in_rope,
                        std::optional<float> item_x) {
    text = strip_line_break(text);
    LineLook look = look_of_line(ctx, text, parsed, line, render, item_x);

    LineLayout out;
    out.top_space = top_space_for(ctx, line, look.kind, look.level);
    out.kind = look.kind;
    out.level = look.level;
    out.role = look.role;
    out.attr = parsed.role.arg;

    ShownText st = shown_text_of(ctx, text, parsed, look, kept, caret_column, in_rope, out.section_colours);
    const std::string shown_text = st.mb.job.text;
    out.shaped = lay_out_job(ctx, std::move(st.mb.job));
    // Without maps the shown text is the source; a stretch of a long line isn't.
    if (look.hide || !kept.empty() || look.item_indent_end > 0 || text.size() > kLaidOutStretchBytes) {
        out.source_to_shown = std::move(st.mb.source_to_shown);
        out.shown_to_source = std::move(st.mb.shown_to_source);
    }

    const bool align_line = parsed.role.code == RoleCode::AlignOpen && out.attr >= 1 && out.attr <= 3;
    const float hint_width = lay_out_hint(ctx, text, look, align_line, shown_text, out);
    place_parts(ctx, look, out);
    place_inline_formulas(ctx, st, out);
    place_marker(ctx, parsed, look, shown_text, out);
    align_and_indent(parsed, look, align_line, hint_width, out);

    // A line made only of markup shows its source instead of vanishing.
    if (look.hide && mdtext::trim_white(shown_text).empty() && !mdtext::trim_white(text).empty() &&
        out.marker.kind == MarkerKind::None && !out.figure && !out.embed && !out.pdf_page && !out.player &&
        !out.hint && may_vanish(look.line_kind)) {
        return lay_out_line(ctx, text, parsed, line, false, {}, caret_column, in_rope, item_x);
    }
    return out;
}

}  // namespace

LineLayout layout_line_text(const LayoutContext& ctx, std::string_view text,
                            const ParsedLine& parsed, std::uint64_t line, bool render,
                            const ByteRanges& kept, std::optional<std::uint64_t> caret_column) {
    return lay_out_line(ctx, text, parsed, line, render, kept, caret_column, nullptr, std::nullopt);
}

}  // namespace tavrik::note_layout
