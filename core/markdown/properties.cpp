#include "core/markdown/properties.h"

#include <algorithm>

#include "core/markdown/lines.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

struct SourceLine {
    std::string_view text;
    std::size_t end = 0;  // just past its line break
};

bool is_open_marker(std::string_view line) { return trim_white_end(line) == "---"; }
bool is_close_marker(std::string_view line) {
    std::string_view t = trim_white_end(line);
    return t == "---" || t == "...";
}

// The lines of the front matter, markers included: cut up to the closing marker and no
// further, or up to the first line when that opens none.
std::vector<SourceLine> cut_front_lines(std::string_view text) {
    std::vector<SourceLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        std::string_view piece = text.substr(pos, next - pos);
        while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n')) piece.remove_suffix(1);
        lines.push_back({piece, next});
        pos = next;
        if (lines.size() == 1 ? !is_open_marker(piece) : is_close_marker(piece)) break;
    }
    return lines;
}

bool is_white_line(std::string_view line) { return trim_white(line).empty(); }

std::string source_of(std::string_view line) { return std::string(line) + "\n"; }

// Items of a list written as "- item" lines; none when any line does not read.
std::optional<std::vector<std::string>> read_block_list(const std::vector<std::string_view>& lines) {
    std::vector<std::string> items;
    for (std::string_view raw : lines) {
        std::string_view line = trim_white_start(raw);
        if (line.size() < 2 || line.substr(0, 2) != "- ") return std::nullopt;
        std::string_view rest = line.substr(2);
        auto item = unquote_value(rest);
        // ": " marks a nested mapping, except inside one whole double-quoted scalar: that is
        // how an item holding ": " is written, and it must read back as the same list.
        const bool one_scalar = item && !trim_white(rest).empty() && trim_white(rest)[0] == '"';
        if (!one_scalar && rest.find(": ") != std::string_view::npos) return std::nullopt;
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

std::optional<std::vector<std::string>> read_inline_list(std::string_view v) {
    std::string_view inside = v.substr(1, v.size() - 2);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ',') {
            pieces.push_back(inside.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(inside.substr(start));
    std::vector<std::string> items;
    for (std::string_view piece : pieces) {
        std::string_view t = trim_white(piece);
        if (t.empty()) continue;
        auto item = unquote_value(t);
        if (!item) return std::nullopt;
        items.push_back(std::move(*item));
    }
    return items;
}

// The inline-list reader ignores backslashes inside quotes, so an item that needs both a
// double quote and an escape cannot be written inline; its list is written as item lines.
bool fits_inline_list(const std::string& item) {
    return item.find('"') == std::string::npos || item.find_first_of("\n\r\t") == std::string::npos;
}

bool is_other_start(char c) { return c == '\t' || c == ' ' || c == '"' || c == '#' || c == '\'' || c == '-'; }

}  // namespace

namespace {

// The index of the closing marker's line; 0 when the lines open no front matter or it is
// not closed.
std::size_t closing_line(const std::vector<SourceLine>& lines) {
    if (lines.empty() || !is_open_marker(lines[0].text)) return 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (is_close_marker(lines[i].text)) return i;
    }
    return 0;
}

}  // namespace

ByteSpan front_matter_span(std::string_view text) {
    const auto lines = cut_front_lines(text);
    const std::size_t close = closing_line(lines);
    return close == 0 ? ByteSpan{} : ByteSpan{0, lines[close].end};
}

FrontMatter parse_properties(std::string_view text) {
    FrontMatter fm;
    const auto lines = cut_front_lines(text);
    if (lines.empty() || !is_open_marker(lines[0].text)) return fm;
    const std::size_t close = closing_line(lines);
    if (close == 0) {
        fm.unclosed = true;
        return fm;
    }
    fm.span = {0, lines[close].end};
    std::size_t i = 1;
    while (i < close) {
        std::string_view line = lines[i].text;
        auto other = [&]() {
            Property p;
            p.source = source_of(line);
            fm.properties.push_back(std::move(p));
            ++i;
        };
        if (line.empty() || is_other_start(line[0])) {
            other();
            continue;
        }
        std::string_view key, rest;
        std::size_t p = line.find(": ");
        if (p != std::string_view::npos) {
            key = line.substr(0, p);
            rest = line.substr(p + 1);
        } else if (line.back() == ':') {
            key = line.substr(0, line.size() - 1);
        } else {
            other();
            continue;
        }
        key = trim_white_end(key);
        if (key.empty()) {
            other();
            continue;
        }
        std::vector<std::string_view> cont;
        std::size_t j = i + 1;
        while (j < close) {
            std::string_view c = lines[j].text;
            if (is_white_line(c) || !(c[0] == '\t' || c[0] == ' ' || c[0] == '-')) break;
            cont.push_back(c);
            ++j;
        }
        Property prop;
        prop.key = std::string(key);
        std::string source = source_of(line);
        for (std::string_view c : cont) source += source_of(c);
        prop.source = std::move(source);
        std::string_view v = trim_white(rest);
        if (cont.empty()) {
            static constexpr std::string_view unparsed_starts = ">&*!%@`{|";
            if (v.empty()) {
                prop.value = PropertyValue::text("");
            } else if (v.size() >= 2 && v.front() == '[' && v.back() == ']') {
                prop.flow = true;
                auto items = read_inline_list(v);
                prop.value = items ? PropertyValue::list(std::move(*items)) : PropertyValue::unparsed();
            } else if (unparsed_starts.find(v[0]) != std::string_view::npos) {
                prop.value = PropertyValue::unparsed();
            } else if (v[0] == '"' || v[0] == '\'') {
                auto t = unquote_value(v);
                prop.value = t ? PropertyValue::text(std::move(*t)) : PropertyValue::unparsed();
            } else if (v.find(" #") != std::string_view::npos) {
                prop.value = PropertyValue::unparsed();
            } else {
                prop.value = PropertyValue::text(std::string(v));
            }
        } else if (v.empty()) {
            auto items = read_block_list(cont);
            prop.value = items ? PropertyValue::list(std::move(*items)) : PropertyValue::unparsed();
        } else {
            prop.value = PropertyValue::unparsed();
        }
        fm.properties.push_back(std::move(prop));
        i = j;
    }
    return fm;
}

std::optional<std::string> unquote_value(std::string_view text) {
    std::string_view t = trim_white(text);
    if (t.empty()) return std::string();
    if (t[0] == '\'') {
        if (t.size() < 2 || t.back() != '\'') return std::nullopt;
        std::string_view inside = t.substr(1, t.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < inside.size(); ++i) {
            out += inside[i];
            if (inside[i] == '\'' && i + 1 < inside.size() && inside[i + 1] == '\'') ++i;
        }
        return out;
    }
    if (t[0] == '"') {
        if (t.size() < 2 || t.back() != '"') return std::nullopt;
        std::string_view inside = t.substr(1, t.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < inside.size(); ++i) {
            char c = inside[i];
            if (c == '"') return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i + 1 >= inside.size()) return std::nullopt;
            char e = inside[++i];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                default: return std::nullopt;
            }
        }
        return out;
    }
    return std::string(t);
}

std::string quote_value(std::string_view text, bool in_flow_list) {
    bool quote = text.empty();
    if (!quote) {
        std::size_t i = 0;
        char32_t first = decode_utf8(text, i);
        static constexpr std::string_view indicators = ",[]{}#&*!|>'\"%@`";
        char32_t last = previous_char(text, text.size());
        quote = is_white_space(first) || (first < 0x80 && indicators.find(static_cast<char>(first)) !=
                                                              std::string_view::npos) ||
                text == "-" || text == ":" || text.substr(0, 2) == "- " ||
                text.substr(0, 2) == "? " || text.substr(0, 2) == ": " || is_white_space(last) ||
                last == ':' || text.find(": ") != std::string_view::npos ||
                text.find(" #") != std::string_view::npos ||
                text.find_first_of("\n\r\t") != std::string_view::npos ||
                (in_flow_list && text.find_first_of(",[]{} \t'\"") != std::string_view::npos);
    }
    if (!quote) return std::string(text);
    // The inline-list reader opens a quoted stretch at any quote character and ignores
    // backslashes, so an item holding a double quote is written single-quoted there.
    if (in_flow_list && text.find('"') != std::string_view::npos &&
        text.find_first_of("\n\r\t") == std::string_view::npos) {
        std::string out = "'";
        for (char c : text) {
            out += c;
            if (c == '\'') out += '\'';
        }
        out += '\'';
        return out;
    }
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

std::string format_properties(const std::vector<Property>& properties) {
    if (properties.empty()) return {};
    std::string out = "---\n";
    for (const Property& p : properties) {
        if (p.source) {
            out += *p.source;
            continue;
        }
        if (const auto* t = std::get_if<PropertyValue::Text>(&p.value.value)) {
            if (t->text.empty()) {
                out += p.key + ":\n";
            } else {
                out += p.key + ": " + quote_value(t->text, false) + "\n";
            }
        } else if (const auto* l = std::get_if<PropertyValue::List>(&p.value.value)) {
            if (l->items.empty()) {
                out += p.key + ": []\n";
            } else if (p.flow && std::all_of(l->items.begin(), l->items.end(), fits_inline_list)) {
                out += p.key + ": [";
                for (std::size_t i = 0; i < l->items.size(); ++i) {
                    if (i) out += ", ";
                    out += quote_value(l->items[i], true);
                }
                out += "]\n";
            } else {
                out += p.key + ":\n";
                for (const std::string& item : l->items) {
                    out += "  - " + quote_value(item, false) + "\n";
                }
            }
        }
    }
    out += "---\n";
    return out;
}

void set_property(std::vector<Property>& properties, std::string_view key, PropertyValue value) {
    for (Property& p : properties) {
        if (p.key == key) {
            p.value = std::move(value);
            p.source.reset();
            return;
        }
    }
    Property p;
    p.key = std::string(key);
    p.value = std::move(value);
    properties.push_back(std::move(p));
}

void move_property(std::vector<Property>& properties, std::size_t from, std::size_t to) {
    if (from >= properties.size()) return;
    Property p = std::move(properties[from]);
    properties.erase(properties.begin() + static_cast<long>(from));
    std::size_t at = from < to ? to - 1 : to;
    at = std::min(at, properties.size());
    properties.insert(properties.begin() + static_cast<long>(at), std::move(p));
}

bool insert_property(std::vector<Property>& properties, std::size_t index, Property property) {
    if (!property.key.empty()) {
        for (const Property& p : properties) {
            if (p.key == property.key) return false;
        }
    }
    index = std::min(index, properties.size());
    properties.insert(properties.begin() + static_cast<long>(index), std::move(property));
    return true;
}

bool rename_property(std::vector<Property>& properties, std::string_view old_key,
                     std::string_view new_key) {
    std::string_view k = trim_white(new_key);
    if (k.empty() || k.find(':') != std::string_view::npos || k[0] == '#' || k[0] == '-') return false;
    for (const Property& p : properties) {
        if (p.key == k) return false;
    }
    for (Property& p : properties) {
        if (p.key == old_key && !p.value.is_unparsed()) {
            p.key = std::string(k);
            p.source.reset();
            return true;
        }
    }
    return false;
}

std::size_t body_start(std::string_view text) {
    // Lines as the engine splits them, walked only as far as the closing marker.
    std::size_t start = 0;
    for (std::size_t line = 0;; ++line) {
        // A plain loop: find_first_of looks each byte up in the set with a call of its own.
        std::size_t brk = start;
        while (brk < text.size() && text[brk] != '\r' && text[brk] != '\n') ++brk;
        if (brk == text.size()) brk = std::string_view::npos;
        const std::size_t end = brk == std::string_view::npos ? text.size() : brk;
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t next = brk == std::string_view::npos ? text.size()
                                 : brk + (text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n' ? 2 : 1);
        if (line == 0 && !is_open_marker(piece)) return 0;
        if (line > 0 && is_close_marker(piece)) return next;
        if (brk == std::string_view::npos) return 0;
        start = next;
    }
}

}  // namespace tavrik
