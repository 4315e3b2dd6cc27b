#include "core/templates/template_parse.h"

#include <charconv>

#include "shared/ascii_trim.h"

namespace tavrik {

namespace {

constexpr std::string_view SPACE = " \t\n\r\f\v";
constexpr std::string_view TEMPLATE_FOR = "template-for:";

bool is_call_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

void skip_space(TemplateCursor& c) {
    while (c.pos < c.text.size() && is_call_space(c.text[c.pos])) ++c.pos;
}

// Built in place: moving a fresh value into the optional trips a false uninitialised-use
// warning of GCC 12 at some optimisation levels.
template <typename T>
std::optional<TemplateValue> value_of(T&& v) {
    std::optional<TemplateValue> out(std::in_place);
    out->value = std::forward<T>(v);
    return out;
}

std::optional<TemplateValue> read_value(TemplateCursor& c) {
    if (c.pos >= c.text.size()) return std::nullopt;
    const char first = c.text[c.pos];
    if (first == '"' || first == '\'' || first == '`') {
        std::string out;
        for (std::size_t i = c.pos + 1; i < c.text.size(); ++i) {
            const char ch = c.text[i];
            if (ch == first) {
                c.pos = i + 1;
                return value_of(std::move(out));
            }
            if (ch == '\\' && i + 1 < c.text.size()) {
                const char next = c.text[++i];
                out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
                continue;
            }
            out += ch;
        }
        return std::nullopt;
    }
    if (first == '-' || is_digit(first)) {
        std::size_t end = c.pos + 1;
        while (end < c.text.size() && (is_digit(c.text[end]) || c.text[end] == '.')) ++end;
        const std::string_view run = c.text.substr(c.pos, end - c.pos);
        double v = 0;
        const auto [ptr, ec] =
            std::from_chars(run.data(), run.data() + run.size(), v, std::chars_format::fixed);
        if (ec != std::errc() || ptr != run.data() + run.size()) return std::nullopt;
        c.pos = end;
        return value_of(v);
    }
    if (first == '[') {
        ++c.pos;
        auto list = parse_template_list(c, ']');
        if (!list) return std::nullopt;
        return value_of(std::move(*list));
    }
    const auto name = parse_template_name(c);
    if (!name) return std::nullopt;
    if (*name == "true") return value_of(true);
    if (*name == "false") return value_of(false);
    if (*name == "null" || *name == "undefined") return value_of(std::string());
    return std::nullopt;
}

std::optional<TemplateCall> parse_call(std::string_view text) {
    TemplateCursor c{text, 0};
    TemplateCall call;
    skip_space(c);
    auto first = parse_template_name(c);
    if (!first) return std::nullopt;
    call.names.push_back(std::move(*first));
    while (true) {
        const std::size_t before = c.pos;
        skip_space(c);
        if (c.pos < text.size() && text[c.pos] == '.') {
            ++c.pos;
            skip_space(c);
            auto next = parse_template_name(c);
            if (!next) return std::nullopt;
            call.names.push_back(std::move(*next));
            continue;
        }
        c.pos = before;
        break;
    }
    skip_space(c);
    if (c.pos < text.size() && text[c.pos] == '(') {
        ++c.pos;
        auto args = parse_template_list(c, ')');
        if (!args) return std::nullopt;
        call.args = std::move(*args);
    }
    skip_space(c);
    if (c.pos < text.size() && text[c.pos] == ';') ++c.pos;
    skip_space(c);
    if (c.pos != text.size() || call.names.front() != "tp") return std::nullopt;
    return call;
}

// Where the call's "%>" is, quotes honoured; npos when it never closes.
std::size_t find_call_closer(std::string_view text, std::size_t from) {
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char ch = text[i];
        if (quote) {
            if (ch == '\\') {
                ++i;
            } else if (ch == quote) {
                quote = 0;
            }
            continue;
        }
        if (ch == '"' || ch == '\'' || ch == '`') {
            quote = ch;
        } else if (ch == '%' && i + 1 < text.size() && text[i + 1] == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

void push_literal(std::vector<TemplatePart>& parts, std::string& literal) {
    if (literal.empty()) return;
    parts.emplace_back(std::in_place_type<TemplateLiteral>, TemplateLiteral{std::move(literal)});
    literal.clear();
}

}  // namespace

std::optional<std::pair<std::size_t, std::vector<std::string_view>>> templates::front_matter_lines(
    std::string_view text) {
    std::size_t pos;
    if (text.starts_with("---\n")) {
        pos = 4;
    } else if (text.starts_with("---\r\n")) {
        pos = 5;
    } else {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl + 1;
        const std::string_view line = text.substr(pos, end - pos);
        std::string_view content = line;
        while (!content.empty() && SPACE.find(content.back()) != std::string_view::npos)
            content.remove_suffix(1);
        if (content == "---") return std::make_pair(end, std::move(lines));
        lines.push_back(line);
        pos = end;
    }
    return std::nullopt;
}

std::optional<std::string> template_folders(std::string_view text) {
    const auto front = templates::front_matter_lines(text);
    if (!front) return std::nullopt;
    for (std::string_view line : front->second) {
        if (!line.starts_with(TEMPLATE_FOR)) continue;
        std::string_view value = trim_ascii_space(line.substr(TEMPLATE_FOR.size()));
        value = trim_any_of(value, "\"'");
        value = trim_any_of(value, "/");
        if (value.empty()) return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

std::string strip_template_for(std::string_view text) {
    const auto front = templates::front_matter_lines(text);
    if (!front) return std::string(text);
    std::vector<std::string_view> kept;
    for (std::string_view line : front->second) {
        if (!line.starts_with(TEMPLATE_FOR)) kept.push_back(line);
    }
    if (kept.size() == front->second.size()) return std::string(text);
    const std::string_view body = text.substr(front->first);
    bool blank = true;
    for (std::string_view line : kept) {
        if (!trim_ascii_space(line).empty()) blank = false;
    }
    if (blank) return std::string(body);
    std::string out = "---\n";
    for (std::string_view line : kept) out += line;
    out += "---\n";
    out += body;
    return out;
}

std::optional<std::string> parse_template_name(TemplateCursor& cursor) {
    const std::string_view t = cursor.text;
    std::size_t i = cursor.pos;
    if (i >= t.size() || !(is_ascii_letter(t[i]) || t[i] == '_')) return std::nullopt;
    while (i < t.size() && (is_ascii_letter(t[i]) || is_digit(t[i]) || t[i] == '_')) ++i;
    std::string name(t.substr(cursor.pos, i - cursor.pos));
    cursor.pos = i;
    return name;
}

std::optional<std::vector<TemplateValue>> parse_template_list(TemplateCursor& cursor, char closer) {
    std::vector<TemplateValue> values;
    skip_space(cursor);
    if (cursor.pos < cursor.text.size() && cursor.text[cursor.pos] == closer) {
        ++cursor.pos;
        return values;
    }
    while (true) {
        skip_space(cursor);
        auto value = read_value(cursor);
        if (!value) return std::nullopt;
        values.push_back(std::move(*value));
        skip_space(cursor);
        if (cursor.pos >= cursor.text.size()) return std::nullopt;
        const char next = cursor.text[cursor.pos++];
        if (next == closer) return values;
        if (next != ',') return std::nullopt;
        skip_space(cursor);
        if (cursor.pos < cursor.text.size() && cursor.text[cursor.pos] == closer) {
            ++cursor.pos;
            return values;
        }
    }
}

std::vector<TemplatePart> parse_template(std::string_view text) {
    std::vector<TemplatePart> parts;
    std::string literal;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t brace = text.find("{{", pos);
        const std::size_t call = text.find("<%", pos);
        if (brace == std::string_view::npos && call == std::string_view::npos) break;
        const std::size_t open = std::min(brace, call);
        literal += text.substr(pos, open - pos);

        if (open == brace) {
            const std::size_t close = text.find("}}", open + 2);
            if (close == std::string_view::npos) {
                literal += text.substr(open);
                pos = text.size();
                break;
            }
            const std::string_view inner = trim_ascii_space(text.substr(open + 2, close - open - 2));
            TemplateBrace field;
            const std::size_t colon = inner.find(':');
            if (colon == std::string_view::npos) {
                field.name = std::string(inner);
            } else {
                field.name = std::string(trim_ascii_space(inner.substr(0, colon)));
                field.format = std::string(inner.substr(colon + 1));
            }
            field.raw = std::string(text.substr(open, close + 2 - open));
            push_literal(parts, literal);
            parts.emplace_back(std::in_place_type<TemplateBrace>, std::move(field));
            pos = close + 2;
            continue;
        }

        const std::size_t after = open + 2;
        if (after < text.size() && text[after] == '*') {
            literal += "<%";
            pos = after;
            continue;
        }
        char start_marker = 0;
        std::size_t call_start = after;
        if (after < text.size() && (text[after] == '-' || text[after] == '_')) {
            start_marker = text[after];
            call_start = after + 1;
        }
        const std::size_t close = find_call_closer(text, call_start);
        if (close == std::string_view::npos) {
            literal += "<%";
            pos = after;
            continue;
        }
        std::size_t call_end = close;
        char end_marker = 0;
        if (call_end > call_start && (text[call_end - 1] == '-' || text[call_end - 1] == '_')) {
            end_marker = text[call_end - 1];
            --call_end;
        }
        auto parsed = parse_call(text.substr(call_start, call_end - call_start));
        if (!parsed) {
            literal += "<%";
            pos = after;
            continue;
        }
        if (start_marker == '-') {
            if (literal.ends_with('\n')) {
                literal.pop_back();
                if (literal.ends_with('\r')) literal.pop_back();
            }
        } else if (start_marker == '_') {
            while (!literal.empty() && SPACE.find(literal.back()) != std::string_view::npos)
                literal.pop_back();
        }
        push_literal(parts, literal);
        parts.push_back(
            TemplateCallPart{std::move(*parsed), std::string(text.substr(open, close + 2 - open))});
        pos = close + 2;
        if (end_marker == '-') {
            if (text.substr(pos).starts_with("\r\n")) {
                pos += 2;
            } else if (text.substr(pos).starts_with("\n")) {
                pos += 1;
            }
        } else if (end_marker == '_') {
            while (pos < text.size() && SPACE.find(text[pos]) != std::string_view::npos) ++pos;
        }
    }
    if (pos < text.size()) literal += text.substr(pos);
    push_literal(parts, literal);
    return parts;
}

}  // namespace tavrik
