#include "core/export/html_page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/export/export_events.h"
#include "core/export/page_safety.h"

namespace tavrik {
namespace {

// Answers for a few known targets and records every call.
class FixtureResolver : public ExportResolver {
public:
    std::optional<std::string> math(std::string_view formula, std::uint8_t display) override {
        calls.push_back("math:" + std::string(formula) + ":" + std::to_string(display));
        if (formula.find("mc^2") != std::string_view::npos)
            return std::string("<svg class=\"m\"><text>E</text></svg>");
        return math_markup;
    }
    std::optional<std::string> drawn_block(std::string_view language,
                                           std::string_view source) override {
        calls.push_back("draw:" + std::string(language) + ":" + std::string(source));
        if (language == "mermaid") return drawn_markup;
        return std::nullopt;
    }
    std::optional<std::string> image(std::string_view target) override {
        calls.push_back("image:" + std::string(target));
        if (target == "picture.png") return std::string("data:image/png;base64,AAAA");
        if (target == "evil.png") return std::string("javascript:alert(1)");
        return std::nullopt;
    }
    std::optional<std::string> media(std::string_view target) override {
        calls.push_back("media:" + std::string(target));
        if (target == "clip.mp4#t=10") return std::string("data:video/mp4;base64,BB");
        if (target == "song.mp3") return std::string("data:audio/mpeg;base64,CC");
        return std::nullopt;
    }
    std::vector<std::string> calls;
    std::optional<std::string> math_markup;
    std::string drawn_markup = "<svg viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></svg>";
};

std::string body_of(std::string_view markdown, ExportResolver& resolver) {
    const std::string page = render_html_page("t", markdown, resolver, false);
    const std::size_t start = page.find("<main>\n") + 7;
    return page.substr(start, page.find("</main>") - start);
}

std::string body_of(std::string_view markdown) {
    FixtureResolver r;
    return body_of(markdown, r);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The writer's comments never reach a page to share; code keeps its "%%", and a line that held
// only a comment leaves its paragraph whole.
TEST(RenderHtmlPage, CommentsAreLeftOut) {
    const struct {
        const char* markdown;
        const char* body;
    } cases[] = {
        {"==hi== %%secret%% end\n", "<p><mark>hi</mark>  end</p>\n"},
        {"one\n%%private note%%\ntwo\n", "<p>one<br />\ntwo</p>\n"},
        {"keep %%to the end of the line\n", "<p>keep</p>\n"},
        {"`a %%b%% c`\n", "<p><code>a %%b%% c</code></p>\n"},
        {"```\n%%in code%%\n```\n", "<pre><code>%%in code%%\n</code></pre>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(c.markdown), c.body) << c.markdown;
}

TEST(RenderHtmlPage, SkeletonTitleAndPrintVariant) {
    NoExportResolver none;
    const std::string page = render_html_page("A <b> & \"c\"", "", none, false);
    const std::string expected =
        std::string(
            "<!doctype html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"generator\" content=\"tavrik\">\n"
            "<title>A &lt;b&gt; &amp; &quot;c&quot;</title>\n<style>") +
        std::string(page_style_sheet) +
        "</style>\n</head>\n<body>\n<main>\n</main>\n</body>\n</html>\n";
    EXPECT_EQ(page, expected);
    const std::string printed = render_html_page("A <b> & \"c\"", "", none, true);
    std::string with_script = expected;
    with_script.insert(with_script.find("</style>") + 8,
                       "\n<script>addEventListener(\"load\", () => print());</script>");
    EXPECT_EQ(printed, with_script);
    EXPECT_TRUE(page_style_sheet.starts_with('\n'));
    EXPECT_TRUE(page_style_sheet.ends_with("}\n"));
}

TEST(ExpandLayoutLines, DivisionsAndFrontMatter) {
    EXPECT_EQ(expand_layout_lines(":::columns\n:::column\nA\n:::\n:::column 30%\nB\n:::\n:::"),
              "<div class=\"columns\">\n\n<div class=\"column\">\n\nA\n\n</div>\n\n<div "
              "class=\"column\" style=\"flex: 30 1 0\">\n\n"
              "B\n\n</div>\n\n\n</div>\n\n");
    EXPECT_EQ(expand_layout_lines("::: center\r\nText\r\n:::\r\n"),
              "<div style=\"text-align: center\">\n\nText\r\n\n</div>\n\n\n");
    EXPECT_EQ(expand_layout_lines("---\ntitle: x\ntags:\n  - a\n---\nBody"), "\n\n\n\n\nBody\n");
    EXPECT_EQ(expand_layout_lines(""), "\n");
}

TEST(RewriteExportEvents, TextTagsAndHighlights) {
    const struct {
        const char* markdown;
        const char* body;
    } cases[] = {
        {"a ==word== b", "<p>a <mark>word</mark> b</p>\n"},
        {"a ==word b", "<p>a ==word b</p>\n"},
        {"==a==b==", "<p><mark>a</mark>b==</p>\n"},
        {"==a *b* c==", "<p>==a <em>b</em> c==</p>\n"},
        {"see #work/deep now", "<p>see <span class=\"tag\">#work/deep</span> now</p>\n"},
        {"1 < 2 # not a tag 'q'", "<p>1 &lt; 2 # not a tag &#39;q&#39;</p>\n"},
        {"line one\nline two", "<p>line one<br />\nline two</p>\n"},
        {"[[Target|Shown & more]] and [[Plain]]",
         "<p><span class=\"wikilink\">Shown &amp; more</span> and <span "
         "class=\"wikilink\">Plain</span></p>\n"},
        {"[site](https://e.com)", "<p><a href=\"https://e.com\">site</a></p>\n"},
        {"go https://e.com now", "<p>go https://e.com now</p>\n"},
        {"$a<b$", "<p><code class=\"math\">$a&lt;b$</code></p>\n"},
        {"`==x== #tag`", "<p><code>==x== #tag</code></p>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(c.markdown), c.body) << c.markdown;
}

TEST(RewriteExportEvents, EmbedsPicturesAndMedia) {
    const struct {
        const char* markdown;
        const char* body;
    } cases[] = {
        {"![[picture.png|300]]",
         "<p><img src=\"data:image/png;base64,AAAA\" alt=\"\" width=\"300\"></p>\n"},
        {"![[picture.png|A cat]]",
         "<p><img src=\"data:image/png;base64,AAAA\" alt=\"A cat\"></p>\n"},
        {"![[picture.png|-5]]", "<p><img src=\"data:image/png;base64,AAAA\" alt=\"-5\"></p>\n"},
        {"![[picture.png| +7 ]]",
         "<p><img src=\"data:image/png;base64,AAAA\" alt=\"\" width=\"7\"></p>\n"},
        {"![[picture.png|4294967296]]",
         "<p><img src=\"data:image/png;base64,AAAA\" alt=\"4294967296\"></p>\n"},
        {"![[missing.png|300]]", "<p><span class=\"embed\">missing.png</span></p>\n"},
        {"![[missing.png|Text]]", "<p><span class=\"embed\">Text</span></p>\n"},
        {"![[Some note]]", "<p><span class=\"embed\">Some note</span></p>\n"},
        {"![a \"b\"](picture.png \"T\")",
         "<p><img src=\"data:image/png;base64,AAAA\" alt=\"a &quot;b&quot;\" title=\"T\"></p>\n"},
        {"![[clip.mp4#t=10]]",
         "<p><video controls preload=\"metadata\" src=\"data:video/mp4;base64,BB\" "
         "title=\"clip.mp4#t=10\"></video></p>\n"},
        {"![](clip.mp4#t=10)",
         "<p><video controls preload=\"metadata\" src=\"data:video/mp4;base64,BB\"></video></p>\n"},
        {"![[song.mp3|Song]]",
         "<p><audio controls preload=\"metadata\" src=\"data:audio/mpeg;base64,CC\" "
         "title=\"Song\"></audio></p>\n"},
        {"![[gone.ogg]]", "<p><span class=\"embed\">gone.ogg</span></p>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(c.markdown), c.body) << c.markdown;

    FixtureResolver r;
    body_of("![[clip.mp4#t=10]] ![[Some note]]", r);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"media:clip.mp4#t=10", "image:Some note"}));
}

TEST(RewriteExportEvents, CalloutsAndQuotes) {
    const struct {
        const char* markdown;
        const char* body;
    } cases[] = {
        {"> [!tip]",
         "<div class=\"callout\" data-kind=\"tip\">\n<p class=\"callout-title\">Tip</p>\n</div>\n"},
        {"> [!WARNING] Mind & this\n> Body text",
         "<div class=\"callout\" data-kind=\"warning\">\n<p class=\"callout-title\">Mind &amp; "
         "this</p>\n<p>Body text</p>\n</div>\n"},
        {"> - list first", "<blockquote>\n<ul>\n<li>list first</li>\n</ul>\n</blockquote>\n"},
        {"> [!note]\n> > inner",
         "<div class=\"callout\" data-kind=\"note\">\n<p class=\"callout-title\">Note</p>\n"
         "<blockquote>\n<p>inner</p>\n</blockquote>\n</div>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(c.markdown), c.body) << c.markdown;
}

TEST(RewriteExportEvents, MathAndDrawnBlocks) {
    FixtureResolver r;
    // A formula alone in its paragraph is not wrapped in one: a division inside a paragraph
    // is not valid HTML.
    EXPECT_EQ(body_of("$$\nE = mc^2\n$$", r),
              "<div class=\"math display\"><svg class=\"m\"><text>E</text></svg></div>\n");
    EXPECT_EQ(body_of("```mermaid\ngraph\n```", r),
              "<figure class=\"picture\"><svg viewBox=\"0 0 1 1\"><rect width=\"1\" "
              "height=\"1\"/></svg></figure>\n");
    EXPECT_EQ(body_of("```python\nx = '<'\n```", r),
              "<pre><code class=\"language-python\">x = '&lt;'\n</code></pre>\n");
    body_of("```\nplain\n```", r);
    for (const auto& call : r.calls) EXPECT_FALSE(call.starts_with("draw::")) << call;
}

TEST(PageSafety, ScriptAddressesAndRendererMarkup) {
    FixtureResolver r;
    r.math_markup = "<svg><script>alert(1)</script></svg>";
    r.drawn_markup = "<img src=x onerror=alert(1)>";
    const struct {
        const char* markdown;
        const char* body;
    } cases[] = {
        {"[click](javascript:alert(1))", "<p>click</p>\n"},
        {"[click]( JaVaScRiPt:alert(1))", "<p>click</p>\n"},
        {"<javascript:alert(1)>", "<p>javascript:alert(1)</p>\n"},
        {"[x](data:text/html;base64,PHNjcmlwdD4=)", "<p>x</p>\n"},
        {"![[evil.png]]", "<p><span class=\"embed\">evil.png</span></p>\n"},
        {"$x$",
         "<p><span "
         "class=\"math\">&lt;svg&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;/svg&gt;</span></"
         "p>\n"},
        {"```mermaid\ng\n```",
         "<figure class=\"picture\">&lt;img src=x onerror=alert(1)&gt;</figure>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(body_of(c.markdown, r), c.body) << c.markdown;
}

TEST(RenderHtmlPage, FixtureNoteIsWellFormedAndScriptFree) {
    FixtureResolver r;
    const std::string note = read_file(TAVRIK_TEST_DATA "/every_construct.md");
    ASSERT_FALSE(note.empty());
    const std::string page = render_html_page("Every construct", note, r, false);
    for (const char* piece : {
             "<h1>Heading with <span class=\"tag\">#tag</span> and <mark>mark</mark></h1>",
             "<a href=\"https://example.com\" title=\"Title\">link</a>",
             "<a href=\"mailto:me@example.com\">me@example.com</a>",
             "bare https://example.net address",
             "<span class=\"wikilink\">shown text</span>",
             "<input disabled=\"\" type=\"checkbox\"/>",
             "<input disabled=\"\" type=\"checkbox\" checked=\"\"/>",
             "<ol start=\"3\">",
             "<div class=\"callout\" data-kind=\"tip\">\n<p class=\"callout-title\">Custom "
             "title</p>\n",
             "<div class=\"callout\" data-kind=\"warning\">\n<p "
             "class=\"callout-title\">Warning</p>\n",
             "<pre><code class=\"language-python\">",
             "<figure class=\"picture\"><svg",
             "<th style=\"text-align: left\">left</th>",
             "<td style=\"text-align: right\">c</td>",
             "<code class=\"math\">$x &lt; y$</code>",
             "<div class=\"math display\"><svg class=\"m\">",
             "<img src=\"data:image/png;base64,AAAA\" alt=\"\" width=\"300\">",
             "<span class=\"embed\">-5</span>",
             "<video controls preload=\"metadata\" src=\"data:video/mp4;base64,BB\" "
             "title=\"clip.mp4#t=10\"></video>",
             "class=\"footnote-reference\"",
             "class=\"footnote-definition\"",
             "<div class=\"columns\">",
             "<div class=\"column\" style=\"flex: 30 1 0\">",
             "<em>column</em>",
             "<div style=\"text-align: center\">",
             "<div class=\"raw\">raw <b>HTML</b></div>",
             "<hr />",
         }) {
        EXPECT_NE(page.find(piece), std::string::npos) << piece << "\n" << page;
    }
    EXPECT_EQ(page.find("title: Every"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);

    const std::string path = testing::TempDir() + "/every_construct.html";
    std::ofstream(path) << page;
    const std::string cmd = "xmllint --html --noout '" + path + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string complaints;
    char buf[512];
    std::vector<std::string> lines;
    while (std::fgets(buf, sizeof buf, pipe)) lines.emplace_back(buf);
    pclose(pipe);
    // libxml2 reads HTML 4: it calls the newer elements unknown (each report is three lines).
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool newer = false;
        for (const char* tag : {"main", "mark", "figure", "svg", "rect", "text", "video", "audio",
                                "details", "summary"}) {
            if (lines[i].find(std::string("Tag ") + tag + " invalid") != std::string::npos)
                newer = true;
        }
        if (newer) {
            i += 2;
            continue;
        }
        complaints += lines[i];
    }
    EXPECT_EQ(complaints, "");
}

// The page as it was before raw HTML went through the allow-list: safe markup comes out
// byte for byte the same.
TEST(RenderHtmlPage, FixtureNoteExportsUnchanged) {
    FixtureResolver r;
    const std::string note = read_file(TAVRIK_TEST_DATA "/every_construct.md");
    EXPECT_EQ(render_html_page("Every construct", note, r, false),
              read_file(TAVRIK_TEST_DATA "/every_construct.html"));
}

}  // namespace
}  // namespace tavrik
