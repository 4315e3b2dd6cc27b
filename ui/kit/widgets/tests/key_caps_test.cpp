#include "ui/kit/widgets/key_caps.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Keys = std::vector<std::string_view>;

TEST(KeyCaps, SplitChord) {
    struct Case {
        const char* chord;
        Keys keys;
    } cases[] = {
        {"Ctrl+Shift+P", {"Ctrl", "Shift", "P"}},
        {"Ctrl++", {"Ctrl", "", ""}},
        {"\xE2\x8C\x98\xE2\x87\xA7P", {"\xE2\x8C\x98", "\xE2\x87\xA7", "P"}},
        {"\xE2\x8C\x98", {"\xE2\x8C\x98"}},
        {"\xE2\x8C\x83\xE2\x8C\xA5" "Delete", {"\xE2\x8C\x83", "\xE2\x8C\xA5", "Delete"}},
        {"F5", {"F5"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_chord(c.chord), c.keys) << c.chord;
}

TEST(KeyCaps, KeyLabel) {
    EXPECT_EQ(key_label("PageDown"), "PgDn");
    EXPECT_EQ(key_label("pagedown"), "pagedown");
    EXPECT_EQ(key_label("Backslash"), "\\");
    EXPECT_EQ(key_label("Escape"), "Esc");
    EXPECT_EQ(key_label("OpenCurlyBracket"), "{");
    EXPECT_EQ(key_label("Questionmark"), "?");
    EXPECT_EQ(key_label("A"), "A");
}

}  // namespace
}  // namespace tavrik
