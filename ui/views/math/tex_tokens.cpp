#include "ui/views/math/tex_tokens.h"

#include <algorithm>
#include <utility>

#include "shared/utf8.h"

namespace tavrik::math {
namespace {

bool is_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_white(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string command_text(const std::string& name) { return "\\" + name; }

}  // namespace

void tex_fail(std::string message, std::size_t at) { throw TexFailure{TexError{std::move(message), at}}; }

std::vector<Token> lex_formula(std::string_view text) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t at = i;
        const char32_t c = next_utf8(text, i);
        Token t;
        t.at = at;
        switch (c) {
            case '\\': {
                if (i >= text.size()) tex_fail("A formula can't end with a lone \\", at);
                std::size_t j = i;
                const char32_t first = next_utf8(text, j);
                t.kind = TokenKind::Command;
                if (is_letter(first)) {
                    j = i;
                    while (j < text.size() && is_letter(static_cast<unsigned char>(text[j]))) ++j;
                    t.name = std::string(text.substr(i, j - i));
                    i = j;
                    while (i < text.size() && is_white(static_cast<unsigned char>(text[i]))) ++i;
                } else {
                    t.name = std::string(text.substr(i, j - i));
                    i = j;
                }
                break;
            }
            case '%':
                while (i < text.size() && text[i] != '\n') ++i;
                continue;
            case '{': t.kind = TokenKind::Begin; break;
            case '}': t.kind = TokenKind::End; break;
            case '^': t.kind = TokenKind::Sup; break;
            case '_': t.kind = TokenKind::Sub; break;
            case '&': t.kind = TokenKind::Align; break;
            case '~': t.kind = TokenKind::Tie; break;
            case '#': {
                if (i >= text.size() || text[i] < '1' || text[i] > '9')
                    tex_fail("# must be followed by a digit from 1 to 9", at);
                t.kind = TokenKind::Param;
                t.ch = static_cast<char32_t>(text[i]);
                ++i;
                break;
            }
            default:
                if (is_white(c)) {
                    while (i < text.size() && is_white(static_cast<unsigned char>(text[i]))) ++i;
                    t.kind = TokenKind::Space;
                } else {
                    t.kind = TokenKind::Char;
                    t.ch = c;
                }
        }
        out.push_back(std::move(t));
    }
    return out;
}

Expander::Expander(std::vector<Token> tokens) {
    end_ = tokens.empty() ? 0 : tokens.back().at + 1;
    std::reverse(tokens.begin(), tokens.end());
    pending_ = std::move(tokens);
}

void Expander::push_front(std::vector<Token> tokens) {
    produced_ += tokens.size();
    if (produced_ > kMaxExpandedTokens) tex_fail(std::string(kTooManyExpansions), pending_.empty() ? end_ : pending_.back().at);
    pending_.insert(pending_.end(), std::make_move_iterator(tokens.rbegin()), std::make_move_iterator(tokens.rend()));
}

Token Expander::next_raw() {
    if (pending_.empty()) tex_fail("The formula ends too early", end_);
    Token t = std::move(pending_.back());
    pending_.pop_back();
    return t;
}

std::vector<Token> Expander::read_argument(const std::string& macro) {
    while (!pending_.empty() && pending_.back().kind == TokenKind::Space) pending_.pop_back();
    if (pending_.empty() || pending_.back().kind == TokenKind::End)
        tex_fail("Missing argument for " + command_text(macro), pending_.empty() ? end_ : pending_.back().at);
    Token first = next_raw();
    if (first.kind != TokenKind::Begin) return {std::move(first)};
    std::vector<Token> out;
    std::size_t depth = 1;
    for (;;) {
        if (pending_.empty()) tex_fail("Missing } in the argument of " + command_text(macro), first.at);
        Token t = next_raw();
        if (t.kind == TokenKind::Begin) ++depth;
        if (t.kind == TokenKind::End && --depth == 0) return out;
        out.push_back(std::move(t));
    }
}

void Expander::define() {
    const Token def = next_raw();
    if (pending_.empty() || pending_.back().kind != TokenKind::Command)
        tex_fail("\\def must be followed by a command name", def.at);
    const std::string name = next_raw().name;
    Macro m;
    while (!pending_.empty() && pending_.back().kind == TokenKind::Param) {
        const Token p = next_raw();
        if (p.ch != static_cast<char32_t>('1' + m.params))
            tex_fail("The parameters of \\" + name + " must be #1, #2, … in order", p.at);
        ++m.params;
    }
    if (pending_.empty() || pending_.back().kind != TokenKind::Begin)
        tex_fail("The body of \\" + name + " must be in braces after its parameters", pending_.empty() ? end_ : pending_.back().at);
    const Token open = next_raw();
    std::size_t depth = 1;
    for (;;) {
        if (pending_.empty()) tex_fail("Missing } in the definition of \\" + name, open.at);
        Token t = next_raw();
        if (t.kind == TokenKind::Begin) ++depth;
        if (t.kind == TokenKind::End && --depth == 0) break;
        if (t.kind == TokenKind::Param && t.ch - '0' > m.params)
            tex_fail("\\" + name + " has no parameter #" + std::string(1, static_cast<char>(t.ch)), t.at);
        m.body.push_back(std::move(t));
    }
    produced_ += m.body.size();
    macros_[name] = std::move(m);
}

void Expander::expand_front() {
    while (!pending_.empty() && pending_.back().kind == TokenKind::Command) {
        const std::string& name = pending_.back().name;
        if (name == "def") {
            define();
            continue;
        }
        auto it = macros_.find(name);
        if (it == macros_.end()) return;
        const Token call = next_raw();
        if (++expansions_ > kMaxMacroExpansions) tex_fail(std::string(kTooManyExpansions), call.at);
        const Macro& m = it->second;
        std::vector<std::vector<Token>> args;
        for (std::uint8_t k = 0; k < m.params; ++k) args.push_back(read_argument(call.name));
        std::vector<Token> out;
        out.reserve(m.body.size());
        for (const Token& t : m.body) {
            if (t.kind == TokenKind::Param) {
                const std::vector<Token>& arg = args[t.ch - '1'];
                if (out.size() + arg.size() > kMaxExpandedTokens) tex_fail(std::string(kTooManyExpansions), call.at);
                out.insert(out.end(), arg.begin(), arg.end());
            } else {
                out.push_back(t);
                out.back().at = call.at;
            }
        }
        push_front(std::move(out));
    }
}

const Token& Expander::peek() {
    expand_front();
    if (pending_.empty()) tex_fail("The formula ends too early", end_);
    return pending_.back();
}

bool Expander::at_end() {
    expand_front();
    return pending_.empty();
}

Token Expander::next() {
    peek();
    return next_raw();
}

}  // namespace tavrik::math
