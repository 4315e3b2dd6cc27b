#include "core/markdown/columns.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(ReadColonFence, Forms) {
    using K = ColonFence::Kind;
    struct Case {
        const char* line;
        std::optional<ColonFence> fence;
    };
    const Case cases[] = {
        {":::columns", ColonFence{K::Columns, std::nullopt, 0}},
        {"::: column 40%", ColonFence{K::Column, 40, 0}},
        {"::: {.column width=33.5%}", ColonFence{K::Column, 34, 0}},
        {"::: {.column width='50%'}", ColonFence{K::Column, 50, 0}},
        {"::: {.column width=50% width=x%}", ColonFence{K::Column, std::nullopt, 0}},
        {":::column 0%", ColonFence{K::Column, std::nullopt, 0}},
        {":::column 250%", ColonFence{K::Column, 100, 0}},
        {":::column 0.2%", ColonFence{K::Column, 1, 0}},
        {":::Right", ColonFence{K::Align, std::nullopt, 3}},
        {"::: centre", ColonFence{K::Align, std::nullopt, 2}},
        {"::: {.left}", ColonFence{K::Align, std::nullopt, 1}},
        {"::: {.columns} ", ColonFence{K::Columns, std::nullopt, 0}},
        {"::: { .column }", ColonFence{K::Column, std::nullopt, 0}},
        {":::note", ColonFence{K::Other, std::nullopt, 0}},
        {"::::", ColonFence{K::Close, std::nullopt, 0}},
        {"::: :::", ColonFence{K::Close, std::nullopt, 0}},
        {"::", std::nullopt},
        {" :::", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_colon_fence(c.line), c.fence) << c.line;
    EXPECT_EQ(alignment_from_word("CENTER"), 2);
    EXPECT_FALSE(alignment_from_word(""));
}

TEST(ColumnShares, Widths) {
    auto shares = [](std::vector<std::optional<std::uint8_t>> widths) {
        ColumnBlock b;
        for (auto w : widths) b.columns.push_back({0, 0, w});
        return column_shares(b);
    };
    auto near = [](std::vector<float> got, std::vector<float> want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6);
    };
    near(shares({30, std::nullopt}), {0.3f, 0.7f});
    near(shares({60, 60}), {0.5f, 0.5f});
    near(shares({80, 40, std::nullopt}), {80.f / 180, 40.f / 180, 60.f / 180});
    near(shares({std::nullopt, std::nullopt, std::nullopt}), {1.f / 3, 1.f / 3, 1.f / 3});
    near(shares({100}), {1.f});
    EXPECT_TRUE(column_shares(ColumnBlock{}).empty());
}

}  // namespace
}  // namespace tavrik
