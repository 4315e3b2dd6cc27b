#include "core/markdown/html_tags.h"

#include "core/markdown/link_targets.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

// Byte index of the first white-space character, or the size.
std::size_t find_white(std::string_view s, std::size_t from = 0) {
    for (std::size_t i = from; i < s.size();) {
        std::size_t j = i;
        if (is_white_space(decode_utf8(s, j))) return i;
        i = j;
    }
    return s.size();
}

}  // namespace

std::optional<std::string> attribute_value(std::string_view attrs, std::string_view name) {
    if (name.empty()) return std::nullopt;
    const std::string lower = lower_ascii(attrs);
    std::size_t from = 0;
    while (true) {
        std::size_t i = lower.find(name, from);
        if (i == std::string::npos) return std::nullopt;
        from = i + 1;
        if (i > 0) {
            char b = lower[i - 1];
            if (is_ascii_alpha(b) || is_ascii_digit(b) || b == '-') continue;
        }
        std::string_view after = trim_white_start(attrs.substr(i + name.size()));
        if (after.empty() || after[0] != '=') continue;
        std::string_view v = trim_white_start(after.substr(1));
        if (v.empty()) return std::string();
        if (v[0] == '"' || v[0] == '\'') {
            std::size_t close = v.find(v[0], 1);
            return std::string(v.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                         : close - 1));
        }
        return std::string(v.substr(0, find_white(v)));
    }
}

std::optional<StyleTag> read_style_tag(std::string_view s) {
    std::string_view t = trim_white(s);
    if (t.size() < 2 || t.front() != '<' || t.back() != '>') return std::nullopt;
    std::string_view inner = t.substr(1, t.size() - 2);
    while (!inner.empty() && inner.back() == '/') inner.remove_suffix(1);
    std::size_t w = find_white(inner);
    std::string name = lower_ascii(inner.substr(0, w));
    std::string_view rest = inner.substr(w);
    if (name != "font" && name != "span") return std::nullopt;
    SyntaxStyle style;
    if (name == "font") {
        if (auto v = attribute_value(rest, "color")) style.color = normalize_color_value(*v);
    } else {
        auto v = attribute_value(rest, "style");
        if (!v) return std::nullopt;
        std::string_view decls = *v;
        std::size_t pos = 0;
        while (pos <= decls.size()) {
            std::size_t semi = decls.find(';', pos);
            std::string_view decl = decls.substr(
                pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
            pos = semi == std::string_view::npos ? decls.size() + 1 : semi + 1;
            std::size_t colon = decl.find(':');
            if (colon == std::string_view::npos) continue;
            std::string prop = lower_ascii(trim_white(decl.substr(0, colon)));
            if (prop.empty()) continue;
            std::string_view value = decl.substr(colon + 1);
            std::string_view trimmed = trim_white(value);
            if (prop == "color") {
                style.color = normalize_color_value(value);
            } else if (prop == "background" || prop == "background-color") {
                style.background = normalize_color_value(value);
            } else if (prop == "font-weight") {
                style.bold = trimmed == "bold" || trimmed == "bolder" || trimmed == "600" ||
                             trimmed == "700" || trimmed == "800" || trimmed == "900";
            } else if (prop == "font-style") {
                style.italic = trimmed == "italic";
            } else if (prop == "text-decoration" || prop == "text-decoration-line") {
                style.underline = value.find("underline") != std::string_view::npos;
                style.strike = value.find("line-through") != std::string_view::npos;
            }
        }
    }
    if (!style.color && !style.background) return std::nullopt;
    return StyleTag{std::move(name), std::move(style)};
}

std::optional<std::string> closing_tag_name(std::string_view s) {
    std::string_view t = trim_white(s);
    if (t.size() <= 2 || t.substr(0, 2) != "</" || t.back() != '>') return std::nullopt;
    return lower_ascii(trim_white(t.substr(2, t.size() - 3)));
}

std::pair<StyleMask, TagEdge> simple_tag_style(std::string_view s) {
    std::string_view t = trim_white(s);
    if (t.size() < 2 || t.front() != '<' || t.back() != '>') return {0, TagEdge::Neither};
    std::string_view inner = t.substr(1, t.size() - 2);
    if (inner.empty()) return {0, TagEdge::Neither};
    bool closing = false;
    if (inner[0] == '/') {
        closing = true;
        inner.remove_prefix(1);
        if (inner.empty()) return {0, TagEdge::Neither};
    }
    std::size_t end = find_white(inner);
    std::size_t slash = inner.find('/');
    if (slash < end) end = slash;
    const std::string name = lower_ascii(inner.substr(0, end));
    StyleMask bits = 0;
    if (name == "b" || name == "strong") bits = STRONG;
    else if (name == "i" || name == "em" || name == "var" || name == "cite") bits = EMPHASIS;
    else if (name == "s" || name == "del" || name == "strike") bits = STRIKE;
    else if (name == "code" || name == "samp" || name == "kbd") bits = CODE;
    else if (name == "mark") bits = HIGHLIGHT;
    else if (name == "u" || name == "ins") bits = UNDERLINE;
    else return {0, TagEdge::Neither};
    return {bits, closing ? TagEdge::Closing : TagEdge::Opening};
}

std::optional<std::pair<std::size_t, std::size_t>> summary_range(std::string_view html) {
    const std::string lower = lower_ascii(html);
    std::size_t open = lower.find("<summary");
    if (open == std::string::npos) return std::nullopt;
    std::size_t gt = lower.find('>', open);
    if (gt == std::string::npos) return std::nullopt;
    std::size_t start = gt + 1;
    std::size_t end = lower.find("</summary>", start);
    if (end == std::string::npos || start >= end) return std::nullopt;
    return std::make_pair(start, end);
}

}  // namespace tavrik
