// Events, their source ranges and their fields: what the Markdown engine relies on.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/commonmark/event.h"
#include "core/commonmark/tests/commonmark_test_util.h"

namespace cm = tavrik::commonmark;
using cm::EventKind;
using cm::LinkType;
using cm::TagKind;

namespace {

using cm::test::all;

// Text the parser borrowed points into the source; text it made has its own bytes.
bool borrows_from(std::string_view src, const cm::Str& text) {
    std::less_equal<const char*> le;
    return le(src.data(), text.data()) && le(text.data() + text.size(), src.data() + src.size());
}

std::string slice(const std::string& src, const cm::Event& e) {
    return src.substr(e.range.start, e.range.end - e.range.start);
}

// The nth event of a kind (and tag, for starts).
std::optional<cm::Event> find(const std::vector<cm::Event>& events, EventKind kind,
                              std::optional<TagKind> tag = std::nullopt, int nth = 0) {
    for (const cm::Event& e : events) {
        if (e.kind != kind) continue;
        if (tag && e.tag.kind != *tag) continue;
        if (nth-- == 0) return e;
    }
    return std::nullopt;
}

struct RangeCase {
    const char* name;
    std::string markdown;
    EventKind kind;
    std::optional<TagKind> tag;
    int nth;
    std::string covers;                              // the source the event's range covers
    std::optional<std::string> text = std::nullopt;  // the event's text, when it has one
};

}  // namespace

TEST(CommonMarkParser, EventRangesCoverTheirSource) {
    const std::vector<RangeCase> cases = {
        {"strong with delimiters", "x **a** y", EventKind::Start, TagKind::Strong, 0, "**a**"},
        {"emphasis with underscores", "_a_", EventKind::Start, TagKind::Emphasis, 0, "_a_"},
        {"strong inside triple run", "***a***", EventKind::Start, TagKind::Strong, 0, "**a**"},
        {"emphasis around triple run", "***a***", EventKind::Start, TagKind::Emphasis, 0,
         "***a***"},
        {"strikethrough", "a ~~s~~ b", EventKind::Start, TagKind::Strikethrough, 0, "~~s~~"},
        {"inline link with title", "see [t](d \"x\") now", EventKind::Start, TagKind::Link, 0,
         "[t](d \"x\")"},
        {"image from its bang", "a ![i](p.png) b", EventKind::Start, TagKind::Image, 0,
         "![i](p.png)"},
        {"full reference", "[t][r]\n\n[r]: /u\n", EventKind::Start, TagKind::Link, 0, "[t][r]"},
        {"collapsed reference", "[r][]\n\n[r]: /u\n", EventKind::Start, TagKind::Link, 0, "[r][]"},
        {"shortcut reference", "[r]\n\n[r]: /u\n", EventKind::Start, TagKind::Link, 0, "[r]"},
        {"autolink", "<http://a.b>", EventKind::Start, TagKind::Link, 0, "<http://a.b>"},
        {"autolink text", "<http://a.b>", EventKind::Text, std::nullopt, 0, "http://a.b",
         "http://a.b"},
        {"link spanning lines", "[a\nb](c)", EventKind::Start, TagKind::Link, 0, "[a\nb](c)"},
        {"code span", "a `x` b", EventKind::Code, std::nullopt, 0, "`x`", "x"},
        {"double backtick code", "``a`b``", EventKind::Code, std::nullopt, 0, "``a`b``", "a`b"},
        {"fenced block with both fences", "```js\nx\n```\nafter\n", EventKind::Start,
         TagKind::CodeBlock, 0, "```js\nx\n```"},
        {"fenced block text line", "```\nx\n```\n", EventKind::Text, std::nullopt, 0, "x", "x\n"},
        {"indented code", "    code\n", EventKind::Start, TagKind::CodeBlock, 0, "code"},
        {"setext heading with underline", "Title\n===\n", EventKind::Start, TagKind::Heading, 0,
         "Title\n==="},
        {"atx heading", "## Hi ##\n", EventKind::Start, TagKind::Heading, 0, "## Hi ##"},
        {"atx heading text", "## Hi ##\n", EventKind::Text, std::nullopt, 0, "Hi", "Hi"},
        {"entity is its own text", "a &amp; b", EventKind::Text, std::nullopt, 1, "&amp;", "&"},
        {"numeric entity", "&#35;x", EventKind::Text, std::nullopt, 0, "&#35;", "#"},
        {"escape starts after backslash", "\\*a", EventKind::Text, std::nullopt, 0, "*", "*"},
        {"footnote reference", "x[^1]\n\n[^1]: n\n", EventKind::FootnoteReference, std::nullopt, 0,
         "[^1]", "1"},
        {"footnote definition", "x[^1]\n\n[^1]: n\n", EventKind::Start, TagKind::FootnoteDefinition,
         0, "[^1]: n"},
        {"task marker", "- [x] done\n", EventKind::TaskListMarker, std::nullopt, 0, "[x]"},
        {"task item text", "- [x] done\n", EventKind::Text, std::nullopt, 0, "done", "done"},
        {"bullet item from its marker", "- a\n- b\n", EventKind::Start, TagKind::Item, 1, "- b"},
        {"ordered item", "10) b\n", EventKind::Start, TagKind::Item, 0, "10) b"},
        {"list", "- a\n- b\n", EventKind::Start, TagKind::List, 0, "- a\n- b"},
        {"html block line", "<div>\nx\n</div>\n", EventKind::Html, std::nullopt, 1, "x", "x\n"},
        {"inline html", "a <b> c", EventKind::InlineHtml, std::nullopt, 0, "<b>", "<b>"},
        {"inline math", "a $x$ b", EventKind::InlineMath, std::nullopt, 0, "$x$", "x"},
        {"display math", "a $$y$$ b", EventKind::DisplayMath, std::nullopt, 0, "$$y$$", "y"},
        {"wiki link", "a [[Note]] b", EventKind::Start, TagKind::Link, 0, "[[Note]]"},
        {"wiki link with alias", "[[Note|the *note*]]", EventKind::Start, TagKind::Link, 0,
         "[[Note|the *note*]]"},
        {"wiki alias text", "[[Note|alias]]", EventKind::Text, std::nullopt, 0, "alias", "alias"},
        {"wiki embed", "![[pic.png]]", EventKind::Start, TagKind::Image, 0, "![[pic.png]]"},
        {"backslash hard break", "a\\\nb", EventKind::HardBreak, std::nullopt, 0, "\\\n"},
        {"spaces hard break", "a  \nb", EventKind::HardBreak, std::nullopt, 0, "  \n"},
        {"soft break", "a\nb", EventKind::SoftBreak, std::nullopt, 0, "\n"},
        {"soft break after crlf", "a\r\nb", EventKind::SoftBreak, std::nullopt, 0, "\r\n"},
        {"text before soft break drops trailing blank", "a \nb", EventKind::Text, std::nullopt, 0,
         "a", "a"},
        {"rule", "x\n\n***\n", EventKind::Rule, std::nullopt, 0, "***"},
        {"block quote", "> a\n> b\n\nc", EventKind::Start, TagKind::BlockQuote, 0, "> a\n> b"},
        {"paragraph in quote", "> a\n> b\n", EventKind::Start, TagKind::Paragraph, 0, "a\n> b"},
        {"table", "a|b\n-|-\n1|2\n", EventKind::Start, TagKind::Table, 0, "a|b\n-|-\n1|2"},
        {"table cell", "a|b\n-|-\n1|2\n", EventKind::Start, TagKind::TableCell, 3, "2"},
        {"escaped pipe in cell", "a|b\n-|-\n1\\|x|2\n", EventKind::Text, std::nullopt, 3, "|x",
         "|x"},
        {"paragraph after a definition and ===", "[foo]: /url\n===\n[foo]\n", EventKind::Start,
         TagKind::Paragraph, 0, "===\n[foo]"},
        {"paragraph after a definition and -", "[bar]: test\n-\n", EventKind::Start,
         TagKind::Paragraph, 0, "-"},
        {"indented html block from its indentation", " <div>\n  *hello*\n</div>\n",
         EventKind::Start, TagKind::HtmlBlock, 0, " <div>\n  *hello*\n</div>"},
        {"indented html block line", " <div>\n  *hello*\n", EventKind::Html, std::nullopt, 0,
         " <div>", " <div>\n"},
        {"heading after a byte-order mark", "\xEF\xBB\xBF# BOM\n", EventKind::Start,
         TagKind::Heading, 0, "# BOM"},
        {"empty task being typed", "* [ ] \n---\nbar\n", EventKind::TaskListMarker, std::nullopt, 0,
         "[ ]"},
        {"footnote after a bang", "![^1]\n\n[^1]: foo\n", EventKind::FootnoteReference,
         std::nullopt, 0, "[^1]", "1"},
        {"nul becomes the replacement character", std::string("a\0b", 3), EventKind::Text,
         std::nullopt, 0, std::string("a\0b", 3),
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const RangeCase& c : cases) {
        auto events = cm::parse_all(c.markdown, all());
        auto e = find(events, c.kind, c.tag, c.nth);
        ASSERT_TRUE(e.has_value()) << c.name;
        EXPECT_EQ(slice(c.markdown, *e), c.covers) << c.name;
        if (c.text) {
            EXPECT_EQ(e->text.view(), *c.text) << c.name;
        }
    }
}

TEST(CommonMarkParser, DocumentEventsNestAndEndsRepeatTheirStart) {
    std::ifstream in(std::string(TAVRIK_TEST_DATA) + "/sample.md", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string src = ss.str();
    ASSERT_FALSE(src.empty());
    auto events = cm::parse_all(src, all());
    std::vector<cm::Event> open;
    std::size_t last_leaf_start = 0;
    for (const cm::Event& e : events) {
        ASSERT_LE(e.range.start, e.range.end);
        ASSERT_LE(e.range.end, src.size());
        if (!open.empty()) {
            // Everything lies inside its enclosing element.
            EXPECT_GE(e.range.start, open.back().range.start) << slice(src, e);
            EXPECT_LE(e.range.end, open.back().range.end) << slice(src, e);
        }
        if (e.kind == EventKind::Start) {
            open.push_back(e);
        } else if (e.kind == EventKind::End) {
            ASSERT_FALSE(open.empty());
            EXPECT_EQ(open.back().tag.kind, e.tag.kind);
            EXPECT_EQ(open.back().tag.level, e.tag.level);
            EXPECT_EQ(open.back().tag.start, e.tag.start);
            EXPECT_EQ(open.back().range, e.range);
            open.pop_back();
        } else {
            // Leaf events come in source order.
            EXPECT_GE(e.range.start, last_leaf_start) << slice(src, e);
            last_leaf_start = e.range.start;
            if (e.kind == EventKind::Text && borrows_from(src, e.text)) {
                // Borrowed text is its own source (code lines add their "\n").
                std::string_view t = e.text.view();
                if (t.size() == e.range.end - e.range.start + 1 && t.back() == '\n')
                    t.remove_suffix(1);
                EXPECT_EQ(t, slice(src, e));
            }
        }
    }
    EXPECT_TRUE(open.empty());
}

TEST(CommonMarkParser, LinkFieldsAndTypes) {
    struct Case {
        std::string markdown;
        LinkType type;
        std::string dest;
        std::string title;
        bool image = false;
    };
    const std::vector<Case> cases = {
        {"[a](b\\_c&amp;d \"t&quot;\")", LinkType::Inline, "b_c&d", "t\""},
        {"[a](<b c>)", LinkType::Inline, "b c", ""},
        {"[a][r]\n\n[r]: /u 'T'\n", LinkType::Reference, "/u", "T"},
        {"[r][]\n\n[r]: /u\n", LinkType::Collapsed, "/u", ""},
        {"[R]\n\n[r]: /u\n", LinkType::Shortcut, "/u", ""},
        {"<http://x.y/z>", LinkType::Autolink, "http://x.y/z", ""},
        {"<me@x.org>", LinkType::Email, "me@x.org", ""},
        {"[[Some note#Part|shown]]", LinkType::WikiLink, "Some note#Part", ""},
        {"![alt](p.png 'T')", LinkType::Inline, "p.png", "T", true},
    };
    for (const Case& c : cases) {
        auto events = cm::parse_all(c.markdown, all());
        auto e = find(events, EventKind::Start, c.image ? TagKind::Image : TagKind::Link);
        ASSERT_TRUE(e.has_value()) << c.markdown;
        EXPECT_EQ(e->tag.link_type, c.type) << c.markdown;
        EXPECT_EQ(e->tag.dest.view(), c.dest) << c.markdown;
        EXPECT_EQ(e->tag.title.view(), c.title) << c.markdown;
    }
    auto wiki = cm::parse_all("[[a]] [[b|c]]", all());
    EXPECT_FALSE(find(wiki, EventKind::Start, TagKind::Link, 0)->tag.has_alias);
    EXPECT_TRUE(find(wiki, EventKind::Start, TagKind::Link, 1)->tag.has_alias);
    auto end = find(wiki, EventKind::End, TagKind::Link, 1);
    EXPECT_EQ(end->tag.link_type, LinkType::WikiLink);
}

TEST(CommonMarkParser, BlockFields) {
    auto events = cm::parse_all("### h\n\n3. a\n4. b\n\n```rust  ignore\nx\n```\n\n- u\n", all());
    EXPECT_EQ(find(events, EventKind::Start, TagKind::Heading)->tag.level, 3);
    auto ordered = find(events, EventKind::Start, TagKind::List, 0);
    ASSERT_TRUE(ordered->tag.start.has_value());
    EXPECT_EQ(*ordered->tag.start, 3u);
    EXPECT_FALSE(find(events, EventKind::Start, TagKind::List, 1)->tag.ordered());
    auto code = find(events, EventKind::Start, TagKind::CodeBlock);
    EXPECT_EQ(code->tag.code_kind, cm::CodeBlockKind::Fenced);
    EXPECT_EQ(code->tag.info.view(), "rust  ignore");

    auto table = cm::parse_all("|a|b|c|d|\n|-|:-|:-:|-:|\n", all());
    using A = cm::Alignment;
    EXPECT_EQ(find(table, EventKind::Start, TagKind::Table)->tag.alignments,
              (std::vector<A>{A::None, A::Left, A::Center, A::Right}));
}

TEST(CommonMarkParser, TightListsHaveNoParagraphs) {
    auto tight = cm::parse_all("- a\n- b\n", all());
    EXPECT_FALSE(find(tight, EventKind::Start, TagKind::Paragraph).has_value());
    auto loose = cm::parse_all("- a\n\n- b\n", all());
    EXPECT_TRUE(find(loose, EventKind::Start, TagKind::Paragraph, 1).has_value());
}

TEST(CommonMarkParser, ReferenceDefinitionsWithSpans) {
    std::string src = "Text [a].\n\n[a]: /x 'T'\n[B]:\n  <y z>\n[a]: /dup\n";
    cm::Parser p(src, all());
    for (const cm::Event& e : p) (void)e;
    const auto& defs = p.reference_definitions();
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_EQ(defs[0].label.view(), "a");
    EXPECT_EQ(defs[0].dest.view(), "/x");
    EXPECT_EQ(defs[0].title.view(), "T");
    EXPECT_EQ(src.substr(defs[0].span.start, defs[0].span.end - defs[0].span.start), "[a]: /x 'T'");
    EXPECT_EQ(defs[1].dest.view(), "y z");
    EXPECT_EQ(src.substr(defs[1].span.start, defs[1].span.end - defs[1].span.start),
              "[B]:\n  <y z>");
    // The first definition of a label wins.
    auto events = cm::parse_all(src, all());
    EXPECT_EQ(find(events, EventKind::Start, TagKind::Link)->tag.dest.view(), "/x");
}

TEST(CommonMarkParser, BrokenLinkCallbackMakesUnknownLinks) {
    std::vector<std::string> asked;
    cm::BrokenLinkCallback cb = [&](const cm::BrokenLink& b) -> std::optional<cm::LinkResolution> {
        asked.emplace_back(b.reference);
        if (b.reference == "none") return std::nullopt;
        return cm::LinkResolution{"/resolved/" + std::string(b.reference), "t"};
    };
    std::string src = "[x][lab] [Lab][] [short] [none]";
    auto events = cm::parse_all(src, all(), cb);
    EXPECT_EQ(asked, (std::vector<std::string>{"lab", "Lab", "short", "none"}));
    auto l0 = find(events, EventKind::Start, TagKind::Link, 0);
    EXPECT_EQ(l0->tag.link_type, LinkType::ReferenceUnknown);
    EXPECT_EQ(l0->tag.dest.view(), "/resolved/lab");
    EXPECT_EQ(slice(src, *l0), "[x][lab]");
    EXPECT_EQ(find(events, EventKind::Start, TagKind::Link, 1)->tag.link_type,
              LinkType::CollapsedUnknown);
    EXPECT_EQ(find(events, EventKind::Start, TagKind::Link, 2)->tag.link_type,
              LinkType::ShortcutUnknown);
    EXPECT_FALSE(find(events, EventKind::Start, TagKind::Link, 3).has_value());
    // Without a callback nothing is a link.
    EXPECT_FALSE(find(cm::parse_all(src, all()), EventKind::Start, TagKind::Link).has_value());
}

TEST(CommonMarkParser, OptionsSwitchExtensionsOff) {
    cm::Options strike_only;
    strike_only.strikethrough = true;
    auto events =
        cm::parse_all("a|b\n-|-\n\n[[w]] $m$ [^f]\n\n[^f]: x\n\n- [ ] t\n~~s~~\n", strike_only);
    EXPECT_FALSE(find(events, EventKind::Start, TagKind::Table).has_value());
    for (const cm::Event& e : events)
        EXPECT_FALSE(e.kind == EventKind::Start && e.tag.link_type == LinkType::WikiLink);
    EXPECT_FALSE(find(events, EventKind::InlineMath).has_value());
    EXPECT_FALSE(find(events, EventKind::FootnoteReference).has_value());
    EXPECT_FALSE(find(events, EventKind::TaskListMarker).has_value());
    EXPECT_TRUE(find(events, EventKind::Start, TagKind::Strikethrough).has_value());
    // With nothing on, tildes are text.
    EXPECT_FALSE(
        find(cm::parse_all("~~s~~", cm::Options{}), EventKind::Start, TagKind::Strikethrough)
            .has_value());
}

TEST(CommonMarkParser, NoLinksInsideCodeOrHtml) {
    auto events = cm::parse_all("`[a](b)` <span title=\"[c](d)\">\n\n```\n[e](f)\n```\n", all());
    EXPECT_FALSE(find(events, EventKind::Start, TagKind::Link).has_value());
}

TEST(CommonMarkParser, EmptyAndBlankInputs) {
    EXPECT_TRUE(cm::parse_all("", all()).empty());
    EXPECT_TRUE(cm::parse_all("\n\n  \n", all()).empty());
    cm::Parser p("x", all());
    ASSERT_TRUE(p.next().has_value());  // paragraph start
    ASSERT_TRUE(p.next().has_value());  // text
    ASSERT_TRUE(p.next().has_value());  // paragraph end
    EXPECT_FALSE(p.next().has_value());
    EXPECT_FALSE(p.next().has_value());
}

TEST(CommonMarkParser, EventsInPlaceEqualEventsTakenOut) {
    std::string many_lines = "```\n";
    for (int i = 0; i < 150; ++i) many_lines += "line " + std::to_string(i) + "\n";
    many_lines += "```\n";
    std::string long_paragraph;
    for (int i = 0; i < 100; ++i) long_paragraph += "*a* [l](u" + std::to_string(i) + ") &amp; ";
    const std::string docs[] = {
        "# Head\n\nText over\ntwo lines with [[Wiki|alias]] and `code`\n",
        std::string("nul \0 in [a\0](b\0 \"t\0\")\n", 23),
        "| a | b \\| c |\n| --- | --- |\n| [x](y) | **z** |\n",
        "> - [ ] task\n>   more\n\n[ref]: /dest \"title\"\n\n[ref] and [ref][]\n",
        many_lines,
        long_paragraph,
    };
    for (const std::string& doc : docs) {
        SCOPED_TRACE(doc.substr(0, 40));
        const std::vector<cm::Event> taken = cm::parse_all(doc, all());
        cm::Parser p(doc, all());
        std::size_t i = 0;
        while (const cm::Event* e = p.next_in_place()) {
            ASSERT_LT(i, taken.size());
            const cm::Event& t = taken[i++];
            EXPECT_EQ(e->kind, t.kind);
            EXPECT_EQ(e->range, t.range);
            EXPECT_EQ(e->text, t.text);
            EXPECT_EQ(e->tag.kind, t.tag.kind);
            EXPECT_EQ(e->tag.dest, t.tag.dest);
            EXPECT_EQ(e->tag.title, t.tag.title);
            EXPECT_EQ(e->text.view().find('\0'), std::string_view::npos);
        }
        EXPECT_EQ(i, taken.size());
        EXPECT_EQ(p.next_in_place(), nullptr);
    }
}

TEST(CommonMarkParser, EventsCarryOnlyTheirOwnFields) {
    // Batches of every kind of event, in turn: no field of one event shows up on a later one.
    std::string doc;
    for (int i = 0; i < 30; ++i) {
        doc += "3. a [t](/d \"ti\") &amp; [r][lab] ![i](/p \"it\")\n\n"
               "| a | b |\n|:-:|--:|\n| x | y |\n\n"
               "x [t](/d \"ti\")\n\nb *c* d\n\n"
               "```info\ncode\n```\n\n- [x] done\n\n---\n\n"
               "[^n] and $m$\n\n[lab]: /r\n\n[^n]: f\n\n";
    }
    const auto texts_empty = [](const cm::Tag& t) {
        return t.info.empty() && t.label.empty() && t.dest.empty() && t.title.empty() &&
               t.id.empty();
    };
    cm::Parser p(doc, all());
    std::size_t events = 0;
    while (const cm::Event* e = p.next_in_place()) {
        ++events;
        const cm::Tag& t = e->tag;
        SCOPED_TRACE(events);
        if (e->kind == EventKind::Start || e->kind == EventKind::End) {
            EXPECT_TRUE(e->text.empty());
            if (e->kind == EventKind::End) {
                EXPECT_TRUE(texts_empty(t));
            }
            if (e->kind == EventKind::End || t.kind != TagKind::Table) {
                EXPECT_TRUE(t.alignments.empty());
            }
            if (t.kind != TagKind::Link && t.kind != TagKind::Image) {
                EXPECT_TRUE(t.dest.empty() && t.title.empty() && t.id.empty());
            }
            if (t.kind != TagKind::List) {
                EXPECT_FALSE(t.start.has_value());
            }
        } else {
            EXPECT_TRUE(texts_empty(t));
            EXPECT_TRUE(t.alignments.empty());
            EXPECT_FALSE(t.start.has_value());
            EXPECT_EQ(t.kind, TagKind::Paragraph);
            EXPECT_EQ(t.level, 0);
            EXPECT_FALSE(t.has_alias);
        }
        if (e->kind != EventKind::TaskListMarker) {
            EXPECT_FALSE(e->checked);
        }
    }
    EXPECT_GT(events, 1000u);
}
