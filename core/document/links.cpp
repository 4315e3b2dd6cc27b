#include "core/document/links.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/document/edit_text.h"
#include "core/document/replacement.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

enum class WordClass { line_break, white, word, other };

WordClass class_of(char32_t c) {
    if (c == U'\n' || c == U'\r') return WordClass::line_break;
    if (is_white_space_char(c)) return WordClass::white;
    if (c == U'_' || is_letter_or_digit_char(c)) return WordClass::word;
    return WordClass::other;
}

bool reads_as_address(std::string_view w) {
    if (w.empty()) return false;
    for (char32_t c : to_u32(w)) {
        if (is_white_space_char(c)) return false;
    }
    return w.starts_with("http://") || w.starts_with("https://") || w.starts_with("www.");
}

std::string_view trim_edge_white(std::string_view s) {
    std::u32string c = to_u32(s);
    std::size_t a = 0, b = c.size();
    while (a < b && is_white_space_char(c[a])) ++a;
    while (b > a && is_white_space_char(c[b - 1])) --b;
    std::size_t from = utf8_byte_of_char(s, a), to = utf8_byte_of_char(s, b);
    return s.substr(from, to - from);
}

}  // namespace

std::pair<CharIdx, CharIdx> word_range_at(const Rope& rope, CharIdx at) {
    CharIdx n = rope.len_chars();
    WordClass target;
    if (at < n && class_of(rope.char_at(at)) != WordClass::line_break) {
        WordClass here = class_of(rope.char_at(at));
        bool word_before = at.value > 0 && class_of(rope.char_at(at - 1)) == WordClass::word;
        target = here == WordClass::word || word_before ? WordClass::word : here;
    } else {
        if (at.value == 0) return {at, at};
        WordClass before = class_of(rope.char_at(at - 1));
        if (before == WordClass::line_break) return {at, at};
        target = before;
    }
    CharIdx s = at, e = at;
    while (s.value > 0 && class_of(rope.char_at(s - 1)) == target) --s;
    while (e < n && class_of(rope.char_at(e)) == target) ++e;
    return {s, e};
}

void Document::insert_link() {
    std::vector<TextChange> changes;
    std::vector<std::optional<Selection>> planned(selections_.size());
    std::ptrdiff_t delta = 0;
    for (std::size_t i = 0; i < selections_.size(); ++i) {
        CharIdx f = selections_[i].start(), t = selections_[i].end();
        std::string text = rope_.slice(f, t);
        if (text.find('\n') != std::string::npos) continue;
        std::string_view w = trim_edge_white(text);
        std::string replacement;
        std::size_t caret;
        if (reads_as_address(w)) {
            replacement = "[](" + std::string(w) + ")";
            caret = 1;
        } else {
            replacement = "[" + text + "]()";
            caret = text.empty() ? 1 : 3 + utf8_char_count(text);
        }
        if (!changes.empty() && f < changes.back().to) continue;
        TextChange change{std::move(replacement), f, t};
        planned[i] = Selection::caret(CharIdx(
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(f.value) + delta) + caret));
        delta += change_shift(change);
        changes.push_back(std::move(change));
    }
    commit_planned(*this, std::move(changes), planned, StepKind::other);
}

void Document::select_next_occurrence() {
    Selection primary = primary_selection();
    if (primary.is_empty()) {
        auto [s, e] = word_range_at(rope_, primary.head);
        if (s == e) return;
        selections_[primary_] = Selection{s, e, std::nullopt};
        merge_selections();
        return;
    }
    std::string needle = rope_.slice(primary.start(), primary.end());
    std::size_t needle_chars = primary.end() - primary.start();
    CharIdx from(0);
    for (const auto& s : selections_) from = std::max(from, s.end());
    std::string text = rope_.to_string();
    std::size_t from_byte = rope_.char_to_byte(from).value;
    std::size_t hit = text.find(needle, from_byte);
    if (hit == std::string::npos) hit = text.find(needle);
    if (hit == std::string::npos) return;
    CharIdx u = rope_.byte_to_char(ByteIdx(hit));
    CharIdx v = std::min(u + needle_chars, len_chars());
    for (const auto& s : selections_) {
        if (s.start() == u && s.end() == v) return;
    }
    selections_.push_back(Selection{u, v, std::nullopt});
    primary_ = selections_.size() - 1;
    merge_selections();
}

}  // namespace tavrik
