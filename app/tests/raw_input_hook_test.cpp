#include "app/launch/hooks/raw_input_hook.h"

#include <gtest/gtest.h>

#include "ui/kit/gui/response.h"
#include "ui/kit/harness/harness.h"

#include <string>
#include <vector>

namespace tavrik {
namespace {

Modifiers mods(bool ctrl, bool shift = false, bool alt = false) {
    Modifiers m;
    m.ctrl = ctrl;
    m.command = ctrl;
    m.shift = shift;
    m.alt = alt;
    return m;
}

ExtraCommand command(std::string id, std::optional<KeyChord> chord, std::optional<std::string> plugin = std::nullopt) {
    ExtraCommand c = extra_command_from_strs(id, "Group", id);
    c.chord = chord;
    c.plugin = std::move(plugin);
    return c;
}

struct Hooked {
    InputEvents queued;
    bool ime_open = false;
    RawInput run(InputEvents events, const std::vector<ExtraCommand>& commands = {}, const KeyBindings& bindings = {},
                 RawInputFacts facts = {}, std::optional<int> texture = 4096) {
        RawInput raw{std::move(events), texture};
        raw_input_hook(RawInputState{queued, ime_open}, bindings, commands, facts, raw);
        return raw;
    }
};

std::vector<InputEvent::Kind> kinds(const InputEvents& events) {
    std::vector<InputEvent::Kind> out;
    for (const InputEvent& e : events) out.push_back(e.kind);
    return out;
}

using K = InputEvent::Kind;

TEST(RawInputHook, OnePressPerFrameAndTheRestNextFrameFirst) {
    Hooked h;
    RawInput first = h.run({InputEvent::key_event(Key::A, true), InputEvent::pointer_button({1, 1}, PointerButton::Primary, true),
                            InputEvent::pointer_button({1, 1}, PointerButton::Primary, false),
                            InputEvent::key_event(Key::B, true)});
    EXPECT_EQ(kinds(first.events), (std::vector<K>{K::Key, K::PointerButton}));
    RawInput second = h.run({InputEvent::typed("x")});
    ASSERT_EQ(second.events.size(), 3u);
    EXPECT_FALSE(second.events[0].pressed);
    EXPECT_TRUE(second.events[1].is_key_press(Key::B));
    EXPECT_EQ(second.events[2].kind, K::Text);
    EXPECT_TRUE(h.queued.empty());
}

TEST(RawInputHook, APressThatComesLastPassesWhole) {
    Hooked h;
    RawInput raw = h.run({InputEvent::key_event(Key::A, true), InputEvent::pointer_button({1, 1}, PointerButton::Primary, true)});
    EXPECT_EQ(raw.events.size(), 2u);
    EXPECT_TRUE(h.queued.empty());
}

// The pointer's movement after a release waits for the next frame; what comes before it, and
// keys after the release, stay.
TEST(RawInputHook, TheMoveAfterAReleaseWaitsForTheNextFrame) {
    using E = InputEvent;
    const E up = E::pointer_button({1, 1}, PointerButton::Primary, false);
    const E moved = E::pointer_moved({300, 200});
    const E key = E::key_event(Key::B, true);
    const struct {
        const char* what;
        InputEvents events;
        std::size_t kept;
    } cases[] = {
        {"a move after a release", {up, moved, key}, 1},
        {"the pointer gone after a release", {up, E::pointer_gone()}, 1},
        {"a key after a release stays", {up, key, moved}, 2},
        {"a move before a release stays", {moved, up}, 2},
        {"a move with no button", {moved, key, moved}, 3},
        {"a press comes first", {moved, E::pointer_button({1, 1}, PointerButton::Primary, true), up, moved}, 2},
    };
    for (const auto& c : cases) {
        Hooked h;
        const std::size_t all = c.events.size();
        EXPECT_EQ(h.run(c.events).events.size(), c.kept) << c.what;
        EXPECT_EQ(h.queued.size(), all - c.kept) << c.what;
    }
}

// A click on a slow frame: the release and the pointer's move away reach the program together,
// and the button under the release is still clicked.
TEST(RawInputHook, AClickMovedOffInItsReleasesFrameStillClicks) {
    Harness gui(HarnessOptions{.one_press_per_pass = true});
    Hooked h;
    const ImRect button(10, 10, 110, 40);
    int clicks = 0;
    const auto draw = [&] {
        if (interact(button, make_id("button"), Sense::clicks()).clicked) ++clicks;
    };
    const auto frame = [&](InputEvents events) {
        for (InputEvent& e : h.run(std::move(events)).events) gui.push(std::move(e));
        gui.frame(draw);
    };
    frame({InputEvent::pointer_moved({20, 20})});
    frame({InputEvent::pointer_button({20, 20}, PointerButton::Primary, true)});
    frame({InputEvent::pointer_button({20, 20}, PointerButton::Primary, false), InputEvent::pointer_moved({600, 400})});
    for (int i = 0; i < 3; ++i) frame({});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(h.queued.empty());
}

TEST(RawInputHook, ClipboardEventsBecomeKeysOnlyForExtraCommandChords) {
    const KeyChord ctrl_c{mods(true), Key::C};
    const KeyChord ctrl_alt_c{mods(true, false, true), Key::C};
    const KeyChord ctrl_shift_v{mods(true, true), Key::V};
    struct Case {
        const char* name;
        std::vector<ExtraCommand> commands;
        KeyBindings bindings;
        Modifiers held;
        InputEvent event;
        bool becomes_key;
    };
    const Case cases[] = {
        {"plugin command on Ctrl+C", {command("p.copy", ctrl_c, "a.b")}, {}, mods(true), InputEvent::copy(), true},
        {"no extra command has the chord", {}, {}, mods(true), InputEvent::copy(), false},
        {"Ctrl+Alt held needs Alt in the chord", {command("p.copy", ctrl_c, "a.b")}, {}, mods(true, false, true),
         InputEvent::copy(), false},
        {"Ctrl+Alt chord with Ctrl+Alt held", {command("p.copy", ctrl_alt_c, "a.b")}, {}, mods(true, false, true),
         InputEvent::copy(), true},
        {"paste without the command modifier", {command("p.paste", KeyChord{mods(true), Key::V}, "a.b")}, {}, mods(false),
         InputEvent::paste("text"), false},
        {"cut with the chord", {command("app.cut", KeyChord{mods(true), Key::X})}, {}, mods(true), InputEvent::cut(), true},
        {"a user binding takes the chord away",
         {command("p.paste", ctrl_shift_v, "a.b")},
         {{"other.command", ctrl_shift_v}},
         mods(true, true),
         InputEvent::paste("x"),
         false},
    };
    for (const Case& c : cases) {
        Hooked h;
        RawInputFacts facts;
        facts.modifiers_now = c.held;
        RawInput raw = h.run({c.event}, c.commands, c.bindings, facts);
        ASSERT_EQ(raw.events.size(), 1u) << c.name;
        EXPECT_EQ(raw.events[0].kind == K::Key, c.becomes_key) << c.name;
        if (c.becomes_key) {
            EXPECT_TRUE(raw.events[0].pressed) << c.name;
            EXPECT_FALSE(raw.events[0].repeat) << c.name;
            EXPECT_TRUE(raw.events[0].modifiers.command) << c.name;
            EXPECT_TRUE(raw.events[0].text.empty()) << c.name;
        }
    }
}

TEST(RawInputHook, KeyEventsChangeTheModifiersHeld) {
    Hooked h;
    std::vector<ExtraCommand> commands{command("p.copy", KeyChord{mods(true), Key::C}, "a.b")};
    RawInputFacts facts;  // nothing held at the frame's start
    RawInput raw = h.run({InputEvent::key_event(Key::C, true, mods(true)), InputEvent::copy()}, commands, {}, facts);
    EXPECT_EQ(raw.events[1].kind, K::Key);
}

TEST(ExtraCommandChord, EarlierPluginKeepsASharedDefaultAndBindingsDecide) {
    const KeyChord chord{mods(true, true), Key::V};
    std::vector<ExtraCommand> commands{command("first.paste", chord, "a.first"), command("second.paste", chord, "a.second")};
    EXPECT_EQ(extra_command_chord({}, commands, "first.paste"), chord);
    EXPECT_EQ(extra_command_chord({}, commands, "second.paste"), std::nullopt);
    KeyBindings bound{{"third", chord}};
    EXPECT_EQ(extra_command_chord(bound, commands, "first.paste"), std::nullopt);
    KeyBindings removed{{"first.paste", std::nullopt}};
    EXPECT_EQ(extra_command_chord(removed, commands, "first.paste"), std::nullopt);
    // The application's own command keeps its chord even after a plugin's.
    std::vector<ExtraCommand> mixed{command("p.one", chord, "a.p"), command("app.one", chord)};
    EXPECT_EQ(extra_command_chord({}, mixed, "app.one"), chord);
    EXPECT_EQ(extra_command_chord({}, mixed, "p.one"), std::nullopt);

    Hooked h;
    RawInputFacts facts;
    facts.modifiers_now = mods(true, true);
    RawInput raw = h.run({InputEvent::paste("x")}, commands, {}, facts);
    ASSERT_EQ(raw.events[0].kind, K::Key);
    EXPECT_EQ(raw.events[0].key, Key::V);
}

TEST(RawInputHook, EmptyCompositionsPassOnlyToCloseAnOpenOne) {
    Hooked h;
    RawInput a = h.run({InputEvent::commit("x"), InputEvent::preedit(""), InputEvent::preedit("")});
    EXPECT_EQ(a.events.size(), 1u);
    RawInput b = h.run({InputEvent::preedit("ka"), InputEvent::preedit(""), InputEvent::preedit("")});
    ASSERT_EQ(b.events.size(), 2u);
    EXPECT_EQ(b.events[1].text, "");
    // Carried from frame to frame.
    h.run({InputEvent::preedit("ka")});
    EXPECT_TRUE(h.ime_open);
    EXPECT_EQ(h.run({InputEvent::preedit("")}).events.size(), 1u);
    EXPECT_FALSE(h.ime_open);
}

TEST(RawInputHook, TextureSideIsCapped) {
    const std::pair<std::optional<int>, int> cases[] = {{4096, 2048}, {1024, 1024}, {std::nullopt, 2048}};
    for (const auto& [given, want] : cases) {
        Hooked h;
        EXPECT_EQ(h.run({}, {}, {}, {}, given).max_texture_side, want);
    }
}

TEST(RawInputHook, AHandedOffPressIsEndedAtTheLastPointerPosition) {
    Hooked h;
    RawInputFacts facts;
    facts.pointer_handed_off = true;
    facts.latest_pointer = Point{40, 8};
    RawInput raw = h.run({}, {}, {}, facts);
    ASSERT_EQ(raw.events.size(), 1u);
    EXPECT_EQ(raw.events[0].kind, K::PointerButton);
    EXPECT_FALSE(raw.events[0].pressed);
    EXPECT_EQ(raw.events[0].pos, (Point{40, 8}));
    facts.latest_pointer.reset();
    EXPECT_TRUE(h.run({}, {}, {}, facts).events.empty());
}

}  // namespace
}  // namespace tavrik
