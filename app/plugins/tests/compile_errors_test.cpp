#include "app/plugins/compile_errors.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// The engine's diagnostics for a script with `count` errors, each with the drawing of its line.
std::string diagnostics(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i + 1);
        text += "main.rn:" + n + ":13: error: unknown name `name" + n + "`\n  |\n" + n + " |     let a = name" + n +
                "();\n  |             ^^^^^\n";
    }
    return text;
}

TEST(CompileErrors, TheWindowListsTheHeadlinesAndSendsTheRestToCheck) {
    struct Row {
        int errors;
        std::string shown;
    };
    const Row rows[] = {
        {1, "main.rn:2:13: error: unknown name `name2`"},
        {3, "main.rn:2:13: error: unknown name `name2`\nmain.rn:3:13: error: unknown name `name3`\n"
            "main.rn:4:13: error: unknown name `name4`"},
        {5, "main.rn:2:13: error: unknown name `name2`\nmain.rn:3:13: error: unknown name `name3`\n"
            "main.rn:4:13: error: unknown name `name4`\n2 more. Run `tavrik plugin check` for the rest."},
    };
    for (const Row& row : rows) {
        const std::vector<std::string> headlines = compile_error_headlines(diagnostics(row.errors));
        EXPECT_EQ(headlines.size(), static_cast<std::size_t>(row.errors));
        EXPECT_EQ(compile_errors_text(headlines), row.shown) << row.errors;
    }
    // A drawn line that quotes ": error: " is no headline; a text without diagnostics has none.
    EXPECT_EQ(compile_error_headlines("main.rn:1:1: error: a\n1 | x(\"a:1:2: error: \")\n  | ^\n").size(), 1u);
    EXPECT_TRUE(compile_error_headlines("it has no script to run (main)").empty());
    EXPECT_EQ(compile_error_headlines("a.rn:1:2: error: no\r\n"), std::vector<std::string>{"a.rn:1:2: error: no"});
}

}  // namespace
}  // namespace tavrik
