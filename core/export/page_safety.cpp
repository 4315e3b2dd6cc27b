#include "core/export/page_safety.h"

#include "core/commonmark/html_writer.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace tavrik {

namespace {

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// The scheme as a browser reads it: controls and blanks inside are ignored.
std::string address_scheme(std::string_view address) {
    std::string scheme;
    for (char c : address) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) continue;
        if (c == ':') return scheme;
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return {};
        scheme += lower(c);
    }
    return {};
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_url_attribute(std::string_view name) {
    static constexpr std::string_view names[] = {"href",       "src",    "xlink:href", "action",
                                                 "formaction", "data",   "poster",     "background",
                                                 "srcdoc",     "lowsrc", "dynsrc"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

struct Tag {
    std::size_t end = 0;  // just after its ">"
    bool closing = false;
    std::string name;  // lower-cased
    std::string head;  // "<" and the name as written, "/" included
    struct Attribute {
        std::string name;  // lower-cased
        std::string value;
        std::string_view written;  // with the blanks before it
    };
    std::vector<Attribute> attributes;
    std::string_view tail;  // blanks and "/" before the ">"
};

// Reads a tag the way a browser does: quoted values may hold ">"; none when the text ends
// before the tag does.
std::optional<Tag> read_tag(std::string_view html, std::size_t lt) {
    Tag t;
    std::size_t i = lt + 1;
    if (i < html.size() && html[i] == '/') {
        t.closing = true;
        ++i;
    }
    const std::size_t name_start = i;
    while (i < html.size() && !is_space(html[i]) && html[i] != '>' && html[i] != '/') ++i;
    t.name = lowered(html.substr(name_start, i - name_start));
    t.head = std::string(html.substr(lt, i - lt));
    while (true) {
        const std::size_t gap = i;
        while (i < html.size() && (is_space(html[i]) || html[i] == '/')) ++i;
        if (i >= html.size()) return std::nullopt;
        if (html[i] == '>') {
            t.tail = html.substr(gap, i - gap);
            t.end = i + 1;
            return t;
        }
        const std::size_t attr_start = i;
        ++i;  // a name may begin with "="
        while (i < html.size() && !is_space(html[i]) && html[i] != '/' && html[i] != '>' &&
               html[i] != '=')
            ++i;
        Tag::Attribute a;
        a.name = lowered(html.substr(attr_start, i - attr_start));
        std::size_t j = i;
        while (j < html.size() && is_space(html[j])) ++j;
        if (j < html.size() && html[j] == '=') {
            ++j;
            while (j < html.size() && is_space(html[j])) ++j;
            if (j < html.size() && (html[j] == '"' || html[j] == '\'')) {
                const std::size_t close = html.find(html[j], j + 1);
                if (close == std::string_view::npos) return std::nullopt;
                a.value = std::string(html.substr(j + 1, close - j - 1));
                j = close + 1;
            } else {
                const std::size_t start = j;
                while (j < html.size() && !is_space(html[j]) && html[j] != '>') ++j;
                a.value = std::string(html.substr(start, j - start));
            }
            i = j;
        }
        a.written = html.substr(gap, i - gap);
        t.attributes.push_back(std::move(a));
    }
}

// An attribute value as the browser reads it: numeric character references and the named
// ones that can spell a scheme decoded. None when a reference is left before the scheme ends,
// since the browser may read it as one we do not know.
std::optional<std::string> attribute_address(std::string_view value) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        std::size_t j = i + 1;
        if (j < value.size() && value[j] == '#') {
            ++j;
            const bool hex = j < value.size() && (value[j] == 'x' || value[j] == 'X');
            if (hex) ++j;
            std::uint32_t code = 0;
            const std::size_t digits = j;
            while (j < value.size() && std::isxdigit(static_cast<unsigned char>(value[j])) &&
                   (hex || std::isdigit(static_cast<unsigned char>(value[j])))) {
                const int d = std::isdigit(static_cast<unsigned char>(value[j]))
                                  ? value[j] - '0'
                                  : (lower(value[j]) - 'a' + 10);
                code = std::min<std::uint32_t>(
                    code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
                ++j;
            }
            if (j > digits) {
                if (j < value.size() && value[j] == ';') ++j;
                // Only the ASCII range matters for reading a scheme.
                out += code < 0x80 ? static_cast<char>(code) : '?';
                i = j;
                continue;
            }
        }
        const std::string rest = lowered(value.substr(i, 10));
        if (rest.starts_with("&colon;")) {
            out += ':';
            i += 7;
        } else if (rest.starts_with("&tab;")) {
            out += '\t';
            i += 5;
        } else if (rest.starts_with("&newline;")) {
            out += '\n';
            i += 9;
        } else {
            const std::size_t end = out.find_first_of(":/?#");
            if (end == std::string::npos) return std::nullopt;
            out += value.substr(i);
            break;
        }
    }
    return out;
}

bool inert_attribute(const Tag::Attribute& a) {
    if (a.name.size() > 2 && a.name.starts_with("on")) return false;
    if (!is_url_attribute(a.name)) return true;
    const auto address = attribute_address(a.value);
    if (!address) return false;
    return is_safe_address(*address, AddressUse::Link) ||
           ((a.name == "src" || a.name == "poster") &&
            is_safe_address(*address, AddressUse::Picture));
}

// The tag without its event attributes and script addresses.
std::string write_tag(const Tag& t) {
    std::string out = t.head;
    for (const auto& a : t.attributes) {
        if (inert_attribute(a)) out += a.written;
    }
    out += t.tail;
    out += '>';
    return out;
}

std::size_t find_ci(std::string_view hay, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < needle.size(); ++k) {
            if (lower(hay[i + k]) != needle[k]) {
                same = false;
                break;
            }
        }
        if (same) return i;
    }
    return std::string_view::npos;
}

}  // namespace

bool is_safe_address(std::string_view address, AddressUse use) {
    const std::string scheme = address_scheme(address);
    if (scheme == "javascript" || scheme == "vbscript" || scheme == "livescript") return false;
    if (scheme != "data") return true;
    std::string rest;
    for (char c : address) {
        if (static_cast<unsigned char>(c) > 0x20) rest += lower(c);
    }
    switch (use) {
        case AddressUse::Link:
            return false;
        case AddressUse::Picture:
            // SVG pictures can carry script when opened on their own.
            return rest.starts_with("data:image/") && !rest.starts_with("data:image/svg");
        case AddressUse::Audio:
            return rest.starts_with("data:audio/");
        case AddressUse::Video:
            return rest.starts_with("data:video/");
    }
    return false;
}

bool is_safe_svg(std::string_view markup) {
    const std::size_t first = markup.find_first_not_of(" \t\r\n\f");
    if (first == std::string_view::npos || find_ci(markup, "<svg", first) != first) return false;
    const std::string low = lowered(markup);
    for (std::string_view bad :
         {"<script", "<foreignobject", "<iframe", "<object", "<embed", "<!entity", "<!doctype",
          "<handler", "<listener", "<set", "<animate"}) {
        if (low.find(bad) != std::string::npos) return false;
    }
    // Every tag must read whole and carry only inert attributes.
    std::size_t pos = 0;
    while ((pos = markup.find('<', pos)) != std::string_view::npos) {
        if (markup.substr(pos).starts_with("<!--")) {
            const std::size_t end = markup.find("-->", pos + 4);
            if (end == std::string_view::npos) return false;
            pos = end + 3;
            continue;
        }
        const auto tag = read_tag(markup, pos);
        if (!tag) return false;
        for (const auto& a : tag->attributes) {
            if (!inert_attribute(a)) return false;
        }
        pos = tag->end;
    }
    return true;
}

std::string RawHtmlFilter::clean(std::string_view html) {
    std::string out;
    std::size_t pos = 0;
    while (pos < html.size()) {
        if (in_script_) {
            const std::size_t end = find_ci(html, "</script", pos);
            if (end == std::string_view::npos) return out;
            const std::size_t close = html.find('>', end);
            pos = close == std::string_view::npos ? html.size() : close + 1;
            in_script_ = false;
            continue;
        }
        const std::size_t lt = html.find('<', pos);
        if (lt == std::string_view::npos) {
            out += html.substr(pos);
            break;
        }
        out += html.substr(pos, lt - pos);
        if (html.substr(lt).starts_with("<!--")) {
            const std::size_t end = html.find("-->", lt + 4);
            const std::size_t stop = end == std::string_view::npos ? html.size() : end + 3;
            out += html.substr(lt, stop - lt);
            pos = stop;
            continue;
        }
        const bool tag_like =
            lt + 1 < html.size() &&
            (std::isalpha(static_cast<unsigned char>(html[lt + 1])) || html[lt + 1] == '/');
        if (!tag_like) {
            out += '<';
            pos = lt + 1;
            continue;
        }
        const auto tag = read_tag(html, lt);
        if (!tag) {
            // A tag cut off by the end of the piece is shown as text, never completed later.
            commonmark::escape_html(out, html.substr(lt));
            break;
        }
        if (tag->name == "script") {
            // Browsers ignore a self-closing "/" here: the element still opens.
            in_script_ = !tag->closing;
        } else {
            out += write_tag(*tag);
        }
        pos = tag->end;
    }
    return out;
}

}  // namespace tavrik
