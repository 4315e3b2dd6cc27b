#include "core/document/edit_text.h"
#include "editor/parse/parse_note.h"

#include <algorithm>

#include "core/markdown/long_line.h"
#include "core/markdown/parse.h"
#include "core/markdown/partial.h"
#include "core/markdown/lines.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags.h"
#include "core/markdown/unicode_text.h"
#include "editor/timing/edit_span.h"
#include "editor/model/note_editor.h"
#include "editor/parse/drawn_blocks.h"
#include "editor/parse/fold_regions.h"
#include "editor/parse/line_checks.h"
#include "editor/queries/note_text.h"

namespace tavrik {

namespace {

const NoDrawnLanguages no_renderers;

const DrawnLanguages& diagrams_of(const EditorParams& params) {
    return params.diagrams ? *params.diagrams : no_renderers;
}

const ParseOptions& options_of(const EditorParams& params) {
    return params.parse_options ? *params.parse_options : default_parse_options();
}

// After a partial re-parse only lines c..e changed: tables away from them are kept or moved,
// and the runs of table lines are looked for again around the changed lines alone.
std::vector<TableRange> carry_table_ranges(const std::vector<TableRange>& old, const LineShift& edit,
                                           const std::vector<ParsedLine>& lines) {
    std::vector<TableRange> before, after;
    std::uint64_t lo = edit.c, hi = edit.e;
    for (const TableRange& t : old) {
        if (t.end.value < edit.c) {
            before.push_back(t);
        } else if (t.first.value > edit.d) {
            std::uint64_t first = t.first.value - edit.d + edit.e;
            std::uint64_t end = t.end.value - edit.d + edit.e;
            after.push_back(TableRange{LineIdx(first), LineIdx(end)});
        } else {
            lo = std::min<std::uint64_t>(lo, t.first.value);
            hi = std::max<std::uint64_t>(hi, t.end.value >= edit.d ? t.end.value - edit.d + edit.e : edit.e);
        }
    }
    while (lo > 0 && is_table_line(lines, lo - 1)) --lo;
    while (is_table_line(lines, hi)) ++hi;
    // Tables kept on either side may now touch the scanned window: take them in again.
    while (!before.empty() && before.back().end.value >= lo) {
        lo = std::min<std::uint64_t>(lo, before.back().first.value);
        before.pop_back();
    }
    while (!after.empty() && after.front().first.value <= hi) {
        hi = std::max<std::uint64_t>(hi, after.front().end.value);
        after.erase(after.begin());
    }
    std::vector<TableRange> out = std::move(before);
    for (std::uint64_t i = lo; i < hi && i < lines.size();) {
        if (!is_table_line(lines, i)) {
            ++i;
            continue;
        }
        std::uint64_t j = i;
        while (is_table_line(lines, j)) ++j;
        out.push_back(TableRange{LineIdx(i), LineIdx(j)});
        i = j;
    }
    out.insert(out.end(), after.begin(), after.end());
    return out;
}

std::optional<std::vector<BlockGroup>> carry_column_blocks(const std::vector<BlockGroup>& blocks,
                                                           const LineShift& edit) {
    std::vector<BlockGroup> out;
    for (BlockGroup g : blocks) {
        auto item = move_item(LineGroupItem{g.open, g.close + 1, 0, 0}, edit);
        auto open = move_line(g.open, edit);
        auto close = move_line(g.close, edit);
        if (!item || !open || !close) return std::nullopt;
        for (BlockItem& it : g.items) {
            auto moved = move_item(LineGroupItem{it.first, it.end, 0, 0}, edit);
            if (!moved) return std::nullopt;
            it.first = moved->first_line;
            it.end = moved->last_line;
        }
        g.open = *open;
        g.close = *close;
        out.push_back(std::move(g));
    }
    return out;
}

bool changed_lines_hold(const LineShift& edit, const Rope& old_text, const Rope& new_text,
                        std::string_view needle) {
    for (std::uint64_t i = edit.c; i < edit.d && i < old_text.len_lines(); ++i)
        if (old_text.line(LineIdx(i)).find(needle) != std::string::npos) return true;
    for (std::uint64_t i = edit.c; i < edit.e && i < new_text.len_lines(); ++i)
        if (new_text.line(LineIdx(i)).find(needle) != std::string::npos) return true;
    return false;
}

bool in_code_or_math(const ParsedLine& p) {
    RoleCode r = p.role.code;
    return r == RoleCode::FenceOpen || r == RoleCode::FenceBody || r == RoleCode::FenceClose ||
           r == RoleCode::DisplayMath;
}

// Whether the lines parsed again hold the same foldable sections as before: as many lines,
// each with the record it had, or, where only its text changed, one with the same block facts
// that heads no section, holds no tag and keeps its blankness and indent (what sections and
// their keys are made of).
bool same_fold_lines(const std::vector<ParsedLine>& before, const Rope& old_text, const ParsedLines& lines,
                     const Rope& text, const ChangedLines& stretch, const std::vector<FoldEntry>& folds) {
    if (stretch.old_end - stretch.start != stretch.new_end - stretch.start || before.size() != stretch.old_end - stretch.start)
        return false;
    auto indent = [](std::string_view s) { return s.substr(0, s.find_first_not_of(" \t")); };
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::size_t l = stretch.start + i;
        const ParsedLine& was = before[i];
        const ParsedLine& now = lines[l];
        const std::string old_line = line_text(old_text, LineIdx(l));
        const std::string new_line = line_text(text, LineIdx(l));
        if (old_line == new_line) {
            if (was != now) return false;
            continue;
        }
        if (was.kind != now.kind || was.level != now.level || was.role != now.role || was.quote != now.quote)
            return false;
        if (std::any_of(folds.begin(), folds.end(), [&](const FoldEntry& f) { return f.head == l; })) return false;
        if (old_line.find('<') != std::string::npos || new_line.find('<') != std::string::npos) return false;
        if (is_white_line(old_line) != is_white_line(new_line) || indent(old_line) != indent(new_line)) return false;
    }
    return true;
}

// The stretch a partial parse replaced, grown to whole blocks: new lines [lo, hi) (old lines
// [lo, hi - grow + shrink)), and the old blocks [first, last) that meet it. `span(k)` gives
// old block k's lines [open, end) in the old numbering; `continues(l)` whether new line l
// belongs to a block begun above it.
struct BlockWindow {
    std::uint64_t lo = 0, hi = 0;
    std::size_t first = 0, last = 0;
};

template <class Span, class Continues>
BlockWindow whole_blocks_around(const ChangedLines& stretch, std::size_t line_count, std::size_t old_blocks,
                                Span span, Continues continues) {
    const std::uint64_t grow = stretch.new_end - stretch.start, shrink = stretch.old_end - stretch.start;
    BlockWindow w{stretch.start, stretch.new_end, old_blocks, 0};
    std::uint64_t below = 0;  // old blocks that end before the window
    for (bool grew = true; grew;) {
        grew = false;
        while (w.lo > 0 && w.lo < line_count && continues(w.lo)) --w.lo, grew = true;
        while (w.hi < line_count && continues(w.hi)) ++w.hi, grew = true;
        const std::uint64_t old_hi = w.hi - grow + shrink;
        w.first = old_blocks, w.last = 0, below = 0;
        for (std::size_t k = 0; k < old_blocks; ++k) {
            const auto [open, end] = span(k);
            if (end <= w.lo) ++below;
            if (end <= w.lo || open >= old_hi) continue;
            w.first = std::min(w.first, k);
            w.last = k + 1;
            if (open < w.lo) w.lo = open, grew = true;
            // A block left open to the note's end ends past its last line.
            const std::uint64_t end_now = std::min<std::uint64_t>(end - shrink + grow, line_count);
            if (end > old_hi && end_now > w.hi) w.hi = end_now, grew = true;
        }
    }
    if (w.first > w.last) w.first = w.last = static_cast<std::size_t>(below);
    return w;
}

std::string_view lines_text_of(const Rope& text, std::uint64_t lo, std::uint64_t hi, std::string& out) {
    const CharIdx from = text.line_to_char(LineIdx(lo));
    const CharIdx to = hi < text.len_lines() ? text.line_to_char(LineIdx(hi)) : text.len_chars();
    out = text.slice(from, to);
    return out;
}

// The code blocks after a partial parse of `stretch`: blocks away from it are kept or moved,
// the ones it touches (grown to whole blocks) are collected again from their records alone.
std::optional<HighlightBlocks> code_blocks_around(const HighlightBlocks& old, const ChangedLines& stretch,
                                                  const ParsedLines& lines, const Rope& text,
                                                  CodeHighlighter* highlighter, const LanguageRegistry& registry) {
    const BlockWindow w = whole_blocks_around(
        stretch, lines.size(), old.size(),
        [&](std::size_t k) {
            return std::pair<std::uint64_t, std::uint64_t>(old[k].first_line - 1,
                                                           old[k].first_line + old[k].line_count + 1);
        },
        [&](std::uint64_t l) {
            const RoleCode r = lines[l].role.code;
            return r == RoleCode::FenceBody || r == RoleCode::FenceClose;
        });
    const std::vector<ParsedLine> part(lines.begin() + static_cast<long>(w.lo), lines.begin() + static_cast<long>(w.hi));
    std::string part_text;
    const Rope part_rope(lines_text_of(text, w.lo, w.hi, part_text));
    const HighlightBlocks previous(old.begin() + static_cast<long>(w.first), old.begin() + static_cast<long>(w.last));
    HighlightBlocks middle = collect_code_blocks(part, part_rope, previous, highlighter, registry);
    HighlightBlocks out(old.begin(), old.begin() + static_cast<long>(w.first));
    for (HighlightBlock& b : middle) {
        b.first_line += w.lo;
        out.push_back(std::move(b));
    }
    const LineShift shift{stretch.start, stretch.old_end, stretch.new_end};
    for (std::size_t k = w.last; k < old.size(); ++k) {
        HighlightBlock b = old[k];
        const auto moved = shift_line(b.first_line, shift);
        if (!moved) return std::nullopt;
        b.first_line = *moved;
        out.push_back(std::move(b));
    }
    return out;
}

// The drawn blocks after a partial parse of `stretch`, in the same manner.
std::optional<std::vector<DrawnBlock>> drawn_blocks_around(const std::vector<DrawnBlock>& old,
                                                           const ChangedLines& stretch, const ParsedLines& lines,
                                                           const Rope& text, const DrawnLanguages& diagrams) {
    const BlockWindow w = whole_blocks_around(
        stretch, lines.size(), old.size(),
        [&](std::size_t k) {
            return std::pair<std::uint64_t, std::uint64_t>(old[k].first.value, old[k].last.value + 1);
        },
        [&](std::uint64_t l) {
            const RoleCode r = lines[l].role.code;
            return r == RoleCode::FenceBody || r == RoleCode::FenceClose ||
                   (r == RoleCode::DisplayMath && l > 0 && lines[l - 1].role.code == RoleCode::DisplayMath);
        });
    const std::vector<ParsedLine> part(lines.begin() + static_cast<long>(w.lo), lines.begin() + static_cast<long>(w.hi));
    std::string part_text;
    const Rope part_rope(lines_text_of(text, w.lo, w.hi, part_text));
    std::vector<DrawnBlock> out(old.begin(), old.begin() + static_cast<long>(w.first));
    for (DrawnBlock& b : collect_drawn_blocks(part, part_rope, diagrams)) {
        b.first = LineIdx(b.first.value + w.lo);
        b.last = LineIdx(b.last.value + w.lo);
        out.push_back(std::move(b));
    }
    const LineShift shift{stretch.start, stretch.old_end, stretch.new_end};
    for (std::size_t k = w.last; k < old.size(); ++k) {
        DrawnBlock b = old[k];
        const auto first = shift_line(b.first.value, shift), last = shift_line(b.last.value, shift);
        if (!first || !last) return std::nullopt;
        b.first = LineIdx(*first);
        b.last = LineIdx(*last);
        out.push_back(std::move(b));
    }
    return out;
}

void rebuild_folds(NoteEditor& e) {
    e.lists.folds = build_fold_regions(*e.parsed_lines, e.doc.rope());
}

void clear_for_code(NoteEditor& e) {
    e.lists.folds.clear();
    e.lists.folded_sections.clear();
    e.lists.details_lines.clear();
    e.lists.table_ranges.clear();
    e.lists.column_blocks.clear();
    e.lists.drawn_blocks.clear();
    e.lists.marked_runs.clear();
    e.properties.clear();
    e.footnote_defs.clear();
    e.front_matter_lines = 0;
    e.note_math_macros.clear();
}

const LanguageRegistry& languages_of(const EditorParams& params) {
    static const LanguageRegistry built_in;
    return params.highlighter ? params.highlighter->registry() : built_in;
}

std::uint64_t highlight_generation_of(const EditorParams& params) {
    return params.highlighter ? params.highlighter->generation() : 0;
}

void rebuild_code_blocks(NoteEditor& e, const EditorParams& params) {
    EditSpan span("editor: parse: code blocks");
    e.highlight_generation = highlight_generation_of(params);
    if (e.code_language) {
        *e.code_blocks = code_file_block(e.doc.rope(), *e.code_language, *e.code_blocks,
                                         params.highlighter, languages_of(params));
    } else {
        *e.code_blocks = collect_code_blocks(*e.parsed_lines, e.doc.rope(), *e.code_blocks,
                                             params.highlighter, languages_of(params));
    }
}

void set_footnotes(NoteEditor& e) {
    e.footnote_defs.clear();
    for (const MarkedRun& r : e.lists.marked_runs) e.footnote_defs.push_back(FootnoteDef{r.text, LineIdx(r.line)});
}

}  // namespace

std::vector<MarkedRun> collect_marked_runs(const std::vector<ParsedLine>& lines, const Rope& text) {
    std::vector<MarkedRun> out;
    const std::size_t n = std::min(lines.size(), text.len_lines());
    for (std::size_t i = 0; i < n; ++i) {
        for (const StyleRun& run : lines[i].runs) {
            if ((run.mask & FOOTNOTE) && !(run.mask & LINK)) {
                std::string line = text.line(LineIdx(i));
                std::size_t end = std::min(run.end, line.size());
                std::size_t start = std::min(run.start, end);
                out.push_back(MarkedRun{line.substr(start, end - start), i});
                break;
            }
        }
    }
    return out;
}

std::string math_macros_of(std::string_view front_matter) {
    for (const Property& p : parse_properties(front_matter).properties) {
        if (p.key != "math-macros") continue;
        if (const auto* text = std::get_if<PropertyValue::Text>(&p.value.value))
            return math_macro_preamble({text->text});
        if (const auto* list = std::get_if<PropertyValue::List>(&p.value.value))
            return math_macro_preamble(list->items);
        return {};
    }
    return {};
}

bool is_plain_prose_line(std::string_view line) {
    if (line.empty()) return false;
    std::size_t i = 0;
    char32_t first = next_utf8(line, i);
    if (mdtext::is_white_space(first) || (first >= '0' && first <= '9')) return false;
    if (std::u32string_view(U"#$*+-:<=>`~").find(first) != std::u32string_view::npos) return false;
    if (line.find('<') != std::string_view::npos || line.find("$$") != std::string_view::npos)
        return false;
    return true;
}

bool edit_keeps_structure(const LineShift& edit, const Rope& old_text, const Rope& new_text,
                          const std::vector<ParsedLine>& lines) {
    auto ok_line = [](std::string_view s) { return is_white_line(s) || is_plain_prose_line(s); };
    auto ok_parsed = [&](std::uint64_t i) {
        if (i >= lines.size()) return false;
        const ParsedLine& p = lines[i];
        return p.quote.depth == 0 && p.kind != LineKind::Heading &&
               p.kind != LineKind::SetextUnderline && p.role.code != RoleCode::SetextText &&
               p.role.code != RoleCode::SetextUnderline;
    };
    bool any_blank = false;
    for (std::uint64_t i = edit.c; i < edit.d && i < old_text.len_lines(); ++i) {
        std::string s = line_text(old_text, LineIdx(i));
        if (!ok_line(s)) return false;
        any_blank = any_blank || is_white_line(s);
    }
    for (std::uint64_t i = edit.c; i < edit.e && i < new_text.len_lines(); ++i) {
        std::string s = line_text(new_text, LineIdx(i));
        if (!ok_line(s) || !ok_parsed(i)) return false;
        any_blank = any_blank || is_white_line(s);
    }
    if (any_blank) {
        if (edit.c > 0) {
            std::uint64_t above = edit.c - 1;
            if (!ok_line(line_text(new_text, LineIdx(above))) || !ok_parsed(above)) return false;
        }
        if (edit.e < new_text.len_lines()) {
            if (!ok_line(line_text(new_text, LineIdx(edit.e))) || !ok_parsed(edit.e)) return false;
        }
    }
    return true;
}

std::optional<std::string> front_matter_text(const NoteEditor& editor) {
    if (!editor.parse_current || editor.parsed_version != editor.doc.change_counter())
        return std::nullopt;
    const Rope& r = editor.doc.rope();
    std::size_t n = std::min(editor.front_matter_lines, r.len_lines());
    if (n == 0) return std::nullopt;
    CharIdx end = n < r.len_lines() ? r.line_to_char(LineIdx(n)) : r.len_chars();
    return r.slice(CharIdx(0), end);
}

std::optional<std::vector<std::string>> editor_parse_tags(std::string_view text, const NoteEditor& editor) {
    if (editor.code_language || !editor.parse_current || editor.parsed_version != editor.doc.change_counter())
        return std::nullopt;
    if (editor.parsed_lines->size() != markdown::split_lines(text).size()) return std::nullopt;
    return editor_current_tags(editor, text);
}

std::optional<std::vector<std::string>> editor_current_tags(const NoteEditor& editor, std::string_view head) {
    if (editor.code_language || !editor.parse_current || editor.parsed_version != editor.doc.change_counter())
        return std::nullopt;
    return tag_list_of_note(head, *editor.parsed_lines, editor.doc.rope());
}

void parse_note(NoteEditor& e, const EditorParams& params) {
    EditSpan span("editor: parse");
    const DrawnLanguages& diagrams = diagrams_of(params);
    const ParseOptions& options = options_of(params);
    const Rope& text = e.doc.rope();
    const std::uint64_t version = e.doc.change_counter();

    if (e.code_language) {
        if (!e.parse_current || e.parsed_version != version) {
            e.parsed_lines = std::make_shared<const ParsedLines>(text.len_lines());
            e.parsed_text = text;
            e.parsed_version = version;
            e.parse_current = true;
            clear_for_code(e);
            rebuild_code_blocks(e, params);
        } else if (e.highlight_generation != highlight_generation_of(params)) {
            rebuild_code_blocks(e, params);
        }
        return;
    }

    const bool stale = !e.parse_current || e.parsed_version != version ||
                       e.options_generation != options.syntax_generation;
    if (!stale) {
        if (e.highlight_generation != highlight_generation_of(params)) rebuild_code_blocks(e, params);
        if (e.diagram_generation != diagrams.generation()) {
            EditSpan diagrams_span("editor: parse: diagrams");
            e.diagram_generation = diagrams.generation();
            e.lists.drawn_blocks = collect_drawn_blocks(*e.parsed_lines, text, diagrams);
        }
        return;
    }

    // The Markdown.
    std::optional<LineShift> edit;
    ChangedLines replaced;
    std::vector<ParsedLine> replaced_records;
    bool same_text = false;
    // A window of one long paragraph line was parsed again; its block facts are unchanged.
    bool long_window = false;
    {
        EditSpan markdown("editor: parse: markdown");
        bool parsed = false;
        if (e.parse_current && e.options_generation == options.syntax_generation) {
            auto changed = changed_line_range(e.parsed_text, text);
            if (!changed) {
                same_text = true;
                parsed = true;
            } else if (e.partial_parse_allowed) {
                // Records nobody else holds are changed in place; shared ones are copied.
                std::shared_ptr<ParsedLines> lines =
                    e.parsed_lines.use_count() == 1
                        ? std::const_pointer_cast<ParsedLines>(e.parsed_lines)
                        : std::make_shared<ParsedLines>(*e.parsed_lines);
                if (reparse_long_line(e.parsed_text, *lines, text, options, e.long_line)) {
                    e.parsed_lines = std::move(lines);
                    replaced = ChangedLines{e.long_line.line, e.long_line.line + 1, e.long_line.line + 1};
                    edit = LineShift{replaced.start, replaced.old_end, replaced.new_end};
                    long_window = true;
                    parsed = true;
                } else if (reparse_changed_lines(e.parsed_text, *lines, text, options, &replaced, &replaced_records)) {
                    // What is carried over the edit is carried over every line parsed again.
                    e.parsed_lines = std::move(lines);
                    edit = LineShift{replaced.start, replaced.old_end, replaced.new_end};
                    parsed = true;
                }
            }
        }
        if (!long_window && !same_text) e.long_line.known = false;
        if (!parsed) {
            const std::string whole = text.to_string();
            e.partial_parse_allowed = can_reparse_partially(whole);
            e.parsed_lines = std::make_shared<const ParsedLines>(parse_markdown(whole, options));
        }
    }
    const Rope old_text = e.parsed_text;
    e.parsed_text = text;
    e.options_generation = options.syntax_generation;
    e.parse_current = true;
    e.parsed_version = version;
    if (same_text) return;

    const ParsedLines& lines = *e.parsed_lines;

    // Front matter.
    std::size_t fm = 0;
    while (fm < lines.size() && lines[fm].kind == LineKind::FrontMatterLine) ++fm;
    if (fm == lines.size()) fm = 0;
    e.front_matter_lines = fm;
    e.properties.clear();
    e.note_math_macros.clear();
    if (fm > 0) {
        if (auto fm_text = front_matter_text(e)) {
            e.properties = parse_properties(*fm_text).properties;
            e.note_math_macros = math_macros_of(*fm_text);
        }
    }

    // Footnote definitions (and the marked runs they are read from).
    bool footnotes_kept = false;
    const auto edit_holds = [&](std::string_view needle) {
        if (long_window)
            return e.long_line.old_window.find(needle) != std::string::npos ||
                   e.long_line.new_window.find(needle) != std::string::npos;
        return changed_lines_hold(*edit, old_text, text, needle);
    };
    if (edit && !edit_holds("[^")) {
        if (auto moved = carry_marked_runs(e.lists.marked_runs, edit->c, edit->d, edit->e)) {
            e.lists.marked_runs = std::move(*moved);
            footnotes_kept = true;
        }
    }
    if (!footnotes_kept) e.lists.marked_runs = collect_marked_runs(lines, text);
    set_footnotes(e);

    // Fold regions.
    // A long line keeps its block facts through a window; only "$$" may still open a block.
    const bool keeps = edit && (long_window ? !edit_holds("$$") : edit_keeps_structure(*edit, old_text, text, lines));
    bool folds_kept = false;
    if (keeps && long_window) {
        if (auto carried = carry_fold_list(e.lists.folds, *edit)) {
            e.lists.folds = std::move(*carried);
            folds_kept = true;
        }
    } else if (keeps) {
        bool any_blank = false;
        for (std::uint64_t i = edit->c; i < edit->d && i < old_text.len_lines(); ++i)
            any_blank = any_blank || is_white_line(line_text(old_text, LineIdx(i)));
        for (std::uint64_t i = edit->c; i < edit->e && i < text.len_lines(); ++i)
            any_blank = any_blank || is_white_line(line_text(text, LineIdx(i)));
        if (!any_blank || !blank_edit_reaches_region(e.lists.folds, *edit, [&](std::uint64_t k) {
                return k >= old_text.len_lines() || is_white_line(line_text(old_text, LineIdx(k)));
            })) {
            if (auto carried = carry_fold_list(e.lists.folds, *edit)) {
                e.lists.folds = std::move(*carried);
                folds_kept = true;
            }
        }
    }
    // Blank lines made or filled beside a section: only the sections reaching the edit change.
    if (!folds_kept && edit && !long_window) {
        if (auto refit = refit_fold_list(e.lists.folds, *edit, replaced_records, old_text, lines, text)) {
            e.lists.folds = std::move(*refit);
            folds_kept = true;
        }
    }
    if (!folds_kept && edit && same_fold_lines(replaced_records, old_text, lines, text, replaced, e.lists.folds)) folds_kept = true;
    if (!folds_kept) rebuild_folds(e);
    e.lists.folded_sections = folded_sections_of(e.lists.folds, 0, e.lists.fold_toggles);
    e.lists.details_lines = details_lines_of(e.lists.folds, lines.size(), text);

    // Tables and column blocks.
    e.lists.table_ranges = edit ? carry_table_ranges(e.lists.table_ranges, *edit, lines)
                                : collect_table_ranges(lines);
    bool columns_kept = false;
    if (keeps) {
        if (auto carried = carry_column_blocks(e.lists.column_blocks, *edit)) {
            e.lists.column_blocks = std::move(*carried);
            columns_kept = true;
        }
    }
    if (!columns_kept) e.lists.column_blocks = pair_block_markers(lines);

    // Code and drawn blocks: carried only when no changed line is in a code or math block.
    bool reuse = edit.has_value();
    if (reuse) {
        for (std::uint64_t i = edit->c; i < edit->e && i < lines.size(); ++i)
            if (in_code_or_math(lines[i])) reuse = false;
    }
    std::optional<HighlightBlocks> carried_code;
    if (reuse && e.highlight_generation == highlight_generation_of(params))
        carried_code = carry_code_blocks(*e.code_blocks, edit->c, edit->d, edit->e);
    if (!carried_code && edit && e.highlight_generation == highlight_generation_of(params)) {
        EditSpan span("editor: parse: code blocks");
        carried_code = code_blocks_around(*e.code_blocks, replaced, lines, text, params.highlighter, languages_of(params));
    }
    if (carried_code) *e.code_blocks = std::move(*carried_code);
    else rebuild_code_blocks(e, params);
    {
        EditSpan diagrams_span("editor: parse: diagrams");
        const bool same_diagrams = e.diagram_generation == diagrams.generation();
        reuse = reuse && same_diagrams;
        e.diagram_generation = diagrams.generation();
        std::optional<std::vector<DrawnBlock>> carried;
        if (reuse) carried = carry_drawn_blocks(e.lists.drawn_blocks, *edit);
        if (!carried && edit && same_diagrams)
            carried = drawn_blocks_around(e.lists.drawn_blocks, replaced, lines, text, diagrams);
        e.lists.drawn_blocks =
            carried ? std::move(*carried) : collect_drawn_blocks(lines, text, diagrams);
    }
}

}  // namespace tavrik
