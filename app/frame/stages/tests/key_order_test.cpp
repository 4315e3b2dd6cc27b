// Keys typed faster than the frames come, as the window spreads them over passes: the note
// editor and the command chords take them in the order pressed, so a chord acts on the text
// typed before it and never on a selection that the chord itself made.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/notes/documents/note_tabs.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

const std::string kNote = "# Order\n\nSome plain words.\n";

struct KeyOrder : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Order.md", kNote);
        h.gui().set_one_press_per_pass(true);
        build();
        settle();
        open_document(*app, vault / "Order.md", true, OpenOptions{}, 0.0);
        run_frame();
        // A click in the note gives it the keyboard.
        h.pointer_press(ImVec2(500, 300));
        run_frame();
        h.pointer_release(ImVec2(500, 300));
        run_frame();
        ASSERT_TRUE(app->current_note);
        ASSERT_EQ(text(), kNote);
    }
    Document& doc() { return app->notes[*app->current_note].editor.doc; }
    std::string text() { return doc().rope().to_string(); }
    // Runs the frames that the events queued so far take, however many passes they are spread over.
    void drain() {
        for (int i = 0; i < 40 && (h.gui().has_held_events() || i == 0); ++i) run_frame();
        run_frame();
    }
    void to_end() {
        h.tap(Key::End, Modifiers::ctrl_only());
        drain();
    }
};

TEST_F(KeyOrder, AChordPressedRightAfterTypingActsAfterIt) {
    const Modifiers ctrl = Modifiers::ctrl_only();
    const struct {
        const char* what;
        std::function<void(Harness&)> keys;  // all for one frame
        std::string added;
    } cases[] = {
        {"typing, Return, Ctrl+A",
         [&](Harness& h) {
             h.type_keys("key");
             h.tap(Key::Enter);
             h.tap(Key::A, ctrl);
         },
         "key\n"},
        {"typing, Backspace, Ctrl+A",
         [&](Harness& h) {
             h.type_keys("key");
             h.tap(Key::Backspace);
             h.tap(Key::A, ctrl);
         },
         "ke"},
        {"typing, Ctrl+A",
         [&](Harness& h) {
             h.type_keys("keyx");
             h.tap(Key::A, ctrl);
         },
         "keyx"},
    };
    for (const auto& c : cases) {
        to_end();
        c.keys(h);
        drain();
        EXPECT_EQ(text(), kNote + c.added) << c.what;
        // Ctrl+A came last: it selected the whole of that text.
        ASSERT_EQ(doc().selections().size(), 1u) << c.what;
        EXPECT_EQ(doc().primary_selection().start(), CharIdx(0)) << c.what;
        EXPECT_EQ(doc().primary_selection().end(), doc().len_chars()) << c.what;
        ASSERT_TRUE(doc().replace_range(CharIdx(0), doc().len_chars(), kNote).ok());
    }
}

TEST_F(KeyOrder, UndoPressedRightAfterTypingTakesThatTypingBack) {
    to_end();
    h.type_keys("first");
    drain();
    // A pause: what is typed next is an undo step of its own.
    doc().seal_newest_step();
    h.type_keys(" abc");
    h.tap(Key::Z, Modifiers::ctrl_only());
    drain();
    EXPECT_EQ(text(), kNote + "first");
}

// Typing, a click elsewhere and typing again, all in one frame: what was typed before the click
// goes where the caret was, what follows it where the click put the caret.
TEST_F(KeyOrder, AClickBetweenTypingInOneFrameTakesItsTurn) {
    to_end();
    const std::optional<ImRect> words = h.painted_rect("Some plain words.");
    ASSERT_TRUE(words);
    const ImVec2 at(words->Min.x + 1.0f, words->GetCenter().y);
    h.type_keys("ab");
    h.pointer_press(at);
    h.pointer_release(at);
    h.type_keys("cd");
    drain();
    EXPECT_EQ(text(), "# Order\n\ncdSome plain words.\nab");
}

}  // namespace
}  // namespace tavrik
