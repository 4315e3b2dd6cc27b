#include "core/markdown/plain.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrik {
namespace {

class MapResolver : public PlainLinkResolver {
public:
    std::map<std::string, std::string, std::less<>> paths;
    std::optional<std::string> resolve(std::string_view note_part) const override {
        auto it = paths.find(note_part);
        if (it == paths.end()) return std::nullopt;
        return it->second;
    }
};

std::string plain(std::string_view text, bool keep = false) {
    MapResolver r;
    r.paths = {{"Other Note", "../b/Other Note.md"}, {"pic.png", "img/pic.png"}, {"Doc", "Doc.md"}};
    return markdown_to_plain(text, keep, r);
}

TEST(PlainExport, UnchangedText) {
    const std::string text = "# Title\n\nSome *text* with `code` and [a](b.md).\n\n| a |\n|---|\n";
    EXPECT_EQ(plain(text), text);
}

TEST(PlainExport, WikiLinks) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"[[Other Note]]", "[Other Note](../b/Other%20Note.md)"},
        {"[[Other Note|shown]]", "[shown](../b/Other%20Note.md)"},
        {"[[Other Note#My Part]]", "[Other Note \u203A My Part](../b/Other%20Note.md#my-part)"},
        {"[[#Local Head]]", "[Local Head](#local-head)"},
        {"[[Missing#Head]]", "Missing \u203A Head"},
        {"[[Other Note#^block]]", "[Other Note](../b/Other%20Note.md)"},
        {"![[pic.png|300x200]]", "![pic](img/pic.png)"},
        {"![[pic.png|A caption]]", "![A caption](img/pic.png)"},
        {"![[dir\\gone.png]]", "![dir\\gone](dir/gone.png)"},
        {"![[Doc]]", "[Doc](Doc.md)"},
        {"`[[Doc]]`", "`[[Doc]]`"},
    };
    for (const Case& c : cases) EXPECT_EQ(plain(c.in), c.out) << c.in;
}

TEST(PlainExport, MarkersCommentsAndBlocks) {
    EXPECT_EQ(plain("a ==hi== b"), "a <mark>hi</mark> b");
    EXPECT_EQ(plain("a __u__ b"), "a <u>u</u> b");
    EXPECT_EQ(plain("`==x==`"), "`==x==`");
    EXPECT_EQ(plain("x\n%%only a comment%%\ny"), "x\ny");
    EXPECT_EQ(plain("text %%note%%\nnext"), "text\nnext");
    EXPECT_EQ(plain("a %%c%% b"), "a  b");
    EXPECT_EQ(plain(":::columns\n:::column\nleft\n:::\n:::\n"), "\n\nleft\n\n\n");
    EXPECT_EQ(plain("::: center\nx\n:::\n"), "\nx\n\n");
}

TEST(PlainExport, FrontMatter) {
    const std::string note = "---\nup: \"[[Doc]]\"\n---\nbody [[Doc]]\n";
    EXPECT_EQ(plain(note), "body [Doc](Doc.md)\n");
    EXPECT_EQ(plain(note, true), "---\nup: \"[[Doc]]\"\n---\nbody [Doc](Doc.md)\n");
}

TEST(PlainExport, Helpers) {
    EXPECT_EQ(heading_anchor("  Hello, World  "), "hello-world");
    EXPECT_EQ(heading_anchor("a  b\tc"), "a--bc");
    EXPECT_EQ(heading_anchor("ΟΔΟΣ Ab_c-d"), "\u03bf\u03b4\u03bf\u03c2-ab_c-d");
    EXPECT_EQ(markdown_destination("a\\b c.md"), "a/b%20c.md");
    EXPECT_EQ(relative_path("notes", "img/a.png"), "../img/a.png");
    EXPECT_EQ(relative_path("", "img/a.png"), "img/a.png");
    EXPECT_EQ(relative_path("a/b", "a/b"), "");
    EXPECT_EQ(relative_path("a", "a/b/c"), "b/c");
}

}  // namespace
}  // namespace tavrik
