// The frame's stage list, and the keys a frame hands on: command chords, tab placing, the file
// tree's keys only while it has the keyboard, and a chord recorded on the keybindings page.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/settings_stage.h"
#include "app/frame/regions/window_regions.h"
#include "app/frame/stage_trace.h"
#include "app/frame/stages/chord_stage.h"
#include "app/notes/documents/note_tabs.h"
#include "app/tests/app_fixture.h"
#include "ui/pages/settings_pages/keybindings_page.h"

namespace tavrik {
namespace {

Modifiers ctrl() {
    Modifiers m;
    m.ctrl = true;
    m.command = true;
    return m;
}

Modifiers ctrl_shift() {
    Modifiers m = ctrl();
    m.shift = true;
    return m;
}

struct FrameKeys : AppFixture {
    void open(const char* rel) { open_document(*app, vault / rel, true, OpenOptions{}, 0.0); }
    std::string note_text() const { return app->notes[*app->current_note].editor.doc.rope().to_string(); }
    void press(Key key, Modifiers mods = {}) {
        h.key(key, mods);
        run_frame();
        run_frame();
    }
};

TEST_F(FrameKeys, AFrameRunsEveryStageOfTheTableInOrder) {
    build();
    settle();
    StageTrace trace;
    run_frame();
    std::vector<FrameStage> want;
    for (int i = 1; i <= kFrameStageCount; ++i) want.push_back(static_cast<FrameStage>(i));
    EXPECT_EQ(trace.ran(), want);
    // With the settings window and the palette open the frame still runs every stage, once.
    open_settings_window(*app);
    open_palette(*app);
    StageTrace again;
    run_frame();
    EXPECT_EQ(again.ran(), want);
}

TEST_F(FrameKeys, ChordsRunTheirCommandsAndTheirKeysGoNoFurther) {
    build();
    settle();
    open("Welcome.md");
    run_frame();
    ASSERT_TRUE(app->current_note);
    const std::string before = note_text();
    // Select all, then bold: the note's whole text is wrapped, and no "b" or "a" is typed.
    press(Key::A, ctrl());
    press(Key::B, ctrl());
    EXPECT_NE(note_text(), before);
    EXPECT_NE(note_text().find("**"), std::string::npos) << note_text();
    press(Key::Z, ctrl());
    EXPECT_EQ(note_text(), before);
    // Ctrl+P opens the palette; while it is open, Ctrl+N is the palette's and makes no note.
    press(Key::P, ctrl());
    EXPECT_TRUE(palette_open(*app));
    const std::size_t notes = app->notes.size();
    press(Key::N, ctrl());
    EXPECT_EQ(app->notes.size(), notes);
}

TEST_F(FrameKeys, AChordOnTheKeysOfAClipboardEventRunsItsCommand) {
    build();
    settle();
    open("Welcome.md");
    run_frame();
    // The window layer reports Shift+Delete as a cut; delete-forever's chord still runs.
    InputEvent cut = InputEvent::cut();
    cut.key = Key::Delete;
    cut.modifiers.shift = true;
    h.push(cut);
    run_frame();
    ASSERT_TRUE(app->pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::DeletePermanently>(*app->pending_dialog));
    // A cut of unknown origin, or one whose keys no chord holds, stays a cut.
    EXPECT_FALSE(clipboard_key(InputEvent::cut()));
    EXPECT_FALSE(clipboard_key(InputEvent::key_event(Key::Delete, true)));
    InputEvent ctrl_x = InputEvent::cut();
    ctrl_x.key = Key::X;
    ctrl_x.modifiers = ctrl();
    ASSERT_TRUE(clipboard_key(ctrl_x));
    EXPECT_TRUE(commands::chord_matches(commands::KeyChord{.command = true, .key = Key::X}, clipboard_key(ctrl_x)->key,
                                        clipboard_key(ctrl_x)->modifiers));
}

TEST_F(FrameKeys, ABindingReplacesTheDefaultChord) {
    build();
    commands::KeyChord chord{.shift = true, .command = true, .key = Key::J};
    app->settings.bindings["quick_open"] = chord;
    app->settings.bindings["command_palette"] = std::nullopt;
    std::vector<commands::ChordInForce> chords = chords_in_force(*app);
    auto of = [&](std::string_view id) {
        std::vector<commands::KeyChord> out;
        for (const commands::ChordInForce& c : chords)
            if (c.id == id) out.push_back(c.chord);
        return out;
    };
    EXPECT_EQ(of("quick_open"), std::vector<commands::KeyChord>{chord});
    EXPECT_TRUE(of("command_palette").empty());
    EXPECT_EQ(of("new_note").size(), 1u);
    // Board tools answer bare letters: only while a board is in front, so typing "v" types.
    EXPECT_TRUE(of("board.tool.select").empty());
    settle();
    press(Key::P, ctrl());
    EXPECT_FALSE(palette_open(*app));
    press(Key::J, ctrl_shift());
    EXPECT_TRUE(palette_open(*app));
}

// A board's keys are commands: they run on the board in front while the board itself has the
// keyboard, their second chords too, and a rebound one answers only its new chord.
TEST_F(FrameKeys, ABoardsKeysRunItsCommands) {
    testing_app::write_file(vault / "plan.canvas",
                            R"({"nodes":[{"id":"a","type":"text","text":"A","x":0,"y":0,"width":200,"height":80},)"
                            R"({"id":"b","type":"text","text":"B","x":300,"y":0,"width":200,"height":80}]})");
    build();
    settle();
    open("plan.canvas");
    ASSERT_EQ(app->boards.size(), 1u);
    BoardEditor& board = *app->boards.front().editor;
    run_frame();
    ASSERT_TRUE(board.reveal_card("a"));
    board.focus_canvas();
    run_frame();
    run_frame();
    ASSERT_TRUE(board.focused());
    const auto x_of_a = [&] {
        const Board* b = board.board();
        for (const BoardNode& n : b->nodes)
            if (n.id == "a") return n.x;
        return -1.0f;
    };
    press(Key::ArrowRight, Modifiers{.shift = true});
    EXPECT_EQ(x_of_a(), 10.0f);
    press(Key::ArrowLeft);
    EXPECT_EQ(x_of_a(), 9.0f);
    press(Key::Backspace);
    EXPECT_EQ(board.board()->nodes.size(), 1u);
    press(Key::Z, ctrl());
    EXPECT_EQ(board.board()->nodes.size(), 2u);
    press(Key::A, ctrl());
    EXPECT_EQ(board.selection().size(), 2u);
    press(Key::Escape);
    EXPECT_TRUE(board.selection().empty());
    // Rebound, the move answers its new chord and no longer the old one.
    app->settings.bindings["board.move_right"] = commands::KeyChord{.alt = true, .key = Key::L};
    ASSERT_TRUE(board.reveal_card("a"));
    press(Key::ArrowRight);
    EXPECT_EQ(x_of_a(), 9.0f);
    press(Key::L, Modifiers{.alt = true});
    EXPECT_EQ(x_of_a(), 10.0f);
}

TEST_F(FrameKeys, CtrlAndADigitPlaceATabOfTheFocusedGroup) {
    EditorGroup group;
    group.tabs = {11, 12, 13};
    struct Case {
        Key key;
        Modifiers mods;
        std::optional<TabId> want;
    };
    const Modifiers none;
    Modifiers alt_ctrl = ctrl();
    alt_ctrl.alt = true;
    const std::vector<Case> cases = {
        {Key::Num1, ctrl(), 11}, {Key::Num3, ctrl(), 13},      {Key::Num9, ctrl(), 13},
        {Key::Num5, ctrl(), std::nullopt}, {Key::Num4, ctrl(), std::nullopt}, {Key::Num1, none, std::nullopt},
        {Key::Num1, ctrl_shift(), std::nullopt}, {Key::Num2, alt_ctrl, std::nullopt}, {Key::Num0, ctrl(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tab_at_digit(group, InputEvent::key_event(c.key, true, c.mods)), c.want) << static_cast<int>(c.key);
    EXPECT_EQ(tab_at_digit(group, InputEvent::key_event(Key::Num1, false, ctrl())), std::nullopt);
    EXPECT_EQ(tab_at_digit(EditorGroup{}, InputEvent::key_event(Key::Num9, true, ctrl())), std::nullopt);

    build();
    settle();
    open("Welcome.md");
    open("Projects/Plan.md");
    run_frame();
    const EditorGroup& focused = focused_group(app->groups);
    ASSERT_GE(focused.tabs.size(), 2u);
    press(Key::Num1, ctrl());
    EXPECT_EQ(focused_group(app->groups).current, focused_group(app->groups).tabs.front());
    press(Key::Num9, ctrl());
    EXPECT_EQ(focused_group(app->groups).current, focused_group(app->groups).tabs.back());
    press(Key::Num8, ctrl());
    EXPECT_EQ(focused_group(app->groups).current, focused_group(app->groups).tabs.back());
}

TEST_F(FrameKeys, TheTreesKeysStayWithTheEditorWhileTheTreeHasNoKeyboard) {
    build();
    settle();
    open("Welcome.md");
    // A click in the note gives it the keyboard.
    h.pointer_press(ImVec2(500, 300));
    run_frame();
    h.pointer_release(ImVec2(500, 300));
    run_frame();
    // A row left selected in the tree, the keyboard in the note: Backspace edits the note.
    regions_state(*app).sidebar.selected = (vault / "Projects" / "Plan.md").string();
    press(Key::End, ctrl());
    press(Key::Backspace);
    press(Key::Backspace);
    EXPECT_FALSE(app->pending_dialog);
    EXPECT_EQ(note_text(), "# Welcome\n\nHello #star");
    // With nothing selected, the tree's keys read no selection.
    regions_state(*app).sidebar.selected.reset();
    press(Key::Delete);
    EXPECT_FALSE(app->pending_dialog);
}

TEST_F(FrameKeys, AChordRecordedOnTheKeybindingsPageIsWrittenAndRuns) {
    build();
    app->saves_settings = true;
    settle();
    ASSERT_TRUE(open_settings_page(*app, "keybindings"));
    run_frame();
    auto* page = dynamic_cast<KeybindingsPage*>(&regions_state(*app).settings_window->open_page());
    ASSERT_NE(page, nullptr);
    page->state().capturing = "quick_open";
    // While the page listens, the chord is the page's: it opens no palette.
    press(Key::J, ctrl_shift());
    EXPECT_FALSE(palette_open(*app));
    ASSERT_TRUE(app->settings.bindings.contains("quick_open"));
    EXPECT_EQ(app->settings.bindings.at("quick_open"),
              (commands::KeyChord{.shift = true, .command = true, .key = Key::J}));
    h.advance(1.0);
    run_frame();
    std::ifstream file(homes.config / "tavrik" / "settings");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("quick_open"), std::string::npos) << text.str();
    // Closed, the window hands the chord to the command it now runs.
    app->settings_window_open = false;
    run_frame();
    press(Key::J, ctrl_shift());
    EXPECT_TRUE(palette_open(*app));
}

}  // namespace
}  // namespace tavrik
