#include "editor/caret/caret_moves.h"

#include <algorithm>
#include <cmath>

#include "core/document/edit_text.h"
#include "editor/caret/hidden_tags.h"
#include "core/markdown/unicode_text.h"
#include "core/document/typing_keys.h"
#include "editor/model/line_layout.h"
#include "editor/model/note_editor.h"
#include "editor/parse/fold_regions.h"
#include "editor/queries/text_utils.h"

namespace tavrik {

namespace {

template <typename F>
void place_each(Document& doc, F&& set) {
    std::vector<Selection> sels = doc.selections();
    for (std::size_t i = 0; i < sels.size(); ++i) set(i, sels[i]);
    doc.set_selections(std::move(sels), doc.primary());
}

CharIdx line_end(const Rope& r, LineIdx line) {
    CharIdx end = line.value + 1 < r.len_lines() ? r.line_to_char(LineIdx(line.value + 1)) : r.len_chars();
    CharIdx start = r.line_to_char(line);
    if (end > start && r.char_at(end - 1) == U'\n') --end;
    if (end > start && r.char_at(end - 1) == U'\r') --end;
    return end;
}

bool on_table_line(const NoteEditor& e, LineIdx line) {
    for (const TableRange& t : e.lists.table_ranges)
        if (t.first <= line && line < t.end) return true;
    return false;
}

}  // namespace

void place_carets_with_goal(Document& doc, bool extend, const std::vector<VerticalTarget>& targets) {
    const CharIdx n = doc.len_chars();
    place_each(doc, [&](std::size_t i, Selection& s) {
        if (i >= targets.size()) return;
        s.goal_x = targets[i].goal_x;
        s.head = std::min(targets[i].position, n);
        if (!extend) s.anchor = s.head;
    });
}

void place_carets(Document& doc, bool extend, const std::vector<CharIdx>& targets) {
    const CharIdx n = doc.len_chars();
    place_each(doc, [&](std::size_t i, Selection& s) {
        if (i >= targets.size()) return;
        s.goal_x.reset();
        s.head = std::min(targets[i], n);
        if (!extend) s.anchor = s.head;
    });
}

void step_carets(Document& doc, bool extend, const std::vector<std::optional<CharIdx>>& targets,
                 bool forward) {
    const CharIdx n = doc.len_chars();
    const Rope& text = doc.rope();
    std::vector<Selection> sels = doc.selections();
    for (std::size_t i = 0; i < sels.size() && i < targets.size(); ++i) {
        Selection& s = sels[i];
        CharIdx to = targets[i] ? *targets[i]
                                : (forward ? next_word_boundary(text, s.head)
                                           : prev_word_boundary(text, s.head));
        s.goal_x.reset();
        s.head = std::min(to, n);
        if (!extend) s.anchor = s.head;
    }
    doc.set_selections(std::move(sels), doc.primary());
}

void keep_carets_from(Document& doc, CharIdx body, bool extend) {
    const auto& now = doc.selections();
    if (std::all_of(now.begin(), now.end(), [&](const Selection& s) { return s.head >= body; })) return;
    place_each(doc, [&](std::size_t, Selection& s) {
        if (s.head >= body) return;
        s.head = body;
        if (!extend) s.anchor = body;
    });
}

VerticalTarget row_step(const NoteEditor& editor, LineLayout& layout, CharIdx position,
                        std::optional<float> goal_x, bool up) {
    const Rope& r = editor.doc.rope();
    position = std::min(position, r.len_chars());
    LineIdx line = r.char_to_line(position);
    auto laid = layout.lay_out(editor, line);
    std::size_t col = shown_of(*laid, position - r.line_to_char(line));
    std::size_t row = row_of_column(*laid, col);
    float x = goal_x ? *goal_x : x_of_column(*laid, col);

    auto on_row = [&](LineIdx l, const LaidLine& ll, std::size_t row_index) {
        std::size_t shown = column_at_x(ll.rows[row_index], x);
        CharIdx start = r.line_to_char(l);
        return std::min(start + source_of(ll, shown), line_end(r, l));
    };
    if (up) {
        if (row > 0) return {on_row(line, *laid, row - 1), x};
        if (line.value == 0) return {CharIdx(0), x};
        LineIdx above(line.value - 1);
        auto la = layout.lay_out(editor, above);
        return {on_row(above, *la, la->rows.size() - 1), x};
    }
    if (row + 1 < laid->rows.size()) return {on_row(line, *laid, row + 1), x};
    if (line.value + 1 >= r.len_lines()) return {r.len_chars(), x};
    LineIdx below(line.value + 1);
    auto lb = layout.lay_out(editor, below);
    return {on_row(below, *lb, 0), x};
}

std::vector<VerticalTarget> vertical_targets(const NoteEditor& editor, LineLayout& layout,
                                             std::size_t rows, bool up) {
    std::vector<VerticalTarget> out;
    for (const Selection& s : editor.doc.selections()) {
        VerticalTarget t{s.head, s.goal_x.value_or(0.0f)};
        std::optional<float> goal = s.goal_x;
        for (std::size_t i = 0; i < rows; ++i) {
            t = row_step(editor, layout, t.position, goal, up);
            goal = t.goal_x;
        }
        out.push_back(t);
    }
    return out;
}

std::size_t page_rows(float view_height, float font_size) {
    float q = view_height / (font_size * 1.65f);
    std::size_t n = (std::isfinite(q) && q > 0.0f) ? static_cast<std::size_t>(q) : 0;
    return std::max<std::size_t>(1, n > 2 ? n - 2 : 0);
}

CharIdx visual_row_edge(const NoteEditor& editor, LineLayout& layout, CharIdx p, bool end) {
    const Rope& r = editor.doc.rope();
    p = std::min(p, r.len_chars());
    LineIdx line = r.char_to_line(p);
    CharIdx s = r.line_to_char(line);
    CharIdx e = line_end(r, line);
    auto laid = layout.lay_out(editor, line);
    std::size_t c = shown_of(*laid, p - s);
    std::size_t row_index = row_of_column(*laid, c);
    const LaidRow& row = laid->rows[row_index];
    std::size_t column;
    if (!end) {
        column = row.first;
    } else {
        if (row_index + 1 == laid->rows.size()) return e;
        // Trailing white space of a wrapped row: the caret stops before it, but at least one
        // character into the row.
        std::size_t w = row.count;
        std::string shown = r.slice(s, e);  // the raw line; shown text differs only with maps
        if (laid->source_to_shown.empty() && laid->shown_to_source.empty()) {
            std::u32string chars;
            for (std::size_t i = 0; i < shown.size();) chars.push_back(next_utf8(shown, i));
            while (w > 0 && row.first + w - 1 < chars.size() &&
                   mdtext::is_white_space(chars[row.first + w - 1]))
                --w;
        }
        column = row.first + std::min(row.count, std::max<std::size_t>(w, 1));
    }
    column = source_of(*laid, column);
    return std::min(s + column, e);
}

std::vector<CharIdx> row_edge_targets(const NoteEditor& editor, LineLayout& layout, bool end) {
    std::vector<CharIdx> out;
    for (const Selection& s : editor.doc.selections())
        out.push_back(visual_row_edge(editor, layout, s.head, end));
    return out;
}

std::optional<CharIdx> visible_word_step(const NoteEditor& editor, CharIdx position, bool forward) {
    if (!editor.live_preview) return std::nullopt;
    const Rope& r = editor.doc.rope();
    position = std::min(position, r.len_chars());
    LineIdx line = r.char_to_line(position);
    if (on_table_line(editor, line)) return std::nullopt;
    auto hidden = line_hidden_ranges(r, line);
    if (hidden.empty()) return std::nullopt;
    const CharIdx start = r.line_to_char(line);
    const CharIdx end = line_end(r, line);
    // The shown text and the source index of each shown character.
    std::string shown;
    std::vector<CharIdx> source;
    std::size_t h = 0;
    std::string raw = r.slice(start, end);
    CharIdx at = start;
    for (std::size_t i = 0; i < raw.size(); ++at) {
        std::size_t b = i;
        next_utf8(raw, i);
        while (h < hidden.size() && hidden[h].second <= at) ++h;
        if (h < hidden.size() && hidden[h].first <= at && at < hidden[h].second) continue;
        shown.append(raw, b, i - b);
        source.push_back(at);
    }
    // The caret's shown column: shown characters before it.
    std::size_t col = static_cast<std::size_t>(
        std::lower_bound(source.begin(), source.end(), position) - source.begin());
    Rope shown_rope(shown);
    CharIdx step = forward ? next_word_boundary(shown_rope, CharIdx(col))
                           : prev_word_boundary(shown_rope, CharIdx(col));
    if (step.value == col) return std::nullopt;
    if (forward) return step.value == 0 ? start : source[step.value - 1] + 1;
    return step.value < source.size() ? source[step.value] : end;
}

std::vector<std::optional<CharIdx>> word_targets(const NoteEditor& editor, bool forward) {
    std::vector<std::optional<CharIdx>> out;
    for (const Selection& s : editor.doc.selections())
        out.push_back(visible_word_step(editor, s.head, forward));
    return out;
}

CharIdx snap_past_hidden_tags(const Document& doc, CharIdx p, bool forward) {
    const Rope& r = doc.rope();
    LineIdx line = r.char_to_line(std::min(p, r.len_chars()));
    const std::shared_ptr<const std::string> shared = shared_line_text(r, line);
    const std::string& text = *shared;
    if (text.size() < kSharedLineBytes && text.find('<') == std::string::npos) return p;
    const std::shared_ptr<const std::vector<StyleTagPair>> pairs = line_style_tags(shared);
    if (pairs->empty()) return p;
    const std::vector<CharSpan> hidden = document_hidden_tag_ranges(text, r.line_to_char(line), *pairs);
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [a, b] : hidden) {
            if (forward && a == p && b != p) {
                p = b;
                moved = true;
            } else if (!forward && b == p && a != p) {
                p = a;
                moved = true;
            }
        }
    }
    return p;
}

std::vector<Selection> snap_selections(const NoteEditor& editor, bool forward) {
    std::vector<Selection> out;
    for (const Selection& s : editor.doc.selections()) {
        out.push_back(Selection{snap_past_hidden_tags(editor.doc, s.anchor, forward),
                                snap_past_hidden_tags(editor.doc, s.head, forward), std::nullopt});
    }
    return out;
}

std::vector<WordDeleteTarget> word_delete_targets(const NoteEditor& editor, bool forward) {
    std::vector<WordDeleteTarget> out;
    for (const Selection& s : editor.doc.selections()) {
        if (!s.is_empty()) {
            out.push_back({WordDeleteMark::Keep, s.anchor, s.head});
            continue;
        }
        if (auto step = visible_word_step(editor, s.head, forward))
            out.push_back({WordDeleteMark::Found, s.head, *step});
        else
            out.push_back({WordDeleteMark::Keep, s.head, s.head});
    }
    return out;
}

std::vector<Selection> word_delete_selections(const std::vector<Selection>& selections,
                                              const std::vector<WordDeleteTarget>& targets,
                                              bool forward, const Rope& text) {
    std::vector<Selection> out;
    for (std::size_t i = 0; i < selections.size(); ++i) {
        const Selection& s = selections[i];
        if (i >= targets.size()) {
            out.push_back(s);
        } else if (targets[i].mark == WordDeleteMark::Found) {
            out.push_back(Selection{targets[i].anchor, targets[i].head, std::nullopt});
        } else if (!s.is_empty()) {
            out.push_back(s);
        } else {
            CharIdx to = forward ? next_word_boundary(text, s.head) : prev_word_boundary(text, s.head);
            out.push_back(Selection{s.head, to, std::nullopt});
        }
    }
    return out;
}

std::vector<Selection> whole_line_selections(const Document& doc) {
    const Rope& r = doc.rope();
    std::vector<Selection> out;
    for (const Selection& s : doc.selections()) {
        LineIdx first = r.char_to_line(s.start());
        LineIdx last = r.char_to_line(s.end());
        CharIdx head = last.value + 1 < r.len_lines() ? r.line_to_char(LineIdx(last.value + 1))
                                                      : r.len_chars();
        out.push_back(Selection{r.line_to_char(first), head, std::nullopt});
    }
    return out;
}

}  // namespace tavrik
