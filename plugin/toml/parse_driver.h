#pragma once
// The TOML reader's one pass over the text, shared by the trees built from it: the document
// of nodes (parse_toml) and a reader's own values. The driver reads keys, headers and values
// and reports the first fault with its range; a builder makes the tables and values and keeps
// the rules on which headers and dotted keys may add to a table, failing through fail().
//
// A builder gives:
//   Table                     a handle on a table that keys go into (copied freely)
//   Value                     a value read from the text
//   Table root()
//   Table header_step(Table, const Key&, bool* plain)    a header's leading key; `plain` when
//                             the result is the table's own entry, not an array's last table
//   Table table_header(Table, const Key&, ByteRange)      [a.b]'s last key, the header's range
//   Table array_header(Table, const Key&, ByteRange)      [[a.b]]'s last key: its new table
//   void insert(Table, KeyPath&, Value&&)                 key = value, dotted keys made or extended
//   Value string(std::string, ByteRange), boolean(bool, ByteRange),
//         datetime(std::string normalised, ByteRange), number(NodeKind, std::string_view, ByteRange)
//   Value array_begin(), void array_push(Value&, Value&&), void array_end(Value&, ByteRange)
//   Value inline_begin(), Table inline_table(Value&), void inline_end(Value&, ByteRange)

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/markdown/unicode_text.h"
#include "plugin/toml/parser.h"
#include "shared/utf8.h"

namespace tavrik::toml::detail {

struct Fault {
    ManifestReadError error;
};

// Ends the read with `message` at `range`; builders fail through it too.
[[noreturn]] inline void fail(std::string message, ByteRange range) {
    throw Fault{ManifestReadError{std::move(message), range, {}, nullptr, {}}};
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline constexpr std::array<bool, 256> kBare = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    return t;
}();
inline bool is_bare(char c) { return kBare[static_cast<unsigned char>(c)]; }
inline bool is_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; }

// A key's name views the source, or the driver's store of decoded names when it had escapes.
struct Key {
    std::string_view name;
    ByteRange range;
};

// A dotted key's parts. Nearly every key has one or two: those are kept without allocating.
class KeyPath {
public:
    std::size_t size() const { return size_; }
    Key& operator[](std::size_t i) { return i < kInline ? inline_[i] : more_[i - kInline]; }
    Key& back() { return (*this)[size_ - 1]; }
    void push_back(Key key) {
        if (size_ < kInline)
            inline_[size_] = key;
        else
            more_.push_back(key);
        ++size_;
    }

private:
    static constexpr std::size_t kInline = 2;
    std::array<Key, kInline> inline_;
    std::vector<Key> more_;
    std::size_t size_ = 0;
};

template <typename Builder>
class Driver {
    using Table = typename Builder::Table;
    using Value = typename Builder::Value;

public:
    Driver(std::string_view src, const ParseLimits& limits, Builder& builder) : s_(src), limits_(limits), b_(builder) {}

    void run() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
        Table root = b_.root();
        Table current = root;
        std::size_t current_depth = 0;
        while (true) {
            skip_ws();
            if (eof()) break;
            char c = s_[p_];
            if (c == '#') { skip_comment(); continue; }
            if (c == '\n' || c == '\r') { newline(); continue; }
            if (c == '[') {
                current = header(root, current_depth);
            } else {
                key_value(current, current_depth);
            }
            end_of_line();
        }
    }

private:
    std::string_view s_;
    ParseLimits limits_;
    Builder& b_;
    std::size_t p_ = 0;
    // The tables the last header's leading keys reached, while each was a table's own entry
    // (those never move nor change what they are).
    std::vector<std::pair<std::string, Table>> header_steps_;
    // Names of quoted keys that differ from their source text; a deque keeps each in place.
    std::deque<std::string> decoded_keys_;

    bool eof() const { return p_ >= s_.size(); }
    char peek(std::size_t ahead = 0) const {
        return p_ + ahead < s_.size() ? s_[p_ + ahead] : '\0';
    }
    ByteRange here(std::size_t len = 1) const {
        std::size_t end = std::min(p_ + len, s_.size());
        return {ByteIdx(p_), ByteIdx(std::max(end, p_))};
    }

    [[noreturn]] void fail_here(std::string message, std::size_t len = 1) { fail(std::move(message), here(len)); }

    void skip_ws() {
        while (!eof() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    }

    void newline() {
        if (peek() == '\r') {
            if (peek(1) != '\n') fail_here("carriage return must be followed by newline");
            p_ += 2;
        } else {
            ++p_;
        }
    }

    void skip_comment() {
        ++p_;
        while (!eof()) {
            unsigned char u = static_cast<unsigned char>(s_[p_]);
            if (u >= 0x20 && u != 0x7f) { ++p_; continue; }
            unsigned char c = static_cast<unsigned char>(s_[p_]);
            if (c == '\n') return;
            if (c == '\r') {
                if (peek(1) == '\n') return;
                fail_here("carriage return must be followed by newline");
            }
            if (is_control(c)) fail_here("invalid comment character");
            ++p_;
        }
    }

    // Spaces, tabs, comments and newlines, as arrays and 1.1 inline tables allow.
    void skip_blank() {
        while (!eof()) {
            char c = s_[p_];
            if (c == ' ' || c == '\t') ++p_;
            else if (c == '#') skip_comment();
            else if (c == '\n' || c == '\r') newline();
            else break;
        }
    }

    void end_of_line() {
        skip_ws();
        if (eof()) return;
        char c = s_[p_];
        if (c == '#') { skip_comment(); return; }
        if (c == '\n' || c == '\r') { newline(); return; }
        fail_here("unexpected content, expected newline, `#`");
    }

    // ---- keys ----

    Key simple_key() {
        std::size_t start = p_;
        char c = peek();
        if (c == '"') {
            if (peek(1) == '"' && peek(2) == '"') fail_here("keys cannot be multi-line basic strings", 3);
            std::string name = basic_string();
            // Without escapes the name is the text between the quotes.
            std::string_view inner = s_.substr(start + 1, p_ - start - 2);
            if (name != inner) inner = decoded_keys_.emplace_back(std::move(name));
            return {inner, {ByteIdx(start), ByteIdx(p_)}};
        }
        if (c == '\'') {
            if (peek(1) == '\'' && peek(2) == '\'') fail_here("keys cannot be multi-line literal strings", 3);
            literal_string();
            return {s_.substr(start + 1, p_ - start - 2), {ByteIdx(start), ByteIdx(p_)}};
        }
        std::size_t end = p_;
        while (end < s_.size() && is_bare(s_[end])) ++end;
        p_ = end;
        if (p_ == start) {
            if (eof() || c == '=' || c == '.' || c == ']' || c == '\n' || c == '\r' || c == ' ' || c == '\t' || c == '}' || c == ',')
                fail_here("unquoted keys cannot be empty");
            fail_here("invalid unquoted key");
        }
        return {s_.substr(start, p_ - start), {ByteIdx(start), ByteIdx(p_)}};
    }

    KeyPath dotted_key() {
        KeyPath keys;
        keys.push_back(simple_key());
        while (true) {
            std::size_t save = p_;
            skip_ws();
            if (peek() != '.') { p_ = save; break; }
            ++p_;
            skip_ws();
            keys.push_back(simple_key());
            if (keys.size() > limits_.max_depth + 1) fail(std::string("recursion limit"), keys.back().range);
        }
        return keys;
    }

    // ---- tables ----

    Table header(Table root, std::size_t& depth) {
        std::size_t start = p_;
        bool array = peek(1) == '[';
        p_ += array ? 2 : 1;
        skip_ws();
        KeyPath keys = dotted_key();
        skip_ws();
        if (array) {
            if (peek() != ']' || peek(1) != ']') fail_here("unclosed array table, expected `]]`");
            p_ += 2;
        } else {
            if (peek() != ']') fail_here("unclosed table, expected `]`");
            ++p_;
        }
        ByteRange range{ByteIdx(start), ByteIdx(p_)};
        if (keys.size() > limits_.max_depth) fail("recursion limit", range);
        depth = keys.size();

        Table table = root;
        // Headers in a row mostly share their leading keys ("[[data.x.rows]]" again and again):
        // the tables those keys reached last time are reached again.
        bool keep = true;
        for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
            if (keep && i < header_steps_.size() && header_steps_[i].first == keys[i].name) {
                table = header_steps_[i].second;
                continue;
            }
            if (keep) header_steps_.resize(i);
            bool plain = false;
            table = b_.header_step(table, keys[i], &plain);
            keep = keep && plain;
            if (keep) header_steps_.emplace_back(std::string(keys[i].name), table);
        }
        if (array) return b_.array_header(table, keys.back(), range);
        return b_.table_header(table, keys.back(), range);
    }

    // Dotted keys make or extend tables; a table a header defined or an inline table is closed to them.
    void key_value(Table table, std::size_t depth) {
        KeyPath keys = dotted_key();
        skip_ws();
        if (peek() != '=') {
            if (eof() || peek() == '\n' || peek() == '\r' || peek() == '#')
                fail_here("key with no value, expected `=`");
            fail_here("invalid key-value pair, expected `.`, `=`");
        }
        ++p_;
        skip_ws();
        if (eof() || peek() == '\n' || peek() == '\r' || peek() == '#') fail_here("missing value");
        if (depth + keys.size() - 1 > limits_.max_depth) fail("recursion limit", keys.back().range);
        Value value = parse_value(depth + keys.size() - 1);
        b_.insert(table, keys, std::move(value));
    }

    // ---- values ----

    Value parse_value(std::size_t depth) {
        char c = peek();
        if (c == '[') {
            if (depth + 1 > limits_.max_depth) fail_here("recursion limit");
            return array(depth + 1);
        }
        if (c == '{') {
            if (depth + 1 > limits_.max_depth) fail_here("recursion limit");
            return inline_table(depth + 1);
        }
        if (is_digit(c) || c == '+' || c == '-' || c == 'i' || c == 'n') return number_or_date();
        return scalar_value();
    }

    // A string or a boolean.
    Value scalar_value() {
        char c = peek();
        std::size_t start = p_;
        if (c == '"' || c == '\'') {
            std::string text;
            if (c == '"') text = peek(1) == '"' && peek(2) == '"' ? ml_basic_string() : basic_string();
            else text = peek(1) == '\'' && peek(2) == '\'' ? ml_literal_string() : literal_string();
            return b_.string(std::move(text), {ByteIdx(start), ByteIdx(p_)});
        }
        if (c == 't' || c == 'f') {
            std::string_view word = scan_word();
            if (word != "true" && word != "false") fail("invalid boolean, expected `true`, `false`", {ByteIdx(start), ByteIdx(p_)});
            return b_.boolean(word == "true", {ByteIdx(start), ByteIdx(p_)});
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            scan_word();
            fail("string values must be quoted, expected literal string", {ByteIdx(start), ByteIdx(p_)});
        }
        if (c == ',' || c == ']' || c == '}') fail_here("missing value");
        fail_here("invalid value, expected string, integer, float, boolean, date-time, array, inline table");
    }

    std::string_view scan_word() {
        std::size_t start = p_;
        while (!eof()) {
            char c = s_[p_];
            if (c == ' ' || c == '\t' || c == ',' || c == ']' || c == '}' || c == '#' || c == '\n' || c == '\r' || c == '=' || c == '[' || c == '{')
                break;
            ++p_;
        }
        return s_.substr(start, p_ - start);
    }

    Value array(std::size_t depth) {
        Value n = b_.array_begin();
        std::size_t start = p_;
        ++p_;
        while (true) {
            skip_blank();
            if (eof()) fail("unclosed array, expected `]`", {ByteIdx(start), ByteIdx(p_)});
            if (peek() == ']') { ++p_; break; }
            if (peek() == ',') fail_here("extra comma in array");
            if (peek() == '=') fail_here("unexpected `=` in array");
            b_.array_push(n, parse_value(depth));
            skip_blank();
            if (eof()) fail("unclosed array, expected `]`", {ByteIdx(start), ByteIdx(p_)});
            if (peek() == ',') { ++p_; continue; }
            if (peek() == ']') { ++p_; break; }
            if (peek() == '=') fail_here("unexpected `=` in array");
            fail_here("missing comma between array elements, expected `,`, `]`");
        }
        b_.array_end(n, {ByteIdx(start), ByteIdx(p_)});
        return n;
    }

    Value inline_table(std::size_t depth) {
        Value n = b_.inline_begin();
        std::size_t start = p_;
        ++p_;
        bool need_entry = false;
        while (true) {
            skip_blank();
            if (eof()) fail("unclosed inline table, expected `}`", {ByteIdx(start), ByteIdx(p_)});
            if (peek() == '}') { ++p_; break; }
            if (peek() == ',') fail_here(need_entry ? "extra comma in inline table" : "missing key for inline table element");
            KeyPath keys = dotted_key();
            skip_ws();
            if (peek() != '=') fail_here("missing assignment between key-value pairs, expected `=`");
            ++p_;
            skip_ws();
            if (eof() || peek() == '}' || peek() == ',' || peek() == '\n' || peek() == '\r' || peek() == '#')
                fail_here("missing value");
            if (depth + keys.size() - 1 > limits_.max_depth) fail("recursion limit", keys.back().range);
            Value value = parse_value(depth + keys.size() - 1);
            b_.insert(b_.inline_table(n), keys, std::move(value));
            skip_blank();
            if (eof()) fail("unclosed inline table, expected `}`", {ByteIdx(start), ByteIdx(p_)});
            if (peek() == ',') { ++p_; need_entry = true; continue; }
            if (peek() == '}') { ++p_; break; }
            fail_here("missing comma between key-value pairs, expected `,`, `}`");
        }
        b_.inline_end(n, {ByteIdx(start), ByteIdx(p_)});
        return n;
    }

    // ---- strings ----

    void check_char(const char* what) {
        unsigned char c = static_cast<unsigned char>(s_[p_]);
        if (c == '\r' && peek(1) != '\n') fail_here("carriage return must be followed by newline");
        if (is_control(c) && c != '\n' && c != '\r') fail_here(what);
    }

    std::string basic_string() {
        std::size_t start = p_;
        ++p_;
        std::string out;
        while (true) {
            if (eof() || peek() == '\n' || peek() == '\r')
                fail("invalid basic string, expected `\"`", {ByteIdx(start), ByteIdx(p_)});
            char c = s_[p_];
            if (c == '"') { ++p_; return out; }
            if (c == '\\') { escape(out); continue; }
            if (is_control(static_cast<unsigned char>(c))) fail_here("invalid basic string");
            // The run of plain characters up to the next quote, backslash or control.
            std::size_t run = p_ + 1;
            while (run < s_.size() && s_[run] != '"' && s_[run] != '\\' && !is_control(static_cast<unsigned char>(s_[run])))
                ++run;
            out.append(s_.data() + p_, run - p_);
            p_ = run;
        }
    }

    // Past the opening delimiter and a line break right after it.
    void open_multi_line() {
        p_ += 3;
        if (peek() == '\n') ++p_;
        else if (peek() == '\r' && peek(1) == '\n') p_ += 2;
    }

    // At three quotes: up to two more belong to the text; more than that is a fault.
    bool close_multi_line(char quote, std::string& out, const char* what) {
        if (!(s_[p_] == quote && peek(1) == quote && peek(2) == quote)) return false;
        std::size_t q = 3;
        while (peek(q) == quote) ++q;
        if (q > 5) fail_here(what, q);
        out.append(q - 3, quote);
        p_ += q;
        return true;
    }

    std::string ml_basic_string() {
        std::size_t start = p_;
        open_multi_line();
        std::string out;
        while (true) {
            if (eof()) fail("invalid multi-line basic string, expected `\"\"\"`", {ByteIdx(start), ByteIdx(p_)});
            char c = s_[p_];
            if (close_multi_line('"', out, "invalid multi-line basic string")) return out;
            if (c == '\\') {
                // A backslash ending a line drops the line break and the blanks after it.
                std::size_t q = p_ + 1;
                while (q < s_.size() && (s_[q] == ' ' || s_[q] == '\t')) ++q;
                if (q < s_.size() && (s_[q] == '\n' || (s_[q] == '\r' && q + 1 < s_.size() && s_[q + 1] == '\n'))) {
                    p_ = q;
                    while (!eof() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) {
                        if (peek() == '\r') newline();
                        else ++p_;
                    }
                    continue;
                }
                escape(out);
                continue;
            }
            check_char("invalid multi-line basic string");
            if (c == '\r') { out += '\n'; p_ += 2; continue; }
            out += c;
            ++p_;
        }
    }

    std::string literal_string() {
        std::size_t start = p_;
        ++p_;
        std::size_t from = p_;
        while (true) {
            if (eof() || peek() == '\n' || peek() == '\r')
                fail("invalid literal string, expected `'`", {ByteIdx(start), ByteIdx(p_)});
            char c = s_[p_];
            if (c == '\'') {
                std::string out(s_.substr(from, p_ - from));
                ++p_;
                return out;
            }
            if (is_control(static_cast<unsigned char>(c))) fail_here("invalid literal string");
            ++p_;
        }
    }

    std::string ml_literal_string() {
        std::size_t start = p_;
        open_multi_line();
        std::string out;
        while (true) {
            if (eof()) fail("invalid multi-line literal string, expected `'''`", {ByteIdx(start), ByteIdx(p_)});
            char c = s_[p_];
            if (close_multi_line('\'', out, "invalid multi-line literal string")) return out;
            check_char("invalid multi-line literal string");
            if (c == '\r') { out += '\n'; p_ += 2; continue; }
            out += c;
            ++p_;
        }
    }

    void escape(std::string& out) {
        std::size_t start = p_;
        ++p_;
        if (eof()) fail_here("missing escaped value");
        char c = s_[p_++];
        switch (c) {
            case 'b': out += '\b'; return;
            case 't': out += '\t'; return;
            case 'n': out += '\n'; return;
            case 'f': out += '\f'; return;
            case 'r': out += '\r'; return;
            case 'e': out += '\x1b'; return;
            case '"': out += '"'; return;
            case '\\': out += '\\'; return;
            case 'x': mdtext::append_utf8(out, hex_digits(2, start)); return;
            case 'u': mdtext::append_utf8(out, hex_digits(4, start)); return;
            case 'U': mdtext::append_utf8(out, hex_digits(8, start)); return;
            default:
                fail("invalid value, expected `b`, `f`, `n`, `r`, `t`, `e`, `x`, `u`, `U`, `\\`, `\"`",
                     {ByteIdx(start), ByteIdx(p_)});
        }
    }

    char32_t hex_digits(std::size_t count, std::size_t start) {
        char32_t v = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (eof() || !is_hex(s_[p_])) fail("too few unicode value digits", {ByteIdx(start), ByteIdx(p_)});
            char h = s_[p_++];
            v = v * 16 + static_cast<char32_t>(is_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        }
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) fail("invalid value", {ByteIdx(start), ByteIdx(p_)});
        return v;
    }

    // ---- numbers and date-times ----

    Value number_or_date() {
        std::size_t start = p_;
        // A date followed by a blank and a time reads as one date-time.
        scan_word();
        std::string_view token = s_.substr(start, p_ - start);
        bool date_like = token.size() >= 5 && is_digit(token[0]) && is_digit(token[1]) &&
                         is_digit(token[2]) && is_digit(token[3]) && token[4] == '-';
        bool time_like = token.size() >= 3 && is_digit(token[0]) && is_digit(token[1]) && token[2] == ':';
        if (date_like && token.size() == 10 && peek() == ' ' && is_digit(peek(1)) && is_digit(peek(2)) && peek(3) == ':') {
            ++p_;
            scan_word();
            token = s_.substr(start, p_ - start);
        }
        ByteRange range{ByteIdx(start), ByteIdx(p_)};
        if (date_like || time_like) {
            auto text = normalise_datetime(token);
            if (!text) fail("invalid date-time", range);
            return b_.datetime(std::move(*text), range);
        }
        NodeKind kind = classify_number(token, range);
        return b_.number(kind, token, range);
    }

    // Checks an integer or float literal's syntax; the value is converted when a field reads it.
    NodeKind classify_number(std::string_view t, ByteRange range) {
        std::string_view body = t;
        bool sign = false;
        if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
            sign = true;
            body.remove_prefix(1);
            if (!body.empty() && (body[0] == '+' || body[0] == '-')) fail("redundant numeric sign", range);
        }
        if (body == "inf" || body == "nan") return NodeKind::Float;
        if (body.empty()) fail("invalid integer number", range);
        if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'o' || body[1] == 'b' || body[1] == 'X' || body[1] == 'O' || body[1] == 'B')) {
            if (body[1] == 'X' || body[1] == 'O' || body[1] == 'B') fail("radix must be lowercase", range);
            if (sign) fail("integers with a radix cannot be signed", range);
            char r = body[1];
            auto ok_digit = [r](char c) {
                if (r == 'x') return is_hex(c);
                if (r == 'o') return c >= '0' && c <= '7';
                return c == '0' || c == '1';
            };
            const char* msg = r == 'x' ? "invalid hexadecimal number" : r == 'o' ? "invalid octal number" : "invalid binary number";
            check_digits(body.substr(2), ok_digit, msg, range);
            return NodeKind::Integer;
        }
        // Decimal: integer part, optional fraction, optional exponent.
        std::size_t i = 0;
        while (i < body.size() && (is_digit(body[i]) || body[i] == '_')) ++i;
        std::string_view int_part = body.substr(0, i);
        if (int_part.empty()) {
            if (!body.empty() && body[0] == '.') fail("invalid fraction", range);
            fail("invalid integer number", range);
        }
        check_digits(int_part, is_digit, "invalid integer number", range);
        if (int_part.size() > 1 && int_part[0] == '0') fail("unexpected leading zero", range);
        if (i == body.size()) return NodeKind::Integer;
        if (body[i] == '.') {
            std::size_t j = ++i;
            while (i < body.size() && (is_digit(body[i]) || body[i] == '_')) ++i;
            if (i == j) fail("invalid fraction", range);
            check_digits(body.substr(j, i - j), is_digit, "invalid fraction", range);
        }
        if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
            ++i;
            if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
            std::size_t j = i;
            while (i < body.size() && (is_digit(body[i]) || body[i] == '_')) ++i;
            if (i == j) fail("invalid exponent", range);
            check_digits(body.substr(j, i - j), is_digit, "invalid exponent", range);
        }
        if (i != body.size()) fail("invalid float", range);
        return NodeKind::Float;
    }

    template <typename Pred>
    void check_digits(std::string_view d, Pred ok, const char* msg, ByteRange range) {
        if (d.empty()) fail(msg, range);
        if (d.front() == '_' || d.back() == '_') fail("`_` may only go between digits", range);
        for (std::size_t i = 0; i < d.size(); ++i) {
            if (d[i] == '_') {
                if (d[i + 1] == '_') fail("`_` may only go between digits", range);
            } else if (!ok(d[i])) {
                fail(msg, range);
            }
        }
    }

    static bool two_digits(std::string_view t, std::size_t at, int& out) {
        if (at + 2 > t.size() || !is_digit(t[at]) || !is_digit(t[at + 1])) return false;
        out = (t[at] - '0') * 10 + (t[at + 1] - '0');
        return true;
    }

    // RFC 3339 text: "T" between date and time, seconds always written, "Z" in capitals.
    static std::optional<std::string> normalise_datetime(std::string_view t) {
        std::string out;
        std::size_t i = 0;
        if (t.size() >= 5 && t[4] == '-') {
            int y1, y2, m, d;
            if (!two_digits(t, 0, y1) || !two_digits(t, 2, y2) || t.size() < 10 || !two_digits(t, 5, m) || t[7] != '-' || !two_digits(t, 8, d))
                return std::nullopt;
            int year = y1 * 100 + y2;
            static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
            if (m < 1 || m > 12 || d < 1) return std::nullopt;
            bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
            int max_day = days[m - 1] + (m == 2 && leap ? 1 : 0);
            if (d > max_day) return std::nullopt;
            out.append(t.substr(0, 10));
            i = 10;
            if (i == t.size()) return out;
            if (t[i] != 'T' && t[i] != 't' && t[i] != ' ') return std::nullopt;
            out += 'T';
            ++i;
        }
        int h, mi, sec = 0;
        if (!two_digits(t, i, h) || i + 2 >= t.size() || t[i + 2] != ':' || !two_digits(t, i + 3, mi)) return std::nullopt;
        if (h > 23 || mi > 59) return std::nullopt;
        out.append(t.substr(i, 5));
        i += 5;
        if (i < t.size() && t[i] == ':') {
            if (!two_digits(t, i + 1, sec) || sec > 60) return std::nullopt;
            out.append(t.substr(i, 3));
            i += 3;
            if (i < t.size() && t[i] == '.') {
                std::size_t j = i + 1;
                while (j < t.size() && is_digit(t[j])) ++j;
                if (j == i + 1) return std::nullopt;
                out.append(t.substr(i, j - i));
                i = j;
            }
        } else {
            out += ":00";
        }
        if (i == t.size()) return out;
        bool has_date = out.size() > 10 && out[4] == '-';
        if (!has_date) return std::nullopt;
        if (t[i] == 'Z' || t[i] == 'z') {
            if (i + 1 != t.size()) return std::nullopt;
            return out + "Z";
        }
        if (t[i] == '+' || t[i] == '-') {
            int oh, om;
            if (!two_digits(t, i + 1, oh) || i + 3 >= t.size() || t[i + 3] != ':' || !two_digits(t, i + 4, om) || i + 6 != t.size())
                return std::nullopt;
            if (oh > 23 || om > 59) return std::nullopt;
            return out.append(t.substr(i));
        }
        return std::nullopt;
    }
};


// Reads `text` into `builder`: the first fault, or none.
template <typename Builder>
std::optional<ManifestReadError> drive_toml(std::string_view text, const ParseLimits& limits, Builder& builder) {
    if (text.size() > limits.max_bytes) {
        return ManifestReadError{"file too large, expected at most " + std::to_string(limits.max_bytes) + " bytes",
                                 ByteRange{ByteIdx(limits.max_bytes), ByteIdx(text.size())}, {}, nullptr, {}};
    }
    for (std::size_t i = 0; i < text.size();) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) { i += 8; continue; }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) { ++i; continue; }
        char32_t c;
        std::size_t n = decode_utf8(text, i, c);
        if (n == 0) {
            return ManifestReadError{"invalid UTF-8", ByteRange{ByteIdx(i), ByteIdx(i + 1)}, {}, nullptr, {}};
        }
        i += n;
    }
    try {
        Driver<Builder>(text, limits, builder).run();
    } catch (Fault& fault) {
        return std::move(fault.error);
    }
    return std::nullopt;
}

}  // namespace tavrik::toml::detail
