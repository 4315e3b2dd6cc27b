#include "shared/color.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

struct ParseCase {
    const char* text;
    std::optional<Color> expected;
};

TEST(ParseColor, ReadsEachDigitCount) {
    const ParseCase cases[] = {
        {"fff", Color{255, 255, 255, 255}},
        {"0008", Color{0, 0, 0, 136}},
        {"8a0", Color{136, 170, 0, 255}},
        {"ffaa00", Color{255, 170, 0, 255}},
        {"FFAA00", Color{255, 170, 0, 255}},
        {"FfAa00", Color{255, 170, 0, 255}},
        {"ffaa0080", Color{255, 170, 0, 128}},
        {"01234567", Color{0x01, 0x23, 0x45, 0x67}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_color(c.text), c.expected) << c.text;
    }
}

TEST(ParseColor, RefusesBadText) {
    const char* bad[] = {"",      "#fff",      "0xfff",     "ff",        "fffff",
                         "fffffff", "fffffffff", "ffg",       "gg0000",    " fff",
                         "fff ",    "ff-f",      "ffaa00800", "\xc3\xa9""ff"};
    for (const char* text : bad) {
        EXPECT_EQ(parse_color(text), std::nullopt) << text;
    }
}

TEST(FormatColor, WritesAlphaOnlyWhenNotOpaque) {
    EXPECT_EQ(format_color({255, 170, 0, 255}), "#ffaa00");
    EXPECT_EQ(format_color({255, 170, 0, 128}), "#ffaa0080");
    EXPECT_EQ(format_color({0, 1, 2, 0}), "#00010200");
    EXPECT_EQ(format_color({}), "#000000");
}

TEST(FormatColor, RoundTripsThroughParse) {
    for (int a : {0, 1, 128, 254, 255}) {
        for (int v : {0, 15, 16, 200, 255}) {
            Color c{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                    static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(a)};
            std::string text = format_color(c);
            EXPECT_EQ(parse_color(std::string_view(text).substr(1)), c) << text;
        }
    }
}

}  // namespace
}  // namespace tavrik
