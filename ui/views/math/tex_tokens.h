#pragma once
// TeX tokens and macro expansion. The lexer turns formula text into tokens; the expander hands
// the parser one token at a time, replacing macros defined with \def (parameters #1 to #9, each
// argument one token or one braced group) by their bodies. Formulas come from notes and
// plugins, so expansion is bounded: a macro that expands forever, a body that doubles itself or
// braces nested without end stop with a parse error instead of hanging or running out of stack.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrik::math {

enum class TokenKind : std::uint8_t {
    Command,  // \name, or \ and one character that is not a letter
    Char,
    Begin,    // {
    End,      // }
    Sup,      // ^
    Sub,      // _
    Align,    // &
    Param,    // # and a digit
    Space,
    Tie,      // ~
};

struct Token {
    TokenKind kind = TokenKind::Char;
    char32_t ch = 0;        // Char; the digit of a Param
    std::string name;       // Command, without the backslash
    std::size_t at = 0;     // byte offset in the formula text
};

// A formula that can't be read: a readable message and where (byte offset).
struct TexError {
    std::string message;
    std::size_t at = 0;
};

// Thrown inside the engine, caught by `parse_formula`; never leaves the library.
struct TexFailure {
    TexError error;
};

// Throws a TexFailure with the message at that byte of the source.
[[noreturn]] void tex_fail(std::string message, std::size_t at);

inline constexpr std::size_t kMaxMacroExpansions = 1000;
inline constexpr std::size_t kMaxExpandedTokens = 50000;
inline constexpr std::size_t kMaxGroupDepth = 64;
inline constexpr std::string_view kTooManyExpansions = "Too many macro expansions";

// The formula's tokens: comments (% to the end of the line) dropped, white space after a
// control word skipped, other runs of white space kept as one Space token.
std::vector<Token> lex_formula(std::string_view text);

struct Macro {
    std::uint8_t params = 0;
    std::vector<Token> body;
};

class Expander {
public:
    explicit Expander(std::vector<Token> tokens);
    // The next token after macro expansion and \def; a Command token is one the parser
    // must know. Throws TexFailure; `at_end` is true when nothing is left.
    Token next();
    const Token& peek();
    bool at_end();
    // The next token as written (no expansion), for arguments read verbatim.
    Token next_raw();
    std::size_t end_offset() const { return end_; }

private:
    void expand_front();
    void define();
    std::vector<Token> read_argument(const std::string& macro);
    void push_front(std::vector<Token> tokens);

    std::vector<Token> pending_;  // reversed: the next token is at the back
    std::unordered_map<std::string, Macro> macros_;
    std::size_t expansions_ = 0;
    std::size_t produced_ = 0;
    std::size_t end_ = 0;
};

}  // namespace tavrik::math
