#include "core/document/line_commands.h"

#include <algorithm>

#include "core/document/edit_text.h"
#include "core/document/line_prefix_edits.h"
#include "shared/utf8.h"
#include "core/markdown/line_scanners.h"

namespace tavrik {

namespace {

TextChange insert_at(CharIdx at, std::string text) {
    return TextChange{std::move(text), at, at};
}

TextChange remove_range(CharIdx from, CharIdx to) {
    return TextChange{"", from, to};
}

std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

}  // namespace

bool is_literal_line(const ParsedLine& line) {
    return static_cast<std::uint8_t>(line.kind) >= 5 || line.role.code == RoleCode::IndentedCode ||
           line.role.code == RoleCode::DisplayMath;
}

void commit_line_changes(Document& doc, std::vector<TextChange> changes) {
    std::vector<Selection> carried = carry_selections(doc.selections(), changes);
    doc.apply_edit(std::move(changes), std::move(carried), StepKind::other);
}

std::vector<LineIdx> Document::selected_lines() const {
    std::vector<LineIdx> lines;
    for (const auto& s : selections_) {
        LineIdx first = rope_.char_to_line(s.start());
        LineIdx last = rope_.char_to_line(s.end());
        if (last > first && s.end() == line_start(last)) --last;
        for (LineIdx l = first; l <= last; ++l) lines.push_back(l);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

std::vector<std::pair<LineIdx, LinePrefix>> Document::selected_line_prefixes() const {
    std::vector<LineIdx> lines = selected_lines();
    if (lines.size() > 1) {
        std::erase_if(lines, [&](LineIdx l) { return is_blank_text(line_text(rope_, l)); });
    }
    std::vector<std::pair<LineIdx, LinePrefix>> out;
    if (lines.empty()) return out;
    auto parse = parsed();
    for (LineIdx l : lines) {
        if (l.value < parse->size() && is_literal_line((*parse)[l.value])) continue;
        out.emplace_back(l, line_prefix(line_text(rope_, l)));
    }
    return out;
}

std::vector<std::pair<LineIdx, LineIdx>> Document::selected_line_blocks() const {
    std::vector<std::pair<LineIdx, LineIdx>> blocks;
    for (LineIdx l : selected_lines()) {
        if (!blocks.empty() && blocks.back().second.value + 1 == l.value)
            blocks.back().second = l;
        else
            blocks.emplace_back(l, l);
    }
    return blocks;
}

void Document::toggle_line_prefix(std::string_view prefix) {
    auto lines = selected_line_prefixes();
    std::vector<TextChange> changes;
    if (prefix == "> ") {
        bool all = !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const auto& lp) {
            return lp.second.quote_depth > 0;
        });
        for (const auto& [line, p] : lines) {
            CharIdx s = line_start(line);
            if (all) {
                CharIdx at = s + p.indent_end;
                bool space = at + 1 < len_chars() && rope_.char_at(at + 1) == U' ';
                changes.push_back(remove_range(at, at + (space ? 2 : 1)));
            } else if (p.quote_depth == 0) {
                changes.push_back(insert_at(s + p.indent_end, "> "));
            }
        }
    } else if (prefix != "- ") {
        // Any other prefix goes right after the line's spaces and tabs.
        std::vector<PrefixedLine> prefixed;
        const std::uint64_t prefix_len = utf8_char_count(prefix);
        for (const auto& [line, p] : lines) {
            const std::string text = line_text(rope_, line);
            const std::size_t indent = text.find_first_not_of(" \t");
            const std::size_t at = indent == std::string::npos ? text.size() : indent;
            prefixed.push_back({line_start(line).value + at, std::string_view(text).substr(at).starts_with(prefix),
                                prefix_len});
        }
        const bool remove = !prefixed.empty() && std::all_of(prefixed.begin(), prefixed.end(),
                                                             [](const PrefixedLine& l) { return l.has_prefix; });
        changes = line_prefix_changes(prefixed, remove, prefix);
    } else {
        // A task item is a list of its own kind: the command makes it a bulleted item.
        bool all = !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const auto& lp) {
            return lp.second.list && lp.second.list->is_bullet() && !lp.second.task;
        });
        for (const auto& [line, p] : lines) {
            CharIdx s = line_start(line);
            if (!p.list) {
                changes.push_back(insert_at(s + p.quote_end, "- "));
            } else if (all) {
                changes.push_back(remove_range(s + p.list->marker_start, s + p.list->marker_end));
            } else if (p.list->is_bullet() && p.task) {
                changes.push_back(remove_range(s + p.task->task_start, s + p.task->task_end));
            } else if (p.list->is_ordered()) {
                changes.push_back(
                    TextChange{"- ", s + p.list->marker_start, s + p.list->marker_end});
            }
        }
    }
    commit_line_changes(*this, std::move(changes));
}

void Document::toggle_numbered_list() {
    auto lines = selected_line_prefixes();
    bool all = !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const auto& lp) {
        return lp.second.list && lp.second.list->is_ordered() && !lp.second.task;
    });
    std::vector<TextChange> changes;
    std::size_t place = 0;
    for (const auto& [line, p] : lines) {
        ++place;
        std::string marker = std::to_string(place) + ". ";
        CharIdx s = line_start(line);
        if (!p.list) {
            changes.push_back(insert_at(s + p.quote_end, marker));
        } else if (all) {
            changes.push_back(remove_range(s + p.list->marker_start, s + p.list->marker_end));
        } else if (p.list->is_ordered() && p.task) {
            changes.push_back(remove_range(s + p.task->task_start, s + p.task->task_end));
        } else if (p.list->is_bullet()) {
            changes.push_back(TextChange{marker, s + p.list->marker_start, s + p.list->marker_end});
        }
    }
    commit_line_changes(*this, std::move(changes));
}

namespace {

std::optional<TextChange> task_change(CharIdx s, const LinePrefix& p) {
    if (p.task) {
        CharIdx at = s + p.task->task_start + 1;
        return TextChange{p.task->ticked ? " " : "x", at, at + 1};
    }
    if (!p.list) return TextChange{"- [ ] ", s + p.quote_end, s + p.quote_end};
    return TextChange{"[ ] ", s + p.list->marker_end, s + p.list->marker_end};
}

}  // namespace

void Document::toggle_task() {
    std::vector<TextChange> changes;
    for (const auto& [line, p] : selected_line_prefixes()) {
        if (auto c = task_change(line_start(line), p)) changes.push_back(std::move(*c));
    }
    commit_line_changes(*this, std::move(changes));
}

void Document::toggle_task_at(LineIdx line) {
    if (line.value >= rope_.len_lines()) return;
    std::vector<TextChange> changes;
    if (auto c = task_change(line_start(line), line_prefix(line_text(rope_, line))))
        changes.push_back(std::move(*c));
    commit_line_changes(*this, std::move(changes));
}

void Document::set_heading(unsigned level) {
    level = std::clamp(level, 1u, 6u);
    std::string marker = repeat('#', level) + " ";
    std::vector<TextChange> changes;
    for (const auto& [line, p] : selected_line_prefixes()) {
        CharIdx s = line_start(line);
        if (p.heading && p.heading->level == level) {
            changes.push_back(
                remove_range(s + p.heading->heading_start, s + p.heading->text_start));
        } else if (p.heading) {
            changes.push_back(
                TextChange{marker, s + p.heading->heading_start, s + p.heading->text_start});
        } else {
            changes.push_back(insert_at(s + p.body_start(), marker));
        }
    }
    commit_line_changes(*this, std::move(changes));
}

void Document::move_lines(bool up) {
    auto blocks = selected_line_blocks();
    if (blocks.empty()) return;
    std::size_t last = rope_.len_lines() - 1;
    if (up) {
        if (blocks.front().first.value == 0) return;
    } else {
        if (rope_.len_line_breaks() == 0) return;
        std::size_t lowest = last;
        if (line_start(LineIdx(last)) == len_chars()) lowest = last - 1;
        if (blocks.back().second.value >= lowest) return;
    }
    const std::string& e = line_ending_;
    std::size_t e_chars = utf8_char_count(e);
    std::vector<TextChange> changes;
    struct Span {
        CharIdx from, to;
        std::ptrdiff_t shift;
    };
    std::vector<Span> spans;
    for (const auto& [f, l] : blocks) {
        CharIdx start = line_start(f);
        CharIdx end = line_content_end(l);
        std::string text = rope_.slice(start, end);
        if (up) {
            LineIdx n_line(f.value - 1);
            std::string n = line_text(rope_, n_line);
            std::ptrdiff_t shift = -static_cast<std::ptrdiff_t>(utf8_char_count(n) + e_chars);
            changes.push_back(TextChange{text + e + n, line_start(n_line), end});
            spans.push_back({start, end, shift});
        } else {
            LineIdx n_line(l.value + 1);
            std::string n = line_text(rope_, n_line);
            std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(utf8_char_count(n) + e_chars);
            changes.push_back(TextChange{n + e + text, start, line_content_end(n_line)});
            spans.push_back({start, end, shift});
        }
    }
    auto move = [&](CharIdx pos) {
        for (const auto& sp : spans) {
            if (sp.from <= pos && pos <= sp.to)
                return CharIdx(
                    static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos.value) + sp.shift));
        }
        return pos;
    };
    std::vector<Selection> moved;
    for (const auto& s : selections_) moved.push_back(Selection{move(s.anchor), move(s.head), {}});
    apply_edit(std::move(changes), std::move(moved), StepKind::other);
}

void Document::duplicate_line() {
    std::vector<TextChange> changes;
    for (const auto& [f, l] : selected_line_blocks()) {
        CharIdx start = line_start(f);
        changes.push_back(insert_at(start, rope_.slice(start, line_content_end(l)) + line_ending_));
    }
    commit_line_changes(*this, std::move(changes));
}

void Document::delete_line() {
    std::size_t last = rope_.len_lines() - 1;
    std::vector<TextChange> changes;
    for (const auto& [f, l] : selected_line_blocks()) {
        if (l.value < last) {
            changes.push_back(remove_range(line_start(f), line_start(LineIdx(l.value + 1))));
        } else if (f.value > 0) {
            changes.push_back(remove_range(line_content_end(LineIdx(f.value - 1)), len_chars()));
        } else {
            changes.push_back(remove_range(CharIdx(0), len_chars()));
        }
    }
    std::erase_if(changes, [](const TextChange& c) { return c.from == c.to; });
    commit_line_changes(*this, std::move(changes));
}

namespace {

std::size_t clamp_width(std::uint8_t width) {
    return std::clamp<std::size_t>(width, 1, 8);
}

}  // namespace

void Document::indent(bool use_spaces, std::uint8_t width) {
    std::string unit = use_spaces ? repeat(' ', clamp_width(width)) : std::string("\t");
    bool lines_wise = std::any_of(selections_.begin(), selections_.end(), [&](const Selection& s) {
        if (rope_.char_to_line(s.anchor) != rope_.char_to_line(s.head)) return true;
        return parse_list_prefix(line_text(rope_, rope_.char_to_line(s.head))).has_value();
    });
    if (!lines_wise) {
        insert_text(unit);
        return;
    }
    commit_line_changes(*this, indent_changes(*this, selected_lines(), unit));
}

void Document::outdent(bool use_spaces, std::uint8_t width) {
    std::size_t most = use_spaces ? clamp_width(width) : 4;
    std::vector<TextChange> changes;
    for (LineIdx l : selected_lines()) {
        std::string text = line_text(rope_, l);
        CharIdx s = line_start(l);
        if (!text.empty() && text[0] == '\t') {
            changes.push_back(remove_range(s, s + 1));
            continue;
        }
        std::size_t n = 0;
        while (n < text.size() && n < most && text[n] == ' ') ++n;
        if (n > 0) changes.push_back(remove_range(s, s + n));
    }
    // Each removal is at its line's start, before any number it renumbers.
    std::vector<TextChange> numbers = outdented_numbers(*this, selected_lines(), changes);
    changes.insert(changes.end(), numbers.begin(), numbers.end());
    std::sort(changes.begin(), changes.end(), [](const TextChange& a, const TextChange& b) { return a.from < b.from; });
    commit_line_changes(*this, std::move(changes));
}

void Document::insert_block(std::string_view text) {
    CharIdx head = primary_selection().head;
    LineIdx line = rope_.char_to_line(head);
    std::string content = line_text(rope_, line);
    std::size_t col = std::min(head - line_start(line), utf8_char_count(content));
    std::size_t col_byte = utf8_byte_of_char(content, col);
    std::string joined;
    if (!is_blank_text(std::string_view(content).substr(0, col_byte))) joined += "\n";
    joined += text;
    if (!is_blank_text(std::string_view(content).substr(col_byte))) joined += "\n";
    insert_text(joined);
}

void Document::delete_ranges(const std::vector<std::pair<CharIdx, CharIdx>>& ranges) {
    std::vector<TextChange> changes;
    for (const auto& [from, to] : ranges) changes.push_back(remove_range(from, to));
    commit_line_changes(*this, std::move(changes));
}

namespace {

std::vector<LinePrefix> bar_lines(const Document& doc, bool drop_blank) {
    std::vector<LineIdx> lines = doc.selected_lines();
    if (drop_blank && lines.size() > 1) {
        std::erase_if(lines, [&](LineIdx l) { return is_blank_text(line_text(doc.rope(), l)); });
    }
    std::vector<LinePrefix> out;
    for (LineIdx l : lines) out.push_back(line_prefix_of(doc.rope(), l));
    return out;
}

}  // namespace

bool Document::has_line_prefix(std::string_view prefix) const {
    std::vector<LineIdx> lines = selected_lines();
    if (lines.size() > 1) {
        std::erase_if(lines, [&](LineIdx l) { return is_blank_text(line_text(rope_, l)); });
    }
    if (lines.empty()) return false;
    return std::all_of(lines.begin(), lines.end(), [&](LineIdx l) {
        if (prefix == "- ") {
            auto p = line_prefix_of(rope_, l);
            return p.list && p.list->is_bullet();
        }
        if (prefix == "> ") return line_prefix_of(rope_, l).quote_depth > 0;
        // A long line's head, unless its white space runs past it.
        std::string text = line_head(rope_, l, 64 * 1024);
        if (std::min(text.find_first_not_of(" \t"), text.size()) + prefix.size() >= text.size()) text = line_text(rope_, l);
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        return std::string_view(text).substr(i).starts_with(prefix);
    });
}

bool Document::numbered_list_active() const {
    auto lines = bar_lines(*this, true);
    return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const LinePrefix& p) {
        return p.list && p.list->is_ordered();
    });
}

std::optional<unsigned> Document::heading_level() const {
    std::vector<LineIdx> lines = selected_lines();
    if (lines.empty()) return std::nullopt;
    const std::optional<HeadingMarker> first = line_prefix_of(rope_, lines.front()).heading;
    if (!first || first->level == 0) return std::nullopt;
    lines.erase(lines.begin());
    if (!same_heading_level(*this, lines, first->level)) return std::nullopt;
    return first->level;
}

}  // namespace tavrik
