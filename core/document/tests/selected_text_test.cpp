#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

const std::string FB = "<font color=\"blue\">";
const std::string F = "</font>";

TEST(SelectedTextFixed, AddsTheTagsItsEndsCut) {
    struct Case {
        std::string name, marked, expected;
    };
    const Case cases[] = {
        {"no tags", "«a» b «c»", "a\nc"},
        {"inside span", R + "a«b»c" + E, R + "b" + E},
        {"into content", "«x" + R + "a»b" + E, "x" + R + "a" + E},
        {"out of content", R + "a«b" + E + "x»", R + "b" + E + "x"},
        {"at content start", R + "«ab»" + E, R + "ab" + E},
        {"at closing tag", R + "ab«" + E + "x»", E + "x"},
        {"ends behind opening tag", "«x" + R + "»ab" + E, "x" + R},
        {"nested", R + FB + "a«b»c" + F + E, R + FB + "b" + F + E},
        {"across lines", R + "a«b" + E + "\n" + FB + "c»d" + F, R + "b" + E + "\n" + FB + "c" + F},
        {"empty span", "«x" + R + "»" + E, "x" + R},
        {"code fence", "```\n" + R + "a«b»c" + E + "\n```", "b"},
        {"markdown untouched", "**a«b** - c»", "b** - c"},
        {"only carets", "a|b|", ""},
        {"backward", R + "a»b«c" + E, R + "b" + E},
    };
    for (const auto& c : cases) {
        Document doc = marked_doc(c.marked);
        EXPECT_EQ(doc.selected_text_fixed(), c.expected) << c.name;
    }
    Document crlf = marked_doc("«a»\r\n|b\r\n«c»");
    EXPECT_EQ(crlf.selected_text_fixed(), "a\r\nc");
    EXPECT_EQ(crlf.selected_text_fixed(), crlf.selected_text());
}

}  // namespace
}  // namespace tavrik
