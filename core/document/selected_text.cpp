#include "core/document/selected_text.h"

#include "core/document/color_spans.h"
#include "core/document/document.h"

namespace tavrik {

std::string piece_with_span_tags(const Document& doc, CharIdx from, CharIdx to) {
    const Rope& rope = doc.rope();
    std::string prefix, suffix;
    for (const ColorSpan& s : line_color_spans(rope, rope.char_to_line(from))) {
        if (s.open_to <= from && from < s.close_from) prefix += s.open_text;
    }
    auto last = line_color_spans(rope, rope.char_to_line(to));
    for (auto it = last.rbegin(); it != last.rend(); ++it) {
        if (it->open_to < to && to <= it->close_from) suffix += it->close_text;
    }
    return prefix + rope.slice(from, to) + suffix;
}

std::string Document::selected_text_fixed() const {
    std::string out;
    bool first = true;
    for (const auto& s : selections_) {
        if (s.is_empty()) continue;
        if (!first) out += line_ending_;
        out += piece_with_span_tags(*this, s.start(), s.end());
        first = false;
    }
    return out;
}

}  // namespace tavrik
