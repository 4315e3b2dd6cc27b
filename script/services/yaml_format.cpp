#include <yaml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "script/services/data_formats.h"
#include "shared/number.h"

namespace tavrik::script {

namespace {

constexpr const char* kTooManyValues = "it holds more than 100000 values (an alias counts all it stands for, each time)";

// Digits of `base` only, at least one, that fit a signed 64-bit integer.
std::optional<std::int64_t> yaml_digits_value(std::string_view text, int base) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0 || d >= base) return std::nullopt;
        if (value > (static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - d) / base)
            return std::nullopt;
        value = value * base + static_cast<std::uint64_t>(d);
    }
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> yaml_signed_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    std::uint64_t value = 0;
    const std::uint64_t most = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    for (char c : text) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        if (value > (most - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

// An optional sign, digits with at most one point and at least one digit, an optional exponent.
bool is_decimal_float(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t digits = 0, points = 0;
    for (; i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.'); ++i) (t[i] == '.' ? points : digits)++;
    if (digits == 0 || points > 1) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        const std::size_t start = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        if (i == start) return false;
    }
    return i == t.size();
}

nlohmann::json integer_json(std::int64_t v) {
    return v < 0 ? nlohmann::json(v) : nlohmann::json(static_cast<std::uint64_t>(v));
}

bool is_word_of(std::string_view text, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (text == w) return true;
    return false;
}

nlohmann::json plain_scalar(std::string_view t) {
    if (t.starts_with("0x"))
        if (auto v = yaml_digits_value(t.substr(2), 16)) return integer_json(*v);
    if (t.starts_with("0o"))
        if (auto v = yaml_digits_value(t.substr(2), 8)) return integer_json(*v);
    if (t.starts_with("+"))
        if (auto v = yaml_digits_value(t.substr(1), 10)) return integer_json(*v);
    if (is_word_of(t, {"", "~", "null"})) return nullptr;
    if (is_word_of(t, {"true", "True", "TRUE"})) return true;
    if (is_word_of(t, {"false", "False", "FALSE"})) return false;
    if (auto v = yaml_signed_decimal(t)) return integer_json(*v);
    if (is_word_of(t, {".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF", "-.inf", "-.Inf", "-.INF", ".nan", ".NaN", ".NAN"}))
        return std::string(t);
    if (t.find_first_of("0123456789") != std::string_view::npos && is_decimal_float(t)) {
        const double v = std::strtod(std::string(t).c_str(), nullptr);
        if (std::isfinite(v)) return v;
    }
    return std::string(t);
}

bool has_str_suffix(const char* tag) {
    if (!tag) return false;
    std::string_view t(tag);
    const std::size_t cut = t.find_last_of("!:");
    return (cut == std::string_view::npos ? t : t.substr(cut + 1)) == "str";
}

std::uint64_t value_count(const nlohmann::json& v) {
    std::uint64_t n = 1;
    if (v.is_array() || v.is_object())
        for (const auto& item : v) n += value_count(item);
    return n;
}

// What one read keeps while the reader hands it events.
class YamlValueBuilder {
public:
    bool failed() const { return error_.has_value(); }
    const std::optional<std::string>& error() const { return error_; }
    nlohmann::json root() const { return root_.value_or(nullptr); }

    void scalar(const yaml_event_t& e) {
        const auto& s = e.data.scalar;
        std::string_view text(reinterpret_cast<const char*>(s.value), s.length);
        const bool as_text = s.style != YAML_PLAIN_SCALAR_STYLE || has_str_suffix(reinterpret_cast<const char*>(s.tag));
        add(as_text ? nlohmann::json(std::string(text)) : plain_scalar(text), 1, anchor_of(s.anchor));
    }

    void open(bool list, const yaml_char_t* anchor) {
        if (open_.size() >= MAX_YAML_DEPTH) return record("it nests more than 64 deep");
        if (++count_ > MAX_YAML_VALUES) return record(kTooManyValues);
        open_.push_back({list ? nlohmann::json::array() : nlohmann::json::object(), std::nullopt, anchor_of(anchor)});
    }

    void close() {
        if (open_.empty()) return;
        Open top = std::move(open_.back());
        open_.pop_back();
        add(std::move(top.value), 0, top.anchor);
    }

    void alias(const yaml_char_t* anchor) {
        auto at = anchors_.find(anchor_of(anchor));
        if (at == anchors_.end()) return record("an alias to an anchor that isn't there");
        nlohmann::json copy = at->second;
        const std::uint64_t n = value_count(copy);
        add(std::move(copy), n, {});
    }

private:
    struct Open {
        nlohmann::json value;
        std::optional<std::string> key;
        std::string anchor;
    };

    static std::string anchor_of(const yaml_char_t* anchor) {
        return anchor ? std::string(reinterpret_cast<const char*>(anchor)) : std::string();
    }

    void record(std::string text) {
        if (!error_) error_ = std::move(text);
    }

    void add(nlohmann::json value, std::uint64_t count, const std::string& anchor) {
        count_ += count;
        if (count_ > MAX_YAML_VALUES) return record(kTooManyValues);
        if (!anchor.empty()) anchors_[anchor] = value;
        if (open_.empty()) {
            if (!root_) root_ = std::move(value);
            return;
        }
        Open& top = open_.back();
        if (top.value.is_array()) {
            top.value.push_back(std::move(value));
        } else if (!top.key) {
            if (value.is_null()) top.key = "";
            else if (value.is_boolean()) top.key = value.get<bool>() ? "true" : "false";
            else if (value.is_number_unsigned()) top.key = std::to_string(value.get<std::uint64_t>());
            else if (value.is_number_integer()) top.key = std::to_string(value.get<std::int64_t>());
            else if (value.is_number_float()) top.key = plain_decimal_with_point(value.get<double>());
            else if (value.is_string()) top.key = value.get<std::string>();
            else record("a map's keys are text, numbers or true and false");
        } else {
            top.value[*top.key] = std::move(value);
            top.key.reset();
        }
    }

    std::vector<Open> open_;
    std::map<std::string, nlohmann::json> anchors_;
    std::optional<nlohmann::json> root_;
    std::optional<std::string> error_;
    std::uint64_t count_ = 0;
};

// ---- writing ----

bool is_plain_safe(std::string_view t) {
    if (t.empty()) return false;
    const char first = t.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_' || first == '/')) return false;
    if (t.back() == ' ') return false;
    for (char c : t) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == '/' || c == '-' || c == ' ';
        if (!ok) return false;
    }
    return !is_word_of(t, {"true", "True", "TRUE", "false", "False", "FALSE", "null", "Null", "NULL", "y", "Y", "n",
                       "N", "yes", "Yes", "YES", "no", "No", "NO", "on", "On", "ON", "off", "Off", "OFF"});
}

std::string yaml_quoted(std::string_view t) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (std::size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case 8: out += "\\b"; continue;
        case 9: out += "\\t"; continue;
        case 10: out += "\\n"; continue;
        case 12: out += "\\f"; continue;
        case 13: out += "\\r"; continue;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            continue;
        }
        // The line breaks YAML knows beyond \n and \r, and the byte-order mark, escaped too.
        const std::string_view rest = t.substr(i);
        if (rest.starts_with("\xC2\x85")) { out += "\\u0085"; ++i; continue; }
        if (rest.starts_with("\xE2\x80\xA8")) { out += "\\u2028"; i += 2; continue; }
        if (rest.starts_with("\xE2\x80\xA9")) { out += "\\u2029"; i += 2; continue; }
        if (rest.starts_with("\xEF\xBB\xBF")) { out += "\\uFEFF"; i += 2; continue; }
        out += static_cast<char>(c);
    }
    return out + "\"";
}

std::string text_scalar(std::string_view t) { return is_plain_safe(t) ? std::string(t) : yaml_quoted(t); }

std::string yaml_float_text(double v) {
    if (std::isfinite(v) && std::trunc(v) == v) return plain_decimal(v) + ".0";
    return plain_decimal(v);
}

bool is_open_container(const PlainData& v) {
    if (const ValueList* l = v.as_list()) return !l->empty();
    if (const ValueMap* m = v.as_map()) return !m->empty();
    return false;
}

// The node's text: its first line unindented, the lines after it indented by `indent`.
std::string yaml_block(const PlainData& v, std::size_t indent) {
    const std::string pad = "\n" + std::string(indent, ' ');
    if (const bool* b = v.as_bool()) return *b ? "true" : "false";
    if (const std::int64_t* i = v.as_integer()) return std::to_string(*i);
    if (const double* f = v.as_float()) return yaml_float_text(*f);
    if (const std::string* t = v.as_text()) return text_scalar(*t);
    std::string out;
    if (const ValueList* list = v.as_list()) {
        if (list->empty()) return "[]";
        for (const PlainData& item : *list) {
            if (!out.empty()) out += pad;
            out += "- " + yaml_block(item, indent + 2);
        }
        return out;
    }
    const ValueMap& map = *v.as_map();
    if (map.empty()) return "{}";
    for (const auto& [key, item] : map) {
        if (!out.empty()) out += pad;
        out += text_scalar(key) + ":";
        if (is_open_container(item)) out += pad + "  " + yaml_block(item, indent + 2);
        else out += " " + yaml_block(item, indent);
    }
    return out;
}

}  // namespace

Result<nlohmann::json> yaml_to_json(std::string_view text) {
    if (text.size() > MAX_FORMAT_TEXT_BYTES) return make_error("it's more than 1 MB");
    yaml_parser_t parser;
    if (!yaml_parser_initialize(&parser)) return make_error("the YAML reader couldn't start");
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    YamlValueBuilder builder;
    std::optional<std::string> syntax;
    for (bool done = false; !done;) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser, &event)) {
            const yaml_mark_t& at = parser.problem_mark;
            syntax = std::string(parser.problem ? parser.problem : "it isn't YAML") + " at byte " +
                     std::to_string(at.index) + " line " + std::to_string(at.line + 1) + " column " +
                     std::to_string(at.column + 1);
            break;
        }
        if (!builder.failed()) {
            switch (event.type) {
            case YAML_SCALAR_EVENT: builder.scalar(event); break;
            case YAML_SEQUENCE_START_EVENT: builder.open(true, event.data.sequence_start.anchor); break;
            case YAML_MAPPING_START_EVENT: builder.open(false, event.data.mapping_start.anchor); break;
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: builder.close(); break;
            case YAML_ALIAS_EVENT: builder.alias(event.data.alias.anchor); break;
            default: break;
            }
        }
        done = event.type == YAML_DOCUMENT_END_EVENT || event.type == YAML_STREAM_END_EVENT;
        yaml_event_delete(&event);
    }
    yaml_parser_delete(&parser);
    if (syntax) return make_error(std::move(*syntax));
    if (builder.error()) return make_error(*builder.error());
    return builder.root();
}

Result<std::string> data_to_yaml(const PlainData& data) { return yaml_block(data, 0) + "\n"; }

std::pair<std::optional<std::string_view>, std::string_view> cut_front_matter(std::string_view text) {
    std::size_t start = 0;
    if (text.size() > 3 && text.starts_with("---\n")) start = 4;
    else if (text.size() > 3 && text.starts_with("---\r\n")) start = 5;
    else return {std::nullopt, text};
    for (std::size_t line = start; line < text.size();) {
        std::size_t end = text.find('\n', line);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view content = text.substr(line, next - line);
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.remove_suffix(1);
        if (content == "---" || content == "...") return {text.substr(start, line - start), text.substr(next)};
        line = next;
    }
    return {std::nullopt, text};
}

Result<nlohmann::json> front_matter_properties(std::string_view text) {
    auto [front, rest] = cut_front_matter(text);
    (void)rest;
    if (!front) return nlohmann::json::object();
    Result<nlohmann::json> tree = yaml_to_json(*front);
    if (!tree) return tree;
    if (tree->is_null()) return nlohmann::json::object();
    if (!tree->is_object()) return make_error("its front matter isn't key: value lines");
    return tree;
}

}  // namespace tavrik::script
