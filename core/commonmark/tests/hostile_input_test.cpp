// Hostile inputs: the parser's work stays linear in the input and deep nesting cannot
// exhaust the stack. Work is the count kept by the scanning loops, not wall time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/commonmark/event.h"
#include "core/commonmark/html_writer.h"
#include "core/commonmark/scanners.h"
#include "core/commonmark/tests/commonmark_test_util.h"

namespace cm = tavrik::commonmark;

namespace {

using tavrik::commonmark::test::repeat;

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> make;  // input for n repetitions
};

// Work of parsing and writing HTML for one input.
std::uint64_t work_for(const std::string& input, std::size_t* events) {
    cm::detail::g_work = 0;
    cm::Parser p(input, cm::Options{true, true, true, true, true, true});
    std::string html;
    cm::HtmlWriter w(html);
    cm::Event e;
    *events = 0;
    while (p.next(e)) {
        w.write(e);
        ++*events;
    }
    return cm::detail::g_work + *events;
}

}  // namespace

TEST(CommonMarkHostileInput, WorkGrowsLinearly) {
    const std::vector<Shape> shapes = {
        {"nested brackets", [](std::size_t n) { return repeat("[", n) + "a" + repeat("]", n); }},
        {"unclosed brackets", [](std::size_t n) { return repeat("[", n); }},
        {"unclosed images", [](std::size_t n) { return repeat("![a", n); }},
        {"brackets then links", [](std::size_t n) { return repeat("[", n) + repeat("[a](b)", n); }},
        {"unclosed inline links", [](std::size_t n) { return repeat("[a](", n); }},
        {"unclosed titles", [](std::size_t n) { return repeat("[a](b 'x ", n); }},
        {"unclosed angle destinations", [](std::size_t n) { return repeat("[a](<b ", n); }},
        {"reference labels without definitions",
         [](std::size_t n) { return repeat("[a][b] ", n); }},
        {"unclosed reference labels", [](std::size_t n) { return repeat("[a][", n); }},
        {"emphasis openers", [](std::size_t n) { return repeat("*a ", n); }},
        {"strong openers", [](std::size_t n) { return repeat("**a ", n); }},
        {"mixed delimiter runs",
         [](std::size_t n) { return repeat("*a **b ***c _d __e ~f ~~g ", n); }},
        {"closers only", [](std::size_t n) { return repeat("a* ", n); }},
        {"long star run", [](std::size_t n) { return "a" + repeat("*", n) + "b"; }},
        {"unclosed backticks", [](std::size_t n) { return repeat("`a", n); }},
        {"growing backtick runs",
         [](std::size_t n) {
             std::string s;
             for (std::size_t k = 1; s.size() < n * 2; ++k) s += repeat("`", k % 64 + 1) + "a";
             return s;
         }},
        {"unclosed math", [](std::size_t n) { return repeat("$a", n); }},
        {"unclosed display math", [](std::size_t n) { return repeat("$$a", n); }},
        {"dollar run", [](std::size_t n) { return repeat("$", n); }},
        {"dollar runs between words", [](std::size_t n) { return repeat("a $$$$$ ", n); }},
        {"math with open braces", [](std::size_t n) { return repeat("${", n); }},
        {"display math with open braces", [](std::size_t n) { return repeat("$$a{", n); }},
        {"unclosed html tags", [](std::size_t n) { return repeat("<a ", n); }},
        {"unclosed attribute values", [](std::size_t n) { return repeat("<a b='", n); }},
        {"unclosed comments", [](std::size_t n) { return repeat("<!-- ", n); }},
        {"unclosed instructions", [](std::size_t n) { return repeat("<? ", n); }},
        {"unclosed cdata", [](std::size_t n) { return repeat("<![CDATA[ ", n); }},
        {"unclosed autolinks", [](std::size_t n) { return repeat("<http://a", n); }},
        {"unclosed wiki links", [](std::size_t n) { return repeat("[[a", n); }},
        {"unclosed wiki aliases", [](std::size_t n) { return repeat("[[a|b ", n) + "]]"; }},
        {"unclosed footnote references", [](std::size_t n) { return repeat("[^a", n); }},
        {"entity lookalikes", [](std::size_t n) { return repeat("&#1 &amp &x", n); }},
        {"nested quotes with lazy lines",
         [](std::size_t n) { return repeat(">", n) + " a\n" + repeat("b\n", n); }},
        {"nested lists", [](std::size_t n) { return repeat("- ", n) + "a\n" + repeat("b\n", n); }},
        {"nested quote and list", [](std::size_t n) { return repeat("> - ", n) + "a\n"; }},
        {"many list items", [](std::size_t n) { return repeat("- a\n", n); }},
        {"loose nested lists",
         [](std::size_t n) { return repeat("- ", n) + "a\n\n" + repeat("  ", 3) + "b\n"; }},
        {"definitions", [](std::size_t n) { return repeat("[a]: /u 'title'\n", n) + "[a]"; }},
        {"hard breaks", [](std::size_t n) { return repeat("a  \nb\\\n", n); }},
        {"wide table with short rows",
         [](std::size_t n) {
             return repeat("|a", n) + "|\n" + repeat("|-", n) + "|\n" + repeat("x\n", n);
         }},
        {"fences", [](std::size_t n) { return repeat("```\na\n", n); }},
        {"html blocks", [](std::size_t n) { return repeat("<div>\n\n", n); }},
    };
    for (const Shape& s : shapes) {
        std::size_t events = 0;
        std::string small = s.make(2000);
        std::string large = s.make(16000);
        std::uint64_t w_small = work_for(small, &events);
        std::uint64_t w_large = work_for(large, &events);
        // Generous bounds: a quadratic shape would exceed both by orders of magnitude.
        EXPECT_LE(w_large, 64 * large.size() + 1000) << s.name;
        EXPECT_LE(w_large, 16 * w_small * large.size() / small.size() + 1000) << s.name;
    }
}

TEST(CommonMarkHostileInput, DeepNestingNeitherCrashesNorLosesText) {
    const std::size_t depth = 200000;
    const std::vector<std::string> inputs = {
        repeat(">", depth) + " deep",
        repeat("- ", depth) + "deep",
        repeat("1. ", depth) + "deep",
        repeat("*", depth) + "deep" + repeat("*", depth),
        repeat("[", depth) + "deep" + repeat("]", depth),
        repeat("[[", depth) + "deep" + repeat("]]", depth),
        repeat("_", depth) + "deep" + repeat("_", depth),
    };
    for (const std::string& in : inputs) {
        std::string html = cm::render_html(in, cm::Options{true, true, true, true, true, true});
        EXPECT_NE(html.find("deep"), std::string::npos) << in.substr(0, 8);
    }
}
