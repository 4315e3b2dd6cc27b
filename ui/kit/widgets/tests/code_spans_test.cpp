#include "ui/kit/widgets/code_spans.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using K = SyntaxKind;

TEST(CodeSpans, PiecesFollowValidSpans) {
    std::vector<CodeSpan> spans = {{0, 2, K::Keyword}, {3, 4, K::Type}, {5, 8, K::String}};
    auto pieces = code_line_pieces("fn x = \"a\"", &spans);
    std::vector<CodePiece> expected = {{0, 2, K::Keyword}, {2, 3, {}}, {3, 4, K::Type},
                                       {4, 5, {}}, {5, 8, K::String}, {8, 10, {}}};
    EXPECT_EQ(pieces, expected);
}

TEST(CodeSpans, BadSpanStopsTheWalk) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<CodeSpan> spans;
        std::vector<CodePiece> pieces;
    } cases[] = {
        {"past the end", "abc", {{0, 1, K::Keyword}, {1, 9, K::String}},
         {{0, 1, K::Keyword}, {1, 3, {}}}},
        {"reversed", "abcd", {{2, 1, K::Keyword}}, {{0, 4, {}}}},
        {"overlapping", "abcd", {{0, 2, K::Keyword}, {1, 3, K::Type}},
         {{0, 2, K::Keyword}, {2, 4, {}}}},
        {"inside a character", "\xC3\xA9x", {{1, 3, K::Keyword}}, {{0, 3, {}}}},
        {"kind above 7", "ab", {{0, 1, static_cast<K>(42)}}, {{0, 1, K::Punctuation}, {1, 2, {}}}},
        {"empty line", "", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(code_line_pieces(c.line, &c.spans), c.pieces) << c.name;
    EXPECT_EQ(code_line_pieces("ab", nullptr), (std::vector<CodePiece>{{0, 2, {}}}));
}

TEST(CodeSpans, LineNumbersArePadded) {
    EXPECT_EQ(line_numbers_text(""), "1");
    EXPECT_EQ(line_numbers_text("a\nb"), "1\n2");
    std::string hundred(99, '\n');
    auto numbers = line_numbers_text(hundred);
    EXPECT_TRUE(numbers.starts_with("  1\n  2\n"));
    EXPECT_TRUE(numbers.ends_with("\n 99\n100"));
    EXPECT_EQ(gutter_numbers(7, 9, 3), (std::vector<std::string>{"  7", "  8", "  9"}));
    EXPECT_EQ(gutter_numbers(1000, 1000, 3), std::vector<std::string>{"1000"}) << "a wider number isn't cut";
    EXPECT_TRUE(gutter_numbers(5, 4, 2).empty());
}

}  // namespace
}  // namespace tavrik
