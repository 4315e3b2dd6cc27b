#include <gtest/gtest.h>

#include "ui/open_source/licence_expr.h"

namespace tavrik {
namespace {

TEST(LicenceExpr, ShownWithThePlainestChoice) {
    const struct {
        const char* written;
        const char* shown;
    } cases[] = {
        {"MIT OR Apache-2.0", "MIT"},
        {"Apache-2.0 OR MIT", "MIT"},
        {"(MIT OR Apache-2.0) AND Unicode-3.0", "MIT AND Unicode-3.0"},
        {"Apache-2.0 WITH LLVM-exception OR MIT", "MIT"},
        {"Apache-2.0 WITH LLVM-exception", "Apache-2.0 WITH LLVM-exception"},
        {"GPL-2.0 OR MPL-2.0", "MPL-2.0"},
        {"LGPL-2.1 OR GPL-3.0", "LGPL-2.1"},
        {"AGPL-3.0 OR GPL-3.0", "GPL-3.0"},
        {"Foo-1 OR Bar-2", "Foo-1"},
        {"mit or apache-2.0", "mit"},
        {"MIT AND (Apache-2.0 OR BSD-3-Clause)", "MIT AND Apache-2.0"},
        {"MIT\u00a0AND\u2003ISC", "MIT AND ISC"},
        {"((MIT))", "MIT"},
        {"MIT OR", "MIT OR"},
        {"MIT )", "MIT )"},
        {"(MIT", "(MIT"},
        {"  MIT WITH  ", "MIT WITH"},
        {"", "Unknown"},
        {" \t ", "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(licence_display(c.written), c.shown) << c.written;
}

TEST(LicenceExpr, ParseReadsPrecedenceAndStopsAtLeftovers) {
    const std::vector<std::string> tokens = licence_expr_tokens("A OR B AND C WITH X ) D");
    std::size_t pos = 0;
    const auto expr = parse_licence_expr(tokens, pos);
    ASSERT_TRUE(expr);
    EXPECT_EQ(pos, 7u) << "stops before the leftover )";
    ASSERT_EQ(expr->kind, LicenceExpr::Kind::Or);
    ASSERT_EQ(expr->parts.size(), 2u);
    EXPECT_EQ(expr->parts[1].kind, LicenceExpr::Kind::And);
    EXPECT_EQ(expr->parts[1].parts[1], (LicenceExpr{LicenceExpr::Kind::With, "C", "X", {}}));
    // The unsimplified text brackets an OR inside an AND.
    LicenceExpr and_of_or{LicenceExpr::Kind::And, "", "", {LicenceExpr{.id = "MIT"}, *expr}};
    EXPECT_EQ(licence_text(and_of_or), "MIT AND (A OR B AND C WITH X)");
}

TEST(LicenceExpr, Ranks) {
    const struct {
        const char* id;
        int rank;
    } cases[] = {
        {"MIT", 0},        {"mit", 0},       {"Apache-2.0", 1},   {"BSD-2-Clause", 2}, {"BSD-3-Clause", 3},
        {"ISC", 4},        {"zlib", 5},      {"0BSD", 6},         {"Unlicense", 7},    {"BSL-1.0", 8},
        {"CC0-1.0", 9},    {"Unicode-3.0", 10}, {"Unicode-DFS-2016", 11}, {"unicode-dfs-2016", 50},
        {"AGPL-3.0", 90},  {"gpl-2.0", 80},  {"LGPL-2.1", 70},    {"MPL-2.0", 60},     {"EPL-2.0", 60},
        {"CDDL-1.0", 60},  {"OFL-1.1", 50},  {"", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(licence_id_rank(c.id), c.rank) << c.id;
    std::size_t pos = 0;
    const auto tokens = licence_expr_tokens("MIT AND (GPL-2.0 OR ISC)");
    EXPECT_EQ(licence_rank(*parse_licence_expr(tokens, pos)), 4);
}

TEST(LicenceExpr, NoticeTextsFollowTheirNumbers) {
    const LicenceNoticeEntry entries[] = {{"Nord", 0}, {"Math font", 8}, {"Everforest", 7}};
    const auto texts = theme_licence_texts(entries);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].first, "Nord");
    EXPECT_NE(texts[0].second.find("MIT"), std::string::npos);
    EXPECT_NE(texts[1].second.find("GUST Font License"), std::string::npos);
    EXPECT_EQ(texts[2].first, "Everforest");
    for (std::size_t i = 0; i < licence_notice_count; ++i) EXPECT_FALSE(licence_notice(i).empty()) << i;
}

TEST(LicenceExpr, FamiliesAreThePartBeforeTheFirstDashOrDot) {
    const struct {
        const char* id;
        const char* family;
    } cases[] = {{"Apache-2.0", "APACHE"}, {"MIT", "MIT"}, {"bsd-3-clause", "BSD"}, {"GPL.2", "GPL"},
                 {"LGPL-2.1-or-later", "LGPL"}, {"-x", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(licence_family(c.id), c.family) << c.id;
}

}  // namespace
}  // namespace tavrik
