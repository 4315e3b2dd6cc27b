#include "crdt/json_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrik::crdt {
namespace {

TEST(JsonSyntax, AcceptsWhatJsonParseAccepts) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"null", true}, {"true", true}, {"false", true}, {"0", true}, {"-0.5e+3", true}, {"1E9", true},
        {"\"text\"", true}, {" [1, \"a\", {\"b\": [null]}] ", true}, {"{}", true}, {"[]", true},
        {"{\"a\":1,\"a\":2}", true},
        {"\"\\ud800\"", true},  // a lone surrogate escape, as JSON.stringify writes one
        {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\"", true},
        {"", false}, {" ", false}, {"undefined", false}, {"01", false}, {"1.", false}, {".5", false},
        {"-", false}, {"1e", false}, {"+1", false}, {"[1,]", false}, {"{\"a\":1,}", false},
        {"{\"a\" 1}", false}, {"{1:2}", false}, {"[1 2]", false}, {"[", false}, {"]", false},
        {"{\"a\":[}", false}, {"\"open", false}, {"\"\\x\"", false}, {"\"\\u12\"", false},
        {"\"tab\there\"", false}, {"1 2", false}, {"nul", false}, {"[1]]", false}, {"NaN", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(is_json_text(text), valid) << text;
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    EXPECT_TRUE(is_json_text(deep));
    EXPECT_FALSE(is_json_text(deep.substr(1)));
}

}  // namespace
}  // namespace tavrik::crdt
