#include "editor/layout/layout_note.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/markdown/unicode_text.h"
#include "editor/caret/hidden_tags.h"
#include "editor/layout/column_block.h"
#include "editor/layout/display_math.h"
#include "editor/layout/layout_blocks.h"
#include "editor/layout/properties_summary.h"
#include "shared/utf8.h"

namespace tavrik::note_layout {

namespace {

const Rope& rope_of(const NoteEditor& e) { return e.doc.rope(); }

std::size_t line_count(const NoteEditor& e) { return rope_of(e).len_lines(); }

// The front matter is being edited as text: the editor has focus and a selection starts in it.
bool editing_front_matter(const NoteEditor& e) {
    if (!e.focused || e.front_matter_lines == 0) return false;
    const Rope& r = rope_of(e);
    return std::any_of(e.doc.selections().begin(), e.doc.selections().end(), [&](const Selection& s) {
        return r.char_to_line(s.start()).value < e.front_matter_lines;
    });
}

// The primary caret's character column when it is on the line.
std::optional<std::uint64_t> caret_column_on(const NoteEditor& e, LineIdx line) {
    const Rope& r = rope_of(e);
    const CharIdx head = e.doc.primary_selection().head;
    if (r.char_to_line(head) != line) return std::nullopt;
    return head.value - r.line_to_char(line).value;
}

bool shows_summary(const NoteEditor& e) {
    return e.front_matter_lines > 0 && !e.properties_as_text && !editing_front_matter(e);
}

// Whether a selection touches lines first..last (inclusive).
bool selection_touches_lines(const NoteEditor& e, LineIdx first, LineIdx last) {
    const Rope& r = rope_of(e);
    if (first.value >= r.len_lines()) return false;
    CharIdx start = r.line_to_char(first);
    CharIdx end = last.value + 1 < r.len_lines() ? r.line_to_char(LineIdx(last.value + 1))
                                                  : CharIdx(r.len_chars());
    return std::any_of(e.doc.selections().begin(), e.doc.selections().end(),
                       [&](const Selection& s) { return s.start() <= end && s.end() >= start; });
}

ColumnFolding column_folding(const NoteEditor& e) {
    ColumnFolding f;
    f.regions = &e.lists.folds;
    f.toggled = &e.lists.fold_toggles;
    f.reveal = e.focused;
    const Rope& r = rope_of(e);
    for (const Selection& s : e.doc.selections()) f.head_lines.push_back(r.char_to_line(s.head).value);
    return f;
}

bool head_inside(const NoteEditor& e, std::uint64_t first, std::uint64_t end) {
    const Rope& r = rope_of(e);
    return std::any_of(e.doc.selections().begin(), e.doc.selections().end(), [&](const Selection& s) {
        std::uint64_t l = r.char_to_line(s.head).value;
        return first <= l && l < end;
    });
}

}  // namespace

std::optional<CharIdx> body_below_summary(const NoteEditor& editor) {
    const Rope& r = editor.doc.rope();
    const std::size_t n = editor.front_matter_lines;
    if (!shows_summary(editor) || n >= r.len_lines()) return std::nullopt;
    // The count is the last parse's; an edit since may have taken the block away.
    if (mdtext::trim_white(line_text(r, LineIdx(0))) != "---") return std::nullopt;
    return r.line_to_char(LineIdx(n));
}

const BlockGroup* column_block_at(const NoteEditor& editor, LineIdx line) {
    if (!editor.live_preview) return nullptr;
    const auto& blocks = editor.lists.column_blocks;
    // Blocks do not nest, so ordered by closing line they are ordered by opening line too.
    auto it = std::upper_bound(blocks.begin(), blocks.end(), line.value,
                               [](std::uint64_t l, const BlockGroup& g) { return l < g.open; });
    if (it == blocks.begin()) return nullptr;
    const BlockGroup& block = *std::prev(it);
    if (line.value > block.close) return nullptr;
    if (editor.focused && selection_touches_lines(editor, LineIdx(block.open), LineIdx(block.close))) return nullptr;
    return &block;
}

bool line_is_rendered(const NoteEditor& editor, LineIdx line) {
    if (!editor.live_preview) return false;
    const auto& lines = *editor.parsed_lines;
    if (line.value < lines.size() && lines[line.value].kind == LineKind::TableLine) return true;
    if (!editor.focused) return true;
    return line_shows_formatting(editor, line);
}

LineIdx first_visible_line(const NoteEditor& editor, LineIdx line) {
    const std::size_t count = line_count(editor);
    for (;;) {
        if (line.value > 0 && line.value < editor.front_matter_lines && shows_summary(editor))
            line = LineIdx(editor.front_matter_lines);
        bool moved = false;
        for (std::size_t i : editor.lists.folded_sections) {
            if (i >= editor.lists.folds.size()) continue;
            const FoldEntry& f = editor.lists.folds[i];
            if (f.start <= line.value && line.value < f.end &&
                !(editor.focused && head_inside(editor, f.start, f.end))) {
                line = LineIdx(f.end);
                moved = true;
                break;
            }
        }
        if (moved) continue;
        const auto& hidden = editor.lists.details_lines;
        if (line.value < count && std::find(hidden.begin(), hidden.end(), line) != hidden.end() &&
            line_is_rendered(editor, line)) {
            line = LineIdx(line.value + 1);
            continue;
        }
        if (const BlockGroup* block = column_block_at(editor, line); block && line.value > block->open) {
            line = LineIdx(block->close + 1);
            continue;
        }
        // A drawn block shows as its picture on its first line; the rest, however many, take
        // no room. A formula block may show its source instead, so its lines stay.
        if (const DrawnBlock* drawn = drawn_block_at(editor.lists.drawn_blocks, line.value);
            drawn && line.value > drawn->first.value && !is_math_block(*drawn) && line_is_rendered(editor, line)) {
            line = LineIdx(drawn->last.value + 1);
            continue;
        }
        return line;
    }
}

LineLayout layout_note(const NoteEditor& editor, const LayoutContext& ctx, LineIdx line) {
    const Rope& rope = rope_of(editor);
    if (line.value == 0 && shows_summary(editor)) {
        return layout_properties_summary(ctx, editor.properties,
                                         utf8_char_count(line_text(rope, line)));
    }
    if (first_visible_line(editor, line) != line) {
        return empty_line_layout(ctx);
    }
    const auto& lines = *editor.parsed_lines;
    if (const BlockGroup* block = column_block_at(editor, line))
        return layout_column_block(ctx, rope, lines, *block, line.value, column_folding(editor));
    const bool rendered = line_is_rendered(editor, line);
    ByteRanges kept;
    const bool code_line = line.value < lines.size() && is_verbatim_kind(lines[line.value].kind);
    if (!rendered && editor.live_preview && !code_line)
        kept = hidden_ranges_of_revealed_line(editor, line);
    LineLayout out = layout_blocks(ctx, rope, lines, line.value, rendered, kept, caret_column_on(editor, line));

    if (out.marker.kind == MarkerKind::TableRow && out.marker.column_x) {
        for (const TableRange& t : editor.lists.table_ranges) {
            if (t.first <= line && line < t.end) {
                float overflow =
                    std::max(out.marker.column_x->back() + out.marker.column_inset - ctx.available_width, 0.0f);
                auto it = editor.table_scroll.find(t.first);
                float scroll = it == editor.table_scroll.end() ? 0.0f : it->second;
                out.indent -= std::clamp(scroll, 0.0f, overflow);
                break;
            }
        }
    }
    return out;
}

}  // namespace tavrik::note_layout
