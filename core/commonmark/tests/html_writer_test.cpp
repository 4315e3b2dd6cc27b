// The writer's markup for the extensions, exactly as the exported page expects it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commonmark/html_writer.h"
#include "core/commonmark/tests/commonmark_test_util.h"

namespace cm = tavrik::commonmark;

using cm::test::all;

TEST(CommonMarkHtmlWriter, ExtensionMarkup) {
    struct Case {
        const char* name;
        std::string markdown;
        std::string contains;
    };
    const std::vector<Case> cases = {
        {"open task", "- [ ] a\n", "<li><input disabled=\"\" type=\"checkbox\"/>\na</li>"},
        {"ticked task", "- [X] a\n",
         "<li><input disabled=\"\" type=\"checkbox\" checked=\"\"/>\na</li>"},
        {"footnote reference", "a[^n]\n\n[^n]: b\n",
         "<sup class=\"footnote-reference\"><a href=\"#n\">1</a></sup>"},
        {"footnote definition", "a[^n]\n\n[^n]: b\n",
         "<div class=\"footnote-definition\" id=\"n\"><sup "
         "class=\"footnote-definition-label\">1</sup>\n<p>b</p>\n</div>"},
        {"language class", "```c++ x\ny\n```\n",
         "<pre><code class=\"language-c++\">y\n</code></pre>"},
        {"code without language", "```\ny\n```\n", "<pre><code>y\n</code></pre>"},
        {"ordered start", "3. a\n", "<ol start=\"3\">\n<li>a</li>\n</ol>"},
        {"ordered from one", "1. a\n", "<ol>\n<li>a</li>\n</ol>"},
        {"table alignment", "|a|b|c|\n|:-|:-:|-:|\n|1|2|3|\n",
         "<thead><tr><th style=\"text-align: left\">a</th><th style=\"text-align: "
         "center\">b</th><th style=\"text-align: right\">c</th></tr></thead>"},
        {"table body cell", "|a|b|\n|:-|-|\n|1|\n",
         "<tr><td style=\"text-align: left\">1</td><td></td></tr>"},
        {"email autolink", "<me@x.org>", "<a href=\"mailto:me@x.org\">me@x.org</a>"},
        {"link title", "[a](/u \"T&\")", "<a href=\"/u\" title=\"T&amp;\">a</a>"},
        {"image alt and title", "![a *b*](/p.png \"T\")",
         "<img src=\"/p.png\" alt=\"a b\" title=\"T\" />"},
        {"strikethrough", "~~a~~", "<del>a</del>"},
        {"inline math", "$a<b$", "<span class=\"math math-inline\">a&lt;b</span>"},
        {"wiki link", "[[Note|shown]]", "<a href=\"Note\">shown</a>"},
        {"raw html passes", "<span style=\"color: red\">x</span>",
         "<span style=\"color: red\">x</span>"},
        {"unsafe href bytes encoded", "[a](<b c\"d>)", "<a href=\"b%20c%22d\">a</a>"},
        {"table header ending in a backslash", "foo|bar\\\n---|---\nfoo|bar\n",
         "<thead><tr><th>foo</th><th>bar\\</th></tr></thead><tbody>\n<tr><td>foo</td><td>bar</td>"},
        {"two-cell header ending in a backslash", "a|b\\\n-|-\n",
         "<table><thead><tr><th>a</th><th>b\\</th></tr></thead>"},
        {"empty task with a trailing blank", "* [ ] \n---\nbar\n",
         "<li><input disabled=\"\" type=\"checkbox\"/>\n</li>"},
        {"footnote reference after a bang", "![^1]\n\n[^1]: foo\n",
         "<p>!<sup class=\"footnote-reference\"><a href=\"#1\">1</a></sup></p>"},
        {"footnote label before a reference label", "[^foo][baz]\n\n[^foo]: a\n\n[baz]: /b\n",
         "<p><a href=\"/b\">^foo</a></p>"},
        {"footnote label before an inline link", "[^foo](/x)\n\n[^foo]: a\n",
         "<p><a href=\"/x\">^foo</a></p>"},
        {"footnote label before an unknown label", "[^foo][nope]\n\n[^foo]: a\n",
         "<p><sup class=\"footnote-reference\"><a href=\"#foo\">1</a></sup>[nope]</p>"},
        {"nul in text", std::string("a\0b", 3),
         "<p>a\xEF\xBF\xBD"
         "b</p>"},
        {"nul in code and link", std::string("`\0` [x](/\0)", 11),
         "<code>\xEF\xBF\xBD</code> <a href=\"/%EF%BF%BD\">x</a>"},
        {"byte-order mark before a heading", "\xEF\xBB\xBF# BOM\n", "<h1>BOM</h1>"},
    };
    for (const Case& c : cases) {
        std::string html = cm::render_html(c.markdown, all());
        EXPECT_NE(html.find(c.contains), std::string::npos) << c.name << "\n--- got\n"
                                                            << html << "--- wanted\n"
                                                            << c.contains;
    }
}

TEST(CommonMarkHtmlWriter, WritesEventListsMadeByOthers) {
    // A rewrite step may replace events with raw HTML and copy the rest.
    std::string src = "a [[Note]] b\n";
    std::vector<cm::Event> events = cm::parse_all(src, all());
    std::vector<cm::Event> rewritten;
    for (const cm::Event& e : events) {
        bool wiki = (e.kind == cm::EventKind::Start || e.kind == cm::EventKind::End) &&
                    e.tag.kind == cm::TagKind::Link && e.tag.link_type == cm::LinkType::WikiLink;
        if (!wiki) {
            rewritten.push_back(e);
        } else {
            rewritten.push_back(cm::Event::of(
                cm::EventKind::InlineHtml,
                cm::Str::owned(e.kind == cm::EventKind::Start ? "<span class=\"wikilink\">"
                                                              : "</span>"),
                e.range));
        }
    }
    std::string html;
    cm::write_html(html, rewritten);
    EXPECT_EQ(html, "<p>a <span class=\"wikilink\">Note</span> b</p>\n");
}

TEST(CommonMarkHtmlWriter, FootnotesNumberedByFirstUse) {
    std::string html = cm::render_html("[^b] [^a] [^b]\n\n[^a]: x\n[^b]: y\n", all());
    EXPECT_NE(html.find("<a href=\"#b\">1</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"#a\">2</a>"), std::string::npos) << html;
    EXPECT_NE(html.find("id=\"a\"><sup class=\"footnote-definition-label\">2</sup>"),
              std::string::npos)
        << html;
}

TEST(CommonMarkHtmlWriter, EscapesEveryByteWhereverItFalls) {
    // Each special byte at every offset of texts longer than the wide steps the escaper takes,
    // and runs of them back to back, against the plain byte-by-byte rule.
    auto plain = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                default:
                    out += c;
            }
        }
        return out;
    };
    for (char special : std::string("&<>\"")) {
        for (std::size_t length : {1u, 7u, 8u, 15u, 16u, 17u, 33u, 47u}) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = special;
                std::string out = "x";
                cm::escape_html(out, text);
                EXPECT_EQ(out, "x" + plain(text)) << special << " at " << at << " of " << length;
            }
        }
    }
    // Two specials: the last few bytes are read with the bytes before them, which may be special.
    for (std::size_t length : {9u, 10u, 12u, 15u, 23u}) {
        for (std::size_t first = 0; first < length; ++first) {
            for (std::size_t second = first + 1; second < length; ++second) {
                std::string text(length, 'a');
                text[first] = '&';
                text[second] = '"';
                std::string out;
                cm::escape_html(out, text);
                EXPECT_EQ(out, plain(text)) << first << " and " << second << " of " << length;
            }
        }
    }
    std::string mixed = "<<>>&&\"\"plain text, \xC3\xA9 and more\x80\xFF <b>&amp;</b> \"q\" tail";
    for (std::size_t from = 0; from < mixed.size(); ++from) {
        std::string out;
        cm::escape_html(out, std::string_view(mixed).substr(from));
        EXPECT_EQ(out, plain(std::string_view(mixed).substr(from))) << from;
    }
}

TEST(CommonMarkHtmlWriter, RenderingInPlaceMatchesTheEventList) {
    // render_html reads events where the parser keeps them; the HTML is the same as writing
    // the whole list, batches, owned texts and tables included.
    std::string src;
    for (int i = 0; i < 40; ++i) {
        src += "# Head &amp; " + std::to_string(i) +
               "\n\n- [x] *a* **b** ~~c~~ `d` [l](/u \"t\")\n"
               "\n| a | b |\n|:--|--:|\n| 1 | 2 |\n\n    code <x>\n\n";
    }
    std::string expected;
    cm::write_html(expected, cm::parse_all(src, all()));
    EXPECT_EQ(cm::render_html(src, all()), expected);
}
