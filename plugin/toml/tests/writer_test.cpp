#include "plugin/toml/writer.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "plugin/toml/number_literal.h"
#include "plugin/toml/parser.h"
#include "plugin/toml/record_reader.h"

using namespace tavrik;
using namespace tavrik::toml;

namespace {

// The value under key `v` of a one-line document, read back by our reader.
Value read_back(const std::string& value_text) {
    std::string doc = "v = " + value_text + "\n";
    auto parsed = parse_toml(doc);
    EXPECT_TRUE(parsed.ok()) << doc << (parsed.ok() ? "" : parsed.error().message);
    if (!parsed) return Value();
    auto v = deserialize_store_value(parsed->entries.at("v"));
    EXPECT_TRUE(v.ok()) << doc;
    return v ? v.value() : Value();
}

}  // namespace

TEST(TomlWriter, KeysAreBareOnlyWhenTomlAllows) {
    struct Case {
        std::string key;
        std::string written;
    } cases[] = {
        {"abc", "abc"},
        {"A-b_9", "A-b_9"},
        {"", "\"\""},
        {"a.b", "\"a.b\""},
        {"a b", "\"a b\""},
        {"é", "\"é\""},
        {"a\"b", "\"a\\\"b\""},
        {"1.2", "\"1.2\""},
    };
    for (const auto& c : cases) {
        auto k = key_text(c.key);
        ASSERT_TRUE(k.ok()) << c.key;
        EXPECT_EQ(*k, c.written) << c.key;
    }
}

TEST(TomlWriter, StringsEscapeQuotesBackslashesAndEveryControlCharacter) {
    struct Case {
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001F\\u007F\""},
        {"é😀", "\"é😀\""},
        {"\\e \\x41", "\"\\\\e \\\\x41\""},
    };
    for (const auto& c : cases) {
        auto s = string_text(c.text);
        ASSERT_TRUE(s.ok());
        EXPECT_EQ(*s, c.written);
        EXPECT_EQ(read_back(*s), Value(c.text));
    }
    EXPECT_FALSE(string_text("bad \xff byte").ok());
    EXPECT_FALSE(key_text("\xc3").ok());
}

TEST(TomlWriter, FloatsReadBackAsTheSameFloat) {
    struct Case {
        double value;
        std::string written;
    } cases[] = {
        {1.0, "1.0"},
        {-0.0, "-0.0"},
        {0.5, "0.5"},
        {1e300, "1e+300"},
        {123456789.0, "123456789.0"},
        {1e-7, "1e-07"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(float_text(c.value), c.written);

    std::mt19937_64 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (std::isnan(d)) continue;
        Value back = read_back(float_text(d));
        ASSERT_NE(back.as_float(), nullptr) << float_text(d);
        EXPECT_EQ(std::signbit(*back.as_float()), std::signbit(d));
        EXPECT_EQ(*back.as_float(), d) << float_text(d);
    }
    Value nan = read_back(float_text(std::nan("")));
    ASSERT_NE(nan.as_float(), nullptr);
    EXPECT_TRUE(std::isnan(*nan.as_float()));
}

TEST(TomlWriter, CountsStayWithinSignedSixtyFourBits) {
    EXPECT_EQ(*count_text(0), "0");
    EXPECT_EQ(*count_text(9223372036854775807ull), "9223372036854775807");
    EXPECT_FALSE(count_text(9223372036854775808ull).ok());
    EXPECT_EQ(integer_text(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(read_back(integer_text(std::numeric_limits<std::int64_t>::min())),
              Value(std::numeric_limits<std::int64_t>::min()));
}

TEST(TomlWriter, InlineValuesStayOnOneLine) {
    Value v(ValueList{Value(1), Value("a\nb"), Value(ValueMap{{"k.k", Value(ValueList{})}, {"x", Value(ValueMap{})}}),
                      Value(true), Value(2.5)});
    auto s = inline_value_text(v);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(*s, "[1, \"a\\nb\", { \"k.k\" = [], x = {} }, true, 2.5]");
    EXPECT_EQ(read_back(*s), v);
}

TEST(TomlWriter, ValuesNestedBeyondTheReadersLimitAreRefused) {
    Value deep(1);
    for (std::size_t i = 1; i < kMaxValueDepth; ++i) deep = Value(ValueList{deep});
    auto fits = inline_value_text(deep);
    ASSERT_TRUE(fits.ok());
    EXPECT_EQ(read_back(*fits), deep);
    auto too_deep = inline_value_text(Value(ValueList{deep}));
    ASSERT_FALSE(too_deep.ok());
    EXPECT_EQ(too_deep.error(), "a value nests more than 64 deep");
}

TEST(TomlWriter, HeadersQuoteKeysThatAreNotBare) {
    std::vector<std::string> path{"plugins", "a.b", "heard"};
    EXPECT_EQ(*header_text(path, false), "[plugins.\"a.b\".heard]");
    std::vector<std::string> list{"data", "", "x y"};
    EXPECT_EQ(*header_text(list, true), "[[data.\"\".\"x y\"]]");
}

TEST(TomlWriter, DocumentSeparatesTablesByOneEmptyLine) {
    DocumentWriter w;
    w.raw("# comment\n\n");
    std::vector<std::string> a{"a"}, b{"a", "b"}, c{"c"};
    w.table(a);
    w.entry("x", std::string("1"));
    w.table(b);
    w.array_table(c);
    w.entry("y", string_text("z"));
    auto text = std::move(w).finish();
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, "# comment\n\n[a]\nx = 1\n\n[a.b]\n\n[[c]]\ny = \"z\"\n");
}

TEST(TomlWriter, TheFirstFailureSticks) {
    DocumentWriter w;
    w.entry("a", std::string("1"));
    w.entry("b", string_text("\xff"));
    w.entry("c", std::string("2"));
    std::vector<std::string> t{"t"};
    w.table(t);
    auto text = std::move(w).finish();
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.error(), "a text isn't UTF-8, so TOML can't hold it");
}
