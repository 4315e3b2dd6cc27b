#include "plugin/toml/writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "shared/utf8.h"

namespace tavrik::toml {

namespace {

Error not_utf8() { return make_error("a text isn't UTF-8, so TOML can't hold it"); }

}  // namespace

bool is_bare_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

Result<std::string> key_text(std::string_view key) {
    if (is_bare_key(key)) return std::string(key);
    return string_text(key);
}

Result<std::string> string_text(std::string_view text) {
    if (!is_utf8(text)) return not_utf8();
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", u);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

std::string integer_text(std::int64_t value) { return std::to_string(value); }

Result<std::string> count_text(std::uint64_t value) {
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return make_error("the number " + std::to_string(value) + " is beyond what TOML holds");
    return std::to_string(value);
}

std::string float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string out(buf, res.ptr);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

std::string bool_text(bool value) { return value ? "true" : "false"; }

Result<std::string> inline_value_text(const Value& value, std::size_t depth) {
    if (depth > kMaxValueDepth)
        return make_error("a value nests more than " + std::to_string(kMaxValueDepth) + " deep");
    switch (value.kind()) {
        case ValueKind::Boolean: return bool_text(*value.as_bool());
        case ValueKind::Integer: return integer_text(*value.as_integer());
        case ValueKind::Float: return float_text(*value.as_float());
        case ValueKind::Text: return string_text(*value.as_text());
        case ValueKind::List: {
            std::string out = "[";
            bool first = true;
            for (const Value& item : *value.as_list()) {
                auto s = inline_value_text(item, depth + 1);
                if (!s) return s;
                if (!first) out += ", ";
                first = false;
                out += *s;
            }
            return out + "]";
        }
        case ValueKind::Map: {
            const ValueMap& map = *value.as_map();
            if (map.empty()) return std::string("{}");
            std::string out = "{ ";
            bool first = true;
            for (const auto& [k, v] : map) {
                auto key = key_text(k);
                if (!key) return key;
                auto s = inline_value_text(v, depth + 1);
                if (!s) return s;
                if (!first) out += ", ";
                first = false;
                out += *key + " = " + *s;
            }
            return out + " }";
        }
    }
    return make_error("a value of no known kind");
}

Result<std::string> header_text(std::span<const std::string> path, bool array_of_tables) {
    std::string out = array_of_tables ? "[[" : "[";
    for (std::size_t i = 0; i < path.size(); ++i) {
        auto key = key_text(path[i]);
        if (!key) return key;
        if (i) out += '.';
        out += *key;
    }
    out += array_of_tables ? "]]" : "]";
    return out;
}

void DocumentWriter::raw(std::string_view text) {
    if (!error_) out_ += text;
}

void DocumentWriter::entry(std::string_view key, Result<std::string> value_text) {
    if (error_) return;
    if (!value_text) return fail(std::move(value_text).take_error());
    auto k = key_text(key);
    if (!k) return fail(std::move(k).take_error());
    out_ += *k;
    out_ += " = ";
    out_ += *value_text;
    out_ += '\n';
}

void DocumentWriter::table(std::span<const std::string> path) { header(path, false); }

void DocumentWriter::array_table(std::span<const std::string> path) { header(path, true); }

void DocumentWriter::header(std::span<const std::string> path, bool array_of_tables) {
    if (error_) return;
    auto h = header_text(path, array_of_tables);
    if (!h) return fail(std::move(h).take_error());
    bool blank_before = !out_.empty() && !out_.ends_with("\n\n");
    if (blank_before) out_ += '\n';
    out_ += *h;
    out_ += '\n';
}

void DocumentWriter::fail(Error error) {
    if (!error_) error_ = std::move(error);
}

Result<std::string> DocumentWriter::finish() && {
    if (error_) return std::move(*error_);
    return std::move(out_);
}

}  // namespace tavrik::toml
