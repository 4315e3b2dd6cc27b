#include "core/link_title/page_title.h"

#include <gtest/gtest.h>

#include "core/link_title/title_fetch.h"

namespace tavrik {
namespace {

TEST(PageTitle, CandidatesAndSiteNames) {
    const std::string site = "<meta property=\"og:site_name\" content=\"Sample Kitchen\">";
    const struct {
        std::string html;
        const char* host;
        std::optional<std::string> title;
    } cases[] = {
        {site + "<title>Pasta recipes | Sample Kitchen</title>", "example.com", "Pasta recipes"},
        {site + "<title>Sample Kitchen \u2013 Pasta recipes</title>", "example.com",
         "Pasta recipes"},
        {"<title>Home - Kitchen</title>", "www.kitchen.test", "Home"},
        {"<title>Docs \u00b7 EXAMPLE</title>", "docs.example.co.uk", "Docs"},
        {"<TITLE class=x>\n  Spaced\t out  </TITLE>", "localhost", "Spaced out"},
        {"<title>Fish &amp; chips &#8217;n&#x2019; &#+65; &unknown; & lone</title>", "a.b",
         "Fish & chips \u2019n\u2019 A &unknown; & lone"},
        {"<title>a&nbsp;&nbsp;b</title>", "host", "a b"},
        {"<title>&nbsp; </title><meta name=\"og:title\" content=\"From og\">", "host", "From og"},
        {"<title>- Kitchen</title>", "kitchen.test", "- Kitchen"},
        {"<titlebar>x</titlebar><title>Real</title><meta name='twitter:title' content='Tweet'>",
         "h", "Tweet"},
        {"<meta PROPERTY='OG:TITLE' content='Upper Case Kept'>", "h", "Upper Case Kept"},
        {"<title>No close", "h", std::nullopt},
        {"<body>nothing</body>", "h", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(page_title(c.html, c.host), c.title) << c.html;
}

TEST(PageTitle, LengthLimit) {
    std::string exact;
    for (int i = 0; i < 200; ++i) exact += "\u00e9";
    EXPECT_EQ(page_title("<title>" + exact + "</title>", "h"), exact);
    EXPECT_EQ(page_title("<title>" + exact + "x</title>", "h"), exact + "\u2026");
}

TEST(MetaContent, Attributes) {
    EXPECT_EQ(meta_content("<meta name=a content=one><meta name=b content=\"two words\">", "B"),
              "two words");
    EXPECT_EQ(meta_content("<meta name=a><meta name=a content=second>", "a"), "second");
    EXPECT_EQ(meta_content("<meta content='&amp;' property='x'>", "x"), "&amp;");
    EXPECT_EQ(meta_content("<meta name='x' content='unterminated", "x"), "unterminated");
    EXPECT_EQ(meta_content("<meta name=x>", "x"), std::nullopt);
}

TEST(DecodeEntities, References) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
        {"&copy;&reg;&trade;&hellip;&middot;&ndash;&mdash;&bull;",
         "\u00a9\u00ae\u2122\u2026\u00b7\u2013\u2014\u2022"},
        {"&lsquo;&rsquo;&ldquo;&rdquo;", "\u2018\u2019\u201c\u201d"},
        {"&#65;&#x41;&#X41;&#+65;&#x+41;", "AAAAA"},
        {"&#xD800;&#x110000;&#;&#x;&#+;&#12a;", "&#xD800;&#x110000;&#;&#x;&#+;&#12a;"},
        {"&AMP; &toolongname; & x;", "&AMP; &toolongname; & x;"},
        {"&&amp;", "&&"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_entities(c.in), c.out) << c.in;
    EXPECT_EQ(collapse_whitespace("\u3000 a \n\t b\u00a0c  "), "a b c");
}

TEST(MarkdownLink, Forms) {
    EXPECT_EQ(markdown_link("a [b]", "page_(b)"), "[a \\[b\\]](page_(b))");
    EXPECT_EQ(markdown_link("a", "my page"), "[a](<my page>)");
    EXPECT_EQ(markdown_link("a", "x)"), "[a](<x)>)");
    EXPECT_EQ(markdown_link("a", ")("), "[a](<)(>)");
    EXPECT_EQ(markdown_link("a\\b", "https://e.com/?q=1"), "[a\\\\b](https://e.com/?q=1)");
}

TEST(DecodePageBody, ByTheCharsetTheAnswerOrThePageNames) {
    const struct {
        std::string body;
        const char* content_type;
        std::string text;
    } cases[] = {
        {"Caf\xe9", "text/html; charset=ISO-8859-1", "Caf\u00e9"},
        {"<meta charset=\"windows-1252\"><title>\x93Quoted\x94</title>", "text/html",
         "<meta charset=\"windows-1252\"><title>\u201cQuoted\u201d</title>"},
        {"plain \xff", "", "plain \ufffd"},
        {"Caf\xc3\xa9", "text/html; charset=utf-8", "Caf\u00e9"},
        {"x\xe9", "text/html; charset=no-such-set", "x\ufffd"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_page_body(c.body, c.content_type), c.text) << c.content_type;
}

}  // namespace
}  // namespace tavrik
