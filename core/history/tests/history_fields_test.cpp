#include "core/history/history_fields.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(KeyedLines, KeyBeforeTheFirstTabAndTheRestAsValue) {
    struct Case {
        std::string_view line;
        std::optional<std::pair<std::string_view, std::string_view>> read;
    } cases[] = {
        {"vault\t/home/me/notes", {{"vault", "/home/me/notes"}}},
        {"group\t1\ta.md\tb.md", {{"group", "1\ta.md\tb.md"}}},
        {"zoom\t1.5\r\r", {{"zoom", "1.5"}}},
        {"\tvalue", {{"", "value"}}},
        {"key\t", {{"key", ""}}},
        {"no tab here", std::nullopt},
        {"", std::nullopt},
        {"\r", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<KeyedLine> got = keyed_line(c.line);
        ASSERT_EQ(got.has_value(), c.read.has_value()) << c.line;
        if (!got) continue;
        EXPECT_EQ(got->key, c.read->first) << c.line;
        EXPECT_EQ(got->value, c.read->second) << c.line;
    }
}

}  // namespace
}  // namespace tavrik
