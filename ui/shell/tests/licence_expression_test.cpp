#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ui/shell/licence_expression.h"
#include "ui/shell/list_matchers.h"

namespace tavrik {
namespace {

using Ids = std::vector<std::string_view>;

TEST(LicenceIds, SplitsAndDropsNeighbourRepeats) {
    const struct {
        const char* expression;
        Ids ids;
    } cases[] = {
        {"MIT/Apache-2.0", {"MIT", "Apache-2.0"}},
        {"(MIT)", {"MIT"}},
        {"mit or apache-2.0", {"mit", "or", "apache-2.0"}},
        {"MIT AND MIT", {"MIT"}},
        {"MIT OR X OR MIT", {"MIT", "X", "MIT"}},
        {"Apache-2.0 WITH LLVM-exception", {"Apache-2.0", "LLVM-exception"}},
        {"  \t ", {}},
        {"GPL-2.0+\u00a0OR\u2003MIT", {"GPL-2.0+", "MIT"}},
    };
    for (const auto& c : cases) EXPECT_EQ(licence_ids(c.expression), c.ids) << c.expression;
}

TEST(LicenceCopyleft, Prefixes) {
    const struct {
        const char* expression;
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
    for (const auto& c : cases) EXPECT_EQ(is_copyleft(c.expression), c.copyleft) << c.expression;
}

TEST(LicenceNormalForm, Cases) {
    const struct {
        const char* expression;
        const char* normal;
    } cases[] = {
        {"MIT/Apache-2.0", "MIT OR Apache-2.0"},
        {"MIT OR Apache-2.0", "MIT OR Apache-2.0"},
        {"  ", "Unknown"},
        {"", "Unknown"},
        {"MIT AND (", "MIT AND ("},
        {"  MIT Apache  ", "MIT Apache"},
        {"(MIT OR (ISC OR Zlib)) OR BSD-2-Clause", "MIT OR ISC OR Zlib OR BSD-2-Clause"},
        {"MIT AND (ISC AND (Zlib))", "MIT AND ISC AND Zlib"},
        {"MIT AND ISC OR Zlib", "MIT AND ISC OR Zlib"},
        {"MIT AND (ISC OR Zlib)", "MIT AND (ISC OR Zlib)"},
        {"(MIT AND ISC) OR Zlib", "MIT AND ISC OR Zlib"},
        {"Apache-2.0 WITH LLVM-exception OR MIT", "Apache-2.0 WITH LLVM-exception OR MIT"},
        {"(Apache-2.0) WITH LLVM-exception", "Apache-2.0 WITH LLVM-exception"},
        {"(MIT OR ISC) WITH X", "(MIT OR ISC) WITH X"},  // does not parse: kept as written
        {"MIT WITH", "MIT WITH"},
        {"OR MIT", "OR MIT"},
        {"((MIT))", "MIT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalize_licence(c.expression), c.normal) << c.expression;
}

TEST(LicenceCounts, MostFirstThenByText) {
    const std::vector<CreditedWork> works = {
        {"palette a", "MIT", {}},
        {"font", "OFL-1.1", {}},
        {"palette b", "MIT", {}},
        {"palette c", "Apache-2.0/MIT", {}},
        {"palette d", "MIT OR Apache-2.0", {}},
        {"palette e", "", {}},
    };
    EXPECT_EQ(credited_licence_counts(works), (std::vector<LicenceCount>{{"MIT", 2},
                                                                         {"Apache-2.0 OR MIT", 1},
                                                                         {"MIT OR Apache-2.0", 1},
                                                                         {"OFL-1.1", 1},
                                                                         {"Unknown", 1}}));
}

TEST(LicenceFiles, PicksLicenceFilesOrAll) {
    const CreditedWork work{
        "font",
        "OFL-1.1 OR MIT",
        {{"README.md", "r"}, {"license.txt", "l"}, {"OFL-1.1.txt", "o"}, {"FONTLOG", "f"}}};
    std::vector<std::string> names;
    for (const auto& [name, text] : licence_texts_for(work, work.licence)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"license.txt", "OFL-1.1.txt"}));
    const CreditedWork none{"x", "ISC", {{"README", "r"}, {"AUTHORS", "a"}}};
    EXPECT_EQ(licence_texts_for(none, "ISC").size(), 2u);
    const std::string_view words[] = {"GPL"};
    EXPECT_TRUE(is_licence_file("Copying.txt", {}));
    EXPECT_TRUE(is_licence_file("NOTICE", {}));
    EXPECT_FALSE(is_licence_file("LICENSES.md", {}));
    EXPECT_FALSE(is_licence_file("lgpl.txt", {}));
    EXPECT_TRUE(is_licence_file("the GPL text", words));
}

bool lower_operator_word(std::string_view token) {
    std::string up(token);
    for (char& c : up)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return (up == "AND" || up == "OR" || up == "WITH") && up != token;
}

bool spdx_id(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '+';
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

// Ids and acceptance agree with python3-license-expression over real expressions.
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
        const std::vector<std::string> tokens = licence_tokens(expression);
        if (expression.find('/') != std::string::npos || !same_grammar(tokens)) continue;
        const bool python_ok = cols[1] == "1";
        // The oracle lets "A OR B OR" through (not "A OR"); a dangling operator is refused here.
        if (python_ok && !tokens.empty() && (tokens.back() == "OR" || tokens.back() == "AND"))
            continue;
        ++compared;
        EXPECT_EQ(parse_licence_expression(tokens).has_value(), python_ok) << expression;
        if (!python_ok) continue;
        ++accepted;
        Ids want;
        std::stringstream keys(cols[2]);
        std::vector<std::string> held;
        for (std::string key; std::getline(keys, key, '|');) held.push_back(key);
        for (const std::string& k : held)
            if (want.empty() || want.back() != k) want.push_back(k);
        EXPECT_EQ(licence_ids(expression), want) << expression;
    }
    EXPECT_GT(compared, 150);
    EXPECT_GT(accepted, 120);
    EXPECT_LT(accepted, compared);  // some rows are refused by both
}

}  // namespace
}  // namespace tavrik
