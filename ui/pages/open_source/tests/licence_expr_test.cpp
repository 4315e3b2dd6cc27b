#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "shared/ascii_upper.h"
#include "ui/pages/open_source/licence_expr.h"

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
        // A slash is a choice, as OR is.
        {"MIT/Apache-2.0", "MIT"},
        {"Apache-2.0/MIT", "MIT"},
        {"GPL-3.0 / LGPL-2.1", "LGPL-2.1"},
        {"(Apache-2.0/BSD-3-Clause) AND ISC", "Apache-2.0 AND ISC"},
        {"MIT/", "MIT/"},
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

// A licence id's family: the part before its first "-" or "." in ASCII upper case.
std::string licence_family(std::string_view id) {
    return ascii_uppercase(id.substr(0, std::min(id.find_first_of("-."), id.size())));
}

TEST(LicenceExpr, FamiliesAreThePartBeforeTheFirstDashOrDot) {
    const struct {
        const char* id;
        const char* family;
    } cases[] = {{"Apache-2.0", "APACHE"}, {"MIT", "MIT"}, {"bsd-3-clause", "BSD"}, {"GPL.2", "GPL"},
                 {"LGPL-2.1-or-later", "LGPL"}, {"-x", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(licence_family(c.id), c.family) << c.id;
}

using Ids = std::vector<std::string_view>;

TEST(LicenceIds, SplitsAndDropsOnlyTheOperatorWords) {
    const struct {
        const char* text;
        Ids ids;
    } cases[] = {
        {"(MIT OR Apache-2.0) AND Unicode-DFS-2016", {"MIT", "Apache-2.0", "Unicode-DFS-2016"}},
        {"MIT/Apache-2.0", {"MIT", "Apache-2.0"}},
        {"(MIT)", {"MIT"}},
        {"mit or apache-2.0", {"mit", "or", "apache-2.0"}},
        {"MIT AND MIT", {"MIT", "MIT"}},
        {"Apache-2.0 WITH LLVM-exception", {"Apache-2.0", "LLVM-exception"}},
        {"  \t ", {}},
        {"GPL-2.0+\u00a0OR\u2003MIT", {"GPL-2.0+", "MIT"}},
    };
    for (const auto& c : cases) EXPECT_EQ(licence_ids(c.text), c.ids) << c.text;
}

TEST(LicenceCopyleft, Prefixes) {
    const struct {
        const char* text;
        bool copyleft;
    } cases[] = {
        {"gpl-3.0", true},       {"GPLv3", true},
        {"LGP", false},          {"MPL", true},
        {"MPL-2.0", true},       {"LGPL-2.1-or-later", true},
        {"Apache-2.0", false},   {"MIT OR EUPL-1.2", true},
        {"CC-BY-SA-4.0", true},  {"CC-BY-SA", true},
        {"CC-BY-4.0", false},    {"cddl-1.0", true},
        {"AGPL-3.0-only", true}, {"EPL", true},
        {"GP", false},           {"MIT AND ISC", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_copyleft(c.text), c.copyleft) << c.text;
}

bool lower_operator_word(std::string_view token) {
    std::string up(token);
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return (up == "AND" || up == "OR" || up == "WITH") && up != token;
}

bool spdx_id(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '+';
    });
}

// Where the two grammars differ by design, the row is not compared: the oracle takes operator
// words in any case, keeps "/" inside a key, joins neighbouring words into one key ("CC0
// license") and refuses characters outside SPDX ids ("GAP~FSF").
bool same_grammar(const std::vector<std::string>& tokens) {
    bool previous_id = false;
    for (const std::string& t : tokens) {
        if (t == "(" || t == ")" || t == "AND" || t == "OR" || t == "WITH") {
            previous_id = false;
            continue;
        }
        if (lower_operator_word(t) || !spdx_id(t) || previous_id) return false;
        previous_id = true;
    }
    return true;
}

template <typename Text>
std::vector<std::string> without_neighbour_repeats(const std::vector<Text>& ids) {
    std::vector<std::string> out;
    for (const auto& id : ids)
        if (out.empty() || out.back() != id) out.emplace_back(id);
    return out;
}

// Acceptance and ids agree with python3-license-expression over real expressions.
TEST(LicenceOracle, AgreesWithLicenseExpression) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/licence_corpus.tsv");
    ASSERT_TRUE(in);
    std::string line;
    int compared = 0, accepted = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        std::stringstream split(line);
        for (std::string col; std::getline(split, col, '\t');) cols.push_back(col);
        cols.resize(3);
        const std::string& expression = cols[0];
        const std::vector<std::string> tokens = licence_expr_tokens(expression);
        if (expression.find('/') != std::string::npos || !same_grammar(tokens)) continue;
        const bool python_ok = cols[1] == "1";
        // The oracle lets "A OR B OR" through (not "A OR"); a dangling operator is refused here.
        if (python_ok && !tokens.empty() && (tokens.back() == "OR" || tokens.back() == "AND")) continue;
        ++compared;
        std::size_t pos = 0;
        const bool parsed = parse_licence_expr(tokens, pos).has_value() && pos == tokens.size();
        EXPECT_EQ(parsed, python_ok) << expression;
        if (!python_ok) continue;
        ++accepted;
        std::vector<std::string> held;
        std::stringstream keys(cols[2]);
        for (std::string key; std::getline(keys, key, '|');) held.push_back(key);
        EXPECT_EQ(without_neighbour_repeats(licence_ids(expression)), without_neighbour_repeats(held)) << expression;
    }
    EXPECT_GT(compared, 150);
    EXPECT_GT(accepted, 120);
    EXPECT_LT(accepted, compared);  // some rows are refused by both
}

}  // namespace
}  // namespace tavrik
