#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>

#include "core/export/markup_reading.h"
#include "core/export/page_safety.h"

namespace tavrik {

using markup::comment_end;
using markup::find_ci;
using markup::lower;
using markup::lowered;
using markup::read_tag;
using markup::Tag;

namespace {

bool is_url_attribute(std::string_view name) {
    static constexpr std::string_view names[] = {"href",       "src",    "xlink:href", "action",
                                                 "formaction", "data",   "poster",     "background",
                                                 "srcdoc",     "lowsrc", "dynsrc"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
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

}  // namespace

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
            const auto end = comment_end(markup, pos);
            if (!end) return false;
            pos = *end;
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

}  // namespace tavrik
