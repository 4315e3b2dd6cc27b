#include "core/json/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik {
namespace {

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(ReadJson, AcceptsOneValueAndRefusesTheRest) {
    struct Case {
        std::string text;
        bool ok;
        const char* name;
    };
    const Case cases[] = {
        {"{}", true, "empty object"},
        {" \t\r\n{} \t\r\n", true, "JSON white space around"},
        {"{}\f", false, "form feed after the value"},
        {"{} {}", false, "two values"},
        {"", false, "nothing"},
        {"{", false, "unclosed object"},
        {"[1,]", false, "trailing comma"},
        {"01", false, "leading zero"},
        {"NaN", false, "not a number"},
        {"1e400", false, "a float beyond the double range"},
        {"{\"a\":1}//", false, "comment"},
        {"\"\xff\"", false, "invalid UTF-8"},
        {"\"\\ud800\"", false, "lone surrogate"},
        {"\"\\ud83d\\ude00\"", true, "surrogate pair"},
        {nested(kMaxJsonDepth), true, "nesting at the limit"},
        {nested(kMaxJsonDepth + 1), false, "nesting past the limit"},
        {"[" + nested(kMaxJsonDepth - 1) + ",{\"a\":{}}]", true, "siblings at the limit"},
    };
    for (const Case& c : cases) {
        Result<JsonValue> r = read_json(c.text);
        EXPECT_EQ(r.ok(), c.ok) << c.name;
        if (!r.ok()) {
            EXPECT_FALSE(r.error().empty()) << c.name;
        }
    }
}

TEST(ReadJson, SaysWhereAndWhy) {
    Result<JsonValue> r = read_json("{");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().find("[json.exception"), std::string::npos) << r.error();
    EXPECT_NE(r.error().find("line 1, column 2"), std::string::npos) << r.error();
    Result<JsonValue> deep = read_json(nested(kMaxJsonDepth + 1));
    ASSERT_FALSE(deep.ok());
    EXPECT_EQ(deep.error(), "arrays and objects nest deeper than 128 levels");
}

TEST(ReadJson, LastRepeatedKeyWins) {
    Result<JsonValue> r = read_json(R"({"a":{"x":1},"b":2,"a":[3],"b":{"c":4}})");
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(*r, JsonValue::parse(R"({"a":[3],"b":{"c":4}})"));
    Result<JsonValue> scalar_after_object = read_json(R"({"a":{"x":{"y":1}},"a":5})");
    ASSERT_TRUE(scalar_after_object.ok());
    EXPECT_EQ((*scalar_after_object)["a"], 5);
}

TEST(ReadJson, KeepsEachNumbersForm) {
    Result<JsonValue> r = read_json(
        "[0,18446744073709551615,-1,-9223372036854775808,1.0,1e2,-0.0,18446744073709551616,-"
        "9223372036854775809]");
    ASSERT_TRUE(r.ok());
    const JsonValue& v = *r;
    EXPECT_TRUE(v[0].is_number_unsigned());
    EXPECT_EQ(v[1].get<std::uint64_t>(), 18446744073709551615ull);
    EXPECT_TRUE(v[1].is_number_unsigned());
    EXPECT_TRUE(v[2].is_number_integer() && !v[2].is_number_unsigned());
    EXPECT_EQ(v[3].get<std::int64_t>(), INT64_MIN);
    for (int i : {4, 5, 6, 7, 8}) EXPECT_TRUE(v[i].is_number_float()) << i;
    EXPECT_TRUE(std::signbit(v[6].get<double>()));
    EXPECT_EQ(v[7].get<double>(), 18446744073709551616.0);
}

TEST(ReadJson, KeepsObjectKeysInByteOrder) {
    Result<JsonValue> r = read_json(R"({"b":1,"é":2,"B":3,"a":4,"~":5})");
    ASSERT_TRUE(r.ok());
    std::string keys;
    for (const auto& [k, v] : r->items()) keys += k + " ";
    EXPECT_EQ(keys, "B a b ~ é ");
}

}  // namespace
}  // namespace tavrik
