#include "shared/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {
namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::u32string walked;  // next_utf8 over the bytes
    std::string lossy;
};

TEST(Utf8, DecodingTable) {
    const std::string fffd = "\xEF\xBF\xBD";
    const Utf8Case cases[] = {
        {"ascii", "aZ~", true, U"aZ~", "aZ~"},
        {"two bytes", "\xC3\xA9", true, U"\u00E9", "\xC3\xA9"},
        {"three bytes", "\xE2\x82\xAC", true, U"\u20AC", "\xE2\x82\xAC"},
        {"four bytes", "\xF0\x9F\x98\x80", true, U"\U0001F600", "\xF0\x9F\x98\x80"},
        {"largest scalar", "\xF4\x8F\xBF\xBF", true, U"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"NUL", std::string("\0", 1), true, std::u32string(1, U'\0'), std::string("\0", 1)},
        {"overlong NUL", "\xC0\x80", false, U"\uFFFD\uFFFD", fffd + fffd},
        {"overlong slash", "\xE0\x80\xAF", false, U"\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd},
        {"overlong four", "\xF0\x8F\xBF\xBF", false, U"\uFFFD\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd + fffd},
        {"surrogate high", "\xED\xA0\x80", false, U"\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd},
        {"surrogate low", "\xED\xBF\xBF", false, U"\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, U"\uFFFD\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd + fffd},
        {"lead F5", "\xF5\x80\x80\x80", false, U"\uFFFD\uFFFD\uFFFD\uFFFD", fffd + fffd + fffd + fffd},
        {"truncated two", "a\xC3", false, U"a\uFFFD", "a" + fffd},
        {"truncated three", "\xE2\x82" "b", false, U"\uFFFD\uFFFDb", fffd + "b"},
        {"truncated four", "\xF0\x9F\x98", false, U"\uFFFD\uFFFD\uFFFD", fffd},
        {"stray continuation", "\x80x\xBF", false, U"\uFFFDx\uFFFD", fffd + "x" + fffd},
        {"lead FF", "\xFF", false, U"\uFFFD", fffd},
        {"valid after invalid", "\xC3(\xC3\xA9", false, U"\uFFFD(\u00E9", fffd + "(\xC3\xA9"},
    };
    for (const Utf8Case& c : cases) {
        EXPECT_EQ(is_utf8(c.bytes), c.valid) << c.name;
        std::u32string walked;
        for (std::size_t i = 0; i < c.bytes.size();) walked.push_back(next_utf8(c.bytes, i));
        EXPECT_EQ(walked, c.walked) << c.name;
        EXPECT_EQ(lossy_utf8(c.bytes), c.lossy) << c.name;
        EXPECT_TRUE(is_utf8(lossy_utf8(c.bytes))) << c.name;
        char32_t first = 0;
        const std::size_t n = decode_utf8(c.bytes, 0, first);
        if (c.walked[0] == U'\uFFFD') {  // no case holds a real U+FFFD
            EXPECT_EQ(n, 0u) << c.name;
        } else {
            EXPECT_EQ(first, c.walked[0]) << c.name;
        }
    }
}

// The ASCII runs checked a word at a time: a bad byte is found at whatever offset in or after
// the run it sits, and a run that ends the text is valid.
TEST(Utf8, InvalidBytesFoundAfterAsciiRuns) {
    const std::pair<std::string, std::optional<std::size_t>> middles[] = {
        {"", std::nullopt}, {"\xC3\xA9", std::nullopt}, {"\xF0\x9F\x98\x80", std::nullopt},
        {"\xC3", 0}, {"\xC0\x80", 0}, {"\xC3\xA9\xFF", 2}, {"\xED\xA0\x80", 0}, {"\x80", 0},
    };
    for (std::size_t before = 0; before <= 17; ++before) {
        for (std::size_t after : {0, 1, 7, 8, 9, 16}) {
            for (const auto& [middle, bad] : middles) {
                const std::string text = std::string(before, 'a') + middle + std::string(after, 'z');
                const auto found = first_invalid_utf8(text);
                const std::optional<std::size_t> want =
                    bad ? std::optional<std::size_t>(before + *bad) : std::nullopt;
                EXPECT_EQ(found, want) << before << " + " << middle.size() << " + " << after;
                EXPECT_EQ(is_utf8(text), !bad);
            }
        }
    }
}

TEST(Utf8, EncodingAndCounting) {
    const std::u32string scalars = U"a\u00E9\u20AC\U0001F600\U0010FFFF";
    std::string encoded;
    for (char32_t c : scalars) append_utf8(encoded, c);
    EXPECT_EQ(encoded, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_EQ(utf8_char_count(encoded), 5u);
    const std::vector<std::size_t> offsets = {0, 1, 3, 6, 10, 14};
    for (std::size_t k = 0; k < offsets.size(); ++k) EXPECT_EQ(utf8_byte_of_char(encoded, k), offsets[k]);
    // Texts long enough to be counted a word at a time: every character's offset, wherever
    // the words' edges fall in it.
    for (std::size_t lead = 0; lead < 9; ++lead) {
        std::string text(lead, 'x');
        for (int i = 0; i < 7; ++i) text += encoded;
        std::vector<std::size_t> starts;
        for (std::size_t b = 0; b < text.size(); ++b)
            if (!is_utf8_continuation(text[b])) starts.push_back(b);
        starts.push_back(text.size());
        ASSERT_EQ(utf8_char_count(text), starts.size() - 1) << lead;
        for (std::size_t k = 0; k < starts.size(); ++k) ASSERT_EQ(utf8_byte_of_char(text, k), starts[k]) << lead << " " << k;
    }
    EXPECT_EQ(utf8_sequence_length(0xC3), 2u);
    EXPECT_EQ(utf8_sequence_length(0xF0), 4u);
    EXPECT_EQ(utf8_sequence_length(0x80), 1u);
}

}  // namespace
}  // namespace tavrik
