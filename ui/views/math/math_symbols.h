#pragma once
// The commands and characters that stand for one symbol: their character in the math font and
// their class, which decides the spacing around them. Letters and Greek lower case are set in
// the font's mathematical italic; `styled_char` maps a letter or digit into the alphabet that
// \mathbb, \mathbf, \mathcal or \mathrm asks for.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrik::math {

enum class AtomClass : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

enum class MathAlphabet : std::uint8_t { Italic, Roman, Bold, DoubleStruck, Calligraphic };

struct Symbol {
    char32_t ch = 0;
    AtomClass cls = AtomClass::Ord;
    bool big = false;        // a big operator (\sum, \prod, \int)
    bool limits = false;     // its scripts go above and below in display style
    bool letter = false;     // a Latin letter or Greek lower case: takes the formula's alphabet
};

// The symbol a command names (\alpha, \le, \sum, \{ ...); none for other commands.
std::optional<Symbol> command_symbol(std::string_view name);
// A character typed in a formula; none for characters that are not a symbol on their own.
std::optional<Symbol> char_symbol(char32_t c);
// Names of operators written as upright words (\lim, \sin ...), with their limits flag.
std::optional<bool> word_operator(std::string_view name);
// A delimiter for \left and \right: a character or a command (\{, \langle, .); 0 for the
// empty delimiter ".", none when it is not a delimiter.
std::optional<char32_t> delimiter_char(std::string_view command_or_char);
// A letter, digit or Greek letter in the given alphabet.
char32_t styled_char(char32_t c, MathAlphabet alphabet);

}  // namespace tavrik::math
