#include "plugin/store_file.h"

#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "plugin/tests/record_test_util.h"

using namespace tavrik;
using tavrik::record_test::random_store;
using tavrik::record_test::read_data;

namespace {

Store parsed_store(const std::string& text) {
    auto s = parse_store(text);
    EXPECT_TRUE(s.ok()) << text << (s.ok() ? "" : s.error());
    return s ? *s : Store{};
}

std::string written(const Store& s) {
    auto t = store_text(s);
    EXPECT_TRUE(t.ok()) << (t.ok() ? "" : t.error());
    return t ? *t : "";
}

// NaN is never equal to itself; compare through the written text instead.
Store full_store() {
    Store s;
    s.version = "1.0.0";
    s.secrets = {"token", "api"};
    s.settings["theme"] = Value("dark");
    s.settings["size"] = Value(12);
    s.settings["ratio"] = Value(std::numeric_limits<double>::quiet_NaN());
    s.data["a.b"] = Value(1);
    s.data["b"] = Value(1.0);
    s.data["list"] = Value(ValueList{});
    s.data["mixed"] = Value(ValueList{Value(ValueMap{{"k", Value(1)}}), Value(2), Value("s")});
    s.data["when"] = Value("1979-05-27T07:32:00Z");
    s.data["colors"] = Value(ValueMap{{"bg", Value("#000")}, {"deep", Value(ValueMap{{"x", Value(true)}})}});
    s.data["empty"] = Value(ValueMap{});
    s.data["items"] = Value(ValueList{
        Value(ValueMap{{"name", Value("one")}, {"tags", Value(ValueList{Value("x")})}}),
        Value(ValueMap{{"name", Value("two")}, {"extra", Value(ValueMap{{"k", Value(1)}})}}),
    });
    return s;
}

}  // namespace

TEST(StoreFile, WritesNestedTablesArraysOfTablesAndMixedListsByteForByte) {
    const std::string fixture = read_data("store_full.toml");
    EXPECT_EQ(written(full_store()), fixture);
    Store back = parsed_store(fixture);
    EXPECT_TRUE(std::isnan(*back.settings.at("ratio").as_float()));
    EXPECT_EQ(written(back), fixture);
    back.settings.erase("ratio");
    Store expected = full_store();
    expected.settings.erase("ratio");
    EXPECT_EQ(back, expected);
}

TEST(StoreFile, EmptyTextIsAnEmptyStore) {
    EXPECT_EQ(parsed_store(""), Store{});
    EXPECT_EQ(written(Store{}), "version = \"\"\nsecrets = []\n");
    EXPECT_EQ(parsed_store(written(Store{})), Store{});
}

TEST(StoreFile, ReadsEachTomlValueAsTheFirstKindThatTakesIt) {
    Store s = parsed_store(
        "other = 1\nsecrets = [\"b\", \"a\", \"a\"]\n[data]\ni = 1\nf = 1.0\nl = [1, \"s\", true]\n"
        "t = { x = 1 }\nd = 1979-05-27\nn = -inf\n[[data.rows]]\nk = 1\n");
    EXPECT_EQ(s.secrets, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(s.data.at("i"), Value(1));
    EXPECT_EQ(s.data.at("f"), Value(1.0));
    EXPECT_EQ(s.data.at("l"), Value(ValueList{Value(1), Value("s"), Value(true)}));
    EXPECT_EQ(s.data.at("t"), Value(ValueMap{{"x", Value(1)}}));
    // A date-time typed by hand is kept as its text; it is written back as a string.
    EXPECT_EQ(s.data.at("d"), Value("1979-05-27"));
    EXPECT_EQ(s.data.at("n"), Value(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(s.data.at("rows"), Value(ValueList{Value(ValueMap{{"k", Value(1)}})}));
    std::string text = written(s);
    EXPECT_NE(text.find("secrets = [\"a\", \"b\"]\n"), std::string::npos);
    EXPECT_NE(text.find("f = 1.0\n"), std::string::npos);
    EXPECT_EQ(text.find("other"), std::string::npos);
    EXPECT_EQ(parsed_store(text), s);
}

TEST(StoreFile, InlineEntriesComeBeforeSubTablesSoNoneMovesIntoThem) {
    Store s;
    s.data["a"] = Value(ValueMap{{"x", Value(1)}});
    s.data["b"] = Value(1);
    s.data["c"] = Value(ValueList{Value(ValueMap{{"y", Value(2)}})});
    s.data["d"] = Value("after the array of tables");
    std::string text = written(s);
    EXPECT_EQ(text, "version = \"\"\nsecrets = []\n\n[data]\nb = 1\nd = \"after the array of tables\"\n\n[data.a]\nx = 1\n\n"
                    "[[data.c]]\ny = 2\n");
    EXPECT_EQ(parsed_store(text), s);
}

TEST(StoreFile, AKeyWithAFullStopStaysOneKey) {
    Store s;
    s.data["a.b"] = Value(1);
    s.data["obj"] = Value(ValueMap{{"c.d", Value(ValueMap{{"", Value(ValueList{Value(ValueMap{}), Value(1)})}})}});
    std::string text = written(s);
    EXPECT_NE(text.find("\"a.b\" = 1\n"), std::string::npos);
    EXPECT_NE(text.find("[data.obj.\"c.d\"]\n\"\" = [{}, 1]\n"), std::string::npos) << text;
    Store back = parsed_store(text);
    EXPECT_EQ(back, s);
    EXPECT_EQ(back.data.count("a"), 0u);
}

TEST(StoreFile, RefusalsGiveTheMessageWithoutAPosition) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"version = 1\n", "invalid type: integer `1`, expected a string"},
        {"secrets = \"a\"\n", "invalid type: string \"a\", expected a sequence"},
        {"secrets = [1]\n", "invalid type: integer `1`, expected a string"},
        {"settings = 1\n", "invalid type: integer `1`, expected a map"},
        {"[data]\nbig = 9223372036854775808\n", "data did not match any variant of untagged enum Value"},
        {"[data]\nbig = 18446744073709551616\n", "invalid type: integer `18446744073709551616` as i128, expected any value"},
        {"[data]\nbig = 340282366920938463463374607431768211455\n",
         "invalid type: integer `340282366920938463463374607431768211455` as u128, expected any value"},
        {"[data]\nbig = [340282366920938463463374607431768211456]\n", "integer number overflowed"},
        {"[data]\nhuge = 1e400\n", "floating-point number overflowed"},
    };
    for (const auto& c : cases) {
        auto s = parse_store(c.text);
        ASSERT_FALSE(s.ok()) << c.text;
        EXPECT_EQ(s.error(), c.message) << c.text;
    }
    auto syntax = parse_store("version = \n");
    ASSERT_FALSE(syntax.ok());
    EXPECT_EQ(syntax.error().find("line"), std::string::npos) << syntax.error();
}

TEST(StoreFile, WhatCannotBeWrittenIsAnError) {
    Store bad_text;
    bad_text.data["k"] = Value(ValueList{Value("\xfe")});
    EXPECT_FALSE(store_text(bad_text).ok());

    Store bad_key;
    bad_key.settings["\xc3"] = Value(ValueMap{});
    EXPECT_FALSE(store_text(bad_key).ok());

    Value deep(ValueMap{});
    for (std::size_t i = 1; i < kMaxValueDepth; ++i) deep = Value(ValueMap{{"k", deep}});
    Store fits;
    fits.data["d"] = deep;
    EXPECT_EQ(parsed_store(written(fits)), fits);
    Store too_deep;
    too_deep.data["d"] = Value(ValueMap{{"k", deep}});
    EXPECT_FALSE(store_text(too_deep).ok());
}

TEST(StoreFile, RandomStoresReadBackEqualAndWriteIdentically) {
    std::mt19937 rng(3811);
    for (int round = 0; round < 400; ++round) {
        Store s = random_store(rng);
        std::string text = written(s);
        ASSERT_EQ(parsed_store(text), s) << text;
        EXPECT_EQ(written(parsed_store(text)), text);
    }
}
