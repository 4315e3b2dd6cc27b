// Runs the CommonMark examples and the extension suites through the parser and HTML writer.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/commonmark/event.h"
#include "core/commonmark/html_writer.h"

namespace cm = tavrik::commonmark;

namespace {

struct Example {
    int number = 0;
    std::string markdown;
    std::string html;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// Examples are fenced by 32 backticks and "example"; "→" stands for a tab.
std::vector<Example> read_examples(const std::string& path) {
    std::vector<Example> out;
    std::string text = read_file(path);
    const std::string fence(32, '`');
    std::istringstream in(text);
    std::string line;
    int state = 0;  // 0 outside, 1 markdown, 2 html
    Example ex;
    int number = 0;
    while (std::getline(in, line)) {
        if (state == 0) {
            if (line.rfind(fence + " example", 0) == 0) {
                state = 1;
                ex = Example{++number, "", ""};
            }
        } else if (state == 1) {
            if (line == ".")
                state = 2;
            else
                ex.markdown += line + "\n";
        } else {
            if (line == fence) {
                replace_all(ex.markdown, "→", "\t");
                replace_all(ex.html, "→", "\t");
                out.push_back(ex);
                state = 0;
            } else {
                ex.html += line + "\n";
            }
        }
    }
    return out;
}

// Whitespace between tags and the spelling of empty elements do not count. The extension
// suites come from a writer that leaves double quotes in text unescaped.
std::string normalize(std::string html, bool unescape_quotes) {
    static const re2::RE2 between_tags(R"(>\s*\n\s*<)");
    re2::RE2::GlobalReplace(&html, between_tags, "><");
    replace_all(html, "<br>", "<br />");
    replace_all(html, " />", "/>");
    if (unescape_quotes) replace_all(html, "&quot;", "\"");
    std::size_t a = html.find_first_not_of(" \n");
    std::size_t b = html.find_last_not_of(" \n");
    return a == std::string::npos ? "" : html.substr(a, b - a + 1);
}

// Every event's range lies inside its parent's and inside the text; an End repeats its Start.
// Returns the first fault found, or an empty text.
std::string nesting_fault(const std::string& markdown, const cm::Options& options) {
    std::vector<cm::Event> open;
    for (const cm::Event& e : cm::parse_all(markdown, options)) {
        auto where = [&](const char* what) {
            return std::string(what) + " at [" + std::to_string(e.range.start) + ", " +
                   std::to_string(e.range.end) + ")";
        };
        if (e.range.start > e.range.end || e.range.end > markdown.size())
            return where("range outside the text");
        if (e.kind == cm::EventKind::End) {
            if (open.empty()) return where("end without start");
            if (open.back().tag.kind != e.tag.kind || open.back().range != e.range)
                return where("end unlike its start");
            open.pop_back();
            continue;
        }
        if (!open.empty()) {
            const cm::ByteRange& p = open.back().range;
            if (e.range.start < p.start || e.range.end > p.end)
                return where("event outside its parent") + " [" + std::to_string(p.start) + ", " +
                       std::to_string(p.end) + ")";
        }
        if (e.kind == cm::EventKind::Start) open.push_back(e);
    }
    return open.empty() ? "" : "start without end";
}

struct Suite {
    std::string name;
    std::string path;
    cm::Options options;
    bool extension = true;
    // Examples that are allowed to differ, with the reason.
    std::map<int, std::string> allowed;
};

void run_suite(const Suite& suite) {
    auto examples = read_examples(suite.path);
    ASSERT_FALSE(examples.empty()) << "no examples in " << suite.path;
    std::vector<int> failed;
    for (const Example& ex : examples) {
        std::string got = cm::render_html(ex.markdown, suite.options);
        bool same = normalize(got, suite.extension) == normalize(ex.html, suite.extension);
        std::string fault = nesting_fault(ex.markdown, suite.options);
        EXPECT_EQ(fault, "") << suite.name << " example " << ex.number << "\n" << ex.markdown;
        if (suite.allowed.count(ex.number)) continue;
        if (!same) {
            failed.push_back(ex.number);
            ADD_FAILURE() << suite.name << " example " << ex.number << "\n--- markdown\n"
                          << ex.markdown << "--- expected\n"
                          << ex.html << "--- got\n"
                          << got;
        }
    }
    EXPECT_TRUE(failed.empty()) << failed.size() << " of " << examples.size() << " failed";
}

std::string data(const char* file) {
    return std::string(TAVRIK_TEST_DATA) + "/" + file;
}

cm::Options all_extensions() {
    return cm::Options{true, true, true, true, true, true};
}

}  // namespace

TEST(CommonMarkConformance, EveryExamplePasses) {
    Suite s;
    s.name = "commonmark";
    s.path =
        std::string(TAVRIK_SOURCE_DIR) + "/third_party/npm/node_modules/commonmark-spec/spec.txt";
    s.extension = false;
    run_suite(s);
}

TEST(CommonMarkExtensionSuites, Tables) {
    cm::Options o;
    o.tables = true;
    run_suite({"table", data("table.txt"), o, true, {}});
    run_suite({"gfm_table", data("gfm_table.txt"), o, true, {}});
}

TEST(CommonMarkExtensionSuites, Strikethrough) {
    cm::Options o;
    o.strikethrough = true;
    run_suite({"strikethrough", data("strikethrough.txt"), o, true, {}});
    run_suite({"gfm_strikethrough", data("gfm_strikethrough.txt"), o, true, {}});
}

TEST(CommonMarkExtensionSuites, TaskLists) {
    cm::Options o;
    o.tasklists = true;
    run_suite({"gfm_tasklist", data("gfm_tasklist.txt"), o, true, {}});
}

TEST(CommonMarkExtensionSuites, Footnotes) {
    cm::Options o;
    o.footnotes = true;
    o.tables = true;
    run_suite({"footnotes", data("footnotes.txt"), o, true, {}});
}

TEST(CommonMarkExtensionSuites, Math) {
    // The suite's "implementation limits" section: its own parser stops pairing braces past
    // 25 levels, and the suite allows each implementation its own limit. We pair every brace.
    const std::string depth_limit = "brace-pairing limit of another implementation";
    run_suite(
        {"math", data("math.txt"), all_extensions(), true, {{45, depth_limit}, {47, depth_limit}}});
}

TEST(CommonMarkExtensionSuites, WikiLinks) {
    cm::Options o;
    o.wikilinks = true;
    run_suite({"wikilinks", data("wikilinks.txt"), o, true, {}});
}
