#pragma once
// A template's text before filling: its front matter, the "template-for" folder property,
// and the parse into literal text, brace fields ("{{date:dddd}}") and calls
// ("<% tp.date.now('YYYY-MM-DD', 1) %>"). Nothing here fails: what does not parse stays text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavrik {

// A call argument. There is no null: "null" and "undefined" read as the empty text.
struct TemplateValue {
    using List = std::vector<TemplateValue>;
    std::variant<std::string, double, bool, List> value;

    friend bool operator==(const TemplateValue&, const TemplateValue&) = default;
};

struct TemplateCall {
    std::vector<std::string> names;                  // the first is always "tp"
    std::optional<std::vector<TemplateValue>> args;  // absent without parentheses

    friend bool operator==(const TemplateCall&, const TemplateCall&) = default;
};

struct TemplateLiteral {
    std::string text;  // never empty
    friend bool operator==(const TemplateLiteral&, const TemplateLiteral&) = default;
};

struct TemplateBrace {
    std::optional<std::string> format;
    std::string name;
    std::string raw;  // the field as written, markers included
    friend bool operator==(const TemplateBrace&, const TemplateBrace&) = default;
};

struct TemplateCallPart {
    TemplateCall call;
    std::string raw;
    friend bool operator==(const TemplateCallPart&, const TemplateCallPart&) = default;
};

using TemplatePart = std::variant<TemplateLiteral, TemplateBrace, TemplateCallPart>;

// The text and a byte position that the readers advance.
struct TemplateCursor {
    std::string_view text;
    std::size_t pos = 0;
};

namespace templates {
// (body start, front-matter lines with their line breaks) when the text opens with "---".
// Stricter than the Markdown engine's reader: no blank before the opening line.
std::optional<std::pair<std::size_t, std::vector<std::string_view>>> front_matter_lines(
    std::string_view text);
}  // namespace templates

std::optional<std::string> template_folders(std::string_view text);
std::string strip_template_for(std::string_view text);

std::vector<TemplatePart> parse_template(std::string_view text);

std::optional<std::string> parse_template_name(TemplateCursor& cursor);
std::optional<std::vector<TemplateValue>> parse_template_list(TemplateCursor& cursor, char closer);

}  // namespace tavrik
