#include "core/json/json_text.h"

#include <cmath>
#include <cstdlib>

#include "shared/number.h"
#include "shared/utf8.h"

namespace tavrik {

std::string json_float_text(double value) {
    if (!std::isfinite(value)) return "null";
    const ShortestDigits d = shortest_digits(value);
    // Python's repr: the plain form while the point sits after digit -3 to 16, else d.ddde±xx.
    if (d.point > -4 && d.point <= 16) return plain_decimal_with_point(value);
    std::string out = d.negative ? "-" : "";
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out.push_back('.');
        out += d.digits.substr(1);
    }
    const int exponent = d.point - 1;
    out += exponent < 0 ? "e-" : "e+";
    if (std::abs(exponent) < 10) out.push_back('0');
    out += std::to_string(std::abs(exponent));
    return out;
}

void append_json_compact(std::string& out, const JsonValue& value) {
    switch (value.type()) {
        case JsonValue::value_t::null:
        case JsonValue::value_t::discarded:
            out += "null";
            break;
        case JsonValue::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case JsonValue::value_t::number_unsigned:
            out += std::to_string(value.get<std::uint64_t>());
            break;
        case JsonValue::value_t::number_integer:
            out += std::to_string(value.get<std::int64_t>());
            break;
        case JsonValue::value_t::number_float:
            out += json_float_text(value.get<double>());
            break;
        case JsonValue::value_t::string:
            append_json_string(out, value.get_ref<const std::string&>());
            break;
        case JsonValue::value_t::binary:
            out += "null";
            break;
        case JsonValue::value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const JsonValue& item : value) {
                if (!first) out.push_back(',');
                first = false;
                append_json_compact(out, item);
            }
            out.push_back(']');
            break;
        }
        case JsonValue::value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, item] : value.get_ref<const JsonObject&>()) {
                if (!first) out.push_back(',');
                first = false;
                append_json_string(out, key);
                out.push_back(':');
                append_json_compact(out, item);
            }
            out.push_back('}');
            break;
        }
    }
}

void append_json_indented(std::string& out, const JsonValue& value, std::size_t level) {
    const auto new_line = [&out](std::size_t depth) {
        out.push_back('\n');
        out.append(depth * 2, ' ');
    };
    if (value.is_array() && !value.empty()) {
        out.push_back('[');
        bool first = true;
        for (const JsonValue& item : value) {
            if (!first) out.push_back(',');
            first = false;
            new_line(level + 1);
            append_json_indented(out, item, level + 1);
        }
        new_line(level);
        out.push_back(']');
    } else if (value.is_object() && !value.empty()) {
        out.push_back('{');
        bool first = true;
        for (const auto& [key, item] : value.get_ref<const JsonObject&>()) {
            if (!first) out.push_back(',');
            first = false;
            new_line(level + 1);
            append_json_string(out, key);
            out += ": ";
            append_json_indented(out, item, level + 1);
        }
        new_line(level);
        out.push_back('}');
    } else {
        append_json_compact(out, value);
    }
}

}  // namespace tavrik
