#include "shared/hex.h"
#include "shared/number.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(HexEncode, WritesLowerCaseHighHalfFirst) {
    EXPECT_EQ(hex_encode(Bytes{}), "");
    EXPECT_EQ(hex_encode(Bytes{0, 15, 255}), "000fff");
    EXPECT_EQ(hex_encode(std::string_view("\x12\xab", 2)), "12ab");
}

TEST(HexDecode, Cases) {
    struct Case {
        const char* text;
        std::size_t max;
        std::optional<Bytes> expected;
    };
    const Case cases[] = {
        {"", kHexUnlimited, Bytes{}},
        {"0A0b", kHexUnlimited, Bytes{10, 11}},
        {"ff", 1, Bytes{255}},
        {"ffff", 1, std::nullopt},       // more bytes than allowed
        {"abc", kHexUnlimited, std::nullopt},  // odd length
        {"0g", kHexUnlimited, std::nullopt},   // not a hex digit
        {"zz", kHexUnlimited, std::nullopt},
        {" 0", kHexUnlimited, std::nullopt},
        {"0x00", kHexUnlimited, std::nullopt},
        {"", 0, Bytes{}},
        {"00", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex_decode(c.text, c.max), c.expected) << c.text << " max " << c.max;
    }
}

TEST(HexDecode, RefusesOverLongInputBeforeReadingIt) {
    std::string text(32770 * 2, 'a');
    EXPECT_EQ(hex_decode(text, 32768), std::nullopt);
    EXPECT_EQ(hex_decode(std::string_view(text).substr(0, 65536), 32768)->size(), 32768u);
}

TEST(HexDecode, RoundTripsEveryByte) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(hex_decode(hex_encode(all)), all);
}

TEST(GroupDigits, Cases) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(group_digits(n), text) << n;
}

}  // namespace
}  // namespace tavrik
