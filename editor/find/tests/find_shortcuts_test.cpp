#include <gtest/gtest.h>

#include "editor/find/find_shortcuts.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

struct Frame {
    FindShortcuts taken;
    std::size_t text_events = 0;
};

Frame run(Harness& h, bool writable) {
    Frame f;
    h.frame([&] {
        f.taken = find_bar_shortcuts(h.gui(), writable);
        for (const auto& e : h.gui().events())
            if (e.kind == InputEvent::Kind::Text) ++f.text_events;
    });
    return f;
}

Modifiers alt() {
    Modifiers m;
    m.alt = true;
    return m;
}

Modifiers ctrl() {
    Modifiers m;
    m.ctrl = true;
    m.command = true;
    return m;
}

TEST(FindShortcuts, TakenKeysAndTypedLetters) {
    Harness h;
    h.key(Key::C, alt());
    h.type("c");
    Frame f = run(h, true);
    EXPECT_EQ(f.taken.match_case, 1u);
    EXPECT_EQ(f.text_events, 0u);  // the letter never reaches a field

    h.key(Key::F, ctrl());
    h.type("x");
    f = run(h, true);
    EXPECT_EQ(f.taken.find, 1u);
    EXPECT_EQ(f.text_events, 1u);  // Ctrl+F leaves typing alone

    h.key(Key::H, ctrl());
    f = run(h, false);
    EXPECT_EQ(f.taken.replace, 0u);  // read-only: Ctrl+H is not the bar's

    h.key(Key::C);  // no Alt: an ordinary key
    f = run(h, true);
    EXPECT_EQ(f.taken.match_case, 0u);
}

TEST(FindShortcuts, EffectsOnTheState) {
    FindState s;
    s.replaced = 3;
    apply_find_shortcuts(s, {1, 0, 0, 0});
    EXPECT_TRUE(s.match_case);
    EXPECT_TRUE(s.reveal);
    EXPECT_FALSE(s.replaced);
    apply_find_shortcuts(s, {2, 1, 0, 0});  // two presses flip twice
    EXPECT_TRUE(s.match_case);
    EXPECT_TRUE(s.regex);
    s.focus_request = FindFocus::None;
    apply_find_shortcuts(s, {0, 0, 1, 1});
    EXPECT_TRUE(s.replacing);
    EXPECT_EQ(s.focus_request, FindFocus::ReplaceField);
    apply_find_shortcuts(s, {0, 0, 0, 1});
    EXPECT_EQ(s.focus_request, FindFocus::FindField);
}

}  // namespace
}  // namespace tavrik
