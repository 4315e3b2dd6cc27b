// Cross-check with Mermaid (npm mermaid 11.11.0's parse(), in a jsdom window, run by node):
// every fixture we draw it reads, every broken one both refuse, and the valid Mermaid we leave
// out stays valid there and refused here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shared/tests/outside_tools.h"
#include "ui/kit/theme/theme.h"
#include "ui/views/diagrams/mermaid/mermaid.h"
#include "ui/views/math/tests/math_test_helpers.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

// Built on use: the checkout's path is known only once the test program runs its tests.
fs::path modules() { return fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules"; }
fs::path fixture_folder() { return fs::path(TAVRIK_TEST_DATA) / "mermaid"; }

struct Fixture {
    fs::path path;
    std::string text;
};

std::vector<Fixture> fixtures(const fs::path& folder) {
    std::vector<Fixture> out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".mmd") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.push_back({e.path(), text.str()});
    }
    std::sort(out.begin(), out.end(), [](const Fixture& a, const Fixture& b) { return a.path < b.path; });
    return out;
}

// Mermaid's answer for each fixture: "ok" or "error <message>".
std::vector<std::string> mermaid_answers(const std::vector<Fixture>& set) {
    std::string command = "node '" + (fs::path(TAVRIK_TEST_DATA) / "mermaid_oracle.mjs").string() + "' '" +
                          modules().string() + "'";
    for (const Fixture& f : set) command += " '" + f.path.string() + "'";
    std::istringstream in(math::command_output(command + " 2>&1"));
    std::vector<std::string> answers;
    for (std::string line; std::getline(in, line);) answers.push_back(line);
    return answers;
}

bool ours(const Fixture& f) {
    return render_mermaid(f.text, DiagramRequest{0, 720.0f, 1.0f, derive_editor_colors(paper_theme())}).ok();
}

class MermaidOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (math::command_output("command -v node").empty()) TAVRIK_MISSING_TOOL("node is missing");
        if (!fs::exists(modules() / "mermaid/package.json") || !fs::exists(modules() / "jsdom/package.json"))
            TAVRIK_MISSING_TOOL("npm mermaid or jsdom is missing (scripts/setup installs them)");
    }
};

TEST_F(MermaidOracle, WhatWeDrawItReads) {
    const std::vector<Fixture> drawn = fixtures(fixture_folder());
    ASSERT_GE(drawn.size(), 5u);
    const std::vector<std::string> answers = mermaid_answers(drawn);
    ASSERT_EQ(answers.size(), drawn.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_TRUE(ours(drawn[i])) << drawn[i].path;
        EXPECT_EQ(answers[i], "ok") << drawn[i].path;
    }
}

TEST_F(MermaidOracle, BrokenDiagramsFailInBoth) {
    const std::vector<Fixture> broken = fixtures(fixture_folder() / "broken");
    ASSERT_GE(broken.size(), 5u);
    const std::vector<std::string> answers = mermaid_answers(broken);
    ASSERT_EQ(answers.size(), broken.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < broken.size(); ++i) {
        EXPECT_FALSE(ours(broken[i])) << broken[i].path;
        EXPECT_TRUE(answers[i].starts_with("error ")) << broken[i].path << ": Mermaid reads it";
    }
}

TEST_F(MermaidOracle, ValidMermaidOutsideTheSubsetIsRefusedHereAndReadThere) {
    const std::vector<Fixture> outside = fixtures(fixture_folder() / "outside_subset");
    ASSERT_FALSE(outside.empty());
    const std::vector<std::string> answers = mermaid_answers(outside);
    ASSERT_EQ(answers.size(), outside.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < outside.size(); ++i) {
        // Each file starts with a comment saying why it is left out.
        EXPECT_TRUE(outside[i].text.starts_with("%% ")) << outside[i].path;
        EXPECT_FALSE(ours(outside[i])) << outside[i].path << ": now drawn, so it belongs with the fixtures we draw";
        EXPECT_EQ(answers[i], "ok") << outside[i].path;
    }
}

}  // namespace
}  // namespace tavrik
