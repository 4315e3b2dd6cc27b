#include "editor/queries/note_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "core/markdown/parse.h"
#include "shared/tests/outside_tools.h"

namespace tavrik {
namespace {

std::vector<std::string> tags_of(std::string_view text) {
    Rope rope(text);
    return tag_list_of_note(text, parse_markdown(text, ParseOptions{}), rope);
}

TEST(NoteTags, ReadingOrderFirstSpellingWins) {
    EXPECT_EQ(tags_of("---\ntags: [Plan]\n---\nsee #plan"), (std::vector<std::string>{"Plan"}));
    EXPECT_EQ(tags_of("#plan then #Plan and #other"), (std::vector<std::string>{"plan", "other"}));
    // A tag run with two "#"s; runs outside the line or off character boundaries are skipped.
    Rope rope("an ##idea \u00e9");
    std::vector<ParsedLine> lines(1);
    lines[0].runs = {{3, 9, TAG}, {10, 11, TAG}, {8, 40, TAG}};
    EXPECT_EQ(tag_list_of_note(rope.to_string(), lines, rope), (std::vector<std::string>{"idea"}));
    lines[0].kind = LineKind::FrontMatterLine;
    EXPECT_TRUE(tag_list_of_note(rope.to_string(), lines, rope).empty());
    EXPECT_EQ(tags_of("---\ntitle: #nope\n---\ntext"), (std::vector<std::string>{}));
}

TEST(MathMacros, Preamble) {
    EXPECT_EQ(math_macro_preamble({"\\R = \\mathbb{R}", "half = \\frac{#1}{2}", "x1 = y"}),
              "\\def\\R{\\mathbb{R}}\n\\def\\half#1{\\frac{#1}{2}}");
    EXPECT_EQ(math_macro_preamble({"f = #3 + #1"}), "\\def\\f#1#2#3{#3 + #1}");
    EXPECT_EQ(math_macro_preamble({"no equals", "= body", "\\\\ = x", "a b = c"}), "");
    EXPECT_EQ(math_macro_preamble({"g=a=b"}), "\\def\\g{a=b}");
}

TEST(SizeText, Table) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},          {1023, "1023 bytes"},      {1024, "1 KB"},
        {1536, "2 KB"},          {1572864, "1.5 MB"},       {1073741824, "1.00 GB"},
        {1048575, "1024 KB"},    {UINT64_MAX, "17179869184.00 GB"},
        {1048576, "1.0 MB"},     {1073741823, "1024.0 MB"}, {3489660928, "3.25 GB"},
    };
    for (auto [n, want] : cases) EXPECT_EQ(note_size_text(n), want) << n;
}

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

// Python's own formatting of the same divisions over a sweep of sizes.
TEST(SizeText, AgreesWithPython) {
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("python3 is not installed");
    std::vector<std::uint64_t> sizes;
    std::mt19937_64 rng(3);
    for (std::uint64_t base : {1ull, 1024ull, 1048576ull, 1073741824ull}) {
        for (int i = -3; i <= 3; ++i) sizes.push_back(base + static_cast<std::uint64_t>(i + 3) - 3);
        for (int i = 0; i < 200; ++i) sizes.push_back(base + rng() % (base * 1024));
    }
    for (std::uint64_t k = 0; k < 64; ++k) sizes.push_back((1ull << k) + (k % 3));
    std::string list;
    for (auto n : sizes) list += std::to_string(n) + " ";
    const std::string script =
        "import sys\n"
        "for n in map(int, sys.argv[1:]):\n"
        "    print(f'{n} bytes' if n < 1024 else f'{n/1024:.0f} KB' if n < 1048576 else "
        "f'{n/1048576:.1f} MB' if n < 1073741824 else f'{n/1073741824:.2f} GB')\n";
    std::istringstream lines(run("python3 -c \"" + script + "\" " + list));
    std::string line;
    std::size_t i = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(i, sizes.size());
        EXPECT_EQ(note_size_text(sizes[i]), line) << sizes[i];
        ++i;
    }
    EXPECT_EQ(i, sizes.size());
}

}  // namespace
}  // namespace tavrik
