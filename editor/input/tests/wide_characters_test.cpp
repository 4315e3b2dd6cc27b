#include <gtest/gtest.h>

#include "editor/queries/note_queries.h"
#include "editor/tests/key_helpers.h"

namespace tavrik {
namespace {

using test::EditorFixture;
using test::mods;
using test::press;

// Characters above U+FFFF (emoji, mathematical letters) are one caret step, one selected
// character and one deletion, like any other.
TEST(EditorKeys, CharactersAboveTheBasicPlaneAreOneStep) {
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::pair<Key, Modifiers>> keys;
        std::string after;
    };
    const Case cases[] = {
        {"right steps over an emoji", "a\u2038\U0001F600b", {{Key::ArrowRight, {}}}, "a\U0001F600\u2038b"},
        {"left steps back over it", "a\U0001F600\u2038b", {{Key::ArrowLeft, {}}}, "a\u2038\U0001F600b"},
        {"two steps pass two characters", "\u2038\U0001D538\U0001F389x", {{Key::ArrowRight, {}}, {Key::ArrowRight, {}}},
         "\U0001D538\U0001F389\u2038x"},
        {"shift+right selects one whole", "a\u2038\U0001F600\U0001F389", {{Key::ArrowRight, mods(false, true)}},
         "a\u00ab\U0001F600\u00bb\U0001F389"},
        {"backspace deletes one", "a\U0001D538\U0001F600\u2038b", {{Key::Backspace, {}}}, "a\U0001D538\u2038b"},
        {"backspace twice deletes two", "a\U0001D538\U0001F600\u2038b", {{Key::Backspace, {}}, {Key::Backspace, {}}},
         "a\u2038b"},
        {"delete removes the one after", "a\u2038\U0001F600\U0001F389", {{Key::Delete, {}}}, "a\u2038\U0001F389"},
        {"end of line after them", "\u2038\U0001F600\u6F22\u5B57 \u00e9", {{Key::End, {}}}, "\U0001F600\u6F22\u5B57 \u00e9\u2038"},
    };
    for (const Case& c : cases) {
        EditorFixture f(c.before);
        for (const auto& [key, m] : c.keys) press(f, key, m);
        EXPECT_EQ(f.marks(), c.after) << c.name;
    }
    // The status bar's column counts them one each.
    EditorFixture f("\U0001F600\U0001F389\U0001D538\u2038x");
    EXPECT_EQ(caret_line_column(f.editor.doc), (std::pair<std::uint64_t, std::uint64_t>{1, 4}));
}

}  // namespace
}  // namespace tavrik
