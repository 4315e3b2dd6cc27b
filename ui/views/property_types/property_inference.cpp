#include "ui/views/property_types/property_inference.h"

#include <variant>

#include "core/markdown/unicode_text.h"

namespace tavrik {
namespace {

bool all_digits(std::string_view text, std::size_t count) {
    if (text.size() != count) return false;
    for (char c : text) {
        if (!mdtext::is_ascii_digit(c)) return false;
    }
    return true;
}

int two_digit_number(std::string_view text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

bool number_like(std::string_view t) {
    bool digit = false;
    for (char c : t) {
        if (mdtext::is_ascii_digit(c)) {
            digit = true;
        } else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') {
            return false;
        }
    }
    return digit;
}

}  // namespace

bool looks_like_date(std::string_view text) {
    const std::size_t first = text.find('-');
    if (first == std::string_view::npos) return false;
    const std::size_t second = text.find('-', first + 1);
    if (second == std::string_view::npos || text.find('-', second + 1) != std::string_view::npos) return false;
    const std::string_view year = text.substr(0, first);
    const std::string_view month = text.substr(first + 1, second - first - 1);
    const std::string_view day = text.substr(second + 1);
    if (!all_digits(year, 4) || !all_digits(month, 2) || !all_digits(day, 2)) return false;
    const int m = two_digit_number(month);
    const int d = two_digit_number(day);
    return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

bool looks_like_datetime(std::string_view text) {
    const std::size_t split = text.find_first_of("T ");
    if (split == std::string_view::npos || !looks_like_date(text.substr(0, split))) return false;
    const std::string_view rest = text.substr(split + 1);
    if (rest.size() < 5) return false;
    return mdtext::is_ascii_digit(rest[0]) && mdtext::is_ascii_digit(rest[1]) && rest[2] == ':' &&
           mdtext::is_ascii_digit(rest[3]) && mdtext::is_ascii_digit(rest[4]);
}

bool parses_as_number(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::string_view body = text.substr(i);
    for (std::string_view word : {"inf", "infinity", "nan"}) {
        if (mdtext::equals_ignore_ascii_case(body, word)) return true;
    }
    std::size_t digits = 0;
    while (i < text.size() && mdtext::is_ascii_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && mdtext::is_ascii_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < text.size() && mdtext::is_ascii_digit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    return i == text.size();
}

std::string infer_property_type(const PropertyValue& value) {
    if (std::holds_alternative<PropertyValue::List>(value.value)) return "list";
    const auto* text = std::get_if<PropertyValue::Text>(&value.value);
    if (!text) return "text";
    const std::string_view t = mdtext::trim_white(text->text);
    if (mdtext::equals_ignore_ascii_case(t, "false") || mdtext::equals_ignore_ascii_case(t, "true")) return "checkbox";
    if (looks_like_date(t)) return "date";
    if (looks_like_datetime(t)) return "datetime";
    if (number_like(t) && parses_as_number(t)) return "number";
    if (t.starts_with("https://") || t.starts_with("http://")) return "url";
    if (t.size() < 2) return "text";
    if (t.starts_with("[[") && t.ends_with("]]")) return "link";
    return "text";
}

PropertyTypeOf property_type_of(std::string_view name, const PropertyValue& value,
                                std::span<const PropertySpec> specs) {
    for (const PropertySpec& spec : specs) {
        if (same_spec_name(spec.name, name)) return {spec.type, &spec};
    }
    if (std::optional<std::string> word = property_type_from_name(name)) return {std::move(*word), nullptr};
    return {infer_property_type(value), nullptr};
}

}  // namespace tavrik
