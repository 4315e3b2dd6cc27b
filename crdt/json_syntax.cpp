#include "crdt/json_syntax.h"

#include <vector>

#include "shared/hex.h"

namespace tavrik::crdt {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(std::string_view s, std::size_t& i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
}

// At the opening quote; moves past the closing one.
bool skip_string(std::string_view s, std::size_t& i) {
    for (++i; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"') {
            ++i;
            return true;
        }
        if (c < 0x20) return false;
        if (c != '\\') continue;
        if (++i >= s.size()) return false;
        if (s[i] == 'u') {
            for (int k = 0; k < 4; ++k) {
                if (++i >= s.size() || hex_digit_value(s[i]) < 0) return false;
            }
        } else if (std::string_view("\"\\/bfnrt").find(s[i]) == std::string_view::npos) {
            return false;
        }
    }
    return false;
}

bool skip_digits(std::string_view s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    return i > start;
}

bool skip_number(std::string_view s, std::size_t& i) {
    if (s[i] == '-') ++i;
    if (i < s.size() && s[i] == '0') {
        ++i;
    } else if (!skip_digits(s, i)) {
        return false;
    }
    if (i < s.size() && s[i] == '.' && !skip_digits(s, ++i)) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!skip_digits(s, i)) return false;
    }
    return true;
}

bool skip_scalar(std::string_view s, std::size_t& i) {
    if (s[i] == '"') return skip_string(s, i);
    for (std::string_view word : {"true", "false", "null"}) {
        if (s.substr(i, word.size()) == word) {
            i += word.size();
            return true;
        }
    }
    return (s[i] == '-' || is_digit(s[i])) && skip_number(s, i);
}

enum class Expect { Value, ValueOrClose, Key, KeyOrClose, Next };

}  // namespace

bool is_json_text(std::string_view s) {
    std::vector<char> open;
    Expect expect = Expect::Value;
    std::size_t i = 0;
    while (true) {
        skip_space(s, i);
        if (expect == Expect::Next && open.empty()) return i == s.size();
        if (i >= s.size()) return false;
        const char c = s[i];
        switch (expect) {
        case Expect::ValueOrClose:
            if (c == ']') {
                ++i;
                open.pop_back();
                expect = Expect::Next;
                break;
            }
            [[fallthrough]];
        case Expect::Value:
            if (c == '{' || c == '[') {
                open.push_back(c);
                ++i;
                expect = c == '{' ? Expect::KeyOrClose : Expect::ValueOrClose;
            } else if (skip_scalar(s, i)) {
                expect = Expect::Next;
            } else {
                return false;
            }
            break;
        case Expect::KeyOrClose:
            if (c == '}') {
                ++i;
                open.pop_back();
                expect = Expect::Next;
                break;
            }
            [[fallthrough]];
        case Expect::Key:
            if (c != '"' || !skip_string(s, i)) return false;
            skip_space(s, i);
            if (i >= s.size() || s[i] != ':') return false;
            ++i;
            expect = Expect::Value;
            break;
        case Expect::Next:
            if (c == ',') {
                expect = open.back() == '{' ? Expect::Key : Expect::Value;
            } else if ((c == '}' && open.back() == '{') || (c == ']' && open.back() == '[')) {
                open.pop_back();
            } else {
                return false;
            }
            ++i;
            break;
        }
    }
}

}  // namespace tavrik::crdt
