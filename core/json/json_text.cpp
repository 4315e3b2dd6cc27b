#include "core/json/json_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "shared/number.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

template <typename Int>
void append_integer(std::string& out, Int value) {
    char text[24];
    out.append(text, static_cast<std::size_t>(std::to_chars(text, text + sizeof text, value).ptr - text));
}

}  // namespace

void append_json_float(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    const ShortestDigits d = shortest_digits(value);
    const char* const digits = d.buffer.data();
    const int count = d.count;
    const int point = d.point;  // digits before the point
    const int exponent = point - 1;
    char text[40];
    char* o = text;
    if (d.negative) *o++ = '-';
    const auto put = [&o](const char* from, int n) {
        std::memcpy(o, from, static_cast<std::size_t>(n));
        o += n;
    };
    // Python's repr: the plain form while the point sits after digit -3 to 16, else d.ddde±xx.
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            put("0.000", 2 - point);
            put(digits, count);
        } else if (point >= count) {
            put(digits, count);
            std::memset(o, '0', static_cast<std::size_t>(point - count));
            o += point - count;
            put(".0", 2);
        } else {
            put(digits, point);
            *o++ = '.';
            put(digits + point, count - point);
        }
    } else {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            put(digits + 1, count - 1);
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        const int size = exponent < 0 ? -exponent : exponent;
        if (size < 10) *o++ = '0';
        o = std::to_chars(o, text + sizeof text, size).ptr;
    }
    out.append(text, static_cast<std::size_t>(o - text));
}

std::string json_float_text(double value) {
    std::string out;
    append_json_float(out, value);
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
            append_integer(out, value.get<std::uint64_t>());
            break;
        case JsonValue::value_t::number_integer:
            append_integer(out, value.get<std::int64_t>());
            break;
        case JsonValue::value_t::number_float:
            append_json_float(out, value.get<double>());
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
