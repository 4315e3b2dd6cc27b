#include "editor/layout/table_measure.h"

#include <cmath>

#include "core/document/edit_text.h"
#include "editor/layout/style_runs.h"
#include "editor/layout/text_formats.h"
#include "editor/timing/edit_span.h"
#include "ui/kit/text/galley.h"

namespace tavrik::note_layout {

float table_row_height(float zoom) { return 8.0f * zoom + 16.0f * zoom * 1.65f; }

std::vector<std::pair<std::uint64_t, std::string>> table_line_texts(const Rope& rope,
                                                                    std::uint64_t first,
                                                                    std::uint64_t end) {
    std::vector<std::pair<std::uint64_t, std::string>> out;
    end = std::min<std::uint64_t>(end, rope.len_lines());
    for (std::uint64_t l = first; l < end; ++l) out.emplace_back(l, line_text(rope, LineIdx(l)));
    return out;
}

std::vector<std::uint8_t> delimiter_alignments(std::string_view line,
                                               const std::vector<CellSpan>& cells) {
    std::vector<std::uint8_t> out;
    for (const CellSpan& c : cells) {
        std::string_view t = line.substr(c.content_start, c.content_end - c.content_start);
        bool starts = !t.empty() && t.front() == ':';
        bool ends = !t.empty() && t.back() == ':';
        out.push_back(starts ? (ends && t.size() > 1 ? 1 : 0) : ends ? 2 : 0);
    }
    return out;
}

std::vector<float> row_cell_widths(const LayoutContext& ctx, std::string_view line,
                                   const ParsedLine& parsed, bool header, float row_height) {
    std::vector<float> out;
    const std::vector<StyleRun> runs = covering_runs(parsed.runs, line.size());
    for (const CellSpan& cell : split_table_row(line)) {
        LayoutJob job;
        RunContext rc{line, &ctx, cell.content_start, cell.content_end, row_height,
                      static_cast<std::uint8_t>(header ? STRONG : 0)};
        for (const StyleRun& r : parsed.runs.empty() ? std::vector<StyleRun>{} : runs) {
            if (auto s = run_section(rc, r))
                job.append(line.substr(s->start, s->end - s->start), 0.0f, std::move(s->format));
        }
        if (job.sections.empty()) {
            out.push_back(0.0f);
            continue;
        }
        out.push_back(layout(*ctx.fonts, std::move(job))->rect.GetWidth());
    }
    return out;
}

std::shared_ptr<const std::vector<float>> column_positions(const std::vector<float>& widths) {
    auto x = std::make_shared<std::vector<float>>(widths.size() + 1, 0.0f);
    for (std::size_t i = 0; i < widths.size(); ++i)
        (*x)[i + 1] = (*x)[i] + widths[i] + table_column_gap;
    return x;
}

void widen_columns(std::vector<float>& columns, const std::vector<float>& cells) {
    if (columns.size() < cells.size()) columns.resize(cells.size(), 0.0f);
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] > columns[i]) columns[i] = cells[i];  // a NaN never wins
}

TableMeasure measure_table(const LayoutContext& ctx, const Rope& rope,
                           const std::vector<ParsedLine>& lines, std::uint64_t first,
                           std::uint64_t end, float row_height) {
    EditSpan span("editor: table measured");
    static const ParsedLine blank;
    TableMeasure m;
    auto texts = table_line_texts(rope, first, end);
    bool found_delimiter = false;
    for (const auto& [l, text] : texts) {
        if (!found_delimiter && is_table_delimiter_row(text)) {
            m.alignments = delimiter_alignments(text, split_table_row(text));
            found_delimiter = true;
        }
    }
    for (const auto& [l, text] : texts) {
        if (is_table_delimiter_row(text)) {
            m.line_cell_widths.emplace_back();
            continue;
        }
        const ParsedLine& p = l < lines.size() ? lines[l] : blank;
        m.line_cell_widths.push_back(row_cell_widths(ctx, text, p, l == first, row_height));
        widen_columns(m.column_widths, m.line_cell_widths.back());
    }
    m.column_x = column_positions(m.column_widths);
    return m;
}

}  // namespace tavrik::note_layout
