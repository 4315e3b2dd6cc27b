#include "spell/error_starts.h"

#include "shared/utf8.h"

#include <algorithm>

namespace tavrik {

JoinedWords join_words_utf16(const std::vector<std::string>& words) {
    JoinedWords joined;
    joined.starts.reserve(words.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) joined.text.push_back(u' ');
        joined.starts.emplace_back(joined.text.size());
        const std::string& word = words[w];
        for (std::size_t i = 0; i < word.size();) {
            const char32_t c = next_utf8(word, i);
            if (c > 0xFFFF) {
                joined.text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
                joined.text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                joined.text.push_back(static_cast<char16_t>(c));
            }
        }
    }
    return joined;
}

std::size_t word_at_utf16(const std::vector<Utf16Idx>& starts, Utf16Idx start) {
    const auto after = std::upper_bound(starts.begin(), starts.end(), start);
    return after == starts.begin() ? 0 : static_cast<std::size_t>(after - starts.begin() - 1);
}

std::vector<bool> check_words_by_error_starts(const std::vector<std::string>& words, ErrorStartChecker& checker) {
    std::vector<bool> right(words.size(), true);
    if (words.empty()) return right;
    const JoinedWords joined = join_words_utf16(words);
    const auto errors = checker.error_starts(joined.text);
    if (!errors) return right;
    for (const std::optional<Utf16Idx>& start : *errors) {
        if (start) right[word_at_utf16(joined.starts, *start)] = false;
    }
    return right;
}

}  // namespace tavrik
