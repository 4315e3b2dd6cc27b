#include "core/markdown/html_tags.h"

#include <gtest/gtest.h>

#include "core/markdown/link_targets.h"
#include "core/markdown/style_tags.h"

namespace tavrik {
namespace {

TEST(ReadStyleTag, ColourSpansAndFonts) {
    auto red = read_style_tag("<span style='color: Red'>");
    ASSERT_TRUE(red);
    EXPECT_EQ(red->name, "span");
    EXPECT_EQ(red->style.color, "red");

    auto upper = read_style_tag("<SPAN STYLE=\"COLOR:#FF0000; font-weight:700\">");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->style.color, "#ff0000");
    EXPECT_TRUE(upper->style.bold);

    auto decorated = read_style_tag(
        "<span style=\"background-color: #FFF; text-decoration: underline line-through; font-style: italic\">");
    ASSERT_TRUE(decorated);
    EXPECT_EQ(decorated->style.background, "#fff");
    EXPECT_TRUE(decorated->style.underline);
    EXPECT_TRUE(decorated->style.strike);
    EXPECT_TRUE(decorated->style.italic);
    EXPECT_FALSE(decorated->style.color);

    auto font = read_style_tag("<font color=blue>");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name, "font");
    EXPECT_EQ(font->style.color, "blue");

    EXPECT_TRUE(read_style_tag("<span style = \"color: red\" >"));
    // A later declaration clears an earlier colour when it does not read.
    EXPECT_FALSE(read_style_tag("<span style=\"color: red; color: rgb(1,2,3)\">"));

    const char* none[] = {"<span style=\"font-weight: bold\">", "<font face=\"x\">",
                          "<span style='color: rgb(1,2,3)'>", "<span data-style=\"color: red\">",
                          "<span/>", "</span>", "<b>", "span", "<>"};
    for (const char* tag : none) EXPECT_FALSE(read_style_tag(tag)) << tag;
}

TEST(AttributeValue, QuotingAndWordEdges) {
    EXPECT_EQ(attribute_value("title='a b'", "title"), "a b");
    EXPECT_EQ(attribute_value("title=\"a b", "title"), "a b");
    EXPECT_EQ(attribute_value("title = x y", "title"), "x");
    EXPECT_EQ(attribute_value("title=", "title"), "");
    EXPECT_FALSE(attribute_value("xtitle=a", "title"));
    EXPECT_EQ(attribute_value("xtitle=a TITLE=B", "title"), "B");
}

TEST(SimpleTags, BitsAndEdges) {
    EXPECT_EQ(simple_tag_style("<B>"), std::make_pair(STRONG, TagEdge::Opening));
    EXPECT_EQ(simple_tag_style("</em >"), std::make_pair(EMPHASIS, TagEdge::Closing));
    EXPECT_EQ(simple_tag_style("<u/>"), std::make_pair(UNDERLINE, TagEdge::Opening));
    EXPECT_EQ(simple_tag_style("<kbd class=x>"), std::make_pair(CODE, TagEdge::Opening));
    EXPECT_EQ(simple_tag_style("<mark>"), std::make_pair(HIGHLIGHT, TagEdge::Opening));
    EXPECT_EQ(simple_tag_style("<br/>").second, TagEdge::Neither);
    EXPECT_EQ(simple_tag_style("<>").second, TagEdge::Neither);
    EXPECT_EQ(simple_tag_style("</>").second, TagEdge::Neither);
}

TEST(SummaryAndClosing, Ranges) {
    std::string_view html = "<details><summary>Title</summary>";
    auto r = summary_range(html);
    ASSERT_TRUE(r);
    EXPECT_EQ(html.substr(r->first, r->second - r->first), "Title");
    EXPECT_FALSE(summary_range("<summary></summary>"));
    std::string_view attrs = "<summary class=x>A</summary>";
    auto a = summary_range(attrs);
    ASSERT_TRUE(a);
    EXPECT_EQ(attrs.substr(a->first, a->second - a->first), "A");

    EXPECT_EQ(closing_tag_name("  </Span >  "), "span");
    EXPECT_EQ(closing_tag_name("</>"), "");
    EXPECT_FALSE(closing_tag_name("<span>"));
}

TEST(NormalizeColorValue, AcceptsNamesAndHex) {
    EXPECT_EQ(normalize_color_value("  \"Blue\"  "), "blue");
    EXPECT_EQ(normalize_color_value("'Red'"), "red");
    EXPECT_EQ(normalize_color_value("#12"), "#12");
    EXPECT_EQ(normalize_color_value("#FFaa00"), "#ffaa00");
    EXPECT_FALSE(normalize_color_value("#12g"));
    EXPECT_FALSE(normalize_color_value("#"));
    EXPECT_FALSE(normalize_color_value(""));
    EXPECT_FALSE(normalize_color_value("   "));
    EXPECT_FALSE(normalize_color_value("light blue"));
    EXPECT_FALSE(normalize_color_value("rgb(1,2,3)"));
}

TEST(LinkTarget, Classification) {
    using commonmark::LinkType;
    EXPECT_EQ(link_target("a://b", LinkType::Inline, false), LinkTarget::Url("a://b"));
    EXPECT_EQ(link_target("notes/a.md", LinkType::Inline, false), LinkTarget::Note("notes/a"));
    EXPECT_EQ(link_target("a.md.md", LinkType::Inline, false), LinkTarget::Note("a"));
    EXPECT_EQ(link_target("A.MD", LinkType::Inline, false), LinkTarget::Note("A.MD"));
    EXPECT_EQ(link_target("mailto:me", LinkType::Reference, false), LinkTarget::Url("mailto:me"));
    EXPECT_EQ(link_target("Mailto:me", LinkType::Inline, false), LinkTarget::Note("Mailto:me"));
    EXPECT_EQ(link_target("me@x.org", LinkType::Email, false), LinkTarget::Url("mailto:me@x.org"));
    EXPECT_EQ(link_target("b.md", LinkType::WikiLink, false), LinkTarget::Note("b.md"));
    EXPECT_EQ(link_target("tel:1234", LinkType::Autolink, false), LinkTarget::Note("tel:1234"));
    EXPECT_FALSE(link_target("pic.png", LinkType::Inline, true));
    EXPECT_FALSE(link_target("", LinkType::Inline, false));
}

std::vector<std::string_view> texts(std::string_view text, const std::vector<TagRange>& ranges) {
    std::vector<std::string_view> out;
    for (const auto& r : ranges) out.push_back(text.substr(r.start, r.end - r.start));
    return out;
}

TEST(HtmlTagRanges, SkipsCodeSpans) {
    std::string_view a = "x <b> `<i>` y";
    EXPECT_EQ(texts(a, html_tag_ranges(a)), std::vector<std::string_view>{"<b>"});
    std::string_view b = "``never closed <u>";
    EXPECT_EQ(texts(b, html_tag_ranges(b)), std::vector<std::string_view>{"<u>"});
    std::string_view c = "a < b <u>";
    EXPECT_EQ(texts(c, html_tag_ranges(c)), std::vector<std::string_view>{"<u>"});
    EXPECT_TRUE(html_tag_ranges("a <u").empty());
    std::string_view d = "`` ` <i> `` <b>";
    EXPECT_EQ(texts(d, html_tag_ranges(d)), std::vector<std::string_view>{"<b>"});
}

TEST(StyleTags, PairsAndUnbalanced) {
    const std::string outer = "<span style=\"color:red\">";
    const std::string inner = "<font color=blue>";
    const std::string text = outer + "a" + inner + "b</font></span>";
    auto pairs = find_style_tags(text);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].open.start, 0u);
    EXPECT_EQ(text.substr(pairs[0].close.start, 7), "</span>");
    EXPECT_EQ(pairs[1].open.start, outer.size() + 1);
    EXPECT_EQ(text.substr(pairs[1].close.start, 7), "</font>");

    const std::string nested = outer + outer + "x</span>y</span>";
    auto np = find_style_tags(nested);
    ASSERT_EQ(np.size(), 2u);
    EXPECT_EQ(np[0].open.start, 0u);
    EXPECT_EQ(np[0].close.start, nested.size() - 7);
    EXPECT_EQ(np[1].open.start, outer.size());

    EXPECT_EQ(texts("a</span>", unbalanced_color_tags("a</span>")), std::vector<std::string_view>{"</span>"});
    const std::string open_only = outer + "x";
    EXPECT_EQ(unbalanced_color_tags(open_only), (std::vector<TagRange>{{0, outer.size()}}));
    EXPECT_TRUE(unbalanced_color_tags("<span/>").empty());
    EXPECT_TRUE(unbalanced_color_tags("<span>x</span>").empty());
    // An opening colour tag and a style-less one, neither closed: only the first counts.
    const std::string two = outer + "<span>";
    EXPECT_EQ(unbalanced_color_tags(two), (std::vector<TagRange>{{0, outer.size()}}));
    // Closing tags without partner come out in text order with the unclosed openers.
    const std::string mixed = "</font>" + outer + "</font>";
    EXPECT_EQ(unbalanced_color_tags(mixed),
              (std::vector<TagRange>{{0, 7}, {7, 7 + outer.size()}, {7 + outer.size(), mixed.size()}}));
}

}  // namespace
}  // namespace tavrik
