#include "spell/error_starts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// Reports errors at fixed UTF-16 offsets, or fails.
struct FakeChecker : ErrorStartChecker {
    std::optional<std::vector<std::optional<Utf16Idx>>> answer;
    std::u16string seen;
    std::optional<std::vector<std::optional<Utf16Idx>>> error_starts(std::u16string_view text) override {
        seen = text;
        return answer;
    }
};

std::optional<Utf16Idx> at(std::size_t i) {
    return Utf16Idx(i);
}

TEST(ErrorStarts, JoinedTextCountsUtf16Units) {
    const JoinedWords joined = join_words_utf16({"a😀b", "teh", "é"});
    EXPECT_EQ(joined.text, u"a😀b teh é");
    EXPECT_EQ(joined.starts, (std::vector<Utf16Idx>{Utf16Idx(0), Utf16Idx(5), Utf16Idx(9)}));
}

TEST(ErrorStarts, ErrorsMarkTheWordTheyStartIn) {
    const std::vector<std::string> words = {"smile😀", "teh", "cat", "recieve"};
    // Offsets: smile😀 0..6, space 7, teh 8..10, space 11, cat 12..14, space 15, recieve 16..
    struct Case {
        const char* name;
        std::vector<std::optional<Utf16Idx>> errors;
        std::vector<bool> right;
    } cases[] = {
        {"after an emoji", {at(8)}, {true, false, true, true}},
        {"inside a word", {at(18)}, {true, true, true, false}},
        {"in the joining space", {at(11)}, {true, false, true, true}},  // the word before the space
        {"at the very start", {at(0)}, {false, true, true, true}},
        {"past the end", {at(400)}, {true, true, true, false}},
        {"unreadable start passed over", {std::nullopt, at(12)}, {true, true, false, true}},
        {"none", {}, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        FakeChecker checker;
        checker.answer = c.errors;
        EXPECT_EQ(check_words_by_error_starts(words, checker), c.right) << c.name;
        EXPECT_EQ(checker.seen, u"smile😀 teh cat recieve");
    }
}

TEST(ErrorStarts, FailedCheckAndNoWords) {
    FakeChecker failing;  // answer: nothing
    EXPECT_EQ(check_words_by_error_starts({"a", "b"}, failing), (std::vector<bool>{true, true}));
    FakeChecker checker;
    checker.answer = std::vector<std::optional<Utf16Idx>>{at(0)};
    EXPECT_TRUE(check_words_by_error_starts({}, checker).empty());
    EXPECT_TRUE(checker.seen.empty());  // not asked at all
}

}  // namespace
}  // namespace tavrik
