// Run errors that show a value show only its start: one line of bounded length, cut with "…",
// whatever the value holds (a long text, thousands of items, itself).

#include <gtest/gtest.h>

#include <string>

#include "script/run_script.h"
#include "script/vm.h"
#include "shared/utf8.h"

namespace tavrik::script {
namespace {

RunOutcome run(const std::string& body) {
    RunOptions o;
    o.budget = 10'000'000;
    return run_script_text("pub fn main() { " + body + " }", "m.rn", "/nonexistent-script-folder", o);
}

std::string numbers_shown() {
    std::string all = "[";
    for (int i = 0; i < 1000; ++i) all += (i ? ", " : "") + std::to_string(i);
    return all.substr(0, kPreviewBytes) + "\u2026";
}

TEST(RunErrorMessages, UnwrapShowsTheStartOfTheError) {
    struct Case {
        const char* name;
        std::string body;
        std::string error;  // the text after the place; empty: only its bounds are checked
    } cases[] = {
        {"a short error whole", "Err(\"bad\").unwrap()", "called unwrap on Err(\"bad\")"},
        {"a thousand items", "let v = []; for i in 0..1000 { v.push(i); } Err(v).unwrap()",
         "called unwrap on Err(" + numbers_shown() + ")"},
        {"a long text", "Err(\"x\".repeat(100000)).unwrap()",
         "called unwrap on Err(\"" + std::string(kPreviewBytes - 1, 'x') + "\u2026)"},
        {"cut between characters", "Err(\"\u00e9\".repeat(100)).unwrap()", ""},
        {"a long key", "let o = #{}; o[\"k\".repeat(5000)] = 1; Err(o).unwrap()", ""},
        {"nested deeper than it can show", "let v = []; for i in 0..10000 { v = [v]; } Err(v).unwrap()", ""},
        {"holding itself", "let v = []; v.push(v); Err(v).unwrap()", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOutcome r = run(c.body);
        ASSERT_EQ(r.status, RunOutcome::Status::Error) << r.text.substr(0, 300);
        EXPECT_EQ(r.error_kind, ErrorKind::Panic) << r.text.substr(0, 300);
        const std::string prefix = "m.rn:1:";
        ASSERT_EQ(r.text.rfind(prefix, 0), 0u) << r.text.substr(0, 300);
        const std::string text = r.text.substr(r.text.find(": ") + 2);
        if (!c.error.empty()) {
            EXPECT_EQ(text, c.error);
        }
        EXPECT_EQ(text.rfind("called unwrap on Err(", 0), 0u) << text.substr(0, 300);
        EXPECT_LE(text.size(), std::string("called unwrap on Err(…)").size() + kPreviewBytes) << text.substr(0, 300);
        EXPECT_TRUE(is_utf8(text));
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace tavrik::script
