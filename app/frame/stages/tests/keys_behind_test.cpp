// Keys meant for something drawn over the note: a context menu takes the keyboard from the
// note, and a field of the find bar takes the note's own chords (Ctrl+Enter, Ctrl+Z), while the
// window's chords still run from it.

#include <gtest/gtest.h>

#include <string>

#include "app/frame/regions/palette_stage.h"
#include "app/notes/documents/note_tabs.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

const std::string kDrinks = "# Drinks\n\ncafe one\ncafe two\n";

struct KeysBehind : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        testing_app::write_file(vault / "Drinks.md", kDrinks);
        build();
        settle();
        open_document(*app, vault / "Drinks.md", true, OpenOptions{}, 0.0);
        run_frame();
        click(ImVec2(500, 300));
        ASSERT_TRUE(app->current_note);
        ASSERT_EQ(text(), kDrinks);
    }
    NoteEditor& editor() { return app->notes[*app->current_note].editor; }
    std::string text() { return editor().doc.rope().to_string(); }
    void click(ImVec2 at, PointerButton button = PointerButton::Primary) {
        h.pointer_press(at, button);
        run_frame();
        h.pointer_release(at, button);
        run_frame();
    }
    void press(Key key, Modifiers mods = {}) {
        h.key(key, mods);
        run_frame();
        run_frame();
    }
    void type(const char* typed) {
        h.type_keys(typed);
        run_frame();
        run_frame();
    }
};

TEST_F(KeysBehind, AnOpenMenuKeepsTheKeysFromTheNote) {
    click(ImVec2(500, 300), PointerButton::Secondary);
    ASSERT_TRUE(app->context_menu);
    const CharIdx caret = editor().doc.primary_selection().head;
    type("Z");
    press(Key::ArrowDown);
    press(Key::Enter);
    press(Key::Backspace);
    EXPECT_EQ(text(), kDrinks);
    EXPECT_EQ(editor().doc.primary_selection().head, caret);
    EXPECT_TRUE(app->context_menu);
    // Escape is the menu's: it closes, and the note types again.
    press(Key::Escape);
    EXPECT_FALSE(app->context_menu);
    click(ImVec2(500, 300));
    type("Z");
    EXPECT_NE(text().find('Z'), std::string::npos) << text();
}

TEST_F(KeysBehind, TheReplaceFieldTakesCtrlEnterAndTheNotesChords) {
    const Modifiers ctrl = Modifiers::ctrl_only();
    press(Key::H, ctrl);
    ASSERT_TRUE(editor().find);
    type("cafe");
    ASSERT_EQ(editor().find->query, "cafe");
    press(Key::H, ctrl);  // the bar's own Ctrl+H: on to the replace field
    type("TEA");
    ASSERT_EQ(editor().find->replacement, "TEA");
    press(Key::Enter, ctrl);
    EXPECT_EQ(text(), "# Drinks\n\nTEA one\nTEA two\n");
    EXPECT_EQ(editor().find->replaced, 2u);
    // Undo and select all are the field's, not the note's.
    press(Key::Z, ctrl);
    press(Key::A, ctrl);
    EXPECT_EQ(text(), "# Drinks\n\nTEA one\nTEA two\n");
    EXPECT_TRUE(editor().doc.primary_selection().is_empty());
    // The window's chords still run from the field.
    press(Key::P, ctrl);
    EXPECT_TRUE(palette_open(*app));
}

}  // namespace
}  // namespace tavrik
