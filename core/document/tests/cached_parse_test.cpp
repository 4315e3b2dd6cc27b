// The Document's cached parse, kept current by partial re-parses, against a full parse of the
// text after every edit.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/markdown/parse.h"

namespace tavrik {
namespace {

ParsedLines full(const Document& doc) {
    return parse_markdown(doc.rope().to_string(), default_parse_options());
}

TEST(CachedParse, EqualsAFullParseAfterRandomEdits) {
    const std::vector<std::string> pieces = {
        "Some prose with *emphasis* and a #tag", "more words here", "", "", "- item", "- [ ] task",
        "1. first", "2. second", "  - nested", "> quote", "# Heading", "```", "code line", "~~~",
        "---", "title: x", "tags: [a, b]", "| a | b |", "| --- | --- |", "| 1 | 2 |",
        "<span style=\"color: red\">red", "words</span> end", "==mark== and `code`", "$$", "x^2",
        "::: center", ":::", "[[Wiki link]]", "Title", "===", "    indented",
        "```rust\nfn main() {}\n```", "~~~\ncode\n~~~\nright after", "| x <u>y | z |\n| - | - |",
        "> ```\n> quoted code\n> ```",
    };
    const std::vector<std::string> typed = {"a", " ", "\n", "\r", "\r\n", "- ", "#", "*", "`",
                                            "|", ">", "1. ", "```", "---", "<", "[", "$$", ":::"};
    std::mt19937 rng(2024);
    int steps = 0;
    for (int round = 0; round < 40; ++round) {
        std::string text = rng() % 3 == 0 ? "---\ntitle: t\n---\n" : "";
        const int n = 20 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            text += rng() % 2 ? "- item " + std::to_string(i) : pieces[rng() % pieces.size()];
            text += rng() % 25 == 0 ? "\r" : "\n";
        }
        Document doc(text);
        ASSERT_EQ(*doc.parsed(), full(doc));
        std::shared_ptr<const ParsedLines> held;
        for (int step = 0; step < 60; ++step) {
            const std::size_t len = doc.len_chars().value;
            const CharIdx at(len ? rng() % (len + 1) : 0);
            switch (rng() % 7) {
                case 0:
                case 1:
                    ASSERT_TRUE(doc.replace_range(at, at, typed[rng() % typed.size()]).ok());
                    break;
                case 2: {
                    const CharIdx to(std::min<std::size_t>(len, at.value + 1 + rng() % 5));
                    ASSERT_TRUE(doc.replace_range(at, to, "").ok());
                    break;
                }
                case 3:
                    ASSERT_TRUE(doc.replace_range(at, at, "\n" + pieces[rng() % pieces.size()]).ok());
                    break;
                case 4:
                    // Enter continuing the markup of the line under the caret.
                    doc.set_selection(Selection::caret(doc.line_content_end(
                        LineIdx(rng() % doc.rope().len_lines()))));
                    doc.insert_newline(true);
                    break;
                case 5:
                    doc.undo();
                    break;
                case 6: {
                    // Typing on the line just below a fence line, or at its end.
                    const std::string all = doc.rope().to_string();
                    const std::size_t fence = all.find("``", rng() % (all.size() + 1));
                    if (fence == std::string::npos) break;
                    std::size_t to = all.find_first_of("\r\n", fence);
                    if (to == std::string::npos) to = all.size();
                    else if (rng() % 2) to = std::min(all.size(), to + (all.compare(to, 2, "\r\n") == 0 ? 2 : 1));
                    const CharIdx c = doc.rope().byte_to_char(ByteIdx(to));
                    ASSERT_TRUE(doc.replace_range(c, c, typed[rng() % typed.size()]).ok());
                    break;
                }
            }
            // Now and then someone keeps the records across the next edit.
            if (rng() % 5 == 0) held = doc.parsed();
            if (rng() % 7 == 0) held.reset();
            ASSERT_EQ(*doc.parsed(), full(doc))
                << "round " << round << " step " << step << "\n---\n" << doc.rope().to_string();
            ++steps;
        }
    }
    EXPECT_EQ(steps, 40 * 60);
}

// A blank line between two items makes the whole list loose; the lines of its other items,
// parsed before the edit, must read the same as in a fresh parse (an open inline tag, a colour
// span and a formula in an item's text above the edited items).
TEST(CachedParse, ListTurningLooseBelowTheEdit) {
    for (const char* top : {"- a <u>b\n  - c\n", "- a <span style=\"color: red\">b\n  - c</span>\n", "-\n  $$x$$\n  - c\n"}) {
        Document doc(std::string(top) + "- d\n- e\n- f\n");
        ASSERT_EQ(*doc.parsed(), full(doc));
        const std::string all = doc.rope().to_string();
        const CharIdx after_e = doc.rope().byte_to_char(ByteIdx(all.find("- e") + 3));
        ASSERT_TRUE(doc.replace_range(after_e, after_e, "\n").ok());
        EXPECT_EQ(*doc.parsed(), full(doc)) << top;
        doc.undo();
        EXPECT_EQ(*doc.parsed(), full(doc)) << top;
    }
}

// A holder of the records keeps reading the text they were made for.
TEST(CachedParse, HeldRecordsStayAsTheyWere) {
    std::string text;
    for (int i = 0; i < 50; ++i) text += "- item " + std::to_string(i) + "\n";
    Document doc(text);
    const auto before = doc.parsed();
    const ParsedLines copy = *before;
    doc.set_selection(Selection::caret(doc.line_content_end(LineIdx(20))));
    doc.insert_newline(true);
    EXPECT_EQ(*before, copy);
    EXPECT_EQ(doc.parsed()->size(), copy.size() + 1);
    EXPECT_EQ(*doc.parsed(), full(doc));
}

}  // namespace
}  // namespace tavrik
