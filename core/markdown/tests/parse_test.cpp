#include "core/markdown/parse.h"

#include <gtest/gtest.h>

#include "core/markdown/lines.h"
#include "core/markdown/rules.h"

namespace tavrik {
namespace {

struct Piece {
    std::string text;
    StyleMask mask;
    friend bool operator==(const Piece&, const Piece&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Piece& p) {
        return os << "{\"" << p.text << "\", 0x" << std::hex << p.mask << std::dec << "}";
    }
};
using Pieces = std::vector<Piece>;

struct Parsed {
    std::string text;
    std::vector<LineRange> ranges;
    std::vector<ParsedLine> lines;

    explicit Parsed(std::string t, const ParseOptions& options = default_parse_options())
        : text(std::move(t)), ranges(markdown::split_lines(text)), lines(parse_markdown(text, options)) {}

    std::string_view line(std::size_t i) const {
        return std::string_view(text).substr(ranges[i].start, ranges[i].end - ranges[i].start);
    }
    Pieces runs(std::size_t i) const {
        Pieces out;
        for (const StyleRun& r : lines[i].runs) out.push_back({std::string(line(i).substr(r.start, r.end - r.start)), r.mask});
        return out;
    }
    // Texts of the stretches of line i whose bytes carry all of `bits`.
    std::vector<std::string> with(std::size_t i, StyleMask bits) const {
        std::vector<std::string> out;
        for (const StyleRun& r : lines[i].runs) {
            if ((r.mask & bits) != bits) continue;
            std::string piece(line(i).substr(r.start, r.end - r.start));
            if (!out.empty() && lines[i].runs.size() && out.back().size() && r.start > 0 &&
                (prev_mask(i, r.start) & bits) == bits)
                out.back() += piece;
            else
                out.push_back(piece);
        }
        return out;
    }
    StyleMask prev_mask(std::size_t i, std::size_t at) const {
        for (const StyleRun& r : lines[i].runs) {
            if (r.end == at) return r.mask;
        }
        return 0;
    }
};

using Strings = std::vector<std::string>;

void expect_run_invariants(const Parsed& p) {
    ASSERT_EQ(p.lines.size(), p.ranges.size());
    for (std::size_t i = 0; i < p.lines.size(); ++i) {
        const auto& runs = p.lines[i].runs;
        const std::size_t len = p.ranges[i].end - p.ranges[i].start;
        if (len == 0) {
            EXPECT_TRUE(runs.empty()) << "line " << i;
            continue;
        }
        ASSERT_FALSE(runs.empty()) << "line " << i;
        EXPECT_EQ(runs.front().start, 0u);
        EXPECT_EQ(runs.back().end, len);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            EXPECT_LT(runs[k].start, runs[k].end);
            if (k) {
                EXPECT_EQ(runs[k].start, runs[k - 1].end);
                EXPECT_NE(runs[k].mask, runs[k - 1].mask);
            }
        }
    }
}

TEST(ParseMarkdown, LinesAndDefaults) {
    Parsed empty("");
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.lines[0], ParsedLine{});

    Parsed mixed("a\r\nb\rc\n");
    ASSERT_EQ(mixed.lines.size(), 4u);
    EXPECT_TRUE(mixed.lines[3].runs.empty());
    expect_run_invariants(mixed);

    Parsed indent("  text");
    EXPECT_EQ(indent.runs(0), (Pieces{{"  text", 0}}));

    Parsed heading("## Title **b**");
    EXPECT_EQ(heading.lines[0].kind, LineKind::Heading);
    EXPECT_EQ(heading.lines[0].level, 2);
    EXPECT_EQ(heading.runs(0), (Pieces{{"## ", SYNTAX}, {"Title ", 0}, {"**", SYNTAX}, {"b", STRONG}, {"**", SYNTAX}}));
}

TEST(ParseMarkdown, FrontMatter) {
    Parsed fm("---\ntags:\n- a\n- b\n---\ntext");
    const LineRole item = LineRole::of(RoleCode::PropertyItem);
    const LineRole prop = LineRole::of(RoleCode::PropertyLine);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(fm.lines[i].kind, LineKind::FrontMatterLine) << i;
    EXPECT_EQ(fm.lines[0].role, prop);
    EXPECT_EQ(fm.lines[1].role, prop);
    EXPECT_EQ(fm.lines[2].role, item);
    EXPECT_EQ(fm.lines[3].role, item);
    EXPECT_EQ(fm.lines[4].role, prop);
    EXPECT_EQ(fm.lines[5].kind, LineKind::Plain);
    EXPECT_EQ(fm.runs(2), (Pieces{{"- ", SYNTAX}, {"a", TAG}}));
    EXPECT_EQ(fm.runs(1), (Pieces{{"tags:", PROPERTY_KEY}}));

    Parsed single("---");
    EXPECT_EQ(single.lines[0].kind, LineKind::Rule);
    Parsed unclosed("---\ntitle: x");
    EXPECT_EQ(unclosed.lines[0].kind, LineKind::Rule);
    EXPECT_EQ(unclosed.lines[1].kind, LineKind::Plain);
    Parsed trailing("--- \na: b\n...\nx");
    EXPECT_EQ(trailing.lines[2].kind, LineKind::FrontMatterLine);
    Parsed leading(" ---\na: b\n---\n");
    EXPECT_NE(leading.lines[1].kind, LineKind::FrontMatterLine);
}

TEST(ParseMarkdown, InlineStyles) {
    struct Case {
        const char* text;
        Pieces runs;
    };
    const Case cases[] = {
        {"**a**", {{"**", SYNTAX}, {"a", STRONG}, {"**", SYNTAX}}},
        {"__a__", {{"__", SYNTAX}, {"a", UNDERLINE}, {"__", SYNTAX}}},
        {"`x`", {{"`", CODE | SYNTAX}, {"x", CODE}, {"`", CODE | SYNTAX}}},
        {"``a`b``", {{"``", CODE | SYNTAX}, {"a`b", CODE}, {"``", CODE | SYNTAX}}},
        {"- [x] done", {{"- [x] ", MARKER}, {"done", DONE}}},
        {"1. [ ] todo", {{"1. [ ] ", MARKER}, {"todo", 0}}},
        {"[a](b.md)", {{"[", SYNTAX}, {"a", LINK}, {"](", SYNTAX}, {"b.md", URL | SYNTAX}, {")", SYNTAX}}},
        {"~~s~~", {{"~~", SYNTAX}, {"s", STRIKE}, {"~~", SYNTAX}}},
        {"a\\#b", {{"a", 0}, {"\\", SYNTAX}, {"#b", 0}}},
        {"x #tag", {{"x ", 0}, {"#tag", TAG}}},
        {"==hi==", {{"==", SYNTAX}, {"hi", HIGHLIGHT}, {"==", SYNTAX}}},
        {"see https://a.b/c.", {{"see ", 0}, {"https://a.b/c", URL}, {".", 0}}},
        {"<https://x>", {{"<", SYNTAX}, {"https://x", URL}, {">", SYNTAX}}},
        {"<u>x</u>", {{"<u>", SYNTAX}, {"x", UNDERLINE}, {"</u>", SYNTAX}}},
        {"a %%hidden%% b", {{"a ", 0}, {"%%hidden%%", SYNTAX}, {" b", 0}}},
        {"`#x`", {{"`", CODE | SYNTAX}, {"#x", CODE}, {"`", CODE | SYNTAX}}},
        {"<b>x</b> <font color=red>y</font>", {{"<b>", SYNTAX}, {"x", STRONG}, {"</b>", SYNTAX}, {" ", 0},
                                               {"<font color=red>", SYNTAX}, {"y", MARK}, {"</font>", SYNTAX}}},
        {"> [!tip] x", {{"> [!tip] ", SYNTAX}, {"x", 0}}},
        {"a\\", {{"a\\", 0}}},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        EXPECT_EQ(p.runs(0), c.runs) << c.text;
    }
}

TEST(ParseMarkdown, BreaksAndHtmlBlocks) {
    Parsed hard("a\\\nb");
    EXPECT_EQ(hard.runs(0), (Pieces{{"a", 0}, {"\\", SYNTAX}}));
    Parsed details("<details><summary>Title</summary>\nbody\n</details>");
    EXPECT_EQ(details.with(0, STRONG), std::vector<std::string>{"Title"});
    EXPECT_EQ(details.runs(0).front(), (Piece{"<details><summary>", SYNTAX}));
}

TEST(ParseMarkdown, Footnotes) {
    Parsed p("a[^1]\n\n[^1]: note");
    EXPECT_EQ(p.runs(0), (Pieces{{"a", 0}, {"[^", SYNTAX}, {"1", LINK | FOOTNOTE}, {"]", SYNTAX}}));
    EXPECT_EQ(p.runs(2), (Pieces{{"[^", SYNTAX}, {"1", FOOTNOTE}, {"]: ", SYNTAX}, {"note", 0}}));
}

TEST(ParseMarkdown, BlockKinds) {
    Parsed quote("> # Title");
    EXPECT_EQ(quote.lines[0].kind, LineKind::Quote);
    EXPECT_EQ(quote.lines[0].quote.depth, 1);

    Parsed callout("> > [!note]- Hi\n> > more\n> out");
    EXPECT_EQ(callout.lines[0].quote.depth, 2);
    EXPECT_EQ(callout.lines[0].quote.callouts[1], 0);
    EXPECT_EQ(callout.lines[1].quote.callouts[1], 0);
    EXPECT_EQ(callout.lines[0].quote.callouts[0], NO_CALLOUT);
    EXPECT_TRUE(callout.lines[0].quote.callout_start);
    EXPECT_FALSE(callout.lines[1].quote.callout_start);
    EXPECT_EQ(callout.lines[0].quote.fold, 1);

    Parsed deep("> > > > > x");
    EXPECT_EQ(deep.lines[0].quote.depth, 5);

    Parsed fence("```json\nx\n```");
    EXPECT_EQ(fence.lines[0].kind, LineKind::Fence);
    EXPECT_EQ(fence.lines[0].role, LineRole::of(RoleCode::FenceOpen));
    EXPECT_EQ(fence.runs(0), (Pieces{{"```", CODE | SYNTAX}, {"json", CODE | INFO}}));
    EXPECT_EQ(fence.lines[1].kind, LineKind::Code);
    EXPECT_EQ(fence.lines[1].role, LineRole::of(RoleCode::FenceBody));
    EXPECT_EQ(fence.lines[2].role, LineRole::of(RoleCode::FenceClose));

    Parsed unclosed("```\nx\n#tag");
    EXPECT_EQ(unclosed.lines[2].role, LineRole::of(RoleCode::FenceBody));
    EXPECT_EQ(unclosed.runs(2), (Pieces{{"#tag", CODE}}));

    Parsed setext("Title\n===");
    EXPECT_EQ(setext.lines[0].kind, LineKind::Heading);
    EXPECT_EQ(setext.lines[0].role, LineRole::of(RoleCode::SetextText, 1));
    EXPECT_EQ(setext.lines[1].kind, LineKind::SetextUnderline);
    EXPECT_EQ(setext.lines[1].role, LineRole::of(RoleCode::SetextUnderline));

    Parsed code("    code");
    EXPECT_EQ(code.lines[0].kind, LineKind::Code);
    EXPECT_EQ(code.lines[0].role, LineRole::of(RoleCode::IndentedCode));

    Parsed table("| a | b |\n| - | - |\n| 1 | 2 |");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(table.lines[i].kind, LineKind::TableLine);

    Parsed rule("a\n\n***");
    EXPECT_EQ(rule.lines[2].kind, LineKind::Rule);
    EXPECT_EQ(rule.runs(2), (Pieces{{"***", SYNTAX}}));

    Parsed refdef("[a]: x.md");
    EXPECT_EQ(refdef.runs(0), (Pieces{{"[", SYNTAX}, {"a", LINK}, {"]:", SYNTAX}, {" ", 0}, {"x.md", URL}}));

    Parsed html("<div>\n#x\n</div>");
    EXPECT_EQ(html.lines[0].kind, LineKind::Plain);
    EXPECT_EQ(html.runs(0), (Pieces{{"<div>", SYNTAX}}));
    EXPECT_TRUE(html.with(1, TAG).empty());

    Parsed loose("- [x] a\n\n  b\n- c");
    EXPECT_EQ(loose.with(0, DONE), Strings{"a"});
    EXPECT_TRUE(loose.with(2, DONE).empty());
}

// A line that continues a list item's paragraph lazily keeps how far left of the item's text
// it stands; every other line keeps 0.
TEST(ParseMarkdown, LazyContinuationLinesOfListItems) {
    struct Case {
        const char* text;
        std::vector<std::uint16_t> lazy;
    };
    const Case cases[] = {
        {"- alpha\nafter", {0, 2}},
        {"- alpha\n\nafter", {0, 0, 0}},
        {"- alpha\n  more", {0, 0}},
        {"- alpha\n more", {0, 1}},
        {"1. one\ntwo", {0, 3}},
        {"10) one\ntwo", {0, 4}},
        {"-   wide\nx", {0, 4}},
        {"-      code\nx", {0, 0}},  // indented code in the item: nothing continues it
        {"- a\n  - b\nc", {0, 0, 4}},
        {"- a\n  - b\n  c", {0, 0, 2}},
        {"- [ ] task\nx", {0, 2}},
        {"- a\n- b", {0, 0}},
        {"  - a\nb", {0, 4}},
        {"-\ta\nb", {0, 4}},
        {"> - a\nb", {0, 0}},  // inside a quote the line is drawn as quoted
        {"- a\n---", {0, 0}},
        {"para\nnext", {0, 0}},
    };
    for (const Case& c : cases) {
        Parsed p(c.text);
        std::vector<std::uint16_t> got;
        for (const ParsedLine& l : p.lines) got.push_back(l.lazy_columns);
        EXPECT_EQ(got, c.lazy) << c.text;
    }
}

TEST(ParseMarkdown, LinksAndMarks) {
    Parsed link("[a](b.md)");
    ASSERT_EQ(link.lines[0].links.size(), 1u);
    EXPECT_EQ(link.lines[0].links[0], (LineLink{LinkTarget::Note("b"), 0, 9}));

    Parsed image("![a](p.png)");
    EXPECT_TRUE(image.lines[0].links.empty());

    Parsed two("[one\ntwo](https://x.org)");
    ASSERT_EQ(two.lines[0].links.size(), 1u);
    ASSERT_EQ(two.lines[1].links.size(), 1u);
    EXPECT_EQ(two.lines[0].links[0].target, LinkTarget::Url("https://x.org"));
    EXPECT_EQ(two.lines[1].links[0].target, LinkTarget::Url("https://x.org"));
    EXPECT_EQ(two.lines[1].links[0].start, 0u);

    Parsed wiki("see [[Some Note|shown]]");
    ASSERT_EQ(wiki.lines[0].links.size(), 1u);
    EXPECT_EQ(wiki.lines[0].links[0].target, LinkTarget::Note("Some Note"));

    Parsed entity("a &amp; b");
    ASSERT_EQ(entity.lines[0].inline_marks.size(), 1u);
    const InlineMark& m = entity.lines[0].inline_marks[0];
    EXPECT_EQ(*m.target, ENTITY_MARK);
    EXPECT_EQ(m.start, 2u);
    EXPECT_EQ(m.end, 7u);
    EXPECT_EQ(*m.text, "&");
    Parsed bogus("a &zzz; b");
    EXPECT_TRUE(bogus.lines[0].inline_marks.empty());

    Parsed color("x <span style=\"color:red\">hi</span> y");
    ASSERT_EQ(color.lines[0].inline_marks.size(), 1u);
    const InlineMark& c = color.lines[0].inline_marks[0];
    EXPECT_EQ(*c.target, COLOR_MARK);
    EXPECT_EQ(color.line(0).substr(c.inner_start, c.inner_end - c.inner_start), "hi");
    EXPECT_EQ(c.style->color, "red");
    EXPECT_EQ(color.with(0, MARK), Strings{"hi"});

    Parsed broken("<span style=\"color:red\">hi\nthere</span>");
    EXPECT_TRUE(broken.lines[0].inline_marks.empty());
    EXPECT_TRUE(broken.lines[1].inline_marks.empty());
}

TEST(ParseMarkdown, Math) {
    Parsed inline_math("$x$");
    EXPECT_EQ(inline_math.runs(0), (Pieces{{"$", MATH | SYNTAX}, {"x", MATH}, {"$", MATH | SYNTAX}}));
    ASSERT_EQ(inline_math.lines[0].math_spans.size(), 1u);
    EXPECT_EQ(inline_math.lines[0].math_spans[0], (MathSpan{0, 3, 1, 2, false}));

    Parsed display("$$\nx\n$$");
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(display.lines[i].role, LineRole::of(RoleCode::DisplayMath)) << i;
        EXPECT_TRUE(display.lines[i].math_spans.empty());
    }

    Parsed in_text("a $$x$$ b");
    ASSERT_EQ(in_text.lines[0].math_spans.size(), 1u);
    EXPECT_TRUE(in_text.lines[0].math_spans[0].display);

    ParseOptions no_dollar;
    no_dollar.dollar_math = false;
    Parsed off("$x$", no_dollar);
    EXPECT_TRUE(off.lines[0].math_spans.empty());
    EXPECT_TRUE(off.with(0, MATH).empty());
}

// A list turns loose when a blank line separates two of its items, however far apart; the
// text of a tight item still ends where its next block starts, so the lines of a list read the
// same whether a blank line further down makes it loose.
TEST(ParseMarkdown, TightAndLooseListsStyleAlike) {
    const char* lists[] = {
        "- a <u>b\n  - c\n",                                  // an open tag stays in its text
        "- a <span style=\"color: red\">b\n  - c</span>\n",  // so does a colour span
        "- [x] done\n  > quoted\n",                            // and a ticked box
        "-\n  $$x$$\n  - c\n",                                 // display math alone in the text
        "- a $$x$$\n  - c\n",
        "| t | <u>x |\n| - | - |\n- a\n  - c\n",               // a tag from a table reaches the item
    };
    for (const char* list : lists) {
        const Parsed tight(list);
        const Parsed loose(std::string(list) + "\n- z\n");
        expect_run_invariants(tight);
        for (std::size_t i = 0; i + 1 < tight.lines.size(); ++i) EXPECT_EQ(tight.lines[i], loose.lines[i]) << list << " line " << i;
    }
    // The checks above compare like with like: the tag is cut where the text ends, and a display
    // formula alone in an item's text makes a display-math line.
    const Parsed tag("- a <u>b\n  - c\n");
    EXPECT_EQ(tag.with(0, UNDERLINE), Strings{"b"});
    EXPECT_TRUE(tag.with(1, UNDERLINE).empty());
    EXPECT_EQ(Parsed("-\n  $$x$$\n  - c\n").lines[1].role, LineRole::of(RoleCode::DisplayMath));
    EXPECT_EQ(Parsed("| t | <u>x |\n| - | - |\n- a\n  - c\n").with(2, UNDERLINE), Strings{"a"});
}

TEST(ParseMarkdown, ColumnsAndAlignment) {
    Parsed block(":::columns\n:::column\na\n:::\n:::");
    EXPECT_EQ(block.lines[0].role, LineRole::of(RoleCode::ColumnsOpen));
    EXPECT_EQ(block.lines[1].role, LineRole::ColumnOpen(std::nullopt));
    EXPECT_EQ(block.lines[3].role, LineRole::of(RoleCode::ColumnClose));
    EXPECT_EQ(block.lines[4].role, LineRole::of(RoleCode::ColumnsClose));
    EXPECT_EQ(block.runs(0), (Pieces{{":::", SYNTAX}, {"columns", INFO}}));

    Parsed widths(":::columns\n:::column 30%\n- item\n:::\n\n:::column\ntext\n:::\n:::");
    EXPECT_EQ(widths.lines[1].role, LineRole::ColumnOpen(30));
    EXPECT_EQ(widths.lines[2].kind, LineKind::ListItem);
    EXPECT_EQ(widths.lines[6].kind, LineKind::Plain);

    Parsed dropped(":::columns\n:::column\na\n:::\ntext\n:::column\nb\n:::\n:::");
    EXPECT_EQ(dropped.lines[0].role, LineRole::NoRole());

    Parsed note(":::columns\n:::column\n:::note\n:::\n:::");
    EXPECT_EQ(note.lines[0].role, LineRole::NoRole());

    Parsed fenced("```\n:::columns\n:::column\na\n:::\n:::\n```");
    Parsed fenced_plain("```\n:::columns\n:::column\na\n:::\n:::\n```");
    EXPECT_EQ(fenced.lines[1].role, LineRole::of(RoleCode::FenceBody));

    Parsed align("::: center\n::: right\nx\n:::\ny\n:::");
    const std::uint8_t aligns[] = {2, 3, 3, 3, 2, 2};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(align.lines[i].align, aligns[i]) << i;
    EXPECT_EQ(align.lines[0].role, LineRole::of(RoleCode::AlignOpen, 2));
    EXPECT_EQ(align.lines[1].role, LineRole::of(RoleCode::AlignOpen, 3));
    EXPECT_EQ(align.lines[3].role, LineRole::of(RoleCode::AlignClose, 3));
    EXPECT_EQ(align.lines[5].role, LineRole::of(RoleCode::AlignClose, 2));

    Parsed open_only("::: left\nx");
    EXPECT_EQ(open_only.lines[0].role, LineRole::NoRole());
    EXPECT_EQ(open_only.lines[1].align, 0);

    Parsed refs(":::columns\n:::column\n[see][X  y]\n:::\n:::\n\n[x y]: target.md");
    ASSERT_EQ(refs.lines[2].links.size(), 1u);
    EXPECT_EQ(refs.lines[2].links[0].target, LinkTarget::Note("target"));

    Parsed inner(":::columns\n:::column\n[a]: in.md\n:::\n:::column\n[b][a]\n:::\n:::\n[c][a]");
    EXPECT_TRUE(inner.lines[5].links.empty());
    EXPECT_TRUE(inner.lines[8].links.empty());
}

// The rebuilt body converts the lines outside the blocks a second time; their marks and math
// spans must still be recorded once.
TEST(ParseMarkdown, ColumnPassRecordsMarksOnce) {
    Parsed p("a &amp; <span style=\"color:red\">b</span> $x$\n\n:::columns\n:::column\nc &amp; d\n:::\n:::");
    ASSERT_EQ(p.lines[4].inline_marks.size(), 1u);
    EXPECT_EQ(p.lines[0].inline_marks.size(), 2u);
    EXPECT_EQ(p.lines[0].math_spans.size(), 1u);
    ASSERT_EQ(p.lines[4].inline_marks.size(), 1u);
    EXPECT_EQ(p.lines[0].links.size(), 0u);
}

TEST(ParseMarkdown, PluginRulesAddMarks) {
    ParseOptions options;
    SyntaxSpec spec;
    spec.name = "plugin/x";
    spec.open = "{{";
    spec.close = "}}";
    register_syntax_rule(options, std::make_shared<PluginSyntaxRule>(spec));
    Parsed p("a {{b}} `{{c}}`", options);
    ASSERT_EQ(p.lines[0].inline_marks.size(), 1u);
    EXPECT_EQ(*p.lines[0].inline_marks[0].target, "plugin/x");
    EXPECT_EQ(p.with(0, MARK), Strings{"b"});
}

TEST(ParseMarkdown, RunInvariantsOnAMixedNote) {
    Parsed p(
        "---\ntitle: x\ntags: [a, b]\n---\n# Head *em*\n\n> [!tip] Tip\n> body **b** #t\n\n"
        "- [ ] one\n  - two\n1. three\n\n```\ncode\n```\n\n| a | b |\n|---|:-:|\n| 1 | `|` |\n\n"
        "Text with [link](https://x) and [[wiki]] and ![img](p.png) and $m$.\n"
        ":::columns\n:::column\nx\n:::\n:::\n<div>\nhtml\n</div>\n\t\n");
    expect_run_invariants(p);
}

}  // namespace
}  // namespace tavrik
