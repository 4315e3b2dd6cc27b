#include "core/markdown/spell_words.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

namespace {

bool letter_or_digit(char32_t c) { return mdtext::is_letter_or_digit(c); }

bool is_letter(char32_t c) {
    return (c < 0x80 && mdtext::is_ascii_alpha(static_cast<char>(c))) || mdtext::is_alphabetic(c);
}

bool is_digit(char32_t c) {
    return (c < 0x80 && mdtext::is_ascii_digit(static_cast<char>(c))) || mdtext::is_numeric(c);
}

}  // namespace

bool skip_spell_chunk(std::string_view chunk) {
    char32_t before = 0;
    for (std::size_t i = 0; i < chunk.size();) {
        const char32_t c = mdtext::decode_utf8(chunk, i);
        switch (c) {
            case U'/': case U'\\': case U'@': case U'_': case U'<': case U'>': case U'=':
            case U'`': case U'{': case U'|': case U'}': case U'^': case U'~':
                return true;
            default:
                break;
        }
        if (c == U'.' && before != 0 && letter_or_digit(before) && i < chunk.size()) {
            std::size_t j = i;
            if (letter_or_digit(mdtext::decode_utf8(chunk, j))) return true;
        }
        before = c;
    }
    return false;
}

bool is_checkable_word(std::string_view word) {
    std::size_t letters = 0;
    for (std::size_t i = 0; i < word.size();) {
        const char32_t c = mdtext::decode_utf8(word, i);
        if (is_digit(c)) return false;
        if (!is_letter(c)) continue;
        if (letters > 0 && mdtext::is_uppercase(c)) return false;
        ++letters;
    }
    return letters >= 2;
}

}  // namespace tavrik
