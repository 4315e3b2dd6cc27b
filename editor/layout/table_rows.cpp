#include "editor/layout/table_rows.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "core/document/edit_text.h"
#include "core/markdown/unicode_text.h"
#include "editor/layout/layout_blocks.h"
#include "editor/layout/style_runs.h"
#include "editor/layout/text_formats.h"
#include "editor/parse/line_checks.h"
#include "editor/timing/edit_span.h"
#include "shared/utf8.h"
#include "ui/kit/text/galley.h"

namespace tavrik::note_layout {

namespace {

// Writer's access to the cache for one scope; taking it twice is a programming fault.
class CacheAccess {
public:
    explicit CacheAccess(TableLayoutCache& c) : cache_(c) {
        if (cache_.busy) std::abort();
        cache_.busy = true;
    }
    ~CacheAccess() { cache_.busy = false; }
    CacheAccess(const CacheAccess&) = delete;
    CacheAccess& operator=(const CacheAccess&) = delete;

private:
    TableLayoutCache& cache_;
};

std::uint32_t column_of_byte(std::string_view text, std::size_t byte) {
    return static_cast<std::uint32_t>(utf8_char_count(text.substr(0, std::min(byte, text.size()))));
}

}  // namespace

std::shared_ptr<const TableMeasure> table_measure_for(const LayoutContext& ctx,
                                                      TableLayoutCache* cache, const Rope& rope,
                                                      const std::vector<ParsedLine>& lines,
                                                      std::uint64_t first, std::uint64_t end) {
    const float r = table_row_height(ctx.zoom);
    if (!cache)
        return std::make_shared<TableMeasure>(measure_table(ctx, rope, lines, first, end, r));
    CacheAccess access(*cache);
    if (cache->zoom != ctx.zoom) {
        cache->measured.clear();
        cache->dirty.clear();
        cache->zoom = ctx.zoom;
    }
    std::shared_ptr<TableMeasure> m;
    if (auto d = cache->dirty.find(first); d != cache->dirty.end()) {
        auto [from, to] = d->second;
        cache->dirty.erase(d);
        auto found = cache->measured.find(first);
        if (found != cache->measured.end()) {
            m = std::move(found->second);
            cache->measured.erase(found);
        }
        if (!m || m->line_cell_widths.size() != end - first || m.use_count() > 1) {
            m = std::make_shared<TableMeasure>(measure_table(ctx, rope, lines, first, end, r));
        } else {
            EditSpan span("editor: table measured");
            static const ParsedLine blank;
            for (std::uint64_t l = std::max(from, first); l < std::min(to, end); ++l) {
                std::string text = line_text(rope, LineIdx(l));
                if (is_table_delimiter_row(text)) continue;
                const ParsedLine& p = l < lines.size() ? lines[l] : blank;
                m->line_cell_widths[l - first] = row_cell_widths(ctx, text, p, l == first, r);
            }
            std::vector<float> widths;
            for (const auto& cells : m->line_cell_widths) widen_columns(widths, cells);
            if (widths != m->column_widths) {
                m->column_widths = std::move(widths);
                m->column_x = column_positions(m->column_widths);
            }
        }
    } else if (auto found = cache->measured.find(first); found != cache->measured.end()) {
        m = found->second;
    } else {
        m = std::make_shared<TableMeasure>(measure_table(ctx, rope, lines, first, end, r));
    }
    cache->measured[first] = m;
    return m;
}

LineLayout layout_table_row(const LayoutContext& ctx, TableLayoutCache* cache, const Rope& rope,
                            const std::vector<ParsedLine>& lines, std::uint64_t line,
                            std::string_view text, float top_space) {
    static const ParsedLine blank;
    const ParsedLine& parsed = line < lines.size() ? lines[line] : blank;
    if (is_table_delimiter_row(text)) return empty_line_layout(ctx);

    std::uint64_t first = line, end = line + 1;
    while (first > 0 && is_table_line(lines, first - 1)) --first;
    while (is_table_line(lines, end)) ++end;
    const bool header = line == first;
    auto measure = table_measure_for(ctx, cache, rope, lines, first, end);
    const float r = table_row_height(ctx.zoom);
    const std::vector<float>& col_x = *measure->column_x;
    static const std::vector<float> none;
    const std::vector<float>& cell_w =
        line - first < measure->line_cell_widths.size() ? measure->line_cell_widths[line - first]
                                                         : none;
    const std::uint8_t extra = header ? STRONG : 0;
    const TextFormat base = text_format_for(ctx, LineKind::Plain, 0, extra);
    const float blank_w = layout(*ctx.fonts, LayoutJob::simple(" ", base, INFINITY))->rect.GetWidth();

    LayoutJob job;
    job.wrap.max_width = INFINITY;
    std::vector<std::uint32_t> shown_to_source;
    const std::vector<StyleRun> runs = covering_runs(parsed.runs, text.size());
    const auto cells = split_table_row(text);
    float x = 0.0f;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CellSpan& cell = cells[i];
        const float w = i < cell_w.size() ? cell_w[i] : 0.0f;
        const float col_w = i < measure->column_widths.size() ? measure->column_widths[i] : w;
        const std::uint8_t align = i < measure->alignments.size() ? measure->alignments[i] : 0;
        const float a = align == 2 ? col_w - w : align == 1 ? (col_w - w) * 0.5f : 0.0f;
        const float target = (i < col_x.size() ? col_x[i] : x) + 12.0f + a;
        float lead = std::max(target - x, 0.0f);
        RunContext rc{text, &ctx, cell.content_start, cell.content_end, r, extra};
        bool any = false;
        for (const StyleRun& run : parsed.runs.empty() ? std::vector<StyleRun>{} : runs) {
            auto s = run_section(rc, run);
            if (!s) continue;
            std::string_view piece = text.substr(s->start, s->end - s->start);
            for (std::size_t b = 0; b < piece.size(); ++b)
                if (!is_utf8_continuation(piece[b]))
                    shown_to_source.push_back(column_of_byte(text, s->start + b));
            job.append(piece, any ? 0.0f : lead, std::move(s->format));
            any = true;
        }
        x = any ? target + w : x + lead;
        job.append(" ", any ? 0.0f : lead, base);
        shown_to_source.push_back(column_of_byte(text, cell.content_end));
        x += blank_w;
    }
    if (job.sections.empty()) {
        TextFormat f;
        f.family = choose_text_family(*ctx.fonts, 400.0f, false).family;
        f.size = 16.0f * ctx.zoom;
        f.line_height = 16.0f * ctx.zoom * 1.65f;
        f.color = ctx.theme->text;
        job.append("", 0.0f, f);
    }
    const std::uint32_t count = static_cast<std::uint32_t>(utf8_char_count(text));
    shown_to_source.push_back(count);

    LineLayout out;
    std::vector<std::uint32_t> source_to_shown(count + 1);
    std::size_t k = 0;
    const std::size_t shown = shown_to_source.size() - 1;
    for (std::uint32_t c = 0; c <= count; ++c) {
        while (k < shown && shown_to_source[k] < c) ++k;
        source_to_shown[c] = static_cast<std::uint32_t>(k);
    }
    out.source_to_shown = ColumnMap(std::move(source_to_shown));
    out.shown_to_source = ColumnMap(std::move(shown_to_source));
    out.shaped = layout(*ctx.fonts, std::move(job));
    const Galley& g = *out.shaped;
    const float row = g.rows.empty() ? 0.0f : g.rows.front().rect.GetHeight();
    out.row_height = std::max(row, r);
    out.text_height = g.rect.GetHeight() + std::max(r - row, 0.0f);
    out.text_offset = std::round(std::max((r - row) * 0.5f, 0.0f));
    out.top_space = top_space;
    out.marker.kind = MarkerKind::TableRow;
    out.marker.header = header ? 1 : 0;
    out.marker.rule_height = out.text_height;
    out.marker.column_x = measure->column_x;
    out.indent = 0.0f;
    out.kind = static_cast<std::uint8_t>(LineKind::TableLine);
    out.role = 2;
    out.attr = parsed.role.arg;
    return out;
}

LineLayout layout_fence_line(const LayoutContext& ctx, std::string_view text,
                             const ParsedLine& parsed, float top_space) {
    const bool opening = parsed.role.code == RoleCode::FenceOpen;
    std::string_view label;
    if (opening) {
        std::string_view t = mdtext::trim_white_start(text);
        std::size_t i = 0;
        while (i < t.size() && (t[i] == '`' || t[i] == '~')) ++i;
        t = mdtext::trim_white_start(t.substr(i));
        std::size_t e = 0;
        while (e < t.size() && t[e] != ' ' && t[e] != '\t') ++e;
        label = t.substr(0, e);
    }
    TextFormat f;
    ChosenFamily fam = choose_text_family(*ctx.fonts, 600.0f, false);
    f.family = fam.family;
    if (ctx.fonts->axes(f.family).wght) f.weight = 600.0f;
    f.size = 11.5f * ctx.zoom;
    f.color = ctx.theme->text_faint;
    const float min_row = (opening ? 24.0f : 10.0f) * ctx.zoom;

    LineLayout out;
    out.shaped = layout(*ctx.fonts, LayoutJob::simple(label, f, INFINITY));
    const Galley& g = *out.shaped;
    // A bare fence is only its spacer.
    const float row = label.empty() || g.rows.empty() ? 0.0f : g.rows.front().rect.GetHeight();
    out.row_height = std::max(row, min_row);
    out.text_height = label.empty() ? min_row : std::max(g.rect.GetHeight(), min_row);
    out.text_offset = std::round(std::max((min_row - row) * 0.5f, 0.0f));
    out.top_space = top_space;
    out.source_to_shown.assign(utf8_char_count(text) + 1, 0);
    out.shown_to_source.assign(utf8_char_count(label) + 1, 0);
    out.kind = static_cast<std::uint8_t>(parsed.kind);
    out.role = static_cast<std::uint8_t>(parsed.role.code);
    out.attr = parsed.role.arg;
    return out;
}

}  // namespace tavrik::note_layout
