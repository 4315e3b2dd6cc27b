// Cross-check with KaTeX (npm katex, run by node): every formula of the subset that the engine
// reads, KaTeX reads too, and the malformed ones both refuse.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"
#include "ui/views/math/formula.h"
#include "ui/views/math/tests/formula_fixtures.h"
#include "ui/views/math/tests/math_test_helpers.h"

namespace tavrik::math {
namespace {

namespace fs = std::filesystem;

std::string json_string(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// KaTeX's answer for each formula: "ok" or "error ...".
std::vector<std::string> katex_answers(const std::vector<std::string_view>& formulas) {
    const fs::path dir = private_temp_dir("katex").value();
    const fs::path list = dir / "formulas.json";
    {
        std::ofstream out(list);
        out << "[";
        for (std::size_t i = 0; i < formulas.size(); ++i) out << (i ? "," : "") << json_string(formulas[i]);
        out << "]";
    }
    // The checkout's pinned packages (scripts/setup), then the machine's global ones.
    const std::string modules = std::string(TAVRIK_SOURCE_DIR) + "/third_party/npm/node_modules";
    const std::string command = "NODE_PATH='" + modules + "':\"$(npm root -g 2>/dev/null)\" node '" +
                                std::string(TAVRIK_SOURCE_DIR) + "/ui/views/math/tests/data/katex_check.js' '" +
                                list.string() + "' 2>&1";
    std::istringstream in(command_output(command));
    std::vector<std::string> answers;
    for (std::string line; std::getline(in, line);) answers.push_back(line);
    fs::remove_all(dir);
    return answers;
}

TEST(KatexOracle, AgreesOnTheSubsetAndOnMalformedFormulas) {
    if (command_output("command -v node").empty()) TAVRIK_MISSING_TOOL("node is missing");
    const std::string modules = std::string(TAVRIK_SOURCE_DIR) + "/third_party/npm/node_modules";
    if (command_output("NODE_PATH='" + modules + "':\"$(npm root -g 2>/dev/null)\" node -e \"require('katex')\" 2>&1 && echo found")
            .find("found") == std::string::npos)
        TAVRIK_MISSING_TOOL("npm katex is missing (scripts/setup installs it)");

    std::vector<std::string_view> formulas(std::begin(fixtures::kAccepted), std::end(fixtures::kAccepted));
    const std::size_t accepted = formulas.size();
    formulas.insert(formulas.end(), std::begin(fixtures::kMalformed), std::end(fixtures::kMalformed));
    const std::vector<std::string> answers = katex_answers(formulas);
    ASSERT_EQ(answers.size(), formulas.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        const bool ours = static_cast<bool>(layout_formula(formulas[i], true, FormulaColor{}));
        const bool theirs = answers[i] == "ok";
        if (i < accepted) {
            EXPECT_TRUE(ours) << formulas[i];
            EXPECT_TRUE(theirs) << formulas[i] << ": " << answers[i];
        } else {
            EXPECT_FALSE(ours) << formulas[i];
            EXPECT_FALSE(theirs) << formulas[i] << ": KaTeX accepts it";
        }
    }
}

}  // namespace
}  // namespace tavrik::math
