#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/commands/chord_matcher.h"
#include "ui/shell/commands/command_table.h"
#include "ui/shell/commands/key_chord.h"

namespace tavrik::commands {
namespace {

KeyChord cmd(Key key) { return {.command = true, .key = key}; }

TEST(ParseChord, Accepted) {
    struct Case {
        const char* text;
        KeyChord want;
    };
    const Case cases[] = {
        {"Cmd+Shift+P", {.shift = true, .command = true, .key = Key::P}},
        {"Ctrl+Shift+P", {.shift = true, .command = true, .key = Key::P}},
        {"P", {.key = Key::P}},
        {"Alt+Alt+Up", {.alt = true, .key = Key::ArrowUp}},
        {"Shift+Cmd+Alt+0", {.alt = true, .shift = true, .command = true, .key = Key::Num0}},
        {"Cmd+Plus", cmd(Key::Plus)},
        {"F35", {.key = Key::F35}},
        {"Alt+BrowserBack", {.alt = true, .key = Key::BrowserBack}},
        {"Cmd+Questionmark", cmd(Key::Questionmark)},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_chord(c.text), c.want) << c.text;
}

TEST(ParseChord, Refused) {
    for (const char* text : {"", "+", "Cmd+", "Cmd++", "Meta+P", "cmd+P", "Cmd+p", "+P", "P+", "Cmd+Shift",
                             "Cmd+Up+Down", "Cmd +P", "Cmd+ P", "Super+P", "Cmd+F36", "Cmd+Ctrl+"})
        EXPECT_FALSE(parse_chord(text)) << '"' << text << '"';
}

TEST(ChordText, Written) {
    struct Case {
        KeyChord chord;
        const char* want;
    };
    const Case cases[] = {
        {{.alt = true, .shift = true, .command = true, .key = Key::OpenBracket}, "Cmd+Alt+Shift+OpenBracket"},
        {cmd(Key::P), "Cmd+P"},
        {{.alt = true, .shift = true, .key = Key::ArrowDown}, "Alt+Shift+Down"},
        {{.key = Key::F2}, "F2"},
        // The Control key alone is written, so Next tab does not show as a bare "Tab".
        {{.ctrl = true, .key = Key::Tab}, "Ctrl+Tab"},
        {{.ctrl = true, .shift = true, .key = Key::Tab}, "Ctrl+Shift+Tab"},
        {{.ctrl = true, .command = true, .key = Key::S}, "Cmd+S"},
        {{.mac_cmd = true, .key = Key::Z}, "Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(chord_text(c.chord), c.want);
}

TEST(ChordText, ReadsBackToTheSameKeys) {
    std::vector<KeyChord> chords;
    for (int i = 0; i < command_count; ++i)
        if (auto chord = default_chord(static_cast<Command>(i))) chords.push_back(*chord);
    for (int k = 0; k < key_count; ++k)
        for (int flags = 0; flags < 8; ++flags)
            chords.push_back({.alt = (flags & 1) != 0, .shift = (flags & 2) != 0, .command = (flags & 4) != 0,
                              .key = static_cast<Key>(k)});
    for (const KeyChord& chord : chords) {
        std::string text = chord_text(chord);
        auto back = parse_chord(text);
        ASSERT_TRUE(back) << text;
        EXPECT_TRUE(same_keys(*back, chord)) << text;
        if (!chord.ctrl) {
            EXPECT_EQ(*back, chord) << text;
        }
    }
}

TEST(ChordTypesText, Table) {
    struct Case {
        const char* chord;
        bool types;
    };
    const Case cases[] = {
        {"A", true},        {"Shift+A", true},  {"Tab", true},        {"Enter", true},
        {"Down", true},     {"Space", true},    {"Shift+Colon", true}, {"F2", false},
        {"F11", false},     {"Shift+F5", false}, {"F35", false},      {"Escape", false},
        {"Delete", false},  {"Insert", false},  {"Paste", false},     {"BrowserBack", false},
        {"ShiftLeft", false}, {"SuperRight", false}, {"Alt+A", false}, {"Cmd+A", false},
        {"IntlBackslash", true},
    };
    for (const Case& c : cases) {
        auto chord = parse_chord(c.chord);
        ASSERT_TRUE(chord) << c.chord;
        EXPECT_EQ(chord_types_text(*chord), c.types) << c.chord;
    }
    EXPECT_FALSE(chord_types_text({.ctrl = true, .key = Key::A}));
    EXPECT_FALSE(chord_types_text({.mac_cmd = true, .key = Key::A}));
}

TEST(ChordMatcher, CtrlAndCommandAreOneModifier) {
    Modifiers ctrl = Modifiers::ctrl_only();
    Modifiers ctrl_shift = ctrl;
    ctrl_shift.shift = true;
    Modifiers only_ctrl_flag;
    only_ctrl_flag.ctrl = true;
    Modifiers alt_shift;
    alt_shift.alt = alt_shift.shift = true;

    struct Case {
        const char* name;
        KeyChord chord;
        Key key;
        Modifiers mods;
        bool want;
    };
    const Case cases[] = {
        {"cmd chord, ctrl pressed", cmd(Key::P), Key::P, ctrl, true},
        {"cmd chord, bare ctrl flag", cmd(Key::P), Key::P, only_ctrl_flag, true},
        {"ctrl chord, ctrl pressed", {.ctrl = true, .key = Key::Tab}, Key::Tab, ctrl, true},
        {"extra shift", cmd(Key::Z), Key::Z, ctrl_shift, false},
        {"missing shift", {.shift = true, .command = true, .key = Key::Z}, Key::Z, ctrl, false},
        {"no modifier", cmd(Key::P), Key::P, {}, false},
        {"bare key", {.key = Key::F2}, Key::F2, {}, true},
        {"bare key with ctrl", {.key = Key::F2}, Key::F2, ctrl, false},
        {"other key", cmd(Key::P), Key::O, ctrl, false},
        {"alt shift down", {.alt = true, .shift = true, .key = Key::ArrowDown}, Key::ArrowDown, alt_shift, true},
    };
    for (const Case& c : cases) EXPECT_EQ(chord_matches(c.chord, c.key, c.mods), c.want) << c.name;
}

TEST(ChordMatcher, FirstPressThenListOrder) {
    Modifiers ctrl = Modifiers::ctrl_only();
    Modifiers ctrl_shift = ctrl;
    ctrl_shift.shift = true;
    std::vector<ChordInForce> chords = {
        {"command_palette", *default_chord(Command::CommandPalette)},
        {"next_tab", *default_chord(Command::NextTab)},
        {"user.tab", *parse_chord("Cmd+Tab")},
        {"paste_plain", {.key = Key::Paste}},
    };
    std::vector<InputEvent> events = {InputEvent::key_event(Key::P, false, ctrl_shift),  // a release
                                      InputEvent::key_event(Key::P, true, ctrl_shift)};
    EXPECT_EQ(match_chords(events, chords), 0u);

    // Ctrl+Tab: the built-in default comes first in the list and wins over the user's Cmd+Tab.
    EXPECT_EQ(match_chords(std::vector{InputEvent::key_event(Key::Tab, true, ctrl)}, chords), 1u);
    EXPECT_EQ(match_chords(std::vector{InputEvent::key_event(Key::Tab, true, {}, false)}, chords), std::nullopt);
    EXPECT_EQ(match_chords(std::vector{InputEvent::paste("x")}, chords), 3u);
    EXPECT_EQ(match_chords(std::vector{InputEvent::key_event(Key::Tab, true, ctrl, true)}, chords), 1u) << "repeat";
    EXPECT_EQ(match_chords(std::vector<InputEvent>{}, chords), std::nullopt);
}

}  // namespace
}  // namespace tavrik::commands
