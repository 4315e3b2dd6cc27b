#include "ui/kit/widgets/color_math.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(ColorMath, HsvOfKnownColours) {
    struct Case {
        Color c;
        Hsv hsv;
    } cases[] = {
        {{255, 0, 0, 255}, {0.0f, 1.0f, 1.0f}},
        {{0, 255, 0, 255}, {1.0f / 3.0f, 1.0f, 1.0f}},
        {{0, 0, 255, 255}, {2.0f / 3.0f, 1.0f, 1.0f}},
        {{255, 0, 255, 255}, {5.0f / 6.0f, 1.0f, 1.0f}},  // red largest, negative sector wraps
        {{0, 0, 0, 255}, {0.0f, 0.0f, 0.0f}},
        {{128, 128, 128, 0}, {0.0f, 0.0f, 128.0f / 255.0f}},
    };
    for (const auto& c : cases) {
        Hsv got = hsv_from_color(c.c);
        EXPECT_NEAR(got.h, c.hsv.h, 1e-6);
        EXPECT_NEAR(got.s, c.hsv.s, 1e-6);
        EXPECT_NEAR(got.v, c.hsv.v, 1e-6);
    }
}

TEST(ColorMath, RoundTripsEveryChannelStep) {
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 13) {
                Color c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                        static_cast<std::uint8_t>(b), 255};
                EXPECT_EQ(color_from_hsv(hsv_from_color(c)), c) << r << "," << g << "," << b;
            }
}

TEST(ColorMath, FromHsvWrapsHueAndIsOpaque) {
    EXPECT_EQ(color_from_hsv({1.0f, 1.0f, 1.0f}), (Color{255, 0, 0, 255}));
    EXPECT_EQ(color_from_hsv({-0.5f, 1.0f, 1.0f}), (Color{0, 255, 255, 255}));
    EXPECT_EQ(color_from_hsv({0.5f, 0.0f, 0.5f}), (Color{128, 128, 128, 255}));  // halves up
}

TEST(ColorMath, HexEntry) {
    EXPECT_EQ(hex_rgb({10, 171, 255, 40}), "#0aabff");
    EXPECT_EQ(parse_hex_color("  #FF0000 "), (Color{255, 0, 0, 255}));
    EXPECT_EQ(parse_hex_color("0xf00"), (Color{255, 0, 0, 255}));
    EXPECT_EQ(parse_hex_color("0X11223344"), (Color{0x11, 0x22, 0x33, 0x44}));
    EXPECT_FALSE(parse_hex_color("##ff0000"));
    EXPECT_FALSE(parse_hex_color("red"));
    EXPECT_FALSE(parse_hex_color("#ff000"));
    EXPECT_EQ(parse_hex_color("#ff08"), (Color{255, 255, 0, 136}));
}

}  // namespace
}  // namespace tavrik
