#pragma once
// Splits Rune source text into tokens with byte spans. Literal values are decoded here; a
// template string keeps the byte ranges of its text pieces and of its ${...} expressions,
// which the parser reads with a lexer of their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/span.h"

namespace tavrik::script {

enum class Tok : std::uint8_t {
    End, Ident, Label, Int, Float, Str, Char, Byte, ByteStr, Template,
    // punctuation
    LParen, RParen, LBracket, RBracket, LBrace, RBrace, HashBrace,
    Comma, Semi, Colon, PathSep, Dot, DotDot, DotDotEq, Arrow, FatArrow, Question,
    Plus, Minus, Star, Slash, Percent, Caret, Bang, Amp, Pipe, AndAnd, OrOr, Shl, Shr,
    Eq, EqEq, Ne, Lt, Le, Gt, Ge,
    PlusEq, MinusEq, StarEq, SlashEq, PercentEq, CaretEq, AmpEq, PipeEq, ShlEq, ShrEq,
    Pound, At, Error,
};

// One piece of a template string: literal text, or an expression's source bytes.
struct TemplatePiece {
    bool is_expr = false;
    std::string text;         // decoded literal text
    std::uint32_t start = 0;  // expression bytes in the source
    std::uint32_t end = 0;
};

struct Token {
    Tok kind = Tok::End;
    Span span;
    std::string text;  // identifier, label (without '), decoded string, or error message
    std::int64_t int_value = 0;
    double float_value = 0;
    char32_t char_value = 0;
    bool int_too_big = false;
    std::vector<TemplatePiece> pieces;
};

// Tokens of src[begin, end). The last token is End, or Error with its message in `text`;
// past `max_tokens` tokens it stops, with more than that many and neither at the end.
std::vector<Token> lex(std::string_view src, std::uint32_t source, std::uint32_t begin,
                       std::uint32_t end, std::size_t max_tokens = SIZE_MAX);

const char* token_name(Tok t);

}  // namespace tavrik::script
