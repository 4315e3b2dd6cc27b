#include <gtest/gtest.h>

#include <string>

#include "ui/kit/gui/key.h"

namespace tavrik {
namespace {

TEST(KeyNames, EveryNameLooksUpToItsKeyAndNamesAreUnique) {
    for (int i = 0; i < key_count; ++i) {
        Key key = static_cast<Key>(i);
        std::string_view name = key_name(key);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(key_from_name(name), key) << name;
    }
    EXPECT_EQ(key_name(Key::Count), "");
}

TEST(KeyNames, OrderAndNamesOfTheSet) {
    // The first fifteen are fixed; the rest follow in the chord text's order.
    EXPECT_EQ(static_cast<int>(Key::PageDown), 14);
    EXPECT_EQ(static_cast<int>(Key::Copy), 15);
    struct Case {
        Key key;
        const char* name;
    };
    const Case cases[] = {
        {Key::ArrowDown, "Down"}, {Key::ArrowUp, "Up"},       {Key::Colon, "Colon"},
        {Key::Questionmark, "Questionmark"}, {Key::Num0, "0"}, {Key::Num9, "9"},
        {Key::A, "A"},             {Key::F, "F"},              {Key::F1, "F1"},
        {Key::F35, "F35"},         {Key::BrowserBack, "BrowserBack"}, {Key::IntlBackslash, "IntlBackslash"},
    };
    for (const Case& c : cases) EXPECT_EQ(key_name(c.key), c.name);
    EXPECT_EQ(static_cast<int>(Key::Count), 117);
}

TEST(KeyNames, LookupIsExact) {
    for (std::string_view text : {"", "a", "down", "ArrowDown", "F0", "F36", "Num0", " A", "A ", "Ctrl"})
        EXPECT_FALSE(key_from_name(text)) << '"' << text << '"';
}

TEST(KeyNames, FunctionKeys) {
    EXPECT_TRUE(is_function_key(Key::F1));
    EXPECT_TRUE(is_function_key(Key::F35));
    EXPECT_FALSE(is_function_key(Key::F));
    EXPECT_FALSE(is_function_key(Key::BrowserBack));
    EXPECT_FALSE(is_function_key(Key::Z));
}

TEST(KeyNames, ModifierKeysAreTheEightSidesOfShiftControlAltAndSuper) {
    int modifiers = 0;
    for (int i = 0; i < key_count; ++i) modifiers += is_modifier_key(static_cast<Key>(i));
    EXPECT_EQ(modifiers, 8);
    for (Key k : {Key::ShiftLeft, Key::ShiftRight, Key::ControlLeft, Key::ControlRight, Key::AltLeft, Key::AltRight,
                  Key::SuperLeft, Key::SuperRight})
        EXPECT_TRUE(is_modifier_key(k)) << key_name(k);
    EXPECT_FALSE(is_modifier_key(Key::IntlBackslash));
    EXPECT_FALSE(is_modifier_key(Key::Count));
}

}  // namespace
}  // namespace tavrik
