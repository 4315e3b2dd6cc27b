#include "core/link_title/page_title.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <vector>

#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

constexpr std::array<std::string_view, 6> SEPARATORS = {" - ",      " | ",      " \u00b7 ",
                                                        " \u2014 ", " \u2013 ", " \u2022 "};

struct Named {
    std::string_view name;
    char32_t value;
};

constexpr std::array<Named, 18> NAMED = {{
    {"lt", U'<'},
    {"gt", U'>'},
    {"amp", U'&'},
    {"quot", U'"'},
    {"apos", U'\''},
    {"nbsp", U' '},
    {"bull", U'\u2022'},
    {"copy", U'\u00a9'},
    {"reg", U'\u00ae'},
    {"trade", U'\u2122'},
    {"hellip", U'\u2026'},
    {"middot", U'\u00b7'},
    {"ndash", U'\u2013'},
    {"mdash", U'\u2014'},
    {"lsquo", U'\u2018'},
    {"rsquo", U'\u2019'},
    {"ldquo", U'\u201c'},
    {"rdquo", U'\u201d'},
}};

bool is_continuation(std::string_view s, std::size_t at) {
    return at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80;
}

// Whitespace at either end, Unicode white space included.
std::string_view trim_end(std::string_view s) {
    while (!s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && is_continuation(s, start)) --start;
        int32_t i = static_cast<int32_t>(start);
        UChar32 c;
        U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        s = s.substr(0, start);
    }
    return s;
}

std::string_view trim_start(std::string_view s) {
    while (!s.empty()) {
        int32_t i = 0;
        UChar32 c;
        U8_NEXT(s.data(), i, static_cast<int32_t>(s.size()), c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        s.remove_prefix(static_cast<std::size_t>(i));
    }
    return s;
}

std::optional<std::string> host_label(std::string_view host) {
    std::vector<std::string_view> labels;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        labels.push_back(host.substr(
            start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (labels.size() < 2) return std::nullopt;
    std::optional<std::string_view> best;
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
        if (labels[i] == "www") continue;
        if (!best || labels[i].size() >= best->size()) best = labels[i];
    }
    if (!best) return std::nullopt;
    return std::string(*best);
}

std::string strip_site(std::string t, const std::vector<std::string>& sites) {
    for (const std::string& site : sites) {
        for (std::string_view sep : SEPARATORS) {
            const std::string ending = std::string(sep) + site;
            if (t.size() >= ending.size()) {
                const std::size_t cut = t.size() - ending.size();
                if (!is_continuation(t, cut) &&
                    mdtext::equals_ignore_ascii_case(std::string_view(t).substr(cut), ending)) {
                    t = std::string(trim_end(std::string_view(t).substr(0, cut)));
                }
            }
            const std::string opening = site + std::string(sep);
            if (t.size() >= opening.size() && !is_continuation(t, opening.size()) &&
                mdtext::equals_ignore_ascii_case(std::string_view(t).substr(0, opening.size()),
                                                 opening)) {
                t = std::string(trim_start(std::string_view(t).substr(opening.size())));
            }
        }
    }
    return t;
}

std::string limited(const std::string& t) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (is_continuation(t, i)) continue;
        if (chars == 200) return t.substr(0, i) + "\u2026";
        ++chars;
    }
    return t;
}

std::optional<std::string> title_element(std::string_view html) {
    const std::string lower = mdtext::lower_ascii(html);
    const std::size_t open = lower.find("<title");
    if (open == std::string::npos) return std::nullopt;
    const std::size_t after = open + 6;
    if (after >= lower.size() || !(mdtext::is_html_space(lower[after]) || lower[after] == '>'))
        return std::nullopt;
    const std::size_t gt = lower.find('>', open);
    if (gt == std::string::npos) return std::nullopt;
    const std::size_t close = lower.find("</title", gt + 1);
    if (close == std::string::npos) return std::nullopt;
    return std::string(html.substr(gt + 1, close - gt - 1));
}

}  // namespace

std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) break;
        out += text.substr(pos, amp - pos);
        const std::size_t semi = text.find(';', amp + 1);
        const std::size_t len = semi == std::string_view::npos ? 0 : semi - amp - 1;
        std::optional<char32_t> value;
        if (len >= 1 && len <= 9) {
            const std::string_view name = text.substr(amp + 1, len);
            if (name[0] == '#') {
                std::string_view digits = name.substr(1);
                bool hex = false;
                if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
                    hex = true;
                    digits.remove_prefix(1);
                }
                if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
                std::uint64_t v = 0;
                bool ok = !digits.empty();
                for (char c : digits) {
                    int d = -1;
                    if (c >= '0' && c <= '9')
                        d = c - '0';
                    else if (hex && c >= 'a' && c <= 'f')
                        d = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F')
                        d = c - 'A' + 10;
                    if (d < 0) {
                        ok = false;
                        break;
                    }
                    v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
                }
                if (ok && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                    value = static_cast<char32_t>(v);
            } else {
                for (const Named& n : NAMED) {
                    if (n.name == name) value = n.value;
                }
            }
        }
        if (value) {
            append_utf8(out, *value);
            pos = semi + 1;
        } else {
            out += '&';
            pos = amp + 1;
        }
    }
    out += text.substr(std::min(pos, text.size()));
    return out;
}

std::string collapse_whitespace(std::string_view text) {
    std::string out;
    bool pending = false;
    int32_t i = 0;
    const auto size = static_cast<int32_t>(text.size());
    while (i < size) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, size, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out.append(text.data() + start, static_cast<std::size_t>(i - start));
    }
    return out;
}

std::optional<std::string> meta_content(std::string_view html, std::string_view wanted) {
    const std::string lower = mdtext::lower_ascii(html);
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = lower.find("<meta", pos);
        if (open == std::string::npos) return std::nullopt;
        std::size_t end = lower.find('>', open + 5);
        if (end == std::string::npos) end = html.size();
        const std::string_view inside = html.substr(open + 5, end - open - 5);
        bool matched = false;
        std::optional<std::string> content;
        std::size_t i = 0;
        while (true) {
            while (i < inside.size() && mdtext::is_html_space(inside[i])) ++i;
            const std::size_t name_start = i;
            while (i < inside.size() && !mdtext::is_html_space(inside[i]) && inside[i] != '=' &&
                   inside[i] != '>' && inside[i] != '/') {
                ++i;
            }
            const std::string name = mdtext::lower_ascii(inside.substr(name_start, i - name_start));
            if (name.empty()) break;
            while (i < inside.size() && mdtext::is_html_space(inside[i])) ++i;
            std::string value;
            if (i < inside.size() && inside[i] == '=') {
                ++i;
                while (i < inside.size() && mdtext::is_html_space(inside[i])) ++i;
                if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
                    const std::size_t close = inside.find(inside[i], i + 1);
                    const std::size_t stop =
                        close == std::string_view::npos ? inside.size() : close;
                    value = std::string(inside.substr(i + 1, stop - i - 1));
                    i = close == std::string_view::npos ? inside.size() : close + 1;
                } else {
                    const std::size_t start = i;
                    while (i < inside.size() && !mdtext::is_html_space(inside[i]) &&
                           inside[i] != '>')
                        ++i;
                    value = std::string(inside.substr(start, i - start));
                }
            }
            if ((name == "name" || name == "property") &&
                mdtext::equals_ignore_ascii_case(value, wanted))
                matched = true;
            if (name == "content" && !content) content = std::move(value);
        }
        if (matched && content) return content;
        pos = end < html.size() ? end + 1 : html.size();
    }
}

std::optional<std::string> page_title(std::string_view html, std::string_view host) {
    std::vector<std::string> sites;
    if (auto site = meta_content(html, "og:site_name")) {
        std::string cleaned = collapse_whitespace(decode_entities(*site));
        if (!cleaned.empty()) sites.push_back(std::move(cleaned));
    }
    if (auto label = host_label(host)) sites.push_back(std::move(*label));

    const std::optional<std::string> candidates[] = {
        title_element(html), meta_content(html, "og:title"), meta_content(html, "twitter:title")};
    for (const auto& candidate : candidates) {
        if (!candidate) continue;
        std::string t = strip_site(collapse_whitespace(decode_entities(*candidate)), sites);
        if (!t.empty()) return limited(t);
    }
    return std::nullopt;
}

std::string markdown_link(std::string_view title, std::string_view target) {
    std::string out = "[";
    for (char c : title) {
        if (c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    long depth = 0;
    bool angle = false;
    for (char c : target) {
        if (c == '(') ++depth;
        if (c == ')' && --depth < 0) angle = true;
        if (c == ' ' || c == '<' || c == '>') angle = true;
    }
    if (depth != 0) angle = true;
    out += angle ? "](<" : "](";
    out += target;
    out += angle ? ">)" : ")";
    return out;
}

}  // namespace tavrik
