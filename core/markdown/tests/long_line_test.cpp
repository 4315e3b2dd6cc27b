// An edit on a long paragraph line re-parses a window around it, and the line's records come
// out as a whole parse would make them; edits whose reach the window cannot see parse whole.

#include "core/markdown/long_line.h"

#include <gtest/gtest.h>

#include <random>

#include "core/markdown/parse.h"

namespace tavrik {
namespace long_line_tests {

// One repetition of the line: every construct in it is closed, so the line is settled.
const std::string kWords =
    "lorem ipsum **dolor** sit amét, consectetur `adipiscing` elit, see [the site](https://example.com/a) and "
    "==marked== words with $x^2$ and #tag at www.example.org &amp; _more_ ~~gone~~ then ";

std::string long_line(std::size_t at_least) {
    std::string s;
    while (s.size() < at_least) s += kWords;
    return s + "THE END";
}

std::vector<ParsedLine> full(std::string_view text) { return parse_markdown(text, default_parse_options()); }

struct Outcome {
    bool taken = false;
    LongLineMemo memo;
};

// Offers the edit old -> now to the window with a memo that already knows line `line` settled.
Outcome offer(const std::string& old, const std::string& now, std::size_t line, std::vector<ParsedLine>& lines) {
    Outcome o;
    o.memo.known = true;
    o.memo.settled = true;
    o.memo.line = line;
    o.taken = reparse_long_line(Rope(old), lines, Rope(now), default_parse_options(), o.memo);
    return o;
}

TEST(LongLine, TheRepeatedLineIsSettled) {
    const std::string line = long_line(64 * 1024);
    EXPECT_TRUE(line_is_settled(line, full(line)[0]));
}

TEST(LongLine, WhatLeavesALineUnsettled) {
    struct Case {
        const char* text;
        bool settled;
    } cases[] = {
        {"plain words, and more of them.", true},
        {"**strong** and `code` and [a](b)", true},
        {"a lone * star", false},
        {"an open `backtick", false},
        {"a [bracket without a link", false},
        {"a <span> tag", false},
        {"a > b", false},
        {"an ==open highlight", false},
        {"a `code * star` inside code", true},
        {"a single = and a single % are prose", true},
        {"a %%comment%% pairs with any other", false},
        {"$x * y$ in a formula", true},
        {"an escaped \\* star is loose", false},
    };
    for (const Case& c : cases) EXPECT_EQ(line_is_settled(c.text, full(c.text)[0]), c.settled) << c.text;
}

// Edits at a place of the middle repetition (the offset of `anchor` in it, plus `shift`).
struct Edit {
    const char* name;
    const char* anchor;
    std::ptrdiff_t shift;
    std::size_t remove;
    const char* insert;
    bool windowed;  // whether the window may take it
};

TEST(LongLine, EditsGiveTheWholeParse) {
    const std::string base = long_line(96 * 1024);
    const std::size_t middle = base.size() / 2 / kWords.size() * kWords.size();
    const std::size_t n = base.size();
    const Edit edits[] = {
        {"a letter inside emphasis", "dolor", 2, 0, "X", true},
        {"a letter deleted inside code", "adipiscing", 3, 1, "", true},
        {"a letter after a code span's opening backtick", "`adipiscing", 1, 0, "Q", true},
        {"a code span's closing backtick deleted", "` elit", 0, 1, "", false},
        {"a backtick typed in prose", "sit amét", 0, 0, "`", false},
        {"a whole code span deleted", "`adipiscing`", 0, 12, "", true},
        {"a letter inside a link's text", "the site", 4, 0, "Z", true},
        {"a link bracket deleted", "[the site]", 0, 1, "", false},
        {"a link bracket typed", "words with", 0, 0, "[", false},
        {"an emphasis opened and not closed", "sit amét", 0, 0, "**", false},
        {"emphasis typed whole", "sit amét", 0, 0, "**new** ", true},
        {"a highlight typed whole", "words with", 0, 0, "==new== ", true},
        {"a comment typed", "words with", 0, 0, "%%a%% ", false},
        {"a tag typed", "words with", 0, 0, "#more ", true},
        {"a tag angle typed", "words with", 0, 0, "<b>", false},
        {"a formula's dollar deleted", "$x^2", 0, 1, "", false},
        {"words with spaces pasted", "consectetur", 0, 0, "pasted words here ", true},
    };
    const std::vector<ParsedLine> before = full(base);
    // The edit offered to a window whose memo knows the line settled: it reads nothing more of
    // the line, parses a few kilobytes whatever the line's length, and gives the whole parse;
    // or it refuses and leaves the records alone.
    auto check = [&](std::size_t at, std::size_t remove, const char* insert, bool windowed) {
        std::string now = base;
        now.replace(at, remove, insert);
        std::vector<ParsedLine> lines = before;
        const Outcome o = offer(base, now, 0, lines);
        EXPECT_EQ(o.taken, windowed);
        if (o.taken) {
            EXPECT_EQ(lines, full(now));
            EXPECT_EQ(o.memo.scanned_bytes, 0u);
            EXPECT_LE(o.memo.parsed_bytes, 9000u);
        } else {
            EXPECT_EQ(lines, before);
        }
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        check(middle + kWords.find(e.anchor) + static_cast<std::size_t>(e.shift), e.remove, e.insert, e.windowed);
    }
    // At the line's ends: the window reaches the start (which must stay a paragraph) or the end.
    struct End {
        const char* name;
        std::size_t at, remove;
        const char* insert;
        bool windowed;
    } ends[] = {
        {"a letter typed at the start", 0, 0, "A", true},
        {"the first letter deleted", 0, 1, "", true},
        {"a heading mark typed at the start", 0, 0, "# ", false},
        {"a list marker typed at the start", 0, 0, "- ", false},
        {"a definition's bracket typed at the start", 0, 0, "[a]: ", false},
        {"emphasis typed at the start", 0, 0, "**new** ", false},
        {"a letter typed at the end", n, 0, "Z", true},
        {"the last letter deleted", n - 1, 1, "", true},
        {"a backtick typed at the end", n, 0, "`", false},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        check(e.at, e.remove, e.insert, e.windowed);
    }
}

TEST(LongLine, OnlyALineThatIsAParagraphOfItsOwn) {
    const std::string line = long_line(40 * 1024);
    const std::size_t at = line.size() / 2 / kWords.size() * kWords.size() + 2;
    struct Case {
        const char* name;
        std::string before, after;
        std::size_t line;
        bool windowed;
    } cases[] = {
        {"between blank lines and a heading", "# Title\n\n", "\n\nmore\n", 2, true},
        {"right under the front matter", "---\ntitle: x\n---\n", "\n", 3, true},
        {"with text on the line above", "text above\n", "\n", 1, false},
        {"with text on the line below", "", "\ntext below\n", 0, false},
        {"in a list item", "- ", "\n", 0, false},
        {"in a quote", "> ", "\n", 0, false},
        {"under a heading mark", "# ", "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string old = c.before + line + c.after;
        std::string now = old;
        now.insert(c.before.size() + at, "x");
        std::vector<ParsedLine> lines = full(old);
        LongLineMemo memo;
        const bool taken = reparse_long_line(Rope(old), lines, Rope(now), default_parse_options(), memo);
        EXPECT_EQ(taken, c.windowed);
        if (taken) {
            EXPECT_EQ(lines, full(now));
            // The first edit learns whether the line is settled by reading it once.
            EXPECT_EQ(memo.scanned_bytes, line.size());
        }
    }
}

// Random edits one after the other, as the editor makes them: the window when it takes the
// edit, a whole parse (and the memo forgotten) when it does not. An edit that leaves the line
// unsettled is undone, as a person would, so the walk goes on through settled lines. The
// records always match a whole parse of the text.
TEST(LongLine, RandomEditsKeepTheWholeParse) {
    std::mt19937 rng(91);
    std::string text = "\n" + long_line(20 * 1024) + "\n\nend\n";
    std::vector<ParsedLine> lines = full(text);
    LongLineMemo memo;
    const std::string alphabet = "`*_~[]()$=%<>!#:\\&^|-";
    int taken = 0;
    const int steps = 200;
    for (int step = 0; step < steps; ++step) {
        const std::size_t at = 1 + rng() % (text.size() - 7);
        std::string insert;
        const std::size_t length = rng() % 4;
        for (std::size_t k = 0; k < length; ++k)
            insert += rng() % 4 == 0 ? alphabet[rng() % alphabet.size()] : "lorem ipsum  "[rng() % 13];
        const std::size_t remove = rng() % 3 == 0 ? rng() % 6 : 0;
        if (text.substr(at, remove).find('\n') != std::string::npos) continue;
        std::string now = text;
        now.replace(at, remove, insert);
        if (now == text) continue;
        if (reparse_long_line(Rope(text), lines, Rope(now), default_parse_options(), memo)) {
            ++taken;
        } else {
            lines = full(now);
            memo.known = false;
        }
        ASSERT_EQ(lines, full(now)) << "after step " << step << ": " << remove << " bytes at " << at
                                    << " replaced by \"" << insert << "\"";
        const std::size_t end = now.find('\n', 1);
        if (!line_is_settled(std::string_view(now).substr(1, end - 1), lines[1])) {
            lines = full(text);
            continue;
        }
        text = std::move(now);
    }
    EXPECT_GT(taken, steps / 4);
}

}  // namespace long_line_tests
}  // namespace tavrik
