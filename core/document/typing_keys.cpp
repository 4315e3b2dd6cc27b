#include "core/document/typing_keys.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "core/document/line_prefix.h"
#include "core/document/line_prefix_edits.h"
#include "core/document/replacement.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

// Lines whose list or quote markup one Backspace takes whole (not code, front matter or tables).
bool is_prose_kind(LineKind kind) {
    switch (kind) {
        case LineKind::Plain:
        case LineKind::Heading:
        case LineKind::Quote:
        case LineKind::ListItem:
        case LineKind::Rule:
            return true;
        default:
            return false;
    }
}

// The far end of what one Backspace (back) or Delete (forward) of `unit` at `p` removes.
CharIdx unit_edge(const Document& doc, CharIdx p, DeleteUnit unit, bool forward) {
    const Rope& rope = doc.rope();
    switch (unit) {
        case DeleteUnit::grapheme:
            return forward ? rope.next_grapheme_boundary(p) : rope.prev_grapheme_boundary(p);
        case DeleteUnit::word:
            return forward ? next_word_boundary(rope, p) : prev_word_boundary(rope, p);
        case DeleteUnit::line:
            return forward ? doc.line_content_end(rope.char_to_line(p)) : doc.line_start(rope.char_to_line(p));
        case DeleteUnit::text:
            break;
    }
    return forward ? doc.len_chars() : CharIdx(0);
}

const ParsedLine* record(const ParsedLines* parse, LineIdx line) {
    if (!parse || line.value >= parse->size()) return nullptr;
    return &(*parse)[line.value];
}

// Display columns of the first `chars` characters of a line, tabs to stops of four.
std::size_t columns_of(std::u32string_view line, std::size_t chars) {
    std::size_t col = 0;
    for (std::size_t i = 0; i < chars && i < line.size(); ++i) col = line[i] == U'\t' ? (col / 4 + 1) * 4 : col + 1;
    return col;
}

bool blank_from(std::u32string_view line, std::size_t from) {
    return std::all_of(line.begin() + static_cast<std::ptrdiff_t>(std::min(from, line.size())), line.end(),
                       is_white_space_char);
}

// Where a list item's text starts, in columns: behind the marker and up to four blanks.
std::size_t item_text_column(std::u32string_view line, const LinePrefix::ListMarker& m) {
    std::size_t marker = m.marker_end;
    while (marker > m.marker_start && (line[marker - 1] == U' ' || line[marker - 1] == U'\t')) --marker;
    std::size_t text = marker;
    while (text < line.size() && (line[text] == U' ' || line[text] == U'\t')) ++text;
    const std::size_t after = columns_of(line, marker);
    if (text == line.size()) return after + 1;
    const std::size_t col = columns_of(line, text);
    return col - after >= 5 ? after + 1 : col;
}

constexpr std::size_t kLinesLookedUp = 1000;

// Whether `typed`, put at from..to on a line that holds nothing but its quote markers, would be
// read as a continuation of the paragraph above it inside a list item or a deeper quote
// (CommonMark's lazy continuation), while the editor shows it as a paragraph of its own.
bool joins_paragraph_above(const Document& doc, const ParsedLines& parse, CharIdx from, CharIdx to,
                           std::string_view typed) {
    const Rope& rope = doc.rope();
    const LineIdx l = rope.char_to_line(from);
    if (l.value == 0 || rope.char_to_line(to) != l || is_blank_text(typed)) return false;
    const std::u32string here = to_u32(line_head(rope, l, 256));
    const LinePrefix ph = line_prefix(to_utf8(here));
    if (ph.list || !blank_from(here, ph.quote_end)) return false;
    if (ph.quote_depth > 0 && from - doc.line_start(l) < ph.quote_end) return false;
    auto prose = [&](LineIdx line) {
        if (line.value >= parse.size()) return true;
        const ParsedLine& r = parse[line.value];
        return (r.kind == LineKind::Plain || r.kind == LineKind::ListItem || r.kind == LineKind::Quote) &&
               r.role.code == RoleCode::NoRole;
    };
    if (!prose(l)) return false;
    // The new line's text column, counted behind its quote markers.
    std::u32string after = here.substr(0, from - doc.line_start(l));
    after += to_u32(typed.substr(0, typed.find_first_of("\r\n")));
    // Columns count from behind the quote markers (quote_end also holds a plain line's indent).
    auto base = [](const LinePrefix& p) { return p.quote_depth > 0 ? p.quote_end : 0; };
    std::size_t text_start = std::min(base(ph), after.size());
    while (text_start < after.size() && (after[text_start] == U' ' || after[text_start] == U'\t')) ++text_start;
    const std::size_t text_col = columns_of(after, text_start) - columns_of(after, base(ph));
    for (std::size_t up = 1; up <= std::min<std::size_t>(l.value, kLinesLookedUp); ++up) {
        const LineIdx k(l.value - up);
        if (!prose(k)) return false;
        const std::u32string above = to_u32(line_head(rope, k, 256));
        const LinePrefix pk = line_prefix(to_utf8(above));
        if (pk.quote_depth < ph.quote_depth || blank_from(above, pk.quote_end)) return false;
        if (pk.quote_depth > ph.quote_depth) return !pk.heading;
        if (!pk.list) continue;  // a continuation line: its item is further up
        if (up == 1 && (pk.heading || blank_from(above, pk.list->marker_end))) return false;
        return text_col < item_text_column(above, *pk.list) - columns_of(above, base(pk));
    }
    return false;
}

// A typed or pasted text that would join the paragraph above gets a line break first: the line
// it was typed on stays empty, so the text starts a paragraph in the file as on screen.
std::string parted_from_paragraph_above(const Document& doc, const ParsedLines* parse, CharIdx from, CharIdx to,
                                        std::string text) {
    if (!parse || !joins_paragraph_above(doc, *parse, from, to, text)) return text;
    const Rope& rope = doc.rope();
    const LineIdx l = rope.char_to_line(from);
    const std::string head = rope.slice(doc.line_start(l), from);
    return doc.line_ending() + head + text;
}

// Whether some caret stands on a line whose text is blank behind its quote markers: only then
// can typed text join a paragraph above, and only then is the parse read.
bool on_empty_line(const Document& doc) {
    const Rope& rope = doc.rope();
    return std::any_of(doc.selections().begin(), doc.selections().end(), [&](const Selection& s) {
        const LineIdx l = rope.char_to_line(s.start());
        if (l.value == 0) return false;
        const std::u32string here = to_u32(line_head(rope, l, 256));
        const LinePrefix p = line_prefix(to_utf8(here));
        return !p.list && blank_from(here, p.quote_end);
    });
}

}  // namespace

int char_class(char32_t c) {
    if (c == U'\n' || c == U'\r') return 1;
    if (is_white_space_char(c)) return 0;
    if (c == U'_' || is_letter_or_digit_char(c)) return 2;
    return 3;
}

CharIdx prev_word_boundary(const Rope& rope, CharIdx pos) {
    if (pos.value == 0) return pos;
    CharIdx i = pos;
    while (i.value > 0 && char_class(rope.char_at(i - 1)) == 0) --i;
    if (i.value == 0) return i;
    int c = char_class(rope.char_at(i - 1));
    if (c == 1) return i == pos ? rope.prev_grapheme_boundary(pos) : i;
    while (i.value > 0 && char_class(rope.char_at(i - 1)) == c) --i;
    return i;
}

CharIdx next_word_boundary(const Rope& rope, CharIdx pos) {
    CharIdx n = rope.len_chars();
    if (pos >= n) return n;
    CharIdx i = pos;
    while (i < n && char_class(rope.char_at(i)) == 0) ++i;
    if (i == n) return n;
    int c = char_class(rope.char_at(i));
    if (c == 1) return i == pos ? rope.next_grapheme_boundary(pos) : i;
    while (i < n && char_class(rope.char_at(i)) == c) ++i;
    return i;
}

CharIdx line_content_end(const Rope& rope, LineIdx line) {
    CharIdx start = rope.line_to_char(line);
    return start + utf8_char_count(line_text(rope, line));
}

std::optional<std::pair<CharIdx, CharIdx>> backspace_markup_range(const Rope& rope, CharIdx pos) {
    LineIdx line = rope.char_to_line(pos);
    CharIdx s = rope.line_to_char(line);
    LinePrefix p = line_prefix(line_text(rope, line));
    if (!p.list && p.quote_depth == 0) return std::nullopt;
    if (pos != s + p.body_start()) return std::nullopt;
    std::pair<CharIdx, CharIdx> range =
        p.list ? std::make_pair(s + p.list->marker_start, s + p.body_start())
               : std::make_pair(s + p.indent_end, s + p.quote_end);
    if (range.first == range.second) return std::nullopt;
    return range;
}

void Document::insert_text(std::string_view text) {
    std::string t = normalize_newlines(*this, text);
    std::shared_ptr<const ParsedLines> parse = on_empty_line(*this) ? parsed() : nullptr;
    std::vector<std::optional<Replacement>> proposed;
    bool breaks = false;
    for (const auto& s : selections_) {
        std::string placed = parted_from_paragraph_above(*this, parse.get(), s.start(), s.end(), t);
        breaks = breaks || placed.find('\n') != std::string::npos;
        proposed.push_back(Replacement{s.start(), s.end(), std::move(placed)});
    }
    commit_replacements(*this, proposed, breaks ? StepKind::other : StepKind::insert);
}

void Document::paste(std::string_view text) {
    std::string t = normalize_newlines(*this, text);
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (true) {
        std::size_t next = t.find(line_ending_, at);
        if (next == std::string::npos) {
            pieces.push_back(t.substr(at));
            break;
        }
        pieces.push_back(t.substr(at, next - at));
        at = next + line_ending_.size();
    }
    bool spread = selections_.size() >= 2 && pieces.size() == selections_.size();
    std::shared_ptr<const ParsedLines> parse = on_empty_line(*this) ? parsed() : nullptr;
    std::vector<std::optional<Replacement>> proposed;
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        const Selection& s = selections_[i];
        proposed.push_back(
            Replacement{s.start(), s.end(), parted_from_paragraph_above(*this, parse.get(), s.start(), s.end(), spread ? pieces[i] : t)});
    }
    commit_replacements(*this, proposed, StepKind::other);
}

namespace {

// Enter on a blank line inside a fenced code block with the caret at its end.
std::optional<Replacement> fence_step(const Document& doc, const ParsedLines& parse, LineIdx l) {
    const Rope& rope = doc.rope();
    LineIdx next(l.value + 1);
    const std::string& eol = doc.line_ending();
    if (next.value < parse.size() && next.value < rope.len_lines() &&
        parse[next.value].role.code == RoleCode::FenceClose) {
        return Replacement{doc.line_start(l), doc.line_content_end(next),
                           line_text(rope, next) + eol, false};
    }
    bool has_record = next.value < parse.size();
    if (!has_record && l.value + 1 == rope.len_lines()) {
        for (std::size_t i = l.value; i-- > 0;) {
            if (parse[i].role.code != RoleCode::FenceOpen) continue;
            std::string open = line_text(rope, LineIdx(i));
            const std::string indent = leading_indent(open);
            return Replacement{doc.line_start(l), doc.line_content_end(l),
                               indent + leading_fence(std::string_view(open).substr(indent.size())) + eol, false};
        }
    }
    return std::nullopt;
}

}  // namespace

void Document::insert_newline(bool continue_markup) {
    std::shared_ptr<const ParsedLines> parse = continue_markup ? parsed() : nullptr;
    std::vector<std::optional<Replacement>> proposed;
    for (const auto& sel : selections_) {
        CharIdx start = sel.start();
        CharIdx end = sel.end();
        LineIdx l = rope_.char_to_line(start);
        CharIdx ls = line_start(l);
        std::size_t col = start - ls;
        bool mid_line = end < line_content_end(l);
        std::string text = line_text(rope_, l);

        auto plain = [&]() {
            std::size_t col_bytes = utf8_byte_of_char(text, std::min(col, utf8_char_count(text)));
            return Replacement{start, end, line_ending_ + leading_indent(std::string_view(text).substr(0, col_bytes))};
        };
        auto continuation = [&](bool mid) -> Replacement {
            LinePrefix p = line_prefix(text);
            if (!p.list && p.quote_depth == 0) return plain();
            if (col < p.body_start()) return plain();
            std::u32string chars = to_u32(text);
            std::u32string_view body = std::u32string_view(chars).substr(p.body_start());
            bool empty_item = std::all_of(body.begin(), body.end(), is_white_space_char);
            if (empty_item && !mid) {
                CharIdx from = p.list && p.quote_depth > 0 ? ls + p.list->marker_start : ls;
                return Replacement{from, line_content_end(l), "", false};
            }
            std::string out =
                line_ending_ + to_utf8(std::u32string_view(chars).substr(0, p.quote_end));
            if (p.list && p.list->is_bullet()) {
                append_utf8_char(out, p.list->bullet);
                out += ' ';
            } else if (p.list) {
                out += std::to_string(p.list->number + 1);
                append_utf8_char(out, p.list->delimiter);
                out += ' ';
            }
            if (p.task) out += "[ ] ";
            return Replacement{start, end, std::move(out)};
        };

        const ParsedLine* rec = record(parse.get(), l);
        Replacement r;
        if (!parse) {
            r = plain();
        } else if (!rec) {
            r = continuation(mid_line);
        } else if (rec->kind == LineKind::Fence || rec->kind == LineKind::Code) {
            std::optional<Replacement> fence;
            if (!mid_line && rec->role.code == RoleCode::FenceBody && is_blank_text(text))
                fence = fence_step(*this, *parse, l);
            r = fence ? *fence : plain();
        } else if (rec->role.code == RoleCode::IndentedCode || rec->role.code == RoleCode::DisplayMath ||
                   rec->kind == LineKind::Rule) {
            // A rule ("* * *", "- - -") reads as a list marker but starts no list.
            r = plain();
        } else if (mid_line) {
            r = continuation(true);
        } else {
            std::optional<Replacement> fence;
            if (rec->role.code == RoleCode::FenceBody && is_blank_text(text))
                fence = fence_step(*this, *parse, l);
            r = fence ? *fence : continuation(false);
        }
        proposed.push_back(std::move(r));
    }
    commit_replacements(*this, proposed, StepKind::other);
}

void Document::backspace(DeleteUnit unit) {
    std::shared_ptr<const ParsedLines> parse;
    if (unit == DeleteUnit::grapheme) {
        bool any = std::any_of(selections_.begin(), selections_.end(), [&](const Selection& s) {
            return s.is_empty() && backspace_markup_range(rope_, s.head).has_value();
        });
        if (any) parse = parsed();
    }
    std::vector<std::optional<Replacement>> proposed;
    for (const auto& s : selections_) {
        if (!s.is_empty()) {
            proposed.push_back(Replacement{s.start(), s.end(), ""});
            continue;
        }
        CharIdx p = s.head;
        if (parse) {
            if (auto range = backspace_markup_range(rope_, p)) {
                const ParsedLine* rec = record(parse.get(), rope_.char_to_line(p));
                if (!rec || (is_prose_kind(rec->kind) && rec->role.code != RoleCode::IndentedCode &&
                             rec->role.code != RoleCode::DisplayMath)) {
                    proposed.push_back(Replacement{range->first, range->second, "", false});
                    continue;
                }
            }
        }
        const CharIdx q = unit_edge(*this, p, unit, false);
        if (q < p)
            proposed.push_back(Replacement{q, p, ""});
        else
            proposed.push_back(std::nullopt);
    }
    commit_replacements(*this, proposed, StepKind::delete_);
}

void Document::delete_forward(DeleteUnit unit) {
    std::vector<std::optional<Replacement>> proposed;
    for (const auto& s : selections_) {
        if (!s.is_empty()) {
            proposed.push_back(Replacement{s.start(), s.end(), ""});
            continue;
        }
        CharIdx p = s.head;
        const CharIdx r = unit_edge(*this, p, unit, true);
        if (r > p)
            proposed.push_back(Replacement{p, r, ""});
        else
            proposed.push_back(std::nullopt);
    }
    commit_replacements(*this, proposed, StepKind::delete_);
}

}  // namespace tavrik
