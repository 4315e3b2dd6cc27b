#include "core/export/page_safety.h"

#include <gtest/gtest.h>

#include "shared/tests/outside_tools.h"

#include <stdlib.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>

#include "core/export/html_page.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

std::string unresolved_body_of(std::string_view markdown) {
    NoExportResolver none;
    const std::string page = render_html_page("t", markdown, none, false);
    const std::size_t start = page.find("<main>\n") + 7;
    return page.substr(start, page.find("</main>") - start);
}

struct Case {
    const char* note;
    const char* body;
};

void expect_bodies(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(unresolved_body_of(c.note), c.body) << c.note;
}

TEST(NoteHtml, ReportedNotes) {
    expect_bodies({
        // A comment ends at "--!>"; what follows is markup.
        {"<!-- --!><img src=x onerror=\"document.title='RAN'\">  -->", "<img src=\"x\">  --&gt;\n"},
        // "srcdoc" is a document of its own.
        {"<iframe srcdoc=\"<script>parent.document.title='RAN'</script>\"></iframe>", "\n"},
        // With script on, "noscript" holds raw text: its end tag inside the value ends it.
        {"<noscript><p title=\"</noscript><img src=x onerror=document.title=1>\"></noscript>",
         "<p><img src=\"x\">&quot;&gt;</p>\n"},
    });
}

TEST(NoteHtml, DocumentEndTagsAreIgnoredAndNeverStopTheParser) {
    // Each with its end tags gives what it gives without them; the first stopped the program.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<svg><head><title><table><table></body>", "<svg><head><title><table><table>"},
        {"<svg><head><title><table><table></HTML >", "<svg><head><title><table><table>"},
        {"<p>a</p></body></html>\n", "<p>a</p>\n"},
        {"<div>x</BODY/></div>\n", "<div>x</div>\n"},
    };
    for (const auto& [with, without] : cases) EXPECT_EQ(unresolved_body_of(with), unresolved_body_of(without)) << with;
    // Not a tag: text keeps it.
    EXPECT_EQ(unresolved_body_of("a &lt;/body&gt; b\n"), "<p>a &lt;/body&gt; b</p>\n");
}

TEST(NoteHtml, EventHandlers) {
    expect_bodies({
        {"<img src=x onerror=alert(1)>", "<img src=\"x\">\n"},
        {"<img src=x onerror='alert(1)' alt=ok>", "<img src=\"x\" alt=\"ok\">\n"},
        {"<img src=x onerror=\"alert(1)\">", "<img src=\"x\">\n"},
        {"<img src=x ONERROR=alert(1)>", "<img src=\"x\">\n"},
        {"<div><img src=x/onerror=alert(1)></div>",
         "<div><img src=\"x/onerror=alert(1)\"></div>\n"},
        {"<div><img/src=x/onerror=alert(1)></div>",
         "<div><img src=\"x/onerror=alert(1)\"></div>\n"},
        {"<div><img src=x onerror=alert(1)//></div>", "<div><img src=\"x\"></div>\n"},
        {"<div><img src=x\nonerror\n=\nalert(1)></div>", "<div><img src=\"x\"></div>\n"},
        {"<div><img src=\"x\"onerror=alert(1)></div>", "<div><img src=\"x\"></div>\n"},
        {"a <b onmouseover=alert(1)>bold</b> c", "<p>a <b>bold</b> c</p>\n"},
        {"<details open ontoggle=alert(1)><summary>s</summary>x</details>",
         "<details open=\"\"><summary>s</summary>x</details>\n"},
        {"<div\nonclick=\"x()\" class=\"k\">\n\ntext\n\n</div>",
         "<div class=\"k\">\n<p>text</p>\n</div>\n"},
        {"<body onload=alert(1)>", "\n"},
        {"<video><source onerror=alert(1)></video>", "<p><video><source></video></p>\n"},
        {"<input autofocus onfocus=alert(1)>", "\n"},
        {"<input type=checkbox checked onclick=alert(1)> box",
         "<p><input type=\"checkbox\" checked=\"\"> box</p>\n"},
        {"<form><button formaction=javascript:alert(1)>go</button></form>", "go\n"},
    });
}

TEST(NoteHtml, ScriptAddresses) {
    expect_bodies({
        {"<a href=\"javascript:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"JaVaScRiPt:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\" \tjavascript:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"java\tscript:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"java&Tab;script:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"&#106;avascript:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"&#x6A&#x61vascript&colon;alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"&#0000106avascript:alert(1)\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"vbscript:x\">x</a>", "<p><a>x</a></p>\n"},
        {"<a href=\"data:text/html,<script>alert(1)</script>\">x</a>", "<p><a>x</a></p>\n"},
        // An unknown reference stays as written: an address without a scheme.
        {"<a href=\"jav&unknown;ascript:x\">x</a>",
         "<p><a href=\"jav&amp;unknown;ascript:x\">x</a></p>\n"},
        {"<a href=\"https://e.com/?a=1&amp;b=2\" title=\"a>b\">x</a>",
         "<p><a href=\"https://e.com/?a=1&amp;b=2\" title=\"a&gt;b\">x</a></p>\n"},
        {"<img src=\"data:image/svg+xml,<svg onload=alert(1)>\">", "<img>\n"},
        {"<img src=\"data:image/png;base64,AA\">", "<img src=\"data:image/png;base64,AA\">\n"},
        {"<iframe src=\"javascript:alert(1)\"></iframe>", "\n"},
        {"<object data=\"javascript:alert(1)\"></object>", "<p></p>\n"},
        {"<embed src=\"javascript:alert(1)\">", "\n"},
        {"<base href=\"javascript:alert(1)//\">", "\n"},
        {"<meta http-equiv=\"refresh\" content=\"0;url=javascript:alert(1)\">", "\n"},
        {"<link rel=stylesheet href=\"https://e.com/x.css\">", "\n"},
    });
}

TEST(NoteHtml, ForeignContent) {
    expect_bodies({
        {"<svg onload=alert(1)><circle r=1 /></svg>", "<p></p>\n"},
        {"<svg><script>alert(1)</script></svg>", "<p></p>\n"},
        {"<svg><foreignObject><img src=x onerror=alert(1)></foreignObject></svg>", "<p></p>\n"},
        {"<math><mi xlink:href=\"javascript:alert(1)\">x</mi></math>", "<p></p>\n"},
        {"<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>", "<p>"},
        {"<svg></p><style><a title=\"</style><img src=x onerror=alert(1)>\">", "<p>"},
        {"<svg><desc><svg><p>text", "<p>"},
        {"a <svg><a href=\"javascript:alert(1)\">x</a></svg> b", "<p>a  b</p>\n"},
    });
}

TEST(NoteHtml, CommentsInEveryEndingForm) {
    expect_bodies({
        {"<!-- plain --><img src=x onerror=alert(1)>", "<img src=\"x\">\n"},
        {"<!--><img src=x onerror=alert(1)>-->", "<img src=\"x\">--&gt;\n"},
        {"<!---><img src=x onerror=alert(1)>-->", "<img src=\"x\">--&gt;\n"},
        {"<!-- a -- ><img src=x onerror=alert(1)> -->", "\n"},
        {"<!-- never closed <img src=x onerror=alert(1)>", ""},
        {"a <?php x ?><img src=x onerror=alert(1)> b", "<p>a <img src=\"x\"> b</p>\n"},
        {"<!DOCTYPE html><img src=x onerror=alert(1)>", "<img src=\"x\">\n"},
        {"<![CDATA[<img src=x onerror=alert(1)>]]>", "]]&gt;\n"},
    });
}

TEST(NoteHtml, RawTextElements) {
    expect_bodies({
        {"<script>\nalert(1)\n</script>\n\nafter", "\n<p>after</p>\n"},
        {"a <script>alert(1)</script> b", "<p>a  b</p>\n"},
        {"a <script>alert(*1*)\n\nb</script> c", "<p>a  c</p>\n"},
        {"<style>body{display:none}</style>text", "text\n"},
        {"<textarea><img src=x onerror=alert(1)></textarea>", "\n"},
        {"<title><img src=x onerror=alert(1)></title>", "\n"},
        {"<xmp><img src=x onerror=alert(1)></xmp>", "<p></p>\n"},
        {"<noembed><img src=x onerror=alert(1)></noembed>", "<p></p>\n"},
        {"<noframes><img src=x onerror=alert(1)></noframes>", "\n"},
        {"<template><img src=x onerror=alert(1)></template>", "<p></p>\n"},
        {"<plaintext></plaintext><img src=x onerror=alert(1)>", "<p>"},
        {"<select><option><img src=x onerror=alert(1)></select>", "<p></p>\n"},
    });
}

TEST(NoteHtml, UnclosedAndCutOffTags) {
    expect_bodies({
        {"<div><img src=x onerror=alert(1) ", "<div>"},
        {"<div><img src=x onerror=alert(1) \n\ntext", "<div>\n<p>text</p>\n"},
        {"<div><img src=x onerror=\"alert(1)", "<div>"},
        {"a <b>bold", "<p>a <b>bold</p>\n"},
        {"<div title=\"x\n\n*text*\n\n\"><img src=x onerror=alert(1)></div>",
         "<p><em>text</em></p>\n<p>&quot;&gt;</p>\n"},
        {"<div>\n<b>a<p>b</b>c</p>\n</div>", "<div>\n<b>a<p>b</b>c</p>\n</div>\n"},
        {"<table><tr><td>a<td>b</table>", "<table><tr><td>a<td>b</table>\n"},
        // "</b>" closes the copy of "b" that the parser opened in the second paragraph.
        {"<div><b>1<p>2<p></b>3</div>", "<div><b>1<p>2<p></b>3</div>\n"},
        {"<div>deep <span>open", "<div>deep <span>open\n"},
        // Stray end tags are dropped, but for those of formatting elements, which only close.
        {"</div></span></b>text", "</b>text\n"},
        {"<div><i>x</b>&amp;</span>y</div>", "<div><i>x</b>&amp;y</div>\n"},
    });
}

TEST(NoteHtml, KeptFormattingAcrossPieces) {
    expect_bodies({
        {"<details>\n<summary>More</summary>\n\nHidden *text*\n\n</details>",
         "<details>\n<summary>More</summary>\n<p>Hidden <em>text</em></p>\n</details>\n"},
        {"x<sup>2</sup> <kbd>Ctrl</kbd> <mark>m</mark> <s>s</s> <u>u</u>",
         "<p>x<sup>2</sup> <kbd>Ctrl</kbd> <mark>m</mark> <s>s</s> <u>u</u></p>\n"},
        {"<span class=\"callout c_1 x:y\" style=\"color: red\">s</span>",
         "<p><span class=\"callout c_1\">s</span></p>\n"},
        {"<div style=\"text-align: right\">r</div>", "<div style=\"text-align: right\">r</div>\n"},
        {"<font color=red>f</font> <center>c</center>", "<p>f c</p>\n"},
        {"<div><b title=\"1&#13;2&#1;3\">&#1;</b></div>",
         "<div><b title=\"1&#13;2\uFFFD3\">\uFFFD</b></div>\n"},
        {"<pre>\n\nkept</pre>", "<pre>\n\nkept</pre>\n"},
        {"1 &lt; 2 &amp;&amp; <b title='\"q\"'>&#x3c;script&#x3e;</b>",
         "<p>1 &lt; 2 &amp;&amp; <b title=\"&quot;q&quot;\">&lt;script&gt;</b></p>\n"},
    });
}

// A numeric reference far beyond Unicode is read as U+FFFD (the parser's own reading of
// one is not UTF-8).
TEST(NoteHtml, TextStaysUtf8) {
    const std::string body = unresolved_body_of("<div>&#7" + std::string(104, '1') + ";x</div>");
    EXPECT_TRUE(is_utf8(body)) << body;
    EXPECT_TRUE(body.starts_with("<div>\uFFFD")) << body;
    EXPECT_TRUE(body.ends_with("x</div>\n")) << body;
}

// Cleaned whole, the cleaned markup cleans to itself: dropping an element must not leave
// markup that a parser builds into another tree.
TEST(NoteHtml, CleanedMarkupIsAFixedPoint) {
    const auto cleaned = [](std::string_view html) {
        std::string out;
        for (const auto& piece : clean_note_html({html}).pieces) out += piece;
        return out;
    };
    for (const char* html : {"<h1><m><h1></h1></h1>", "<h2>a<x-y><h3>b</h3>c</x-y></h2>",
                             "<h1><m><span><h2>x</h2></span></m></h1>", "<li><m><li>x</li>",
                             "<p><m><p>x</p>", "<h1><font><h1>in</h1>out</font></h1>",
                             "<span></p></span>", "<span><h1></h2></span>",
                             "<a><h1><n><h1></h1><a></h1>"}) {
        const std::string once = cleaned(html);
        EXPECT_EQ(cleaned(once), once) << html;
    }
    // Markup near the size past which it is shown as text: cleaning it must not take it past
    // that size, nor text cleaned again be escaped a second time.
    const std::string near_limit(2 * 1024 * 1024 - 16, '&');
    for (const std::string& html : {"<b>" + near_limit + "</b>", "a<b>" + near_limit,
                                    near_limit + near_limit + "<i>x</i>", near_limit + near_limit}) {
        const std::string once = cleaned(html);
        EXPECT_EQ(cleaned(once), once) << html.substr(0, 8) << " of " << html.size() << " bytes";
    }
    EXPECT_EQ(cleaned("1 < 2 & " + near_limit + near_limit).substr(0, 14), "1 &lt; 2 &amp;");
    // An inner heading keeps its text.
    EXPECT_EQ(cleaned("<h1>a<m><h2>b</h2></m></h1>"), "<h1>ab</h1>");
    // A stray "</p>" stands for an empty paragraph, closed.
    EXPECT_EQ(cleaned("<span></p>x</span>"), "<span><p></p>x</span>");
    EXPECT_EQ(cleaned("<h1>a</h2>b"), "<h1>a</h1>b");
}

TEST(NoteHtml, AllowList) {
    EXPECT_TRUE(is_allowed_element("details"));
    EXPECT_FALSE(is_allowed_element("script"));
    EXPECT_FALSE(is_allowed_element("svg"));
    EXPECT_TRUE(is_allowed_attribute("a", "href", "https://e.com"));
    EXPECT_FALSE(is_allowed_attribute("a", "href", "javascript:x"));
    EXPECT_FALSE(is_allowed_attribute("a", "onclick", "x"));
    EXPECT_FALSE(is_allowed_attribute("iframe", "srcdoc", "x"));
    EXPECT_FALSE(is_allowed_attribute("button", "formaction", "x"));
    EXPECT_TRUE(is_allowed_attribute("div", "style", "flex: 30 1 0"));
    EXPECT_FALSE(is_allowed_attribute("div", "style", "flex: 30 1 0; background: url(x)"));
    EXPECT_TRUE(is_allowed_attribute("video", "src", "data:video/mp4;base64,AA"));
    EXPECT_FALSE(is_allowed_attribute("img", "src", "data:video/mp4;base64,AA"));
}

// Markup nested deeper than browsers build is shown as text: the parser would take time
// quadratic in the depth. Long flat markup, closed or not, is still read.
TEST(NoteHtml, DeepNestingIsShownAsText) {
    const auto repeated = [](std::string_view unit, int times) {
        std::string note = "<div>";
        for (int i = 0; i < times; ++i) note += unit;
        return note;
    };
    for (const char* deep : {"<ul>", "<span><div></span>", "<b><div></b>", "<b><object></b>",
                             "<div><object></div>", "<table><tr><td>"}) {
        const std::string body = unresolved_body_of(repeated(deep, 2000));
        EXPECT_TRUE(body.starts_with("&lt;div&gt;")) << deep << ": " << body.substr(0, 40);
        EXPECT_EQ(body.find('<'), std::string::npos) << deep;
    }
    for (const char* flat :
         {"<p>para", "<li>item", "<tr><td>a<td>b", "<dt>t<dd>d", "<span>s</span>",
          "<div><ul><li>a</div>", "<b>x</b><i>y</i>", "<table><tr><td></table>"}) {
        const std::string body = unresolved_body_of(repeated(flat, 3000));
        EXPECT_TRUE(body.starts_with("<div>")) << flat << ": " << body.substr(0, 40);
    }
}

// Headless Chromium, when installed: the page's DOM once it has loaded, or empty.
std::optional<std::string> browser_program() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return name;
    }
    return std::nullopt;
}

std::string dump_dom(const std::string& program, const std::string& page_path) {
    std::string profile = testing::TempDir() + "/chromium-XXXXXX";
    if (!mkdtemp(profile.data())) return {};
    // CI runs as root, where the browser's sandbox cannot start.
    const std::string command = "timeout -k 5 120 " + program +
                                " --headless --no-sandbox --disable-gpu --disable-dev-shm-usage"
                                " --no-first-run --virtual-time-budget=3000 --user-data-dir='" +
                                profile + "' --dump-dom 'file://" + page_path + "' 2>/dev/null";
    std::string dom;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) dom.append(buf, n);
        pclose(pipe);
    }
    std::filesystem::remove_all(profile);
    return dom;
}

// Each note carries a payload that, if it ran, would change the page's title. Each is
// first shown to run when the same HTML is opened as it is.
TEST(NoteHtmlInBrowser, NoPayloadRuns) {
    const auto program = browser_program();
    if (!program) {
        TAVRIK_MISSING_TOOL("chromium is not installed");
    }
    const std::vector<std::string> notes = {
        "<!-- --!><img src=x onerror=\"document.title='RAN'\">  -->",
        "<iframe srcdoc=\"<script>parent.document.title='RAN'</script>\"></iframe>",
        "<noscript><p title=\"</noscript><img src=x onerror=document.title=1>\"></noscript>",
        "<img src=x onerror=document.title=1>",
        "a <img src=x ONERROR='document.title=1'> b",
        "<div><img src=x\nonerror\n=\n\"document.title=1\"></div>",
        "<details open ontoggle=\"document.title=1\"><summary>s</summary></details>",
        "<svg onload=\"document.title=1\"></svg>",
        "<svg><foreignObject><img src=x onerror=\"document.title=1\"></foreignObject></svg>",
        "<svg></p><style><a title=\"</style><img src=x onerror=document.title=1>\">",
        "<iframe src=\"javascript:parent.document.title=1\"></iframe>",
        "<iframe src=\"&#106;ava&Tab;script&colon;parent.document.title=1\"></iframe>",
        "<video><source onerror=\"document.title=1\"></video>",
        "a <script>document.title=1</script> b",
        "<body onload=\"document.title=1\">",
        "<!--><img src=x onerror=\"document.title=1\">-->",
        "<!---><img src=x onerror=\"document.title=1\">-->",
        "<div title=\"x\n\n*text*\n\n\"><img src=x onerror=document.title=1></div>",
        "<select><option><img src=x onerror=\"document.title=1\"></select>",
    };
    const std::string dir = testing::TempDir();
    std::vector<std::string> exported, raw;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        NoExportResolver none;
        exported.push_back(dir + "/exported_" + std::to_string(i) + ".html");
        std::ofstream(exported.back()) << render_html_page("clean", notes[i], none, false);
        raw.push_back(dir + "/raw_" + std::to_string(i) + ".html");
        std::ofstream(raw.back()) << "<!doctype html><html><head><title>clean</title></head><body>"
                                  << notes[i] << "</body></html>";
    }
    // Four browsers at a time.
    std::vector<std::string> pages = exported;
    pages.insert(pages.end(), raw.begin(), raw.end());
    std::vector<std::string> doms(pages.size());
    for (std::size_t start = 0; start < pages.size(); start += 4) {
        std::vector<std::future<std::string>> running;
        for (std::size_t k = start; k < std::min(start + 4, pages.size()); ++k)
            running.push_back(std::async(std::launch::async, dump_dom, *program, pages[k]));
        for (std::size_t k = 0; k < running.size(); ++k) doms[start + k] = running[k].get();
    }
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string& clean = doms[i];
        const std::string& opened = doms[notes.size() + i];
        ASSERT_NE(clean.find("</html>"), std::string::npos) << "no page from the browser";
        EXPECT_NE(clean.find("<title>clean</title>"), std::string::npos)
            << "ran in the exported page: " << notes[i];
        EXPECT_EQ(opened.find("<title>clean</title>"), std::string::npos)
            << "does not run even as it is: " << notes[i];
    }
}

TEST(SvgCheck, CommentsEndWhereBrowsersEndThem) {
    EXPECT_TRUE(is_safe_svg("<svg width=\"1\"><path d=\"M0 0\"/><!-- c --></svg>"));
    EXPECT_FALSE(is_safe_svg("<svg><!-- --!><image href=x onerror=alert(1)/> --></svg>"));
    EXPECT_FALSE(is_safe_svg("<svg><!--><image href=x onerror=alert(1)/> --></svg>"));
    EXPECT_FALSE(is_safe_svg("<svg><!---><image href=x onerror=alert(1)/> --></svg>"));
    EXPECT_FALSE(is_safe_svg("<svg onload=\"x\"></svg>"));
    EXPECT_FALSE(is_safe_svg("<svg><a xlink:href=\"javascript:x\">a</a></svg>"));
    EXPECT_FALSE(is_safe_svg("<svg><foreignObject><div/></foreignObject></svg>"));
    EXPECT_FALSE(is_safe_svg("<span>html</span>"));
}

TEST(SafeAddress, BrowsersLenience) {
    EXPECT_FALSE(is_safe_address("java\tscript:x", AddressUse::Link));
    EXPECT_FALSE(is_safe_address("VBScript:x", AddressUse::Picture));
    EXPECT_TRUE(is_safe_address("data:image/png;base64,AA", AddressUse::Picture));
    EXPECT_FALSE(is_safe_address("data:image/svg+xml,<svg onload=x>", AddressUse::Picture));
    EXPECT_FALSE(is_safe_address("data:image/png;base64,AA", AddressUse::Link));
    EXPECT_TRUE(is_safe_address("notes/javascript:x.md", AddressUse::Link));
    EXPECT_TRUE(is_safe_address("https://e.com/?q=javascript:", AddressUse::Link));
}

}  // namespace
}  // namespace tavrik
