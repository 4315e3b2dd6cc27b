#include "core/document/line_prefix_edits.h"

#include <algorithm>
#include <optional>

#include "core/document/edit_text.h"
#include "core/document/line_prefix.h"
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

namespace {

// Display columns of a line's leading blanks, tabs to stops of four.
std::size_t indent_columns(std::string_view text) {
    std::size_t col = 0;
    for (char c : text) {
        if (c == ' ') ++col;
        else if (c == '\t') col = (col / 4 + 1) * 4;
        else break;
    }
    return col;
}

}  // namespace

std::vector<TextChange> indent_changes(const Document& doc, const std::vector<LineIdx>& lines,
                                       std::string_view indentation) {
    std::vector<TextChange> out;
    out.reserve(lines.size());
    const std::string unit(indentation);
    auto indented = [&](LineIdx l) { return std::binary_search(lines.begin(), lines.end(), l); };
    for (LineIdx l : lines) {
        const CharIdx at = doc.line_start(l);
        out.push_back({unit, at, at});
        // A numbered item indented below the item it nests in starts a list of its own, which
        // CommonMark reads only from 1: any other number keeps it a line of the item's text.
        const LinePrefix prefix = line_prefix_of(doc.rope(), l);
        if (!prefix.list || !prefix.list->is_ordered() || prefix.quote_depth > 0 || prefix.list->number == 1) continue;
        std::uint64_t above = l.value;
        while (above > 0 && is_blank_text(line_text(doc.rope(), LineIdx(above - 1)))) --above;
        if (above == 0) continue;
        const LineIdx a(above - 1);
        const std::string text = line_text(doc.rope(), l);
        const std::string above_text = line_text(doc.rope(), a);
        const std::size_t mine = indent_columns(unit + text);
        const std::size_t theirs = indent_columns(indented(a) ? unit + above_text : above_text);
        if (theirs >= mine || !line_prefix_of(doc.rope(), a).list) continue;
        std::size_t digits = prefix.list->marker_start;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        out.push_back({"1", at + prefix.list->marker_start, at + digits});
    }
    return out;
}

std::vector<TextChange> outdented_numbers(const Document& doc, const std::vector<LineIdx>& lines,
                                          const std::vector<TextChange>& removals) {
    std::vector<TextChange> out;
    // The indentation a line has once the removals are made.
    auto new_indent = [&](LineIdx l) {
        const std::string text = line_text(doc.rope(), l);
        const CharIdx at = doc.line_start(l);
        for (const TextChange& r : removals)
            if (r.from == at) return indent_columns(std::string_view(text).substr(r.to.value - r.from.value));
        return indent_columns(text);
    };
    for (LineIdx l : lines) {
        const LinePrefix prefix = line_prefix_of(doc.rope(), l);
        if (!prefix.list || !prefix.list->is_ordered() || prefix.quote_depth > 0) continue;
        const std::size_t mine = new_indent(l);
        // The nearest line above standing as far left or further: the item before this one in
        // the list it joins, when it is a numbered item at the same place.
        std::optional<std::uint64_t> number;
        for (std::uint64_t k = l.value; k-- > 0;) {
            const LineIdx a(k);
            if (is_blank_text(line_text(doc.rope(), a))) continue;
            const std::size_t theirs = new_indent(a);
            if (theirs > mine) continue;
            const LinePrefix p = line_prefix_of(doc.rope(), a);
            if (theirs == mine && p.list && p.list->is_ordered() && p.quote_depth == 0) number = p.list->number + 1;
            break;
        }
        if (!number || *number == prefix.list->number) continue;
        const std::string text = line_text(doc.rope(), l);
        std::size_t digits = prefix.list->marker_start;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
        const CharIdx at = doc.line_start(l);
        out.push_back({std::to_string(*number), at + prefix.list->marker_start, at + digits});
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
