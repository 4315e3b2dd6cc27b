#include "editor/access/access_runs.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "editor/view/placed_walk.h"
#include "shared/utf8.h"
#include "ui/kit/text/galley.h"

namespace tavrik {

namespace {

bool word_char(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return is_letter_or_digit_char(c);
}

std::uint8_t utf8_length(char32_t c) {
    if (c < 0x80) return 1;
    if (c < 0x800) return 2;
    if (c < 0x10000) return 3;
    return 4;
}

std::size_t map_through(const ColumnMap& map, std::size_t at) {
    if (map.empty()) return at;
    return at < map.size() ? map[at] : map.back();
}

std::size_t row_chars(const AccessRow& r) { return r.lengths.size(); }

// The row and the column in it of a shown character.
std::pair<std::size_t, std::size_t> row_of_shown(const std::vector<AccessRow>& rows, std::size_t shown) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const AccessRow& r = rows[i];
        const std::size_t end = r.first_char + row_chars(r) - (r.ends_line ? 1 : 0);
        const bool last = i + 1 == rows.size();
        if (shown < end || (last && shown >= r.first_char)) {
            const std::size_t c = shown < r.first_char ? 0 : shown - r.first_char;
            return {i, std::min(c, row_chars(r) - (r.ends_line ? 1 : 0))};
        }
    }
    return {0, 0};
}

}  // namespace

std::vector<AccessLine> access_lines(const std::vector<note_layout::PlacedLine>& placed, float origin_x) {
    std::vector<AccessLine> out;
    walk_placed_lines(placed, origin_x, [&](const VisitedLine& v) {
        out.push_back({&v.layout(), v.placed->line, v.x, v.y + v.layout().text_offset});
        return false;
    });
    return out;
}

std::vector<AccessRow> access_rows(const note_layout::LineLayout& line) {
    std::vector<AccessRow> rows;
    const Galley* g = line.shaped.get();
    if (!g || g->rows.empty()) {
        AccessRow r;
        r.ends_line = true;
        r.text = "\n";
        r.lengths = {1};
        r.positions = {0.0f};
        r.widths = {0.0f};
        return {r};
    }
    for (std::size_t i = 0; i < g->rows.size(); ++i) {
        const GalleyRow& gr = g->rows[i];
        AccessRow r;
        r.left = gr.rect.Min.x;
        r.top = gr.rect.Min.y;
        r.bottom = gr.rect.Max.y;
        r.first_char = gr.char_begin.value;
        bool previous_word = false;
        for (std::uint32_t k = gr.glyph_begin; k < gr.glyph_end && k < g->glyphs.size(); ++k) {
            const Glyph& glyph = g->glyphs[k];
            const std::size_t index = r.lengths.size();
            append_utf8_char(r.text, glyph.codepoint);
            r.lengths.push_back(utf8_length(glyph.codepoint));
            r.positions.push_back(glyph.x);
            r.widths.push_back(glyph.advance);
            const bool word = word_char(glyph.codepoint);
            const bool first_of_line = i == 0 && index == 0;
            if (word && !previous_word && !first_of_line) r.word_starts.push_back(index);
            previous_word = word;
        }
        if (i + 1 == g->rows.size()) {
            r.ends_line = true;
            r.text += '\n';
            r.lengths.push_back(1);
            r.positions.push_back(gr.rect.GetWidth());
            r.widths.push_back(0.0f);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

std::size_t access_chunk_count(std::size_t chars) {
    return std::max<std::size_t>((chars + access_run_length - 1) / access_run_length, 1);
}

std::vector<std::uint8_t> chunk_word_starts(const std::vector<std::size_t>& word_starts, std::size_t first,
                                            std::size_t end) {
    std::vector<std::uint8_t> out;
    for (std::size_t w : word_starts)
        if (w >= first && w < end) out.push_back(static_cast<std::uint8_t>(w - first));
    return out;
}

Id access_run_id(Id editor, std::uint64_t line, std::size_t row, std::size_t chunk) {
    return id_with(id_with(id_with(id_with(editor, "a11y-run"), line), static_cast<std::uint64_t>(row)),
                   static_cast<std::uint64_t>(chunk));
}

std::optional<AccessTextPosition> access_position_of(Id editor, const std::vector<AccessLine>& lines,
                                                     const AccessCaret& caret) {
    for (const AccessLine& l : lines) {
        if (l.line != caret.line || !l.layout) continue;
        const std::vector<AccessRow> rows = access_rows(*l.layout);
        const std::size_t shown = map_through(l.layout->source_to_shown, caret.column);
        const auto [row, c] = row_of_shown(rows, shown);
        std::size_t k = c / access_run_length;
        if (k > 0 && c % access_run_length == 0) --k;
        return AccessTextPosition{access_run_id(editor, l.line, row, k), c - access_run_length * k};
    }
    return std::nullopt;
}

void build_access_nodes(AccessTree& tree, Id editor, const std::vector<AccessLine>& lines, const AccessCaret& anchor,
                        const AccessCaret& head) {
    if (!tree.active()) return;
    tree.push_parent(editor);
    for (const AccessLine& l : lines) {
        if (!l.layout) continue;
        const std::vector<AccessRow> rows = access_rows(*l.layout);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const AccessRow& row = rows[r];
            const std::size_t n = row_chars(row);
            const std::size_t chunks = access_chunk_count(n);
            std::size_t byte = 0;
            for (std::size_t k = 0; k < chunks; ++k) {
                const std::size_t first = k * access_run_length;
                const std::size_t end = std::min(first + access_run_length, n);
                AccessRun run;
                run.id = access_run_id(editor, l.line, r, k);
                std::size_t bytes = 0;
                for (std::size_t i = first; i < end; ++i) {
                    run.data.char_lengths.push_back(row.lengths[i]);
                    run.data.char_positions.push_back(row.positions[i] - row.positions[first]);
                    run.data.char_widths.push_back(row.widths[i]);
                    bytes += row.lengths[i];
                }
                run.data.word_starts = chunk_word_starts(row.word_starts, first, end);
                if (k > 0) run.data.previous = access_run_id(editor, l.line, r, k - 1);
                if (k + 1 < chunks) run.data.next = access_run_id(editor, l.line, r, k + 1);
                run.text = row.text.substr(byte, bytes);
                byte += bytes;
                const float left = l.x + row.left + (first < n ? row.positions[first] : 0.0f);
                const float right = end > first ? l.x + row.left + row.positions[end - 1] + row.widths[end - 1] : left;
                run.bounds = {left, l.y + row.top, right, l.y + row.bottom};
                fill_text_run(tree, std::move(run));
            }
        }
    }
    tree.pop_parent();
    const std::optional<AccessTextPosition> focus = access_position_of(editor, lines, head);
    if (!focus) return;
    const std::optional<AccessTextPosition> start = access_position_of(editor, lines, anchor);
    set_access_selection(tree, editor, start.value_or(*focus), *focus);
}

bool fill_text_run(AccessTree& tree, AccessRun run) {
    AccessNode* node = tree.node(run.id, AccessRole::TextRun);
    if (!node) return false;
    node->rect = run.bounds;
    node->value = std::move(run.text);
    node->text_run = std::move(run.data);
    return true;
}

void set_access_selection(AccessTree& tree, Id editor, const AccessTextPosition& anchor,
                          const AccessTextPosition& focus) {
    if (AccessNode* node = tree.find(editor)) node->text_selection = AccessTextSelection{anchor, focus};
}

std::optional<AccessCaret> source_of_access_position(Id editor, const std::vector<AccessLine>& lines,
                                                     const AccessTextPosition& position) {
    for (const AccessLine& l : lines) {
        if (!l.layout) continue;
        const std::vector<AccessRow> rows = access_rows(*l.layout);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::size_t n = row_chars(rows[r]);
            for (std::size_t k = 0; k < access_chunk_count(n); ++k) {
                if (access_run_id(editor, l.line, r, k) != position.node) continue;
                const std::size_t shown = rows[r].first_char + std::min(position.index + access_run_length * k, n);
                return AccessCaret{l.line, map_through(l.layout->shown_to_source, shown)};
            }
        }
    }
    return std::nullopt;
}

std::optional<CharIdx> access_position_to_char(const Rope& rope, Id editor, const std::vector<AccessLine>& lines,
                                               const AccessTextPosition& position) {
    const std::optional<AccessCaret> at = source_of_access_position(editor, lines, position);
    if (!at) return std::nullopt;
    const LineIdx line(std::min<std::uint64_t>(at->line, rope.len_lines() - 1));
    const std::size_t length = utf8_char_count(line_text(rope, line));
    return rope.line_to_char(line) + std::min(at->column, length);
}

}  // namespace tavrik
