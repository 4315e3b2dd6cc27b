#include "core/markdown/link_targets.h"

#include <algorithm>

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

std::optional<LinkTarget> link_target(std::string_view dest, commonmark::LinkType link_type,
                                      bool image) {
    using commonmark::LinkType;
    if (image || dest.empty()) return std::nullopt;
    if (link_type == LinkType::Email) return LinkTarget::Url("mailto:" + std::string(dest));
    if (link_type == LinkType::WikiLink) return LinkTarget::Note(std::string(dest));
    if (dest.find("://") != std::string_view::npos) return LinkTarget::Url(std::string(dest));
    if (dest.substr(0, 7) == "mailto:") return LinkTarget::Url(std::string(dest));
    while (dest.size() >= 3 && dest.substr(dest.size() - 3) == ".md") dest.remove_suffix(3);
    return LinkTarget::Note(std::string(dest));
}

void insert_mark_ordered(std::vector<InlineMark>& marks, InlineMark mark) {
    auto it = std::upper_bound(marks.begin(), marks.end(), mark.start,
                               [](std::size_t s, const InlineMark& m) { return s < m.start; });
    marks.insert(it, std::move(mark));
}

namespace {

const std::shared_ptr<const std::string>& entity_name() {
    static const auto name = std::make_shared<const std::string>(ENTITY_MARK);
    return name;
}

const std::shared_ptr<const std::string>& color_name() {
    static const auto name = std::make_shared<const std::string>(COLOR_MARK);
    return name;
}

const std::shared_ptr<const SyntaxStyle>& empty_style() {
    static const auto style = std::make_shared<const SyntaxStyle>();
    return style;
}

}  // namespace

void add_entity_mark(ParseState& state, std::size_t start, std::size_t end, std::string decoded) {
    std::size_t line = state.line_of(start);
    std::size_t ls = state.lines[line].start;
    InlineMark mark;
    mark.target = entity_name();
    mark.style = empty_style();
    mark.start = mark.inner_start = start - ls;
    mark.end = mark.inner_end = end - ls;
    mark.text = std::make_shared<const std::string>(std::move(decoded));
    for (std::size_t i = start; i < end && i < state.mask.size(); ++i) state.mask[i] |= MARK;
    state.protect(start, end);
    insert_mark_ordered(state.inline_marks[line], std::move(mark));
}

void add_color_mark(ParseState& state, std::size_t open_start, std::size_t close_end,
                    std::size_t open_end, std::size_t close_start, SyntaxStyle style) {
    std::size_t line = state.line_of(open_start);
    if (close_end == 0 || state.line_of(close_end - 1) != line || open_end >= close_start) return;
    std::size_t ls = state.lines[line].start;
    InlineMark mark;
    mark.target = color_name();
    mark.style = std::make_shared<const SyntaxStyle>(std::move(style));
    mark.start = open_start - ls;
    mark.end = close_end - ls;
    mark.inner_start = open_end - ls;
    mark.inner_end = close_start - ls;
    for (std::size_t i = open_end; i < close_start && i < state.mask.size(); ++i) state.mask[i] |= MARK;
    insert_mark_ordered(state.inline_marks[line], std::move(mark));
}

std::optional<std::string> normalize_color_value(std::string_view value) {
    std::string_view v = trim_white(value);
    while (!v.empty() && (v.front() == '"' || v.front() == '\'')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == '"' || v.back() == '\'')) v.remove_suffix(1);
    v = trim_white(v);
    if (v.empty()) return std::nullopt;
    if (v[0] == '#' && v.size() > 1) {
        for (char c : v.substr(1)) {
            if (!is_ascii_hex_digit(c)) return std::nullopt;
        }
        return lower_ascii(v);
    }
    for (char c : v) {
        if (!is_ascii_alpha(c)) return std::nullopt;
    }
    return lower_ascii(v);
}

}  // namespace tavrik
