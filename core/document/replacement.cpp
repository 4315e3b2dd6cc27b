#include "core/document/replacement.h"

#include <algorithm>

#include "core/document/color_spans.h"
#include "core/document/edit_text.h"
#include "shared/utf8.h"

namespace tavrik {

AdjustedReplacement adjust_replacement(const Rope& rope, CharIdx from, CharIdx to,
                                       std::string text) {
    bool breaks = text.find('\n') != std::string::npos;
    bool nonempty = from < to;
    AdjustedReplacement unchanged{std::nullopt, text, from, to};
    if (!breaks && !nonempty) return unchanged;

    LineIdx from_line = rope.char_to_line(from);
    LineIdx to_line = rope.char_to_line(to);
    std::vector<ColorSpan> spans = line_color_spans(rope, from_line);
    if (to_line != from_line) {
        auto more = line_color_spans(rope, to_line);
        spans.insert(spans.end(), more.begin(), more.end());
    }

    CharIdx start = from;
    CharIdx end = to;
    std::vector<std::pair<std::string, std::string>> reclose;
    std::vector<std::string> reopen, close_before, open_after;
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        const ColorSpan& s = *it;
        if (nonempty && s.open_to <= from && from <= s.close_from && s.close_to <= to) {
            if (s.open_to == start)
                start = s.open_from;
            else
                reclose.emplace_back(s.close_text, s.open_text);
        } else if (nonempty && from <= s.open_from && s.open_to <= to && to <= s.close_from) {
            if (s.close_from == end)
                end = s.close_to;
            else
                reopen.push_back(s.open_text);
        } else if (breaks && s.open_to <= start && end <= s.close_from) {
            if (s.open_to == start) {
                open_after.push_back(s.open_text);
                start = s.open_from;
            } else if (s.close_from == end) {
                close_before.push_back(s.close_text);
                end = s.close_to;
            } else {
                close_before.push_back(s.close_text);
                open_after.push_back(s.open_text);
            }
        }
    }
    std::reverse(reopen.begin(), reopen.end());
    std::reverse(open_after.begin(), open_after.end());
    if (start == from && end == to && reclose.empty() && reopen.empty() && close_before.empty())
        return unchanged;

    if (text.empty()) {
        while (!reclose.empty() && !reopen.empty() && reclose.back().second == reopen.front()) {
            reclose.pop_back();
            reopen.erase(reopen.begin());
        }
    }

    std::string out;
    for (const auto& [close, open] : reclose) out += close;
    std::size_t first_lf = text.find('\n');
    if (first_lf != std::string::npos) {
        std::size_t first = first_lf;
        if (first > 0 && text[first - 1] == '\r') --first;
        std::size_t last = text.rfind('\n');
        std::string_view rest = std::string_view(text).substr(last + 1);
        std::size_t prefix_bytes =
            utf8_byte_of_char(rest, std::min(markup_prefix_chars(rest), utf8_char_count(rest)));
        out.append(text, 0, first);
        for (const auto& t : close_before) out += t;
        out.append(text, first, last + 1 + prefix_bytes - first);
        for (const auto& t : open_after) out += t;
        out.append(rest.substr(prefix_bytes));
    } else {
        out += text;
    }
    std::size_t caret = utf8_char_count(out);
    for (const auto& t : reopen) out += t;
    return AdjustedReplacement{std::make_pair(caret, caret), std::move(out), start, end};
}

void commit_replacements(Document& doc, const std::vector<std::optional<Replacement>>& proposed,
                         StepKind kind) {
    const auto& selections = doc.selections();
    std::vector<TextChange> changes;
    std::vector<std::optional<Selection>> planned(selections.size());
    std::ptrdiff_t delta = 0;
    for (std::size_t i = 0; i < selections.size() && i < proposed.size(); ++i) {
        if (!proposed[i]) continue;
        const Replacement& r = *proposed[i];
        AdjustedReplacement a = r.adjust ? adjust_replacement(doc.rope(), r.from, r.to, r.text)
                                         : AdjustedReplacement{std::nullopt, r.text, r.from, r.to};
        if (!changes.empty() && a.from < changes.back().to) continue;
        std::size_t chars = utf8_char_count(a.text);
        std::size_t c = a.caret ? a.caret->second : chars;
        CharIdx at(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(a.from.value) + delta) + c);
        planned[i] = Selection::caret(at);
        delta += static_cast<std::ptrdiff_t>(chars) - static_cast<std::ptrdiff_t>(a.to - a.from);
        changes.push_back(TextChange{std::move(a.text), a.from, a.to});
    }
    commit_planned(doc, std::move(changes), planned, kind);
}

void commit_planned(Document& doc, std::vector<TextChange> changes,
                    const std::vector<std::optional<Selection>>& planned, StepKind kind) {
    if (changes.empty()) {
        doc.apply_edit({}, {}, kind);
        return;
    }
    std::vector<Selection> settled = settle_selections(planned, doc.selections(), changes);
    doc.apply_edit(std::move(changes), std::move(settled), kind);
}

}  // namespace tavrik
