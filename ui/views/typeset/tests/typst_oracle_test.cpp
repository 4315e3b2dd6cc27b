// Cross-check with the Typst compiler (npm @myriaddreamin/typst-ts-node-compiler 0.7.0, run by
// node): every fixture we set compiles there behind our own preamble; every fixture we refuse
// it refuses too, on the same line of the block; and the valid Typst we leave out stays valid
// there and refused here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"
#include "ui/kit/theme/theme.h"
#include "ui/views/math/tests/math_test_helpers.h"
#include "ui/views/typeset/typeset_world.h"
#include "ui/views/typeset/typst_renderer.h"

namespace tavrik::typeset {
namespace {

namespace fs = std::filesystem;

struct Fixture {
    std::string name, text;
};

std::vector<Fixture> fixtures(const fs::path& folder) {
    std::vector<Fixture> out;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".typ") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out.push_back({e.path().filename().string(), text.str()});
    }
    std::sort(out.begin(), out.end(), [](const Fixture& a, const Fixture& b) { return a.name < b.name; });
    return out;
}

// Built on use: the checkout's path is known only once the test program runs its tests.
fs::path modules() { return fs::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules"; }

// The compiler's answer for each document: "ok" or "error <line> <message>".
std::vector<std::string> typst_answers(const std::vector<std::string>& documents) {
    const fs::path dir = private_temp_dir("typst-oracle").value();
    std::string command = "node '" + (fs::path(TAVRIK_TEST_DATA) / "typst_oracle.mjs").string() + "' '" +
                          modules().string() + "'";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const fs::path file = dir / ("block" + std::to_string(i) + ".typ");
        std::ofstream(file, std::ios::binary) << documents[i];
        command += " '" + file.string() + "'";
    }
    std::istringstream in(math::command_output(command + " 2>&1"));
    std::vector<std::string> answers;
    for (std::string line; std::getline(in, line);) answers.push_back(line);
    fs::remove_all(dir);
    return answers;
}

DiagramRequest note_request() { return DiagramRequest{1, 720.0f, 1.0f, derive_editor_colors(paper_theme())}; }

// The preamble the block gets in the note, exactly as typesetting writes it.
std::string note_preamble() {
    const DiagramRequest r = note_request();
    const std::shared_ptr<const TypesetFonts> fonts = current_typeset_fonts();
    return typst_preamble(page_rules(static_cast<double>(r.width) * 0.75, r.colors.text, r.colors.heading,
                                     fonts->text_family, fonts->mono_family));
}

// "on line N" of our refusal, or 0.
int our_line(const std::string& message) {
    const std::size_t at = message.rfind(", on line ");
    return at == std::string::npos ? 0 : std::stoi(message.substr(at + 10));
}

class TypstOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (math::command_output("command -v node").empty()) TAVRIK_MISSING_TOOL("node is missing");
        if (!fs::exists(modules() / "@myriaddreamin/typst-ts-node-compiler/package.json"))
            TAVRIK_MISSING_TOOL("npm @myriaddreamin/typst-ts-node-compiler is missing (scripts/setup installs it)");
    }
};

TEST_F(TypstOracle, WhatWeSetCompilesBehindOurPreamble) {
    const std::vector<Fixture> set = fixtures(TAVRIK_TEST_DATA);
    ASSERT_GE(set.size(), 4u);
    const std::string preamble = note_preamble();
    std::vector<std::string> documents;
    for (const Fixture& f : set) {
        const Result<std::string> ours = typeset_block(f.text, note_request());
        EXPECT_TRUE(ours.ok()) << f.name << ": " << ours.error();
        documents.push_back(preamble + f.text);
    }
    const std::vector<std::string> answers = typst_answers(documents);
    ASSERT_EQ(answers.size(), set.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < set.size(); ++i) EXPECT_EQ(answers[i], "ok") << set[i].name;
}

TEST_F(TypstOracle, WhatWeRefuseItRefusesOnTheSameLine) {
    const std::vector<Fixture> refused = fixtures(fs::path(TAVRIK_TEST_DATA) / "refused");
    ASSERT_GE(refused.size(), 10u);
    const std::string preamble = note_preamble();
    const int preamble_lines = static_cast<int>(std::count(preamble.begin(), preamble.end(), '\n'));
    std::vector<std::string> documents;
    for (const Fixture& f : refused) documents.push_back(preamble + f.text);
    const std::vector<std::string> answers = typst_answers(documents);
    ASSERT_EQ(answers.size(), refused.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const Result<std::string> ours = typeset_block(refused[i].text, note_request());
        ASSERT_FALSE(ours.ok()) << refused[i].name;
        ASSERT_TRUE(answers[i].starts_with("error ")) << refused[i].name << ": the compiler accepts it";
        const int theirs = std::stoi(answers[i].substr(6)) - preamble_lines;
        EXPECT_EQ(our_line(ours.error()), theirs) << refused[i].name << ": " << ours.error() << " / " << answers[i];
    }
}

TEST_F(TypstOracle, ValidTypstOutsideTheSubsetIsRefusedHereAndCompilesThere) {
    const std::vector<Fixture> outside = fixtures(fs::path(TAVRIK_TEST_DATA) / "outside_subset");
    ASSERT_FALSE(outside.empty());
    const std::string preamble = note_preamble();
    std::vector<std::string> documents;
    for (const Fixture& f : outside) {
        // Each file starts with a comment saying why it is left out.
        EXPECT_TRUE(f.text.starts_with("// ")) << f.name;
        const Result<std::string> ours = typeset_block(f.text, note_request());
        EXPECT_FALSE(ours.ok()) << f.name << ": now set, so it belongs with the fixtures we set";
        documents.push_back(preamble + f.text);
    }
    const std::vector<std::string> answers = typst_answers(documents);
    ASSERT_EQ(answers.size(), outside.size()) << (answers.empty() ? "" : answers[0]);
    for (std::size_t i = 0; i < outside.size(); ++i) EXPECT_EQ(answers[i], "ok") << outside[i].name;
}

}  // namespace
}  // namespace tavrik::typeset
