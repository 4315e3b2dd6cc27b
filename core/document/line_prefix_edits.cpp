#include "core/document/line_prefix_edits.h"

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

std::optional<std::uint8_t> line_heading_level(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // Quote markers, each with an optional blank.
    while (i < line.size() && line[i] == '>') {
        ++i;
        if (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    }
    if (auto list = parse_list_prefix(line.substr(i)); list && list->marker != "> " ) {
        i += list->content_start;
    }
    std::size_t n = 0;
    while (i + n < line.size() && line[i + n] == '#') ++n;
    if (n < 1 || n > 6) return std::nullopt;
    if (i + n < line.size() && line[i + n] != ' ') return std::nullopt;
    return static_cast<std::uint8_t>(n);
}

bool same_heading_level(const Document& doc, const std::vector<LineIdx>& lines, unsigned target) {
    for (LineIdx l : lines) {
        const unsigned level = line_heading_level(doc.rope().line(l)).value_or(0);
        if (level != target) return false;
    }
    return true;
}

}  // namespace tavrik
