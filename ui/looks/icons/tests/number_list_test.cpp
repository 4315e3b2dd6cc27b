// Number lists of SVG attributes: split, trimmed, read; one bad piece fails the whole list.
#include "ui/looks/icons/number_list.h"

#include <gtest/gtest.h>

#include <optional>

namespace tavrik {
namespace {

TEST(NumberList, ReadsEveryPieceOrFails) {
    using Numbers = std::vector<double>;
    const struct {
        const char* text;
        char separator;
        std::optional<Numbers> numbers;
    } cases[] = {
        {"0;1;0.5", ';', Numbers{0, 1, 0.5}},
        {" 0 ;\t1\n; .25 ", ';', Numbers{0, 1, 0.25}},
        {"-1,+2,3e2,-.5,1E-1", ',', Numbers{-1, 2, 300, -0.5, 0.1}},
        {"7", ';', Numbers{7}},
        {"1 2", ',', std::nullopt},
        {"1;two;3", ';', std::nullopt},
        {"1;;3", ';', std::nullopt},
        {"1;2;", ';', std::nullopt},
        {"", ';', std::nullopt},
        {"   ", ';', std::nullopt},
        {"1.5.2", ';', std::nullopt},
        {"inf;1", ';', std::nullopt},
        {"nan", ';', std::nullopt},
        {"+-1", ';', std::nullopt},
        {"1e999", ';', std::nullopt},
        {"0x10", ';', std::nullopt},
        {"5px", ';', std::nullopt},
    };
    for (const auto& c : cases) {
        const Result<Numbers> got = number_list(c.text, c.separator);
        ASSERT_EQ(got.ok(), c.numbers.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(*got, *c.numbers) << '"' << c.text << '"';
        }
    }
    const Result<Numbers> bad = number_list("1; two ;3", ';');
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "\u201ctwo\u201d is not a number");
}

}  // namespace
}  // namespace tavrik
