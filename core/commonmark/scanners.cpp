#include "core/commonmark/scanners.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/commonmark/entities.h"
#include "shared/utf8.h"

namespace tavrik::commonmark::detail {

bool is_ascii_punct(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

char32_t decode_utf8(std::string_view s, std::size_t pos, std::size_t* len) {
    std::size_t next = pos;
    const char32_t c = next_utf8(s, next);
    *len = next - pos;
    return c;
}

char32_t decode_utf8_before(std::string_view s, std::size_t pos) {
    if (pos == 0) return '\n';
    std::size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80)
        --start;
    std::size_t len = 0;
    char32_t c = decode_utf8(s, start, &len);
    if (start + len != pos) return 0xFFFD;
    return c;
}

bool is_unicode_whitespace(char32_t c) {
    if (c < 0x80) return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool is_unicode_punct(char32_t c) {
    if (c < 0x80) return is_ascii_punct(static_cast<char>(c));
    switch (u_charType(static_cast<UChar32>(c))) {
        case U_DASH_PUNCTUATION:
        case U_START_PUNCTUATION:
        case U_END_PUNCTUATION:
        case U_CONNECTOR_PUNCTUATION:
        case U_OTHER_PUNCTUATION:
        case U_INITIAL_PUNCTUATION:
        case U_FINAL_PUNCTUATION:
        case U_MATH_SYMBOL:
        case U_CURRENCY_SYMBOL:
        case U_MODIFIER_SYMBOL:
        case U_OTHER_SYMBOL:
            return true;
        default:
            return false;
    }
}

namespace {

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

bool ieq_prefix(std::string_view s, std::size_t pos, std::string_view word) {
    if (pos + word.size() > s.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char a = s[pos + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
        if (a != word[i]) return false;
    }
    return true;
}

}  // namespace

bool scan_entity(std::string_view s, std::size_t pos, std::size_t* end, std::string* out) {
    // pos is at "&".
    std::size_t i = pos + 1;
    if (i >= s.size()) return false;
    if (s[i] == '#') {
        ++i;
        bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
        if (hex) ++i;
        std::size_t digits_start = i;
        std::uint32_t value = 0;
        while (i < s.size() && i - digits_start < (hex ? 6u : 7u)) {
            char c = s[i];
            int d;
            if (is_ascii_digit(c))
                d = c - '0';
            else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                d = (c | 0x20) - 'a' + 10;
            else
                break;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
            ++i;
        }
        if (i == digits_start || i >= s.size() || s[i] != ';') return false;
        if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = 0xFFFD;
        out->clear();
        append_utf8(*out, value);
        *end = i + 1;
        return true;
    }
    std::size_t name_start = i;
    while (i < s.size() && i - name_start < 32 && is_ascii_alnum(s[i])) ++i;
    if (i == name_start || i >= s.size() || s[i] != ';') return false;
    auto value = lookup_entity(s.substr(name_start, i - name_start));
    if (!value) return false;
    out->assign(*value);
    *end = i + 1;
    return true;
}

bool needs_unescape(std::string_view s) {
    // A plain loop: find_first_of looks each byte up in the set with a call of its own.
    for (char c : s)
        if (c == '\\' || c == '&') return true;
    return false;
}

std::string unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::string decoded;
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
            out += s[i + 1];
            i += 2;
        } else if (c == '&') {
            std::size_t end = 0;
            if (scan_entity(s, i, &end, &decoded)) {
                out += decoded;
                i = end;
            } else {
                out += c;
                ++i;
            }
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::optional<std::size_t> scan_link_label(std::string_view s, std::size_t pos) {
    if (pos >= s.size() || s[pos] != '[') return std::nullopt;
    bool nonblank = false;
    std::size_t i = pos + 1;
    for (; i < s.size(); ++i) {
        count_work(1);
        if (i - pos - 1 > 999) return std::nullopt;
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
            nonblank = true;
            ++i;
            continue;
        }
        if (c == '[') return std::nullopt;
        if (c == ']') {
            if (!nonblank) return std::nullopt;
            return i + 1;
        }
        if (!is_ws(c)) nonblank = true;
    }
    return std::nullopt;
}

std::optional<Destination> scan_link_destination(std::string_view s, std::size_t pos) {
    Destination d;
    if (pos < s.size() && s[pos] == '<') {
        std::size_t i = pos + 1;
        while (i < s.size()) {
            count_work(1);
            char c = s[i];
            if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
                i += 2;
                continue;
            }
            if (c == '>') {
                d.content_start = pos + 1;
                d.content_end = i;
                d.end = i + 1;
                d.angle = true;
                return d;
            }
            if (c == '<' || c == '\n' || c == '\r') return std::nullopt;
            ++i;
        }
        return std::nullopt;
    }
    std::size_t i = pos;
    int depth = 0;
    while (i < s.size()) {
        count_work(1);
        auto c = static_cast<unsigned char>(s[i]);
        if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
            i += 2;
            continue;
        }
        // U+0000 stands for the U+FFFD that replaces it.
        if ((c <= 0x20 && c != 0) || c == 0x7F) break;
        if (c == '(') {
            if (++depth > 32) return std::nullopt;
        } else if (c == ')') {
            if (depth == 0) break;
            --depth;
        }
        ++i;
    }
    if (depth != 0 || i == pos) return std::nullopt;
    d.content_start = pos;
    d.content_end = i;
    d.end = i;
    return d;
}

std::optional<Title> scan_link_title(std::string_view s, std::size_t pos) {
    if (pos >= s.size()) return std::nullopt;
    char open = s[pos];
    char close;
    if (open == '"' || open == '\'')
        close = open;
    else if (open == '(')
        close = ')';
    else
        return std::nullopt;
    for (std::size_t i = pos + 1; i < s.size(); ++i) {
        count_work(1);
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && is_ascii_punct(s[i + 1])) {
            ++i;
            continue;
        }
        if (c == close) return Title{i + 1, pos + 1, i};
        if (open == '(' && c == '(') return std::nullopt;
    }
    return std::nullopt;
}

std::string normalize_label(std::string_view label) {
    std::string collapsed;
    collapsed.reserve(label.size());
    bool ascii = true;
    bool pending_space = false;
    for (std::size_t i = 0; i < label.size();) {
        std::size_t len = 1;
        char32_t c = decode_utf8(label, i, &len);
        if (is_unicode_whitespace(c)) {
            pending_space = !collapsed.empty();
        } else {
            if (pending_space) collapsed += ' ';
            pending_space = false;
            if (c >= 0x80) ascii = false;
            collapsed.append(label.substr(i, len));
        }
        i += len;
    }
    if (ascii) {
        for (char& c : collapsed)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return collapsed;
    }
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(collapsed);
    u.foldCase();
    std::string out;
    u.toUTF8String(out);
    return out;
}

namespace {

constexpr std::array<std::string_view, 62> kBlockTags = {
    "address",  "article",  "aside",    "base",       "basefont", "blockquote", "body",   "caption",
    "center",   "col",      "colgroup", "dd",         "details",  "dialog",     "dir",    "div",
    "dl",       "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",
    "frameset", "h1",       "h2",       "h3",         "h4",       "h5",         "h6",     "head",
    "header",   "hr",       "html",     "iframe",     "legend",   "li",         "link",   "main",
    "menu",     "menuitem", "nav",      "noframes",   "ol",       "optgroup",   "option", "p",
    "param",    "search",   "section",  "summary",    "table",    "tbody",      "td",     "tfoot",
    "th",       "thead",    "title",    "tr",         "track",    "ul"};

bool is_block_tag(std::string_view name) {
    char lower[16];
    if (name.size() >= sizeof lower) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    std::string_view l(lower, name.size());
    return std::find(kBlockTags.begin(), kBlockTags.end(), l) != kBlockTags.end();
}

bool is_attr_name_start(char c) {
    return is_ascii_alpha(c) || c == '_' || c == ':';
}
bool is_attr_name_char(char c) {
    return is_ascii_alnum(c) || c == '_' || c == '.' || c == ':' || c == '-';
}

std::size_t skip_ws(std::string_view s, std::size_t i) {
    while (i < s.size() && is_ws(s[i])) ++i;
    return i;
}

std::size_t find_quote(std::string_view s, std::size_t from, char q, HtmlMemo* memo) {
    if (memo) {
        return find_memo(s, from, q == '"' ? std::string_view("\"") : std::string_view("'"),
                         q == '"' ? memo->double_quote : memo->single_quote);
    }
    return s.find(q, from);
}

// An open tag (after "<") or closing tag; returns the end after ">".
std::optional<std::size_t> scan_tag_impl(std::string_view s, std::size_t pos, HtmlMemo* memo,
                                         std::size_t* reached);

std::optional<std::size_t> scan_tag(std::string_view s, std::size_t pos, HtmlMemo* memo) {
    std::size_t reached = pos;
    auto r = scan_tag_impl(s, pos, memo, &reached);
    count_work(reached - pos);
    return r;
}

std::optional<std::size_t> scan_tag_impl(std::string_view s, std::size_t pos, HtmlMemo* memo,
                                         std::size_t* reached) {
    std::size_t i = pos + 1;
    struct Reach {
        std::size_t& i;
        std::size_t* out;
        ~Reach() { *out = i; }
    } reach{i, reached};
    if (i < s.size() && s[i] == '/') {
        ++i;
        if (i >= s.size() || !is_ascii_alpha(s[i])) return std::nullopt;
        while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '-')) ++i;
        i = skip_ws(s, i);
        if (i < s.size() && s[i] == '>') return i + 1;
        return std::nullopt;
    }
    if (i >= s.size() || !is_ascii_alpha(s[i])) return std::nullopt;
    while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '-')) ++i;
    while (true) {
        std::size_t ws_end = skip_ws(s, i);
        if (ws_end >= s.size()) return std::nullopt;
        char c = s[ws_end];
        if (c == '>') return ws_end + 1;
        if (c == '/') {
            if (ws_end + 1 < s.size() && s[ws_end + 1] == '>') return ws_end + 2;
            return std::nullopt;
        }
        if (ws_end == i || !is_attr_name_start(c)) return std::nullopt;
        i = ws_end + 1;
        while (i < s.size() && is_attr_name_char(s[i])) ++i;
        std::size_t after_name_ws = skip_ws(s, i);
        if (after_name_ws < s.size() && s[after_name_ws] == '=') {
            i = skip_ws(s, after_name_ws + 1);
            if (i >= s.size()) return std::nullopt;
            char q = s[i];
            if (q == '"' || q == '\'') {
                std::size_t close = find_quote(s, i + 1, q, memo);
                if (close == std::string_view::npos) return std::nullopt;
                i = close + 1;
            } else {
                std::size_t start = i;
                while (i < s.size() && !is_ws(s[i]) && std::strchr("\"'=<>`", s[i]) == nullptr) ++i;
                if (i == start) return std::nullopt;
            }
        }
    }
}

}  // namespace

std::size_t find_memo(std::string_view s, std::size_t from, std::string_view needle,
                      FindMemo& memo) {
    if (memo.from != std::string_view::npos && from >= memo.from &&
        (memo.found == std::string_view::npos || from <= memo.found)) {
        return memo.found;
    }
    memo.from = from;
    memo.found = s.find(needle, from);
    count_work((memo.found == std::string_view::npos ? s.size() : memo.found) -
               std::min(from, s.size()));
    return memo.found;
}

int html_block_start(std::string_view line, std::size_t pos, bool allow_type7) {
    std::size_t i = pos + 1;
    if (i >= line.size()) return 0;
    auto ends_name = [&](std::size_t j) {
        return j >= line.size() || line[j] == ' ' || line[j] == '\t' || line[j] == '>' ||
               line[j] == '\n' || line[j] == '\r';
    };
    for (std::string_view w : {"script", "pre", "style", "textarea"}) {
        if (ieq_prefix(line, i, w) && ends_name(i + w.size())) return 1;
    }
    if (line.substr(i, 3) == "!--") return 2;
    if (line[i] == '?') return 3;
    if (line[i] == '!' && i + 1 < line.size() && is_ascii_alpha(line[i + 1])) return 4;
    if (line.substr(i, 8) == "![CDATA[") return 5;
    {
        std::size_t j = i;
        if (j < line.size() && line[j] == '/') ++j;
        std::size_t name_start = j;
        while (j < line.size() && is_ascii_alnum(line[j])) ++j;
        if (j > name_start && is_block_tag(line.substr(name_start, j - name_start))) {
            if (ends_name(j) || line.substr(j, 2) == "/>") return 6;
        }
    }
    if (allow_type7) {
        auto end = scan_tag(line, pos, nullptr);
        if (end) {
            // The tag name must not be one of type 1's.
            std::size_t j = *end;
            while (j < line.size() && is_space_or_tab(line[j])) ++j;
            if (j >= line.size() || is_line_end(line[j])) {
                std::size_t n = i + (line[i] == '/' ? 1 : 0);
                for (std::string_view w : {"script", "pre", "style", "textarea"})
                    if (ieq_prefix(line, n, w) && ends_name(n + w.size())) return 0;
                return 7;
            }
        }
    }
    return 0;
}

bool html_block_ends(int type, std::string_view line) {
    auto contains_ci = [&](std::string_view w) {
        for (std::size_t i = 0; i + w.size() <= line.size(); ++i)
            if (line[i] == '<' && ieq_prefix(line, i, w)) return true;
        return false;
    };
    switch (type) {
        case 1:
            return contains_ci("</script>") || contains_ci("</pre>") || contains_ci("</style>") ||
                   contains_ci("</textarea>");
        case 2:
            return line.find("-->") != std::string_view::npos;
        case 3:
            return line.find("?>") != std::string_view::npos;
        case 4:
            return line.find('>') != std::string_view::npos;
        case 5:
            return line.find("]]>") != std::string_view::npos;
        default:
            return false;
    }
}

std::optional<std::size_t> scan_inline_html(std::string_view s, std::size_t pos, HtmlMemo& memo) {
    std::size_t i = pos + 1;
    if (i >= s.size()) return std::nullopt;
    char c = s[i];
    if (c == '!') {
        if (s.substr(i, 3) == "!--") {
            if (s.substr(i + 3, 1) == ">") return i + 4;
            if (s.substr(i + 3, 2) == "->") return i + 5;
            std::size_t end = find_memo(s, i + 3, "-->", memo.comment);
            if (end == std::string_view::npos) return std::nullopt;
            return end + 3;
        }
        if (s.substr(i, 8) == "![CDATA[") {
            std::size_t end = find_memo(s, i + 8, "]]>", memo.cdata);
            if (end == std::string_view::npos) return std::nullopt;
            return end + 3;
        }
        if (i + 1 < s.size() && is_ascii_alpha(s[i + 1])) {
            std::size_t end = find_memo(s, i + 2, ">", memo.declaration);
            if (end == std::string_view::npos) return std::nullopt;
            return end + 1;
        }
        return std::nullopt;
    }
    if (c == '?') {
        std::size_t end = find_memo(s, i + 1, "?>", memo.instruction);
        if (end == std::string_view::npos) return std::nullopt;
        return end + 2;
    }
    return scan_tag(s, pos, &memo);
}

std::optional<std::size_t> scan_autolink(std::string_view s, std::size_t pos, bool* email) {
    std::size_t i = pos + 1;
    std::size_t reached = i;
    struct Count {
        std::size_t from;
        std::size_t& to;
        ~Count() { count_work(to - from); }
    } count{pos, reached};
    // URI: scheme of 2 to 32 characters, ":", then no spaces, "<" or ">".
    if (i < s.size() && is_ascii_alpha(s[i])) {
        std::size_t j = i + 1;
        while (j < s.size() && j - i < 33 &&
               (is_ascii_alnum(s[j]) || s[j] == '+' || s[j] == '.' || s[j] == '-'))
            ++j;
        if (j < s.size() && s[j] == ':' && j - i >= 2 && j - i <= 32) {
            ++j;
            while (j < s.size()) {
                reached = std::max(reached, j);
                auto ch = static_cast<unsigned char>(s[j]);
                if (ch == '>') {
                    *email = false;
                    return j + 1;
                }
                if (ch <= 0x20 || ch == '<') break;
                ++j;
            }
        }
    }
    // E-mail address.
    std::size_t j = i;
    auto local_char = [](char ch) {
        return is_ascii_alnum(ch) || std::strchr(".!#$%&'*+/=?^_`{|}~-", ch) != nullptr;
    };
    while (j < s.size() && s[j] != '\0' && local_char(s[j])) ++j;
    reached = std::max(reached, j);
    if (j == i || j >= s.size() || s[j] != '@') return std::nullopt;
    ++j;
    while (true) {
        std::size_t label_start = j;
        while (j < s.size() && (is_ascii_alnum(s[j]) || s[j] == '-') && j - label_start < 64) ++j;
        std::size_t len = j - label_start;
        if (len == 0 || len > 63 || s[label_start] == '-' || s[j - 1] == '-') return std::nullopt;
        if (j < s.size() && s[j] == '.') {
            ++j;
            continue;
        }
        if (j < s.size() && s[j] == '>') {
            *email = true;
            return j + 1;
        }
        return std::nullopt;
    }
}

}  // namespace tavrik::commonmark::detail
