#include <gtest/gtest.h>

#include "core/document/document.h"
#include "core/document/links.h"
#include "core/document/tests/edit_test_util.h"

namespace tavrik {
namespace {

using namespace tavrik::test;

TEST(InsertLink, AddressesAndText) {
    auto link = [](Document& d) { d.insert_link(); };
    run_edit_cases({
        {"address", "«https://x.y»", link, "[|](https://x.y)"},
        {"address trimmed", "« https://x.y »", link, "[|](https://x.y)"},
        {"www", "«www.x.y»", link, "[|](www.x.y)"},
        {"word", "a «word» b", link, "a [word](|) b"},
        {"blanks kept", "« w »", link, "[ w ](|)"},
        {"cursor", "a|", link, "a[|]()"},
        {"line feed left alone", "«a\nb» «c»", link, "«a\nb» [c](|)"},
        {"capital scheme", "«HTTPS://x»", link, "[HTTPS://x](|)"},
        {"address with blank", "«https://a b»", link, "[https://a b](|)"},
        {"two selections", "«ab» «cd»", link, "[ab](|) [cd](|)"},
    });
}

TEST(SelectNextOccurrence, WordsAndWrapAround) {
    struct Case {
        const char* before;
        int uses;
        const char* after;
    };
    const Case cases[] = {
        {"ab|c d", 1, "«abc» d"},
        {"abc| d", 1, "«abc» d"},
        {"a  |  b", 1, "a«    »b"},
        {"a\n|\nb", 1, "a\n|\nb"},
        {"ab «ab» ab", 1, "ab «ab» «ab»"},
        {"ab «ab» ab", 2, "«ab» «ab» «ab»"},
        {"ab «ab» ab", 3, "«ab» «ab» «ab»"},
        {"ab ab «ab» ab", 3, "«ab» ab «ab» «ab»"},
        {"«ab» xaby Ab", 1, "«ab» x«ab»y Ab"},
    };
    for (const auto& c : cases) {
        Document doc = marked_doc(c.before);
        for (int i = 0; i < c.uses; ++i) doc.select_next_occurrence();
        EXPECT_EQ(render_marked(doc), c.after) << c.before << " x" << c.uses;
        EXPECT_TRUE(doc.undo_stack().empty());
    }
    Document doc = marked_doc("ab «ab» ab");
    doc.select_next_occurrence();
    EXPECT_EQ(doc.primary(), 1u);  // the added selection becomes the primary one
}

TEST(WordRangeAt, Classes) {
    Rope rope("foo_1 ..  bar\n");
    auto at = [&](std::size_t i) {
        auto [s, e] = word_range_at(rope, CharIdx(i));
        return std::make_pair(s.value, e.value);
    };
    EXPECT_EQ(at(2), std::make_pair(0ul, 5ul));
    EXPECT_EQ(at(5), std::make_pair(0ul, 5ul));  // behind a word
    EXPECT_EQ(at(6), std::make_pair(6ul, 8ul));
    EXPECT_EQ(at(13), std::make_pair(10ul, 13ul));
    EXPECT_EQ(at(14), std::make_pair(14ul, 14ul));
}

}  // namespace
}  // namespace tavrik
