#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plugin/manifest/plugin_manifest.h"
#include "script/compile_script.h"
#include "script/script_lint.h"
#include "shared/private_temp_dir.h"

namespace tavrik::script {
namespace {

namespace fs = std::filesystem;

std::string found(std::string_view path, int line, std::string_view name) {
    return std::string(path) + ":" + std::to_string(line) + ": this arm's block ends in `" + std::string(name) +
           "`, a variable of its own: in a match on text or a number, Rune 0.14 gives nothing for it. Build the "
           "value in a function, or end the block in a call.";
}

// A match on x with one arm, PATTERN => BODY, as the second line of main.
std::string with_arm(std::string_view pattern, std::string_view body) {
    return "pub fn main(x) {\n    match x { " + std::string(pattern) + " => " + std::string(body) + ", _ => 0 }\n}\n";
}

TEST(ScriptLint, ArmsOnLiteralsEndingInTheirOwnVariable) {
    struct Row {
        const char* pattern;
        const char* body;
        const char* name;  // nullptr: no finding
    };
    const Row rows[] = {
        {"\"a\"", "{ let v = 1; v }", "v"},
        {"1", "{ let v = 1; v }", "v"},
        {"-1", "{ let v = 1; v }", "v"},
        {"true", "{ let v = 1; v }", "v"},
        {"0x10", "{ let v = 1; v }", "v"},
        {"2.5", "{ let v = 1; v }", "v"},
        {"\"a\" | \"b\"", "{ let v = 1; v }", "v"},
        {"\"a\" if y > 2", "{ let v = 1; v }", "v"},
        {"\"a\"", "{ let v: i64 = 1; v }", "v"},
        {"\"a\"", "{ let total = [1, 2].iter().map(|x| { x; x }).sum(); total }", "total"},
        {"_", "{ let v = 1; v }", nullptr},
        {"y", "{ let v = 1; v }", nullptr},
        {"'a'", "{ let v = 1; v }", nullptr},
        {"1..=5", "{ let v = 1; v }", nullptr},
        {"1 | 2", "{ let v = 1; v }", nullptr},
        {"\"a\"", "{ let v = 1; v + 1 }", nullptr},
        {"\"a\"", "{ let v = 1; f(v) }", nullptr},
        {"\"a\"", "{ let w = 1; v }", nullptr},
        {"\"a\"", "{ v }", nullptr},
        {"\"a\"", "{ let mut v = 1; v }", nullptr},
        {"\"a\"", "{ let (v, w) = (1, 2); v }", nullptr},
        {"\"a\"", "{ let value = 1; v }", nullptr},
        {"\"a\"", "{ let v = 1; true }", nullptr},
        {"\"a\"", "{ let None = 1; None }", nullptr},
        {"\"a\"", "{ let self = 1; self }", nullptr},
        {"\"a\"", "1", nullptr},
        {"\"a\"", "{ let v = \"}\"; v }", "v"},
        {"\"a\"", "{ let v = '}'; v }", "v"},
        {"\"a\"", "{ let v = 1; /* } ; */ v }", "v"},
        {"\"a\"", "{ let v = 1; v", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pattern) + " => " + row.body);
        std::vector<std::string> got = lint_script("main.rn", with_arm(row.pattern, row.body));
        if (row.name) EXPECT_EQ(got, std::vector<std::string>{found("main.rn", 2, row.name)});
        else EXPECT_TRUE(got.empty()) << got.front();
    }
}

TEST(ScriptLint, CommentsStringsAndLiteralsAreBlankedInPlace) {
    const std::string text = "let a = \"x{\\\"é\"; // c => {\n/* b */ 'q' '\\n' `t`";
    const std::string blanked = blank_script_text(text);
    ASSERT_EQ(blanked.size(), text.size());
    EXPECT_EQ(blanked, "let a = \"      \";          \n        ' ' '  ' ` `");
    EXPECT_TRUE(lint_script("x.rn", "// \"a\" => { let v = 1; v }\nlet s = \"\\\"a\\\" => { let v = 1; v }\";\n")
                    .empty());
    // An arm further down is reported on its own line, after a comment of several lines.
    std::vector<std::string> got =
        lint_script("x.rn", "/* one\ntwo */\nmatch x {\n  \"a\" => {\n  let v = 1;\n  v\n  }\n}\n");
    EXPECT_EQ(got, std::vector<std::string>{found("x.rn", 4, "v")});
}

class LintFolder : public ::testing::Test {
protected:
    void SetUp() override {
        Result<fs::path> dir = private_temp_dir("lint");
        ASSERT_TRUE(dir);
        dir_ = *dir;
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write(const fs::path& relative, std::string_view text) {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    fs::path dir_;
};

const std::string kArm = with_arm("\"a\"", "{ let v = 1; v }");

TEST_F(LintFolder, FilesInPathOrderAndOnlyTheOnesItReads) {
    write("main.rn", kArm);
    write("lib/a.rn", kArm);
    write("Main.rn", kArm);
    write(".git/hooks.rn", kArm);
    write("a/b/c/d/in_reach.rn", kArm);
    write("a/b/c/d/e/too_deep.rn", kArm);
    write("notes.txt", kArm);
    write(".rn", kArm);
    write("latin1.rn", "// caf\xe9\n" + kArm);
    fs::create_directory_symlink(dir_ / "lib", dir_ / "linked");
    LintReport report = lint_plugin_scripts(dir_);
    EXPECT_TRUE(report.ran);
    EXPECT_EQ(report.findings, (std::vector<std::string>{found("Main.rn", 2, "v"), found("a/b/c/d/in_reach.rn", 2, "v"),
                                                         found("lib/a.rn", 2, "v"), found("main.rn", 2, "v")}));
}

TEST_F(LintFolder, AtMostTwoHundredFiles) {
    for (int i = 0; i < 250; ++i) write("s" + std::to_string(i) + ".rn", kArm);
    EXPECT_EQ(lint_plugin_scripts(dir_).findings.size(), MAX_LINT_FILES);
}

TEST_F(LintFolder, FindingsFollowTheCompilersWarnings) {
    PluginManifest manifest;
    manifest.main = "main.rn";
    write("main.rn", "pub fn main() {\n    match 1 { 1 => { let v = 2; v }, _ => 0 }\n}\n");
    CompileScriptResult clean = compile_script(dir_, manifest, {}, nullptr);
    ASSERT_TRUE(clean.script);
    EXPECT_EQ(clean.script->warnings, found("main.rn", 2, "v"));

    write("main.rn", "pub fn main() {\n    let unused = 1;\n    match 1 { 1 => { let v = 2; v }, _ => 0 }\n}\n");
    CompileScriptResult warned = compile_script(dir_, manifest, {}, nullptr);
    ASSERT_TRUE(warned.script);
    EXPECT_TRUE(warned.script->warnings.starts_with("main.rn:2:")) << warned.script->warnings;
    EXPECT_TRUE(warned.script->warnings.ends_with("\n" + found("main.rn", 3, "v"))) << warned.script->warnings;
}

}  // namespace
}  // namespace tavrik::script
