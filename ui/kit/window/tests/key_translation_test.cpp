#include <gtest/gtest.h>

#include "ui/kit/gui/tests/shift_held.h"

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include "ui/kit/window/key_translation.h"
#include "ui/kit/window/x_resources.h"

namespace tavrik {
namespace {

TEST(KeyTranslation, ClipboardChordsBecomeClipboardEvents) {
    Modifiers ctrl = Modifiers::ctrl_only(), shift = test_keys::shift_only();
    Modifiers ctrl_shift = ctrl;
    ctrl_shift.shift = true;
    int reads = 0;
    auto clipboard = [&] {
        ++reads;
        return std::string("from clipboard");
    };
    using K = InputEvent::Kind;
    struct Case {
        const char* name;
        Key key;
        Modifiers mods;
        bool pressed;
        K want;
    };
    const Case cases[] = {
        {"ctrl c", Key::C, ctrl, true, K::Copy},
        {"ctrl insert", Key::Insert, ctrl, true, K::Copy},
        {"ctrl x", Key::X, ctrl, true, K::Cut},
        {"shift delete", Key::Delete, shift, true, K::Cut},
        {"ctrl v", Key::V, ctrl, true, K::Paste},
        {"shift insert", Key::Insert, shift, true, K::Paste},
        {"ctrl shift c stays a key", Key::C, ctrl_shift, true, K::Key},
        {"plain c stays a key", Key::C, Modifiers{}, true, K::Key},
        {"releases stay keys", Key::V, ctrl, false, K::Key},
        {"plain delete stays a key", Key::Delete, Modifiers{}, true, K::Key},
    };
    for (const Case& c : cases) {
        InputEvent e = translate_key(c.key, c.pressed, false, c.mods, clipboard);
        EXPECT_EQ(e.kind, c.want) << c.name;
        // Every event keeps the key and modifiers that made it.
        EXPECT_EQ(e.key, c.key) << c.name;
        EXPECT_EQ(e.modifiers, c.mods) << c.name;
        if (c.want == K::Key) {
            EXPECT_EQ(e.pressed, c.pressed) << c.name;
        }
        if (c.want == K::Paste) {
            EXPECT_EQ(e.text, "from clipboard") << c.name;
        }
    }
    EXPECT_EQ(reads, 2);  // only pastes read the clipboard
}

TEST(KeyTranslation, ShiftedPunctuationComesFromTypedCharacters) {
    const struct {
        char32_t c;
        std::optional<Key> key;
    } cases[] = {
        {U':', Key::Colon},           {U'|', Key::Pipe},           {U'?', Key::Questionmark},
        {U'!', Key::Exclamationmark}, {U'{', Key::OpenCurlyBracket}, {U'}', Key::CloseCurlyBracket},
        {U'+', Key::Plus},            {U';', std::nullopt},        {U'a', std::nullopt},
        {U'/', std::nullopt},         {U'\u00e9', std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(key_from_typed_char(c.c), c.key) << static_cast<std::uint32_t>(c.c);

    Modifiers held = test_keys::shift_only();
    held.alt = true;
    const std::vector<InputEvent> events = typed_key_events(U'?', held);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key, Key::Questionmark);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_FALSE(events[1].pressed);
    Modifiers without_shift = held;
    without_shift.shift = false;  // the character already carries the shift
    EXPECT_EQ(events[0].modifiers, without_shift);
    EXPECT_TRUE(typed_key_events(U'x', held).empty());
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(KeyTranslation, ScancodesNameTheKeysPlace) {
    const std::pair<int, std::optional<Key>> cases[] = {
        {SDL_SCANCODE_A, Key::A},
        {SDL_SCANCODE_Z, Key::Z},
        {SDL_SCANCODE_1, Key::Num1},
        {SDL_SCANCODE_9, Key::Num9},
        {SDL_SCANCODE_0, Key::Num0},
        {SDL_SCANCODE_KP_0, Key::Num0},
        {SDL_SCANCODE_KP_7, Key::Num7},
        {SDL_SCANCODE_F1, Key::F1},
        {SDL_SCANCODE_F12, Key::F12},
        {SDL_SCANCODE_F13, Key::F13},
        {SDL_SCANCODE_F24, Key::F24},
        {SDL_SCANCODE_RETURN, Key::Enter},
        {SDL_SCANCODE_KP_ENTER, Key::Enter},
        {SDL_SCANCODE_EQUALS, Key::Equals},
        {SDL_SCANCODE_KP_PLUS, Key::Plus},
        {SDL_SCANCODE_BACKSLASH, Key::Backslash},
        {SDL_SCANCODE_NONUSBACKSLASH, Key::IntlBackslash},
        {SDL_SCANCODE_GRAVE, Key::Backtick},
        {SDL_SCANCODE_RALT, Key::AltRight},
        {SDL_SCANCODE_LGUI, Key::SuperLeft},
        {SDL_SCANCODE_CAPSLOCK, std::nullopt},
        {SDL_SCANCODE_UNKNOWN, std::nullopt},
    };
    for (const auto& [code, want] : cases) EXPECT_EQ(key_from_scancode(code), want) << code;
}

TEST(XResources, TheDesktopsDotsPerInch) {
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"Xft.dpi:\t144\nXft.antialias:\t1\n", 144.0f},
        {"Xcursor.size: 24\nXft.dpi: 120", 120.0f},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192.0f},  // the last setting wins
        {"Xft.antialias:\t1\n", std::nullopt},
        {"Xft.dpi:\tlarge\n", std::nullopt},
        {"Xft.dpi:\t0\n", std::nullopt},
        {"Xft.dpi:\t-96\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(xft_dpi(text), want) << text;
}

// An input method kept a modifier's release: the side the window system has up is let go of,
// with its key's release; the other side, the locks and keys SDL never saw stay as they were.
TEST(KeyTranslation, ModifiersSettleToTheKeysTheWindowSystemHolds) {
    struct Case {
        const char* name;
        std::uint16_t sdl, down, want;
        std::vector<Key> released;
    };
    const Case cases[] = {
        {"agree", KMOD_LCTRL, KMOD_LCTRL, KMOD_LCTRL, {}},
        {"lost Ctrl release", KMOD_LCTRL, 0, 0, {Key::ControlLeft}},
        {"one side of two", KMOD_LCTRL | KMOD_RCTRL, KMOD_RCTRL, KMOD_RCTRL, {Key::ControlLeft}},
        {"Ctrl and Shift lost, Num Lock stays", KMOD_LCTRL | KMOD_RSHIFT | KMOD_NUM, 0, KMOD_NUM,
         {Key::ControlLeft, Key::ShiftRight}},
        {"Alt and Super", KMOD_LALT | KMOD_RGUI | KMOD_CAPS, KMOD_LALT, KMOD_LALT | KMOD_CAPS, {Key::SuperRight}},
        {"a key SDL never saw down is not added", 0, KMOD_LSHIFT, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint16_t got = settled_modifiers(c.sdl, c.down);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(released_modifier_keys(c.sdl, got), c.released);
        for (Key key : c.released) EXPECT_NE(modifier_bit(key) & c.sdl, 0);
    }
    EXPECT_EQ(modifier_bit(Key::W), 0);
}

}  // namespace
}  // namespace tavrik
