#include "core/markdown/partial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/commonmark/event.h"
#include "core/markdown/events.h"
#include "core/markdown/lines.h"
#include "core/markdown/parse.h"

namespace tavrik {
namespace {

std::vector<ParsedLine> full(std::string_view text) { return parse_markdown(text, default_parse_options()); }

// The editor's protocol: offer the edit to the partial re-parse while the flag allows it,
// otherwise parse everything and recompute the flag.
struct Editor {
    Rope rope;
    std::vector<ParsedLine> lines;
    bool partial_flag = false;
    int partial_count = 0;

    explicit Editor(std::string_view text) : rope(text), lines(full(text)), partial_flag(can_reparse_partially(text)) {}

    bool edit(std::string_view new_text) {
        Rope next(new_text);
        const std::vector<ParsedLine> before = lines;
        ChangedLines replaced;
        bool partial = partial_flag && reparse_changed_lines(rope, lines, next, default_parse_options(), &replaced);
        if (partial) {
            ++partial_count;
            // Records outside the reported stretch are the old ones, moved: what the editor
            // carries over the edit stays true.
            EXPECT_LE(replaced.start, replaced.new_end);
            EXPECT_LE(replaced.start, replaced.old_end);
            EXPECT_EQ(lines.size() - replaced.new_end, before.size() - replaced.old_end);
            for (std::size_t l = 0; l < replaced.start && l < lines.size(); ++l)
                EXPECT_EQ(lines[l], before[l]) << "line " << l << " above the stretch\n" << new_text;
            for (std::size_t l = replaced.new_end; l < lines.size(); ++l)
                EXPECT_EQ(lines[l], before[l - replaced.new_end + replaced.old_end])
                    << "line " << l << " below the stretch\n" << new_text;
        } else {
            lines = full(new_text);
            partial_flag = can_reparse_partially(new_text);
        }
        rope = next;
        return partial;
    }
};

TEST(ChangedLines, Ranges) {
    EXPECT_FALSE(changed_line_range(Rope("abc"), Rope("abc")));
    EXPECT_EQ(changed_line_range(Rope("a\nb\nc"), Rope("a\nbx\nc")), (ChangedLines{1, 2, 2}));
    EXPECT_EQ(changed_line_range(Rope("a\nb\nc"), Rope("a\nb\n\nc")), (ChangedLines{2, 3, 4}));
    EXPECT_EQ(changed_line_range(Rope("a\nb"), Rope("a\nb\n")), (ChangedLines{1, 2, 3}));
    EXPECT_EQ(changed_line_range(Rope("x"), Rope("")), (ChangedLines{0, 1, 1}));
    EXPECT_EQ(changed_line_range(Rope("a\rb"), Rope("a\r\nb")), (ChangedLines{0, 2, 2}));
}

// The rope-walking scan against the same scan over plain strings, with edited ropes that share
// leaves with the old one as well as fresh ones.
TEST(ChangedLines, MatchesAPlainStringModel) {
    auto model = [](const std::string& a, const std::string& b) -> std::optional<ChangedLines> {
        std::size_t p = 0;
        while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
        if (p == a.size() && p == b.size()) return std::nullopt;
        std::size_t s = 0;
        while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
        auto la = markdown::split_lines(a), lb = markdown::split_lines(b);
        return ChangedLines{std::min(markdown::line_of(la, p), markdown::line_of(lb, p)),
                            markdown::line_of(la, a.size() - s) + 1, markdown::line_of(lb, b.size() - s) + 1};
    };
    std::mt19937 rng(7);
    const std::string alphabet = "abc\n\r x";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t len = rng() % 3000;
        for (std::size_t i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        Rope old_rope(text);
        Rope shared = old_rope;
        std::string edited = text;
        const std::size_t at = rng() % (text.size() + 1);
        if (rng() % 2 && at < text.size()) {
            const std::size_t n = std::min<std::size_t>(1 + rng() % 40, text.size() - at);
            edited.erase(at, n);
            shared.remove(CharIdx(at), CharIdx(at + n));
        } else {
            const std::string ins(1 + rng() % 5, alphabet[rng() % alphabet.size()]);
            edited.insert(at, ins);
            shared.insert(CharIdx(at), ins);
        }
        ASSERT_EQ(shared.to_string(), edited);
        EXPECT_EQ(changed_line_range(old_rope, shared), model(text, edited)) << round;
        EXPECT_EQ(changed_line_range(old_rope, Rope(edited)), model(text, edited)) << round;
    }
}

TEST(PartialReparse, Flags) {
    EXPECT_TRUE(can_reparse_partially(""));
    EXPECT_TRUE(can_reparse_partially("- [ ] x\ntext"));
    EXPECT_FALSE(can_reparse_partially("text\n  <div>"));
    EXPECT_FALSE(can_reparse_partially("[a]: x"));
    EXPECT_FALSE(can_reparse_partially("> [a]: x"));
    EXPECT_FALSE(can_reparse_partially("- 1. <b>"));
    EXPECT_TRUE(can_reparse_partially("a [b] c"));
    // A lone CR ends a line too.
    EXPECT_FALSE(can_reparse_partially(std::string_view("\0\r<!A\r\r", 7)));
    EXPECT_FALSE(can_reparse_partially("x\r[a]: y"));
    // A label that goes on over the next line.
    EXPECT_FALSE(can_reparse_partially("x\n> [ {\nb]: y"));
    EXPECT_FALSE(can_reparse_partially("[a\\]\nb]: y"));
    EXPECT_TRUE(can_reparse_partially("- [[Wiki]] item\n- [ ] task\n> [x](y) text"));

    EXPECT_TRUE(is_blank_line(" \t\r\n"));
    EXPECT_TRUE(is_simple_line("Word", false));
    EXPECT_FALSE(is_simple_line(" Word", false));
    EXPECT_TRUE(is_simple_line("   Word", true));
    EXPECT_FALSE(is_simple_line("    Word", true));
    EXPECT_TRUE(is_simple_line("2024 was", false));
    EXPECT_FALSE(is_simple_line("1. item", false));
    EXPECT_FALSE(is_simple_line("- item", false));
    EXPECT_TRUE(is_simple_line("# Head", false));
    EXPECT_TRUE(is_simple_line("élan", false));
}

TEST(PartialReparse, TypingInsideAParagraph) {
    Editor ed("# T\n\none\ntwo\nthree\n\nafter");
    ASSERT_TRUE(ed.edit("# T\n\none\ntwXo\nthree\n\nafter"));
    EXPECT_EQ(ed.lines, full("# T\n\none\ntwXo\nthree\n\nafter"));
    // A heading line counts as plain: editing it re-parses it alone.
    ASSERT_TRUE(ed.edit("# Tx\n\none\ntwXo\nthree\n\nafter"));
    EXPECT_EQ(ed.lines, full("# Tx\n\none\ntwXo\nthree\n\nafter"));
    ASSERT_TRUE(ed.edit("# Tx\n\none\ntw\nXo\nthree\n\nafter"));
    EXPECT_EQ(ed.lines.size(), 8u);
    EXPECT_EQ(ed.lines, full("# Tx\n\none\ntw\nXo\nthree\n\nafter"));
    // The same text again changes nothing.
    EXPECT_TRUE(reparse_changed_lines(ed.rope, ed.lines, ed.rope, default_parse_options()));
}

TEST(PartialReparse, RefusesContextSensitiveLines) {
    // Lines that reach others: parsed with the blocks around them (here the whole note) or
    // refused, and right either way.
    const char* context[][2] = {
        {"- item\n\nx", "- itemX\n\nx"},
        {"> quote\n\nx", "> quoteX\n\nx"},
        {"```\ncode\n```", "```\ncodeX\n```"},
        {"::: center\ntext\n:::", "::: center\ntextX\n:::"},
        {"text\n\nmore", "text\n\n[more"},
    };
    for (auto& pair : context) {
        Editor ed(pair[0]);
        ed.edit(pair[1]);
        EXPECT_EQ(ed.lines, full(pair[1])) << pair[0];
    }
    Editor colons("::: center\ntext\n:::");
    EXPECT_FALSE(colons.edit("::: center\ntextX\n:::"));
    Editor bracket("a\n\nb");
    EXPECT_FALSE(bracket.edit("a\n\n[x]: y"));
    EXPECT_FALSE(bracket.partial_flag);
    EXPECT_FALSE(bracket.edit("a\n\n[x]: yz"));

    // Text typed into a blank line inside a list item closes the list, so an indented line
    // after it turns from the item's continuation into code: the item is parsed again whole.
    Editor list("- item\n\n\n\n    more");
    list.edit("- item\n\na\n\n    more");
    EXPECT_EQ(list.lines, full("- item\n\na\n\n    more"));

    // Blank lines after a fence left open to the end of the note parse as plain lines, yet
    // text typed after them is code.
    for (const char* fence : {"```\n\r", "```\n\n", "~~~\n\r\n\n", "```\ncode\n\r", "> ```\n\n", "- ~~~\n\n"}) {
        for (const char* typed : {"1", "a", "# h"}) {
            Editor open(fence);
            const std::string next = std::string(fence) + typed;
            open.edit(next);
            EXPECT_EQ(open.lines, full(next)) << fence << typed;
        }
    }

    // A blank line after a fence opened in a list item turns into code when another follows.
    Editor item("- ~~~\n\nd");
    item.edit("- ~~~\n\n\nd");
    EXPECT_EQ(item.lines, full("- ~~~\n\n\nd"));

    // An underline tag left open in a table cell styles the paragraph after the table.
    for (const char* typed : {"#", "x"}) {
        Editor table("}\n-|\nI<u>\r\rr");
        const std::string next = std::string("}\n-|\nI<u>\r\rr") + typed;
        table.edit(next);
        EXPECT_EQ(table.lines, full(next)) << typed;
    }

    std::vector<ParsedLine> wrong(5);
    EXPECT_FALSE(reparse_changed_lines(Rope("a\nb"), wrong, Rope("a\nc"), default_parse_options()));
}

// A definition's label may run onto the next lines (inside a quote or list item too). Such a
// note is parsed whole on every edit: a stretch parsed alone would lose the definition.
TEST(PartialReparse, DefinitionLabelOverSeveralLines) {
    const char* notes[] = {
        "> [a\n> b]: /u\n\nsee [a b] here",
        "> [ {\nb]: /u\n\nsee [{ b] here",
        "- [a\\]\n  b]: /u\n\nsee [a\\] b] here",
        "1. [a\n   b]: /u\n\nsee [a b] here",
    };
    for (const char* note : notes) {
        Editor ed(note);
        const std::string next = std::string(note) + "x";
        ed.edit(next);
        EXPECT_EQ(ed.lines, full(next)) << note;
        EXPECT_FALSE(ed.partial_flag) << note;
    }

    // Typing that leaves a label open on a list line is parsed whole as well.
    Editor item("- z\n- [a] b\nd]: /u\n- w\n\nsee [a b d] here");
    const std::string opened = "- z\n- [a b\nd]: /u\n- w\n\nsee [a b d] here";
    item.edit(opened);
    EXPECT_EQ(item.lines, full(opened));

    // The flag against the parser itself: a text it allows holds no definition.
    const char* parts[] = {"[a", "[a]", "[[a", "[a\\]", "[ {", "b]: /u", "b]]: /u", "b", ":", "> ", "- ", "1. ",
                           "- [ ] ", "   ", "\n", "\n", "\r", "x ", "]"};
    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t n = 2 + rng() % 7;
        for (std::size_t i = 0; i < n; ++i) text += parts[rng() % std::size(parts)];
        if (!can_reparse_partially(text)) continue;
        commonmark::Parser parser(text, markdown_parser_options(false));
        EXPECT_TRUE(parser.reference_definitions().empty()) << text;
    }
}

// A closed fence ends its block: typing below it re-parses only the paragraph typed in. A table
// passes on what stood above it unless a cell may leave an inline tag open, which styles the
// blocks after it until the next paragraph ends, across a fence too.
TEST(PartialReparse, BelowClosedFencesAndTables) {
    const struct {
        const char* before;
        const char* typed_after;  // the edit types "x" after this text
        std::optional<bool> accepted;  // none: either way
    } cases[] = {
        {"```\ncode\n```\n\nplain text\n", "plain", true},
        {"```\ncode\n```\nplain text\n", "plain", true},
        {"~~~ rust\ncode\n\n~~~\n## Head\n\nafter\n", "Head", true},
        // Fences inside a quote or a list item carry no closing mark: refused, but right.
        {"> ```\n> code\n> ```\n\nplain text\n", "plain", std::nullopt},
        {"- ```\n  code\n  ```\n\nplain text\n", "plain", std::nullopt},
        {"| a | b |\n| - | - |\n| 1 | 2 |\n\nplain text\n", "plain", true},
        {"| a | b |\n| - | - |\n| 1 | 2 |\n\n```\nc\n```\n\nplain text\n", "plain", true},
        // An open underline tag in a cell reaches the paragraph, through the fence.
        {"| a | <u>b |\n| - | - |\n| 1 | 2 |\n\n```\nc\n```\n\nplain text\n", "plain", false},
        {"| a | <u>b |\n| - | - |\n\nplain text\n", "plain", false},
        {"| a | <u>b |\n| - | - |\n- one\n  - two\n- three\n", "two", false},
        {"| a | <u>b |\n| - | - |\n\n    code\n\n***\n\nplain text\n", "plain", false},
        // A table in a quote reads as quote lines, and leaks the same way.
        {"> | x <u>y |\n> | - |\n\nplain text\n", "plain", false},
        {"> [!note] A <span style=\"color:red\">red</span> callout\n> body\n\nplain text\n", "plain", true},
        // A list item or an opening fence right below ends the paragraph as a blank line would.
        {"```\nc\n```\n## Section\nSome **bold**\n- item\n- [ ] task\n", "Section", true},
        {"text\nmore\n```rust\nfn\n```\n", "more", true},
        // The paragraph turns into a table or a heading: the note's blocks are parsed again.
        {"text | x\n- | -\n", "text", std::nullopt},
        {"text\n* * *\n", "text", std::nullopt},
        {"- a\n\nb\n- c\n", "b", true},
        // Text typed into a blank line ends the list above; the item below starts a new one.
        {"- a\n\n\n- b\n  more\n", "- a\n\n", std::nullopt},
        // Still open: the lines below are code.
        {"```\ncode\n\nplain text\n", "plain", std::nullopt},
        {"text\n\n```\n\n", "```\n\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string before = c.before;
        std::string after = before;
        after.insert(before.find(c.typed_after) + std::strlen(c.typed_after), "x");
        Editor ed(before);
        const bool accepted = ed.edit(after);
        if (c.accepted) {
            EXPECT_EQ(accepted, *c.accepted) << before;
        }
        EXPECT_EQ(ed.lines, full(after)) << before;
    }
    // Found by random edits: the open tag reaches the list item below the table.
    Editor list("| x <u>y |\n| - |\ncode\n$$\n-\r\n  - nested\n- item\n-");
    list.edit("| x <u>y |\n| - |\ncode\n$$\n-\r\n  - nesed\n- item\n-");
    EXPECT_EQ(list.lines, full("| x <u>y |\n| - |\ncode\n$$\n-\r\n  - nesed\n- item\n-"));
}

TEST(PartialReparse, TableRows) {
    const std::string before = "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n";
    const std::string after = "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | **4** |\n";
    Editor ed(before);
    EXPECT_TRUE(ed.edit(after));
    EXPECT_EQ(ed.lines, full(after));

    // The header or the delimiter row changes every row: the whole table is parsed again.
    for (const char* edited : {"| a | bb |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |\n",
                               "| a | b |\n| --- | :-: |\n| 1 | 2 |\n| 3 | 4 |\n"}) {
        Editor table(before);
        EXPECT_TRUE(table.edit(edited));
        EXPECT_EQ(table.lines, full(edited));
    }
}

TEST(PartialReparse, RopeAndParserSplitLinesAlike) {
    const char* texts[] = {"", "a", "a\n", "a\r\nb", "a\rb\r", "\r\n\r\n", "x\r\r\ny\n\rz"};
    for (const char* t : texts) {
        Rope rope(t);
        auto lines = markdown::split_lines(t);
        ASSERT_EQ(rope.len_lines(), lines.size()) << t;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(rope.line_to_byte(LineIdx(i)).value, lines[i].start) << t << " line " << i;
        }
    }
}

// Random edits: whenever the partial re-parse accepts one, its lines equal a full parse.
TEST(PartialReparse, MatchesFullParseUnderRandomEdits) {
    const std::vector<std::string> pieces = {
        "Some text here", "more *words* and #tag", "", "", "- item", "1. one", "> quote",
        "# Head", "| a | b |", "| - | - |", "| 1 | 2 |", "```", "code", "    indented", "Title",
        "===", "---", "a ==mark== b", "$$", "x = 1", "[[Wiki]] link", "<div>", "[r]: x.md",
        "::: center", ":::", "text with $m$", "  two spaces", "\"quoted\"", "(paren) text",
        "  - nested", "\tx tab", "    four", "   three", "[^1]: note",
        "```\ncode\n```", "~~~ x\nc\n~~~\nafter", "| x <u>y |\n| - |", "- item\n```\nc\n```",
    };
    const std::string alphabet = "ab #*-=|`>[]:<$\n\n\n 12.)\t\r";
    std::mt19937 rng(12345);
    int accepted = 0;
    for (int round = 0; round < 60; ++round) {
        std::string text;
        const int n = 3 + static_cast<int>(rng() % 12);
        for (int i = 0; i < n; ++i) {
            if (i) text += (rng() % 9 == 0) ? "\r\n" : "\n";
            text += pieces[rng() % pieces.size()];
        }
        Editor ed(text);
        for (int step = 0; step < 40; ++step) {
            std::string next = ed.rope.to_string();
            const std::size_t at = next.empty() ? 0 : rng() % (next.size() + 1);
            switch (rng() % 4) {
                case 0:
                case 1: next.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
                case 2: next.insert(at, pieces[rng() % pieces.size()]); break;
                case 3:
                    if (at < next.size()) next.erase(at, 1 + rng() % 3);
                    break;
            }
            const bool partial = ed.edit(next);
            if (partial) {
                ++accepted;
                ASSERT_EQ(ed.lines, full(next)) << "round " << round << " step " << step << "\n---\n" << next;
            }
        }
    }
    EXPECT_GT(accepted, 50);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

std::string long_list(int items) {
    std::string s = "# List\n\n";
    for (int i = 0; i < items; ++i) s += "- item " + std::to_string(i) + " with **bold** words\n";
    return s;
}

// Inside a long list the lines between the items around an edit are parsed on their own.
TEST(PartialReparse, ListItems) {
    const std::string base = long_list(400);
    const std::size_t at = base.find("- item 200") + std::string("- item 200 with **bold** words").size();
    const struct {
        const char* inserted;
        std::optional<bool> accepted;
    } cases[] = {
        {"\n- ", true},          // Enter continuing the list
        {"\n  - nested", true},  // a nested item
        {" more *text*", true},  // typing at the end of an item
        {"\n\nparagraph", true},  // a paragraph between items, closed by the next item
        {"\n```", std::nullopt},  // an open fence swallows the items below
        {"\n<div>", false},       // an HTML block: the whole note again
        {"\n[r]: x.md", false},   // a link definition reaches every line
    };
    for (const auto& c : cases) {
        Editor ed(base);
        const std::string next = base.substr(0, at) + c.inserted + base.substr(at);
        const bool partial = ed.edit(next);
        if (c.accepted) {
            EXPECT_EQ(partial, *c.accepted) << c.inserted;
        }
        EXPECT_EQ(ed.lines, full(next)) << c.inserted;
    }
    // An ordered item below a new paragraph line continues that paragraph.
    std::string ordered;
    for (int i = 1; i <= 300; ++i) ordered += std::to_string(i) + ". step\n";
    Editor ed(ordered);
    const std::string next = "1. step\n2. step\n\ntext\n" + ordered.substr(16);
    ed.edit(next);
    EXPECT_EQ(ed.lines, full(next));
}

// A line that lazily continues an item's paragraph keeps its place under the item through
// edits of it, above it and below it.
TEST(PartialReparse, LazyContinuationLines) {
    const std::string tail = "\n\n" + long_list(300);
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"- a\nb", "- a\nbx"},
        {"- a\nb\nc", "- a\nb\ncx"},
        {"- a\nb", "- ax\nb"},
        {"- a\nb", "a\nb"},
        {"a\nb", "- a\nb"},
        {"- a\n\nb", "- a\nb"},
        {"- a\nb", "- a\n\nb"},
    };
    for (const auto& c : cases) {
        Editor ed(c.before + tail);
        const std::string next = c.after + tail;
        ed.edit(next);
        EXPECT_EQ(ed.lines, full(next)) << c.after;
    }
}

// Random edits on list-heavy notes: the records always equal a full parse.
// A quote at the line's start ends a list: Enter on the item above a callout re-parses only
// the items, however far the next list lies below, unless a quote or a tag could reach past it.
TEST(PartialReparse, ListAboveAQuote) {
    const std::string below = "> [!note] t\n> body\n| a | b |\n| - | - |\n\nprose\n\n```\ncode\n```\n- next\n";
    const struct {
        std::string before, after;
        std::optional<bool> accepted;
    } cases[] = {
        {"- a\n- b\n" + below, "- a\n- b\n- \n" + below, true},
        {"- a\n- [ ] b\n" + below, "- a\n- [ ] b\n- [ ] x\n" + below, true},
        // The line above the quote turns into a quote line that the callout continues.
        {"- a\nb\n" + below, "- a\n> b\n" + below, std::nullopt},
        {"- a\nb\n" + below, "- a\n- > b\n" + below, std::nullopt},
        // A tag left open in a cell of the window.
        {"- a\n- b\n" + below, "- a\n- b\n  | x | <u>y |\n  | - | - |\n" + below, false},
    };
    for (const auto& c : cases) {
        Editor ed(c.before);
        const bool partial = ed.edit(c.after);
        EXPECT_EQ(ed.lines, full(c.after)) << c.after;
        if (c.accepted) {
            EXPECT_EQ(partial, *c.accepted) << c.after;
        }
    }
}

TEST(PartialReparse, ListEditsMatchFullParse) {
    const std::vector<std::string> pieces = {
        "- item", "* star", "+ plus", "1. one", "2) two", "  - nested", "    code", "```", "text",
        "", "---", "===", "> q", "- [ ] task", "  continued", "$$", "::: center", ":::", "| a |",
        "| - |", "- `code", "span` x", "- <span style=\"color: red\">red", "x</span>", "-",
    };
    const std::string alphabet = "ab-*+1.) `\n\n\r#>|:$";
    std::mt19937 rng(777);
    int accepted = 0;
    for (int round = 0; round < 80; ++round) {
        std::string text;
        for (int i = 0; i < 30; ++i) {
            if (i) text += rng() % 15 == 0 ? "\r\n" : "\n";
            text += rng() % 3 ? "- item " + std::to_string(i) : pieces[rng() % pieces.size()];
        }
        Editor ed(text);
        for (int step = 0; step < 30; ++step) {
            std::string next = ed.rope.to_string();
            const std::size_t at = next.empty() ? 0 : rng() % (next.size() + 1);
            if (rng() % 4 == 0) {
                if (at < next.size()) next.erase(at, 1 + rng() % 4);
            } else if (rng() % 3 == 0) {
                next.insert(at, "\n" + pieces[rng() % pieces.size()]);
            } else {
                next.insert(at, 1, alphabet[rng() % alphabet.size()]);
            }
            if (ed.edit(next)) ++accepted;
            ASSERT_EQ(ed.lines, full(next)) << "round " << round << " step " << step << "\n---\n" << next;
        }
    }
    EXPECT_GT(accepted, 300);
}

// Enter pressed again and again on an empty item leaves a long run of blank lines: edits in
// and around it still take the list path, and the records equal a full parse.
TEST(PartialReparse, LongBlankRunsInAList) {
    const std::vector<std::string> pieces = {"- item", "  - nested", "    code", "text", "", "> q", "1. one",
                                             "- [ ] task", "  continued", "-", "```"};
    std::mt19937 rng(4242);
    int accepted = 0;
    for (int round = 0; round < 12; ++round) {
        std::string text;
        for (int i = 0; i < 20; ++i) {
            text += rng() % 2 ? "- item " + std::to_string(i) + "\n" : pieces[rng() % pieces.size()] + "\n";
            if (i % 7 == 3) text += std::string(300 + rng() % 300, '\n');
        }
        Editor ed(text);
        for (int step = 0; step < 25; ++step) {
            std::string next = ed.rope.to_string();
            // Mostly inside a blank run: find a spot between two line breaks.
            std::size_t at = rng() % (next.size() + 1);
            const std::size_t run = next.find("\n\n\n", at);
            if (run != std::string::npos && rng() % 4) at = run + 1 + rng() % 2;
            switch (rng() % 5) {
            case 0: next.insert(at, "\n"); break;
            case 1: next.insert(at, "\n\n\n"); break;
            case 2: next.insert(at, pieces[rng() % pieces.size()]); break;
            case 3: if (at < next.size()) next.erase(at, 1 + rng() % 3); break;
            default: next.insert(at, "\n- "); break;
            }
            if (ed.edit(next)) ++accepted;
            ASSERT_EQ(ed.lines, full(next)) << "round " << round << " step " << step;
        }
    }
    EXPECT_GT(accepted, 150);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A note of repeated sections like a long working note: front matter, headings, prose, a
// list, a callout, a table and a fenced block.
std::string block_note(int sections) {
    std::string s = "---\ntitle: A note\ntags: [one, two]\n---\n";
    for (int i = 0; i < sections; ++i) {
        s += "## Section " + std::to_string(i) + "\nSome **bold** text and `code`.\n- a bullet item\n";
        s += "> [!note] A callout\n> body\n| Name | Amount |\n| --- | ---: |\n| apples | 12 |\n| pears | 7 |\n\n";
        s += "Prose that closes the section.\n\n```rust\nfn main() {}\n```\n";
    }
    return s;
}

std::string replaced_once(std::string text, std::string_view from, std::string_view to, std::size_t nth = 0) {
    std::size_t at = text.find(from);
    for (std::size_t i = 0; i < nth && at != std::string::npos; ++i) at = text.find(from, at + 1);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    else text.replace(at, from.size(), to);
    return text;
}

// Edits in tables, around fences and in the front matter re-parse the blocks around them, and
// the records equal a full parse.
// An edit inside the front matter that keeps its closing line parses the front matter alone,
// however long the body below it; one that moves the close parses as a whole parse would.
TEST(PartialReparse, FrontMatterEditsLeaveTheBodyAlone) {
    std::string body = "\n";
    while (body.size() < 200000) body += "a long **body** line with `code` ";
    body += "\n\n# Head\n";
    const std::string old = "---\ntitle: A\nupdated: 1\n---" + body;
    {
        std::vector<ParsedLine> lines = full(old);
        const std::string now = "---\ntitle: A\nupdated: 22\n---" + body;
        ChangedLines replaced;
        ASSERT_TRUE(reparse_changed_lines(Rope(old), lines, Rope(now), default_parse_options(), &replaced));
        EXPECT_EQ(replaced, (ChangedLines{0, 4, 4}));
        EXPECT_EQ(lines, full(now));
    }
    const char* matters[] = {
        "---\ntitle: A\nupdated: 1\n...",  // another closing marker
        "---\n---\nupdated: 1\n---",       // closed at once
        "---\ntitle: A\nupdated: 1\n--",   // not closed
        "--\ntitle: A\nupdated: 1\n---",   // not opened
    };
    for (const char* matter : matters) {
        Editor e(old);
        e.edit(matter + body);
        EXPECT_EQ(e.lines, full(matter + body)) << matter;
    }
}

TEST(PartialReparse, TablesFencesAndFrontMatter) {
    const std::string base = block_note(30);
    const struct {
        const char* what;
        std::string after;
        std::optional<bool> accepted;
    } cases[] = {
        {"typing in a cell", replaced_once(base, "| apples |", "| applesx |", 15), true},
        {"a row added", replaced_once(base, "| pears | 7 |\n", "| pears | 7 |\n| plums | 3 |\n", 15), true},
        {"a row removed", replaced_once(base, "| apples | 12 |\n", "", 15), true},
        {"the delimiter row broken", replaced_once(base, "| --- | ---: |", "| -x- | ---: |", 15), true},
        {"the delimiter row removed", replaced_once(base, "| --- | ---: |\n", "", 15), true},
        {"a header cell added", replaced_once(base, "| Name | Amount |", "| Name | Amount | More |", 15), true},
        {"typing after a closing fence", replaced_once(base, "fn main() {}\n```\n", "fn main() {}\n```x\n", 15), true},
        {"a closing fence removed", replaced_once(base, "fn main() {}\n```\n", "fn main() {}\n", 15), true},
        {"a fence opened in prose", replaced_once(base, "Prose that closes", "```\nProse that closes", 15), true},
        {"a fence opened in the last block", replaced_once(base, "fn main() {}\n```\n", "fn main() {}\n````\n", 29),
         true},
        {"a tilde fence around a backtick one", replaced_once(base, "```rust", "~~~\n```rust", 15), true},
        {"typing in a front-matter value", replaced_once(base, "title: A note", "title: A notex"), true},
        {"a front-matter line added", replaced_once(base, "tags: [one, two]\n", "tags: [one, two]\nx: 1\n"), true},
        {"the front matter closed with dots", replaced_once(base, "]\n---\n", "]\n...\n"), true},
        {"the front matter's close removed", replaced_once(base, "]\n---\n", "]\n"), std::nullopt},
        {"the front matter's opening removed", base.substr(4), std::nullopt},
        {"a rule typed in the first section", replaced_once(base, "Prose that closes", "---\n\nProse that closes"),
         std::nullopt},
        {"a tag opened in a cell", replaced_once(base, "| apples |", "| <u>apples |", 15), false},
        {"a colon block opened", replaced_once(base, "Prose that closes", "::: center\nProse that closes", 15), false},
    };
    for (const auto& c : cases) {
        Editor ed(base);
        ASSERT_TRUE(ed.partial_flag);
        const bool partial = ed.edit(c.after);
        EXPECT_EQ(ed.lines, full(c.after)) << c.what;
        if (c.accepted) {
            EXPECT_EQ(partial, *c.accepted) << c.what;
        }
    }
    // An opening "---" that nothing closes: a later rule would close it and make front matter.
    const std::string open = "---\ntitle: x\n\n" + block_note(3).substr(4);
    const std::string unclosed = replaced_once(open, "]\n---\n", "]\n");
    for (const std::string& after : {replaced_once(unclosed, "Prose that closes", "---\nProse that closes", 2),
                                     replaced_once(unclosed, "Prose that closes", "...\n\nProse that closes", 2)}) {
        Editor ed(unclosed);
        ed.edit(after);
        EXPECT_EQ(ed.lines, full(after)) << after;
    }
}

// Random edits of a note of blocks: fences of both kinds, tables, front matter, rules.
TEST(PartialReparse, BlockEditsMatchFullParse) {
    const std::vector<std::string> pieces = {
        "```rust\nfn main() {}\n```", "~~~\ncode\n~~~", "```", "~~~", "| a | b |\n| - | - |\n| 1 | 2 |", "| 3 | 4 |",
        "| - | - |", "---", "...", "## Head", "prose *text*", "", "", "- item", "> [!note] t", "    code", "***",
        "1. one", "Title\n===",
    };
    const std::string alphabet = "`~|-.: x\n\n#>*";
    std::mt19937 rng(2468);
    int accepted = 0;
    for (int round = 0; round < 60; ++round) {
        std::string text = rng() % 2 ? "---\nk: v\n---\n" : "";
        for (int i = 0; i < 40; ++i) text += pieces[rng() % pieces.size()] + "\n";
        Editor ed(text);
        for (int step = 0; step < 30; ++step) {
            std::string next = ed.rope.to_string();
            const std::size_t at = next.empty() ? 0 : rng() % (next.size() + 1);
            switch (rng() % 4) {
            case 0: if (at < next.size()) next.erase(at, 1 + rng() % 4); break;
            case 1: next.insert(at, "\n" + pieces[rng() % pieces.size()] + "\n"); break;
            default: next.insert(at, 1, alphabet[rng() % alphabet.size()]); break;
            }
            if (ed.edit(next)) ++accepted;
            ASSERT_EQ(ed.lines, full(next)) << "round " << round << " step " << step << "\n---\n" << next;
        }
    }
    EXPECT_GT(accepted, 600);
}

}  // namespace
}  // namespace tavrik

