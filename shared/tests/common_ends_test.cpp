#include "shared/common_ends.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tavrik {
namespace {

TEST(CommonUtf8Ends, StopBetweenCharactersOfBothTexts) {
    struct Case {
        const char* name;
        std::string_view a, b;
        std::size_t prefix, suffix;
    } cases[] = {
        {"ascii middle", "abcXdef", "abcYYdef", 3, 3},
        {"identical", "h\xc3\xa9llo", "h\xc3\xa9llo", 6, 0},
        {"one empty", "", "abc", 0, 0},
        {"prefix is the shorter text", "aaa", "aa", 2, 0},
        {"same lead byte, other character", "x\xc3\xa9", "x\xc3\xa8", 1, 0},
        {"four-byte characters differing last", "a\xf0\x9f\x98\x80" "b", "a\xf0\x9f\x98\x81" "b", 1, 1},
        {"suffix starting inside a character", "\xc3\xa9", "\xc4\xa9", 0, 0},
        {"suffix after differing leads", "\xc3\xa9z", "\xc3\xa8z", 0, 1},
    };
    for (const Case& c : cases) {
        const CommonEnds ends = common_utf8_ends(c.a, c.b);
        EXPECT_EQ(ends.prefix, c.prefix) << c.name;
        EXPECT_EQ(ends.suffix, c.suffix) << c.name;
        const CommonEnds swapped = common_utf8_ends(c.b, c.a);
        EXPECT_EQ(swapped.prefix, c.prefix) << c.name << " (swapped)";
        EXPECT_EQ(swapped.suffix, c.suffix) << c.name << " (swapped)";
    }
}

}  // namespace
}  // namespace tavrik
