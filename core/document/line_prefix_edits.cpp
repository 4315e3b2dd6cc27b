#include "core/document/line_prefix_edits.h"

#include "core/document/edit_text.h"
#include "core/markdown/line_scanners.h"

namespace tavrik {

namespace {

std::string leading_run(std::string_view text, char a, char b) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == a || text[i] == b)) ++i;
    return std::string(text.substr(0, i));
}

}  // namespace

std::string leading_indent(std::string_view text) { return leading_run(text, ' ', '\t'); }

std::string leading_fence(std::string_view text) { return leading_run(text, '~', '`'); }

std::vector<TextChange> line_prefix_changes(const std::vector<PrefixedLine>& lines, bool remove,
                                            std::string_view prefix) {
    std::vector<TextChange> out;
    for (const PrefixedLine& l : lines) {
        if (remove && l.has_prefix) {
            out.push_back({std::string(), CharIdx(l.start), CharIdx(l.start + l.prefix_len)});
        } else if (!remove && !l.has_prefix) {
            out.push_back({std::string(prefix), CharIdx(l.start), CharIdx(l.start)});
        }
    }
    return out;
}

std::vector<TextChange> indent_changes(const Document& doc, const std::vector<LineIdx>& lines,
                                       std::string_view indentation) {
    std::vector<TextChange> out;
    out.reserve(lines.size());
    for (LineIdx l : lines) {
        const CharIdx at = doc.line_start(l);
        out.push_back({std::string(indentation), at, at});
    }
    return out;
}

bool same_heading_level(const Document& doc, const std::vector<LineIdx>& lines, unsigned target) {
    for (LineIdx l : lines) {
        const std::optional<HeadingMarker> heading = line_prefix_of(doc.rope(), l).heading;
        if (!heading || heading->level != target) return false;
    }
    return true;
}

}  // namespace tavrik
