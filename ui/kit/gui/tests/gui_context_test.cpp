#include <gtest/gtest.h>

#include "ui/kit/gui/tests/shift_held.h"

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/widgets/text_input.h"

#include <functional>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

namespace tavrik {
namespace {

// What a kit field is drawn with.
struct FieldKit {
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit{theme, face};
};

// Frames until no events wait for a later pass (at most `most`, one at least), then one more.
template <typename Draw>
void frames_until_taken(Harness& h, const Draw& draw, int most) {
    for (int i = 0; i < most && (h.gui().has_held_events() || i == 0); ++i) h.frame(draw);
    h.frame(draw);
}

TEST(ConsumeKey, TakesOnePressWithExactlyTheModifiersAndLeavesTheRest) {
    Harness h;
    h.key(Key::ArrowUp);
    h.key(Key::ArrowUp, Modifiers::ctrl_only());
    h.type("u");
    h.key(Key::ArrowUp);
    h.frame([&] {
        GuiContext& g = gui();
        EXPECT_FALSE(g.consume_key(Key::ArrowDown));
        EXPECT_FALSE(g.consume_key(Key::ArrowUp, test_keys::shift_only()));
        EXPECT_TRUE(g.consume_key(Key::ArrowUp));
        ASSERT_EQ(g.events().size(), 3u);
        EXPECT_TRUE(g.events()[0].is_key_press(Key::ArrowUp));
        EXPECT_EQ(g.events()[0].modifiers, Modifiers::ctrl_only());
        EXPECT_EQ(g.events()[1].kind, InputEvent::Kind::Text);
        EXPECT_TRUE(g.consume_key(Key::ArrowUp));  // the second plain press
        EXPECT_FALSE(g.consume_key(Key::ArrowUp));
        EXPECT_TRUE(g.consume_key(Key::ArrowUp, Modifiers::ctrl_only()));
        ASSERT_EQ(g.events().size(), 1u);
        EXPECT_EQ(g.events()[0].kind, InputEvent::Kind::Text);
    });
    // Releases are not presses and a new pass starts from its own events.
    h.frame([&] { EXPECT_FALSE(gui().consume_key(Key::ArrowUp)); });
}

// A modal's keys: held out of the pass for what draws before it, then back in their places.
TEST(HoldKeyboard, KeepsKeysFromWhatDrawsBeforeAndGivesThemBackInOrder) {
    Harness h;
    h.pointer_move({10, 10});
    h.type("a");
    h.pointer_move({20, 20});
    h.paste("b");
    h.frame([&] {
        GuiContext& g = gui();
        g.hold_keyboard();
        ASSERT_EQ(g.events().size(), 2u);
        EXPECT_EQ(g.events()[0].kind, InputEvent::Kind::PointerMoved);
        EXPECT_EQ(g.events()[1].kind, InputEvent::Kind::PointerMoved);
        g.release_keyboard();
        ASSERT_EQ(g.events().size(), 4u);
        EXPECT_EQ(g.events()[0].kind, InputEvent::Kind::PointerMoved);
        EXPECT_EQ(g.events()[1].text, "a");
        EXPECT_EQ(g.events()[2].kind, InputEvent::Kind::PointerMoved);
        EXPECT_EQ(g.events()[3].text, "b");
    });
    // Escape held and never given back is gone with its pass.
    h.key(Key::Escape);
    h.frame([&] { gui().hold_keyboard(); });
    h.frame([&] {
        gui().release_keyboard();
        EXPECT_FALSE(gui().consume_key(Key::Escape));
    });
}

TEST(PassCut, ASecondPressOfAKeyOrWhatFollowsAChordWaits) {
    using E = InputEvent;
    const E bs = E::key_event(Key::Backspace, true);
    const E bs_up = E::key_event(Key::Backspace, false);
    const E ctrl_p = E::key_event(Key::P, true, Modifiers::ctrl_only());
    const E p_up = E::key_event(Key::P, false, Modifiers::ctrl_only());
    const E a = E::key_event(Key::A, true);
    const struct {
        const char* what;
        InputEvents events;
        std::size_t cut;
    } cases[] = {
        {"nothing", {}, 0},
        {"one press and release", {bs, bs_up}, 2},
        {"two presses of one key", {bs, bs_up, bs, bs_up, bs}, 2},
        {"different keys", {bs, bs_up, a, E::typed("a")}, 2},
        {"a chord, then typing", {ctrl_p, p_up, a, E::typed("a")}, 2},
        {"typing, then a chord", {a, E::typed("a"), ctrl_p, a}, 2},
        {"a chord's own text stays", {ctrl_p, E::typed("@"), a}, 2},
        {"Enter after typing", {a, E::typed("a"), E::key_event(Key::Enter, true)}, 2},
        {"Enter before typing", {E::key_event(Key::Enter, true), a, E::typed("a")}, 1},
        {"Ctrl itself is no chord", {E::key_event(Key::ControlLeft, true, Modifiers::ctrl_only()), ctrl_p, a}, 2},
        {"Ctrl let go of after its chord", {ctrl_p, p_up, E::key_event(Key::ControlLeft, false), a}, 2},
        {"a key let go of, then pressed again", {bs_up, a, bs}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(pass_cut(c.events), c.cut) << c.what;
    // A key let go of in the pass before is pressed again only in the pass after this one.
    EXPECT_EQ(pass_cut({bs, bs_up}, tapped_keys({bs, bs_up})), 0u);
    EXPECT_EQ(pass_cut({a, bs, bs_up}, {Key::Backspace}), 1u);
}

TEST(PassCut, ASecondPressOfAPointerButtonWaits) {
    using E = InputEvent;
    const E down = E::pointer_button({10, 10}, PointerButton::Primary, true);
    const E up = E::pointer_button({10, 10}, PointerButton::Primary, false);
    const E right = E::pointer_button({10, 10}, PointerButton::Secondary, true);
    const E moved = E::pointer_moved({12, 10});
    const struct {
        const char* what;
        InputEvents events;
        std::size_t cut;
    } cases[] = {
        {"one click", {down, up, moved}, 3},
        {"a double click", {moved, down, up, down, up}, 3},
        {"two buttons", {down, right, up}, 3},
        {"a key between waits with the press after it", {down, up, E::key_event(Key::A, true), down}, 2},
        {"a modifier key between", {down, up, E::key_event(Key::ShiftLeft, true, test_keys::shift_only()), down}, 3},
        // The first press came a pass before: its release and the second press are cut apart.
        {"a double click's release and second press", {up, moved, down, up}, 2},
        {"another button's release", {E::pointer_button({10, 10}, PointerButton::Secondary, false), down}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(pass_cut(c.events), c.cut) << c.what;
    EXPECT_EQ(pass_cut({down, up}, {}, tapped_buttons({moved, down, up})), 0u);
    EXPECT_EQ(pass_cut({right, down}, {}, {PointerButton::Primary}), 1u);
    EXPECT_TRUE(tapped_buttons({down, right}).empty());
}

// Typed text and the keys and clicks that act on it never share a pass, and a pass holds one
// such key: whoever reads the pass (ImGui's editor takes text before keys, the chord stage runs
// before the editor, the note editor takes the pointer before keys) sees them in the order
// pressed.
TEST(PassCut, TypingAndTheKeysThatActOnItTakeTurns) {
    using E = InputEvent;
    const Modifiers ctrl = Modifiers::ctrl_only();
    const E a = E::key_event(Key::A, true);
    const E a_up = E::key_event(Key::A, false);
    const E text = E::typed("a");
    const E enter = E::key_event(Key::Enter, true);
    const E enter_up = E::key_event(Key::Enter, false);
    const E left = E::key_event(Key::ArrowLeft, true);
    const E ctrl_down = E::key_event(Key::ControlLeft, true, ctrl);
    const E ctrl_a = E::key_event(Key::A, true, ctrl);
    const E ctrl_z = E::key_event(Key::Z, true, ctrl);
    const Modifiers shift = test_keys::shift_only();
    const E shift_down = E::key_event(Key::ShiftLeft, true, shift);
    const E shift_up = E::key_event(Key::ShiftLeft, false);
    const E capital = E::key_event(Key::A, true, shift);
    const E ctrl_up = E::key_event(Key::ControlLeft, false);
    E paste = E::paste("xy");
    paste.key = Key::V;
    paste.modifiers = ctrl;
    const E v_up = E::key_event(Key::V, false, ctrl);
    const E b = E::key_event(Key::B, true);
    const E down = E::pointer_button({10, 10}, PointerButton::Primary, true);
    const E up = E::pointer_button({10, 10}, PointerButton::Primary, false);
    Modifiers alt;
    alt.alt = true;
    const E alt_down = E::key_event(Key::AltLeft, true, alt);
    const E alt_click = E::pointer_button({10, 10}, PointerButton::Primary, true, alt);
    const struct {
        const char* what;
        InputEvents events;
        std::size_t cut;
    } cases[] = {
        {"typing, then Ctrl and a chord", {a, text, a_up, ctrl_down, ctrl_z}, 3},
        {"Enter, then Ctrl and a chord", {enter, enter_up, ctrl_down, ctrl_a}, 2},
        {"Enter, then typing", {enter, enter_up, a, text}, 2},
        {"two editing keys", {left, E::key_event(Key::ArrowLeft, false), enter}, 2},
        {"an arrow, then Shift and a capital", {left, shift_down, capital}, 1},
        {"Shift let go of after an arrow waits",
         {shift_down, E::key_event(Key::ArrowLeft, true, shift), shift_up, a},
         2},
        {"typing with Shift, digits and the space is one run",
         {shift_down, capital, E::typed("A"), shift_up, E::key_event(Key::Num1, true),
          E::typed("1"), E::key_event(Key::Space, true), E::typed(" ")},
         8},
        {"an input method's text, then Backspace",
         {E::commit("日本"), E::key_event(Key::Backspace, true)},
         1},
        {"typing, then a paste", {a, text, a_up, ctrl_down, paste}, 3},
        {"a paste, then typing", {ctrl_down, paste, v_up, ctrl_up, a}, 3},
        {"only modifiers before a key pressed again stay", {ctrl_down, ctrl_down}, 1},
        {"typing, then a click", {a, text, a_up, down, up}, 3},
        {"typing, a click, typing", {a, text, a_up, down, up, b, E::typed("b")}, 3},
        {"a click, then typing", {down, up, b, E::typed("b")}, 2},
        {"a click, then an input method's text", {down, up, E::commit("日本")}, 2},
        {"a click, then Enter", {down, up, enter, enter_up}, 2},
        {"a click, then Ctrl and a chord", {down, up, ctrl_down, ctrl_a}, 2},
        {"a click, then a paste", {down, up, ctrl_down, paste}, 2},
        {"typing, then Alt and an Alt+click", {a, text, alt_down, alt_click}, 2},
        {"typing, then a release", {a, text, up}, 2},
        {"moves and the wheel leave typing in one pass",
         {a, text, E::pointer_moved({20, 10}), E::scroll({0, -3}), b, E::typed("b")},
         6},
        {"a drag keeps its moves", {down, E::pointer_moved({20, 10}), up, E::pointer_moved({30, 10})}, 4},
    };
    for (const auto& c : cases) EXPECT_EQ(pass_cut(c.events), c.cut) << c.what;
}

// Keys faster than the frames in an ImGui single-line field: whatever one frame brings, the
// field ends with the text of the keys taken one a frame.
TEST(PassCut, AFieldTakesOneFramesKeysInTheOrderPressed) {
    const FieldKit field_kit;
    const KitContext& kit = field_kit.kit;
    const Modifiers ctrl = Modifiers::ctrl_only();
    const struct {
        const char* what;
        std::function<void(Harness&)> keys;
        std::string want;
    } cases[] = {
        {"Backspaces, then typing",
         [](Harness& h) {
             h.type_keys("marker2188");
             h.tap(Key::Backspace);
             h.tap(Key::Backspace);
             h.type_keys("7");
         },
         "marker217"},
        {"an arrow and Home between typing",
         [](Harness& h) {
             h.type_keys("ac");
             h.tap(Key::ArrowLeft);
             h.type_keys("b");
             h.tap(Key::Home);
             h.type_keys(">");
         },
         ">abc"},
        {"typing, then Ctrl+A",
         [&](Harness& h) {
             h.type_keys("xyz");
             h.tap(Key::A, ctrl);
         },
         "xyz"},
        {"Ctrl+A and Backspace, then typing",
         [&](Harness& h) {
             h.type_keys("old");
             h.tap(Key::A, ctrl);
             h.tap(Key::Backspace);
             h.type_keys("new");
         },
         "new"},
        {"a paste, then typing",
         [&](Harness& h) {
             h.push(InputEvent::key_event(Key::ControlLeft, true, ctrl));
             InputEvent paste = InputEvent::paste("xy");
             paste.key = Key::V;
             paste.modifiers = ctrl;
             h.push(paste);
             h.push(InputEvent::key_event(Key::V, false, ctrl));
             h.push(InputEvent::key_event(Key::ControlLeft, false));
             h.type_keys("z");
         },
         "xyz"},
    };
    for (const auto& c : cases) {
        Harness h(HarnessOptions{.one_press_per_pass = true});
        std::string text;
        const Id id = make_id("field");
        bool focus = true;
        const auto draw = [&] {
            if (std::exchange(focus, false)) gui().request_focus(id);
            text_input(TextInputParams{.kit = kit, .id = id, .buffer = text});
        };
        for (int i = 0; i < 3; ++i) h.frame(draw);
        c.keys(h);
        frames_until_taken(h, draw, 40);
        EXPECT_EQ(text, c.want) << c.what;
    }
}

// Typing, Tab and typing in one frame: the first field keeps what was typed before the Tab and
// the next one gets everything after it, its first character too.
TEST(PassCut, TypingAfterTabInTheSameFrameReachesTheNextField) {
    Harness h(HarnessOptions{.one_press_per_pass = true});
    const FieldKit field_kit;
    const KitContext& kit = field_kit.kit;
    std::string find;
    std::string replace;
    const Id find_id = make_id("find");
    bool focus = true;
    const auto draw = [&] {
        if (std::exchange(focus, false)) gui().request_focus(find_id);
        text_input(TextInputParams{.kit = kit, .id = find_id, .buffer = find});
        text_input(TextInputParams{.kit = kit, .id = make_id("replace"), .buffer = replace});
    };
    for (int i = 0; i < 3; ++i) h.frame(draw);
    h.type_keys("replaceme");
    h.tap(Key::Tab);
    h.type_keys("REPLACED");
    frames_until_taken(h, draw, 40);
    EXPECT_EQ(find, "replaceme");
    EXPECT_EQ(replace, "REPLACED");
}

// Both presses of a double click read in one slow frame: ImGui sees two clicks, the second
// a double click.
TEST(PassCut, ADoubleClickInOnePassIsADoubleClick) {
    Harness h(HarnessOptions{.one_press_per_pass = true});
    int clicks = 0;
    int doubles = 0;
    const auto draw = [&] {
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) ++clicks;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) ++doubles;
    };
    h.pointer_move({40, 40});
    h.frame(draw);
    h.pointer_press({40, 40});
    h.pointer_release({40, 40});
    h.pointer_press({40, 40});
    h.pointer_release({40, 40});
    frames_until_taken(h, draw, 20);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(doubles, 1);
}

// Six BackSpaces faster than the frames come: the text editor deletes six characters, one a
// pass, and the pass after each asks for the next.
TEST(PassCut, EveryPressReachesTheTextEditor) {
    Harness h(HarnessOptions{.one_press_per_pass = true});
    std::string text = "abcdefghij";
    const Id id = make_id("field");
    const auto draw = [&] {
        ImGui::SetNextItemWidth(200);
        ImGui::PushID(static_cast<int>(id));
        ImGui::InputText("##field", &text);
        ImGui::PopID();
    };
    h.frame(draw);
    // A click at the field's far right puts the caret after the last character.
    h.pointer_move({190, 8});
    h.frame(draw);
    h.pointer_press({190, 8});
    h.frame(draw);
    h.pointer_release({190, 8});
    h.frame(draw);
    h.frame(draw);
    for (int i = 0; i < 6; ++i) {
        h.push(InputEvent::key_event(Key::Backspace, true));
        h.push(InputEvent::key_event(Key::Backspace, false));
    }
    frames_until_taken(h, draw, 20);
    EXPECT_EQ(text, "abcd");
    // Ctrl+A, Ctrl let go of and new text, all in one pass: the text replaces the selection.
    const Modifiers ctrl = Modifiers::ctrl_only();
    h.push(InputEvent::key_event(Key::ControlLeft, true, ctrl));
    h.push(InputEvent::key_event(Key::A, true, ctrl));
    h.push(InputEvent::key_event(Key::A, false, ctrl));
    h.push(InputEvent::key_event(Key::ControlLeft, false));
    h.type("new");
    frames_until_taken(h, draw, 20);
    EXPECT_EQ(text, "new");
}

// Typing in the pass after a field was given the focus: ImGui starts editing in that pass and
// would drop the characters; they wait one pass and all land.
TEST(PassCut, KeysTypedAsAFieldTakesTheFocusReachIt) {
    Harness h(HarnessOptions{.one_press_per_pass = true});
    const FieldKit field_kit;
    const KitContext& kit = field_kit.kit;
    std::string text;
    const Id id = make_id("field");
    bool focus = true;
    const auto draw = [&] {
        if (std::exchange(focus, false)) gui().request_focus(id);
        text_input(TextInputParams{.kit = kit, .id = id, .buffer = text});
    };
    h.frame(draw);
    for (const char* ch : {"k", "w", "y"}) {
        h.push(InputEvent::key_event(static_cast<Key>(static_cast<int>(Key::A) + (*ch - 'a')), true));
        h.type(ch);
    }
    for (int i = 0; i < 10; ++i) h.frame(draw);
    EXPECT_EQ(text, "kwy");
}

// Ctrl+Tab is the application's: ImGui's own window switcher never opens over two windows,
// and no overlay is left waiting for Ctrl to come up.
TEST(ImGuiConfig, CtrlTabOpensNoWindowSwitcher) {
    Harness h;
    const auto draw = [] {
        for (const char* name : {"one", "two"}) {
            ImGui::Begin(name);
            ImGui::TextUnformatted(name);
            ImGui::End();
        }
    };
    h.frame(draw);
    Modifiers ctrl = Modifiers::ctrl_only();
    Modifiers ctrl_shift = ctrl;
    ctrl_shift.shift = true;
    h.push(InputEvent::key_event(Key::ControlLeft, true, ctrl));
    for (const Modifiers& mods : {ctrl, ctrl_shift}) {
        h.push(InputEvent::key_event(Key::Tab, true, mods));
        h.frame(draw);
        EXPECT_EQ(ImGui::GetCurrentContext()->NavWindowingTarget, nullptr);
        h.push(InputEvent::key_event(Key::Tab, false, mods));
        h.frame(draw);
        EXPECT_EQ(ImGui::GetCurrentContext()->NavWindowingTarget, nullptr);
    }
}

}  // namespace
}  // namespace tavrik
