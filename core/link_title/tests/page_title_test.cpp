#include "core/link_title/page_title.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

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

// Starts the loopback server for the suite and stops it at the end.
class TitleServer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pipe_ = popen("python3 '" TAVRIK_TEST_DATA "/title_server.py'", "r");
        ASSERT_TRUE(pipe_);
        long port_number = 0;
        ASSERT_EQ(std::fscanf(pipe_, "%ld %d", &port_number, &pid_), 2);
        port_ = port_number;
    }
    static void TearDownTestSuite() {
        if (pid_ > 0) kill(pid_, SIGTERM);
        if (pipe_) pclose(pipe_);
    }
    static std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    static FILE* pipe_;
    static long port_;
    static int pid_;
};
FILE* TitleServer::pipe_ = nullptr;
long TitleServer::port_ = 0;
int TitleServer::pid_ = 0;

TEST_F(TitleServer, FindsTitlesInTheirCharset) {
    const struct {
        const char* path;
        std::optional<std::string> title;
    } cases[] = {
        {"/plain", "Pasta recipes"},
        {"/latin1", "Caf\u00e9 \u00e0 la carte"},
        {"/meta-charset", "\u201cQuoted\u201d title"},
        {"/none", std::nullopt},
        {"/redirect/3", "Arrived"},
    };
    for (const auto& c : cases) {
        const auto title = fetch_link_title(url(c.path));
        ASSERT_TRUE(title.ok()) << c.path << ": " << title.error();
        EXPECT_EQ(*title, c.title) << c.path;
    }
    const auto page = fetch_page(url("/redirect/1"));
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page->host, "127.0.0.1");
}

TEST_F(TitleServer, LimitsHold) {
    TitleFetchLimits limits;
    limits.max_redirects = 2;
    limits.max_bytes = 64 << 10;
    limits.timeout = std::chrono::milliseconds(1000);

    const auto too_many = fetch_link_title(url("/redirect/3"), limits);
    ASSERT_FALSE(too_many.ok());
    EXPECT_EQ(too_many.error(), "the address redirects too often");
    EXPECT_TRUE(fetch_link_title(url("/redirect/2"), limits).ok());

    // Only the first bytes are read: a title beyond them is never seen, one before them is.
    const auto late = fetch_link_title(url("/huge-late"), limits);
    ASSERT_TRUE(late.ok());
    EXPECT_EQ(*late, std::nullopt);
    const auto early = fetch_page(url("/endless"), limits);
    ASSERT_TRUE(early.ok());
    EXPECT_LE(early->html.size(), limits.max_bytes);
    EXPECT_EQ(page_title(early->html, early->host), "Early");

    const auto slow = fetch_link_title(url("/slow"), limits);
    ASSERT_FALSE(slow.ok());
    EXPECT_EQ(slow.error(), "the page took too long to answer");

    const auto to_file = fetch_link_title(url("/to-file"), limits);
    ASSERT_FALSE(to_file.ok());
    EXPECT_EQ(to_file.error(), "only http and https addresses are fetched");
    EXPECT_FALSE(fetch_link_title("file:///etc/passwd").ok());
    EXPECT_FALSE(fetch_link_title("ftp://127.0.0.1/").ok());
    const auto missing = fetch_link_title(url("/missing"), limits);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "the page answered with status 404");
}

}  // namespace
}  // namespace tavrik
