#include "core/json/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavrik {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (b < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[b >> 4]);
                    out.push_back(kHex[b & 15]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

std::string json_float_text(double value) {
    if (!std::isfinite(value)) return "null";
    // The shortest round-trip digits, read off the scientific form "d.ddde±x".
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t e_at = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_at))
        if (c != '.') digits.push_back(c);
    const int exponent = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
    // Python's repr: the decimal point sits `point` digits in; plain form for -4 < point <= 16.
    const int point = exponent + 1;
    if (point > -4 && point <= 16) {
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (static_cast<std::size_t>(point) >= digits.size()) {
            out += digits;
            out.append(static_cast<std::size_t>(point) - digits.size(), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point));
            out.push_back('.');
            out += digits.substr(static_cast<std::size_t>(point));
        }
        return out;
    }
    out.push_back(digits[0]);
    if (digits.size() > 1) {
        out.push_back('.');
        out += digits.substr(1);
    }
    out.push_back('e');
    out.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out.push_back('0');
    out += std::to_string(magnitude);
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

std::string json_compact(const JsonValue& value) {
    std::string out;
    append_json_compact(out, value);
    return out;
}

}  // namespace tavrik
