#pragma once
// Checking a batch of words with a checker that reads one text and reports where each error
// starts (the Windows spell-checking service): the words are joined with single spaces,
// each error marks the word whose start is the greatest one not after the error's start,
// found by bisection. Offsets count UTF-16 units, so a character above U+FFFF counts 2.

#include "shared/units.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct Utf16Tag {};
using Utf16Idx = Index<Utf16Tag>;

struct JoinedWords {
    std::u16string text;
    std::vector<Utf16Idx> starts;  // one per word, ascending
};

JoinedWords join_words_utf16(const std::vector<std::string>& words);

// The word in which an error starting at `start` lies: the last start not after it.
std::size_t word_at_utf16(const std::vector<Utf16Idx>& starts, Utf16Idx start);

class ErrorStartChecker {
public:
    virtual ~ErrorStartChecker() = default;
    // Where each error starts; an error whose start could not be read is nothing. Nothing
    // at all when the check failed.
    virtual std::optional<std::vector<std::optional<Utf16Idx>>> error_starts(std::u16string_view text) = 0;
};

// One answer per word: false for a word in which an error starts; all true when the check
// failed.
std::vector<bool> check_words_by_error_starts(const std::vector<std::string>& words, ErrorStartChecker& checker);

}  // namespace tavrik
