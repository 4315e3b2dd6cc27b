#include "shared/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using namespace tavrik;

TEST(PlainDecimal, WritesShortestDigitsWithoutExponent) {
    struct Row { double value; const char* plain; const char* with_point; };
    const Row rows[] = {
        {3.0, "3", "3.0"},
        {0.5, "0.5", "0.5"},
        {-2.5, "-2.5", "-2.5"},
        {0.0, "0", "0.0"},
        {-0.0, "-0", "-0.0"},
        {1e-7, "0.0000001", "0.0000001"},
        {123456.789, "123456.789", "123456.789"},
        {1e21, "1000000000000000000000", "1000000000000000000000.0"},
        {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
        {std::numeric_limits<double>::infinity(), "inf", "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf", "-inf"},
        {std::nan(""), "NaN", "NaN"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(plain_decimal(r.value), r.plain) << r.plain;
        EXPECT_EQ(plain_decimal_with_point(r.value), r.with_point) << r.plain;
    }
}

TEST(RoundedDecimal, RoundsAndDropsTrailingZeros) {
    struct Row { double value; int places; const char* text; };
    const Row rows[] = {
        {2, 3, "2"},
        {0.5, 3, "0.5"},
        {1.23456, 3, "1.235"},
        {-0.0000004, 3, "0"},
        {-3.25, 3, "-3.25"},
        {100.0000001, 3, "100"},
        {2.9999995, 3, "3"},
        {12.346, 2, "12.35"},
        {100, 2, "100"},
        {-0.001, 2, "0"},
        {0.1f, 6, "0.1"},
        {1e20, 3, "100000000000000000000"},
        {std::numeric_limits<double>::infinity(), 3, "0"},
        {std::nan(""), 2, "0"},
    };
    for (const auto& r : rows) EXPECT_EQ(rounded_decimal(r.value, r.places), r.text) << r.value << " to " << r.places;
}

TEST(PlainDecimal, LargeValuesAreWrittenInFull) {
    std::string text = plain_decimal(1e300);
    EXPECT_EQ(text.size(), 301u);
    EXPECT_EQ(text.substr(0, 2), "10");
    EXPECT_EQ(text.find_first_not_of('0', 1), std::string::npos);
    EXPECT_EQ(std::strtod(plain_decimal(5e-324).c_str(), nullptr), 5e-324);
}

TEST(ShortestDigits, DigitsAndWhereThePointSits) {
    struct Case {
        double value;
        bool negative;
        const char* digits;
        int point;
    };
    const Case cases[] = {{1234.5, false, "12345", 4}, {0.001, false, "1", -2}, {-0.0, true, "0", 1},
                          {1e16, false, "1", 17},      {-2.5e-7, true, "25", -6}};
    for (const Case& c : cases) {
        const ShortestDigits d = shortest_digits(c.value);
        EXPECT_EQ(d.negative, c.negative) << c.value;
        EXPECT_EQ(d.digits(), c.digits) << c.value;
        EXPECT_EQ(d.point, c.point) << c.value;
    }
}
