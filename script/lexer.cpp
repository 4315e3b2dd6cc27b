#include "script/lexer.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/markdown/unicode_text.h"

namespace tavrik::script {

namespace {

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

struct Lexer {
    std::string_view src;
    std::uint32_t source;
    std::uint32_t pos;
    std::uint32_t end;
    std::vector<Token> out;
    bool failed = false;
    std::size_t max_tokens = SIZE_MAX;

    char peek(std::uint32_t k = 0) const { return pos + k < end ? src[pos + k] : '\0'; }

    void fail(std::uint32_t start, std::string message) {
        Token t;
        t.kind = Tok::Error;
        t.span = {source, start, pos > start ? pos : start + 1};
        t.text = std::move(message);
        out.push_back(std::move(t));
        failed = true;
    }

    Token& push(Tok kind, std::uint32_t start) {
        Token t;
        t.kind = kind;
        t.span = {source, start, pos};
        out.push_back(std::move(t));
        return out.back();
    }

    bool skip_space() {
        while (pos < end) {
            char c = src[pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos;
            } else if (c == '/' && peek(1) == '/') {
                while (pos < end && src[pos] != '\n') ++pos;
            } else if (c == '/' && peek(1) == '*') {
                std::uint32_t start = pos;
                int depth = 0;
                do {
                    if (peek() == '/' && peek(1) == '*') { depth++; pos += 2; }
                    else if (peek() == '*' && peek(1) == '/') { depth--; pos += 2; }
                    else ++pos;
                } while (depth > 0 && pos < end);
                if (depth > 0) {
                    fail(start, "this comment has no end (*/)");
                    return false;
                }
            } else {
                break;
            }
        }
        return true;
    }

    // Reads one escape after a backslash into out; `ascii_only` for byte strings.
    bool escape(std::string& text, bool bytes, std::uint32_t start) {
        char c = peek();
        ++pos;
        switch (c) {
        case 'n': text += '\n'; return true;
        case 'r': text += '\r'; return true;
        case 't': text += '\t'; return true;
        case '0': text += '\0'; return true;
        case '\\': text += '\\'; return true;
        case '\'': text += '\''; return true;
        case '"': text += '"'; return true;
        case '`': text += '`'; return true;
        case '$': text += '$'; return true;
        case 'x': {
            int hi = digit_value(peek()), lo = digit_value(peek(1));
            if (hi > 15 || lo > 15) {
                fail(start, "\\x needs two hex digits");
                return false;
            }
            pos += 2;
            int v = hi * 16 + lo;
            if (!bytes && v > 0x7F) {
                fail(start, "\\x in a string goes up to \\x7F; use \\u{...}");
                return false;
            }
            text += static_cast<char>(v);
            return true;
        }
        case 'u': {
            if (peek() != '{') {
                fail(start, "\\u needs braces, like \\u{1F600}");
                return false;
            }
            ++pos;
            std::uint32_t v = 0;
            int n = 0;
            while (peek() != '}' && n < 7) {
                int d = digit_value(peek());
                if (d > 15) break;
                v = v * 16 + d;
                ++pos;
                ++n;
            }
            if (peek() != '}' || n == 0 || n > 6 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
                fail(start, "\\u{...} holds a Unicode scalar value in 1 to 6 hex digits");
                return false;
            }
            ++pos;
            if (bytes) {
                fail(start, "a byte string holds no \\u{...}");
                return false;
            }
            mdtext::append_utf8(text, v);
            return true;
        }
        case '\n':
            while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r') ++pos;
            return true;
        default:
            fail(start, "unknown escape");
            return false;
        }
    }

    void string(std::uint32_t start, bool bytes) {
        std::string text;
        while (true) {
            if (pos >= end) return fail(start, "this string has no end (\")");
            char c = src[pos];
            if (c == '"') break;
            if (c == '\\') {
                std::uint32_t at = pos;
                ++pos;
                if (!escape(text, bytes, at)) return;
                continue;
            }
            text += c;
            ++pos;
        }
        ++pos;
        push(bytes ? Tok::ByteStr : Tok::Str, start).text = std::move(text);
    }

    // Finds the } that closes a ${ whose expression starts at pos; skips strings, comments
    // and nested templates with a stack of its own.
    bool template_expr_end(std::uint32_t& close) {
        std::vector<int> stack{1};  // >0: code with that brace depth; 0: template text
        while (pos < end) {
            char c = src[pos];
            int& top = stack.back();
            if (top == 0) {
                if (c == '\\') { pos += 2; continue; }
                if (c == '`') { stack.pop_back(); ++pos; continue; }
                if (c == '$' && peek(1) == '{') { stack.push_back(1); pos += 2; continue; }
                ++pos;
                continue;
            }
            if (c == '{') { ++top; ++pos; continue; }
            if (c == '}') {
                if (--top == 0) {
                    stack.pop_back();
                    if (stack.empty()) {
                        close = pos;
                        ++pos;
                        return true;
                    }
                }
                ++pos;
                continue;
            }
            if (c == '`') { stack.push_back(0); ++pos; continue; }
            if (c == '"') {
                ++pos;
                while (pos < end && src[pos] != '"') pos += src[pos] == '\\' ? 2 : 1;
                ++pos;
                continue;
            }
            if (c == '/' && peek(1) == '/') {
                while (pos < end && src[pos] != '\n') ++pos;
                continue;
            }
            ++pos;
        }
        return false;
    }

    void template_string(std::uint32_t start) {
        std::vector<TemplatePiece> pieces;
        std::string text;
        while (true) {
            if (pos >= end) return fail(start, "this template string has no end (`)");
            char c = src[pos];
            if (c == '`') break;
            if (c == '\\') {
                std::uint32_t at = pos;
                ++pos;
                if (!escape(text, false, at)) return;
                continue;
            }
            if (c == '$' && peek(1) == '{') {
                if (!text.empty()) pieces.push_back({false, std::move(text)});
                text.clear();
                std::uint32_t at = pos;
                pos += 2;
                std::uint32_t expr_start = pos, close = 0;
                if (!template_expr_end(close)) return fail(at, "this ${ has no closing }");
                TemplatePiece p;
                p.is_expr = true;
                p.start = expr_start;
                p.end = close;
                pieces.push_back(std::move(p));
                continue;
            }
            text += c;
            ++pos;
        }
        ++pos;
        if (!text.empty()) pieces.push_back({false, std::move(text)});
        push(Tok::Template, start).pieces = std::move(pieces);
    }

    void number(std::uint32_t start) {
        int base = 10;
        if (peek() == '0' && (peek(1) == 'x' || peek(1) == 'o' || peek(1) == 'b')) {
            base = peek(1) == 'x' ? 16 : peek(1) == 'o' ? 8 : 2;
            pos += 2;
        }
        std::string digits;
        bool is_float = false;
        while (pos < end) {
            char c = src[pos];
            if (c == '_') { ++pos; continue; }
            if (digit_value(c) < base && !(base == 10 && !digit(c))) {
                digits += c;
                ++pos;
                continue;
            }
            break;
        }
        if (base == 10 && peek() == '.' && digit(peek(1))) {
            is_float = true;
            digits += '.';
            ++pos;
            while (digit(peek()) || peek() == '_') {
                if (peek() != '_') digits += peek();
                ++pos;
            }
        }
        if (base == 10 && (peek() == 'e' || peek() == 'E') &&
            (digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && digit(peek(2))))) {
            is_float = true;
            digits += 'e';
            ++pos;
            if (peek() == '+' || peek() == '-') digits += src[pos++];
            while (digit(peek()) || peek() == '_') {
                if (peek() != '_') digits += peek();
                ++pos;
            }
        }
        if (digits.empty()) return fail(start, "a number needs digits");
        std::string suffix;
        if (ident_start(peek())) {
            std::uint32_t s = pos;
            while (ident_char(peek())) ++pos;
            suffix = std::string(src.substr(s, pos - s));
        }
        bool as_float = is_float || suffix == "f64";
        if (!suffix.empty() && suffix != "f64" && suffix != "i64" && suffix != "u8") {
            return fail(start, "unknown number suffix " + suffix + " (i64, u8 or f64)");
        }
        if (as_float) {
            if (base != 10) return fail(start, "a float is written in decimal");
            if (suffix == "i64" || suffix == "u8") return fail(start, "this number has a fraction");
            push(Tok::Float, start).float_value = std::strtod(digits.c_str(), nullptr);
            return;
        }
        std::uint64_t v = 0;
        bool big = false;
        for (char c : digits) {
            std::uint64_t d = static_cast<std::uint64_t>(digit_value(c));
            if (v > (UINT64_MAX - d) / static_cast<std::uint64_t>(base)) big = true;
            v = v * base + d;
        }
        if (suffix == "u8") {
            if (big || v > 255) return fail(start, "a u8 goes up to 255");
            Token& t = push(Tok::Byte, start);
            t.int_value = static_cast<std::int64_t>(v);
            return;
        }
        Token& t = push(Tok::Int, start);
        // Too big from 2^63 on; 2^63 itself keeps its value for a minus sign in front of it,
        // and anything past 64 bits keeps none.
        t.int_too_big = big || v >= (std::uint64_t{1} << 63);
        t.int_value = big ? 0 : static_cast<std::int64_t>(v);
    }

    bool char_literal(std::uint32_t start, bool byte) {
        // pos is just after the quote.
        std::string text;
        if (peek() == '\\') {
            std::uint32_t at = pos;
            ++pos;
            if (!escape(text, byte, at)) return false;
        } else {
            if (pos >= end || peek() == '\'' || peek() == '\n') {
                fail(start, "a character literal holds one character");
                return false;
            }
            std::size_t i = pos;
            char32_t c = mdtext::decode_utf8(src.substr(0, end), i);
            mdtext::append_utf8(text, c);
            pos = static_cast<std::uint32_t>(i);
        }
        if (peek() != '\'') {
            fail(start, "a character literal holds one character");
            return false;
        }
        ++pos;
        std::size_t i = 0;
        char32_t c = text.empty() ? 0 : mdtext::decode_utf8(text, i);
        if (byte) {
            if (text.size() != 1) {
                fail(start, "a byte literal holds one ASCII character or \\x..");
                return false;
            }
            push(Tok::Byte, start).int_value = static_cast<unsigned char>(text[0]);
        } else {
            if (i != text.size()) {
                fail(start, "a character literal holds one character");
                return false;
            }
            push(Tok::Char, start).char_value = c;
        }
        return true;
    }

    void run() {
        while (!failed) {
            if (out.size() > max_tokens) return;  // the caller refuses what is this long
            if (!skip_space()) return;
            if (pos >= end) break;
            std::uint32_t start = pos;
            char c = src[pos];
            if (c == 'b' && peek(1) == '\'') {
                pos += 2;
                char_literal(start, true);
                continue;
            }
            if (c == 'b' && peek(1) == '"') {
                pos += 2;
                string(start, true);
                continue;
            }
            if (ident_start(c)) {
                while (ident_char(peek())) ++pos;
                push(Tok::Ident, start).text = std::string(src.substr(start, pos - start));
                continue;
            }
            if (digit(c)) {
                number(start);
                continue;
            }
            if (c == '"') {
                ++pos;
                string(start, false);
                continue;
            }
            if (c == '`') {
                ++pos;
                template_string(start);
                continue;
            }
            if (c == '\'') {
                // A label is ' and a name not followed by another '.
                if (ident_start(peek(1)) && peek(2) != '\'') {
                    ++pos;
                    std::uint32_t s = pos;
                    while (ident_char(peek())) ++pos;
                    if (peek() != '\'') {
                        push(Tok::Label, start).text = std::string(src.substr(s, pos - s));
                        continue;
                    }
                    pos = start;
                }
                ++pos;
                char_literal(start, false);
                continue;
            }
            auto two = [&](char a, char b) { return c == a && peek(1) == b; };
            auto three = [&](char a, char b, char d) { return c == a && peek(1) == b && peek(2) == d; };
            Tok k = Tok::Error;
            int n = 1;
            if (three('.', '.', '=')) { k = Tok::DotDotEq; n = 3; }
            else if (three('<', '<', '=')) { k = Tok::ShlEq; n = 3; }
            else if (three('>', '>', '=')) { k = Tok::ShrEq; n = 3; }
            else if (two(':', ':')) { k = Tok::PathSep; n = 2; }
            else if (two('.', '.')) { k = Tok::DotDot; n = 2; }
            else if (two('-', '>')) { k = Tok::Arrow; n = 2; }
            else if (two('=', '>')) { k = Tok::FatArrow; n = 2; }
            else if (two('&', '&')) { k = Tok::AndAnd; n = 2; }
            else if (two('|', '|')) { k = Tok::OrOr; n = 2; }
            else if (two('<', '<')) { k = Tok::Shl; n = 2; }
            else if (two('>', '>')) { k = Tok::Shr; n = 2; }
            else if (two('=', '=')) { k = Tok::EqEq; n = 2; }
            else if (two('!', '=')) { k = Tok::Ne; n = 2; }
            else if (two('<', '=')) { k = Tok::Le; n = 2; }
            else if (two('>', '=')) { k = Tok::Ge; n = 2; }
            else if (two('+', '=')) { k = Tok::PlusEq; n = 2; }
            else if (two('-', '=')) { k = Tok::MinusEq; n = 2; }
            else if (two('*', '=')) { k = Tok::StarEq; n = 2; }
            else if (two('/', '=')) { k = Tok::SlashEq; n = 2; }
            else if (two('%', '=')) { k = Tok::PercentEq; n = 2; }
            else if (two('^', '=')) { k = Tok::CaretEq; n = 2; }
            else if (two('&', '=')) { k = Tok::AmpEq; n = 2; }
            else if (two('|', '=')) { k = Tok::PipeEq; n = 2; }
            else if (two('#', '{')) { k = Tok::HashBrace; n = 2; }
            else {
                switch (c) {
                case '(': k = Tok::LParen; break;
                case ')': k = Tok::RParen; break;
                case '[': k = Tok::LBracket; break;
                case ']': k = Tok::RBracket; break;
                case '{': k = Tok::LBrace; break;
                case '}': k = Tok::RBrace; break;
                case ',': k = Tok::Comma; break;
                case ';': k = Tok::Semi; break;
                case ':': k = Tok::Colon; break;
                case '.': k = Tok::Dot; break;
                case '?': k = Tok::Question; break;
                case '+': k = Tok::Plus; break;
                case '-': k = Tok::Minus; break;
                case '*': k = Tok::Star; break;
                case '/': k = Tok::Slash; break;
                case '%': k = Tok::Percent; break;
                case '^': k = Tok::Caret; break;
                case '!': k = Tok::Bang; break;
                case '&': k = Tok::Amp; break;
                case '|': k = Tok::Pipe; break;
                case '=': k = Tok::Eq; break;
                case '<': k = Tok::Lt; break;
                case '>': k = Tok::Gt; break;
                case '#': k = Tok::Pound; break;
                case '@': k = Tok::At; break;
                default: break;
                }
            }
            if (k == Tok::Error) {
                std::size_t i = pos;
                mdtext::decode_utf8(src.substr(0, end), i);
                pos = static_cast<std::uint32_t>(i);
                fail(start, "unexpected character");
                return;
            }
            pos += n;
            push(k, start);
        }
        if (!failed) push(Tok::End, pos);
    }
};

}  // namespace

std::vector<Token> lex(std::string_view src, std::uint32_t source, std::uint32_t begin,
                       std::uint32_t end, std::size_t max_tokens) {
    Lexer lx{src, source, begin, end, {}, false, max_tokens};
    lx.run();
    return std::move(lx.out);
}

const char* token_name(Tok t) {
    switch (t) {
    case Tok::End: return "the end";
    case Tok::Ident: return "a name";
    case Tok::Label: return "a label";
    case Tok::Int: case Tok::Float: return "a number";
    case Tok::Str: return "a string";
    case Tok::Char: return "a character";
    case Tok::Byte: return "a byte";
    case Tok::ByteStr: return "a byte string";
    case Tok::Template: return "a template string";
    case Tok::LParen: return "(";
    case Tok::RParen: return ")";
    case Tok::LBracket: return "[";
    case Tok::RBracket: return "]";
    case Tok::LBrace: return "{";
    case Tok::RBrace: return "}";
    case Tok::HashBrace: return "#{";
    case Tok::Comma: return ",";
    case Tok::Semi: return ";";
    case Tok::Colon: return ":";
    case Tok::PathSep: return "::";
    case Tok::Dot: return ".";
    case Tok::DotDot: return "..";
    case Tok::DotDotEq: return "..=";
    case Tok::Arrow: return "->";
    case Tok::FatArrow: return "=>";
    case Tok::Question: return "?";
    case Tok::Plus: return "+";
    case Tok::Minus: return "-";
    case Tok::Star: return "*";
    case Tok::Slash: return "/";
    case Tok::Percent: return "%";
    case Tok::Caret: return "^";
    case Tok::Bang: return "!";
    case Tok::Amp: return "&";
    case Tok::Pipe: return "|";
    case Tok::AndAnd: return "&&";
    case Tok::OrOr: return "||";
    case Tok::Shl: return "<<";
    case Tok::Shr: return ">>";
    case Tok::Eq: return "=";
    case Tok::EqEq: return "==";
    case Tok::Ne: return "!=";
    case Tok::Lt: return "<";
    case Tok::Le: return "<=";
    case Tok::Gt: return ">";
    case Tok::Ge: return ">=";
    case Tok::PlusEq: return "+=";
    case Tok::MinusEq: return "-=";
    case Tok::StarEq: return "*=";
    case Tok::SlashEq: return "/=";
    case Tok::PercentEq: return "%=";
    case Tok::CaretEq: return "^=";
    case Tok::AmpEq: return "&=";
    case Tok::PipeEq: return "|=";
    case Tok::ShlEq: return "<<=";
    case Tok::ShrEq: return ">>=";
    case Tok::Pound: return "#";
    case Tok::At: return "@";
    case Tok::Error: return "an error";
    }
    return "?";
}

}  // namespace tavrik::script
