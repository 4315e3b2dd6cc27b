// File names made from titles: what is dropped, trimmed and cut.
#include "app/notes/documents/note_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrik {
namespace {

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(FileNameFromTitle, Cases) {
    struct Case {
        const char* what;
        std::string title;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"link breakers are dropped", "Q1 #goals [draft] ^x", "Q1 goals draft x"},
        {"unsafe characters are dropped, not made spaces", "Caf\u00e9: a/b?*plan <draft>", "Caf\u00e9 abplan draft"},
        {"every unsafe character", "a\"b#c*d/e:f<g>h?i[j\\k]l^m|n", "abcdefghijklmn"},
        {"a tab is dropped", "To\tdo", "Todo"},
        {"C0 controls and DEL", std::string("a\x01") + "b\x1f" + "c\x7f" + "d\n", "abcd"},
        {"C1 controls, decoded as characters", "a\u0080b\u0085c\u009f", "abc"},
        {"a character past the C1 block stays", "a\u00a0b\u00a1", "a\u00a0b\u00a1"},
        {"inner spaces stay as typed", "a : b", "a  b"},
        {"letters beyond ASCII stay", "\u00dcn\u00ef code \u20ac", "\u00dcn\u00ef code \u20ac"},
        {"Unicode white space is trimmed at both ends", "\u3000 Title\u2003\u00a0", "Title"},
        {"spaces, dots and unsafe ends", "  ...Notes: plan?  ", "Notes plan"},
        {"dots and spaces only", "  ...  ", ""},
        {"dots between spaces only", ". . .", ""},
        {"leading dots before a name", ". .hidden", "hidden"},
        {"inner and trailing dots stay", "v1.2.", "v1.2."},
        {"nothing safe", "#[]^|", ""},
        {"empty", "", ""},
        {"200 letters of two bytes fit", repeated("\u00e9", 300), repeated("\u00e9", 100)},
        {"a cut inside a character falls before it", "a" + repeated("\u00e9", 300), "a" + repeated("\u00e9", 99)},
        {"a cut after a space trims it", std::string(199, 'a') + " bcd", std::string(199, 'a')},
        {"dropped characters don't count to 200", repeated("#", 50) + std::string(200, 'b'), std::string(200, 'b')},
    };
    for (const Case& c : cases) EXPECT_EQ(file_name_from_title(c.title), c.name) << c.what;
    EXPECT_EQ(file_name_from_title(repeated("\u00e9", 300)).size(), 200u);
    EXPECT_EQ(file_name_from_title("a" + repeated("\u00e9", 300)).size(), 199u);
}

}  // namespace
}  // namespace tavrik
