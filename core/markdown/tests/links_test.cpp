#include "core/markdown/links.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

std::vector<std::string> targets(const std::vector<NoteLink>& links) {
    std::vector<std::string> out;
    for (const auto& l : links) out.push_back(l.target);
    return out;
}

TEST(NoteLinks, WikiLinks) {
    std::string text = "see [[ My Note #Head | alias ]] and ![[pic.png]] and [[#local]]";
    auto links = note_links(text);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, "My Note");
    EXPECT_EQ(text.substr(links[0].start, links[0].end - links[0].start), "My Note");
    EXPECT_EQ(links[0].kind, LinkKind::Wiki);
    EXPECT_FALSE(links[0].embed);
    EXPECT_EQ(links[1].target, "pic.png");
    EXPECT_TRUE(links[1].embed);
}

TEST(NoteLinks, MarkdownLinksAndDefinitions) {
    std::string text =
        "[a](My%20Note.md#frag) [b](<with space.md>) ![p](img.png) [w](https://x.org/a) "
        "[m](MAILTO:me) [t](tel:1) [d](C:/x.md) [ref][r] `[c](code.md)`\n\n[r]: defined.md\n\n"
        "```\n[f](fenced.md)\n```\n";
    auto links = note_links(text);
    EXPECT_EQ(targets(links), (std::vector<std::string>{"My%20Note.md", "with space.md", "img.png",
                                                         "C:/x.md", "defined.md"}));
    EXPECT_EQ(links[0].kind, LinkKind::Markdown);
    EXPECT_EQ(links[1].kind, LinkKind::MarkdownAngle);
    EXPECT_TRUE(links[2].embed);
    EXPECT_EQ(links[4].kind, LinkKind::Markdown);
    EXPECT_FALSE(links[4].embed);
    for (const auto& l : links) EXPECT_EQ(text.substr(l.start, l.end - l.start), l.target);
    EXPECT_TRUE(note_links("[x](a\\_b.md)").empty());
}

TEST(NoteLinks, FrontMatter) {
    std::string text = "---\nup: \"[[Parent]]\"\nbad: [[a\nb]]\nnested: [[x[y]]\nlink: [m](m.md)\n---\n[[Body]]";
    auto links = note_links(text);
    EXPECT_EQ(targets(links), (std::vector<std::string>{"Parent", "Body"}));
}

TEST(PercentCodes, DecodeAndEncode) {
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%zz"), "%zz");
    EXPECT_EQ(percent_decode("%41"), "A");
    EXPECT_EQ(percent_decode("a%20b"), "a b");
    EXPECT_EQ(percent_decode("%FF"), "%FF");
    EXPECT_EQ(percent_decode("%C3%A9"), "é");
    EXPECT_EQ(percent_decode("Alpha.md%00.txt"), "Alpha.md%00.txt");
    EXPECT_EQ(percent_decode("a%20b%0A"), "a%20b%0A");
    EXPECT_EQ(percent_decode("%1F%20"), "%1F%20");
    EXPECT_EQ(percent_decode("a%4"), "a%4");
    EXPECT_EQ(percent_decode("%%41%"), "%A%");
    EXPECT_EQ(percent_decode("x%41%42y%43"), "xAByC");

    EXPECT_EQ(encode_link_target(LinkKind::Markdown, "my (note) é#1%"), "my%20%28note%29%20é%231%25");
    EXPECT_EQ(encode_link_target(LinkKind::MarkdownAngle, "a b>c"), "a b%3Ec");
    EXPECT_FALSE(encode_link_target(LinkKind::Wiki, "a#b"));
    EXPECT_FALSE(encode_link_target(LinkKind::Wiki, "a|b"));
    EXPECT_EQ(encode_link_target(LinkKind::Wiki, "a b"), "a b");
}

TEST(UnlinkedMentions, WholeWordsOutsideLinksAndCode) {
    auto texts = [](std::string_view text, std::string_view name) {
        std::vector<std::string_view> out;
        for (auto [a, b] : unlinked_mentions(text, name)) out.push_back(text.substr(a, b - a));
        return out;
    };
    EXPECT_TRUE(texts("Alphabet", "Alpha").empty());
    EXPECT_EQ(texts("about alpha.", "Alpha"), std::vector<std::string_view>{"alpha"});
    EXPECT_TRUE(texts("[[Alpha]] and `Alpha`", "Alpha").empty());
    EXPECT_TRUE(texts("https://x.org/Alpha", "Alpha").empty());
    EXPECT_TRUE(texts("www.alpha", "alpha").empty());
    EXPECT_TRUE(texts("alpha", "   ").empty());
    EXPECT_EQ(texts("ÉCOLE école", "école").size(), 2u);
    EXPECT_TRUE(texts("---\ntitle: Alpha\n---\n", "Alpha").empty());
}

struct Edit {
    std::size_t start;
    std::size_t end;
    std::string text;
};

TEST(RewriteLinks, DropsEditsInsideProtectedRanges) {
    std::string text = "a `code` $m$ [l](x) b\n\n```\nfenced\n```\n";
    auto at = [&](std::string_view s) {
        std::size_t p = text.find(s);
        return Edit{p, p + s.size(), "z"};
    };
    std::vector<Edit> edits = {at("a"), at("code"), at("m$"), at("l]"), at(" b"), at("fenced")};
    auto kept = rewrite_links(text, 0, edits);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].start, 0u);
    EXPECT_EQ(kept[1].start, text.find(" b"));
}

}  // namespace
}  // namespace tavrik
