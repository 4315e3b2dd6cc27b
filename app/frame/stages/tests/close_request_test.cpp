// A close request: everything is saved first, and input that came with the close (in its frame,
// or held for later passes) reaches the note before that save; the close still always goes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/notes/documents/note_tabs.h"
#include "app/frame/stages/update.h"
#include "app/notes/quit.h"
#include "app/tests/app_fixture.h"

namespace tavrik {
namespace {

struct CloseRequest : AppFixture {
    std::filesystem::path welcome = vault / "Welcome.md";
    const std::string welcome_text = "# Welcome\n\nHello #start\n";

    // The note open with the keyboard in it, the caret at its end.
    void open_welcome() {
        build();
        settle();
        open_document(*app, welcome, true, OpenOptions{}, 0.0);
        h.pointer_press(ImVec2(500, 300));
        run_frame();
        h.pointer_release(ImVec2(500, 300));
        run_frame();
        h.key(Key::End, ctrl());
        run_frame();
    }
    static Modifiers ctrl() {
        Modifiers m;
        m.ctrl = true;
        m.command = true;
        return m;
    }
    // Runs frames as the window does once it was asked to close: the close stands until a
    // frame cancels it, a frame may ask for it again, and the window goes after the frame that
    // leaves it standing. The frames it took, 0 when the window stayed.
    int close_window(int limit = 10) {
        WindowFacts facts = focused_facts();
        facts.close_requested = true;
        for (int i = 1; i <= limit; ++i) {
            WindowFrame frame = run_frame(facts);
            for (const WindowRequest& r : frame.requests) {
                if (r.kind == WindowRequest::Kind::CancelClose) facts.close_requested = false;
                if (r.kind == WindowRequest::Kind::Close) facts.close_requested = true;
            }
            if (facts.close_requested) return i;
        }
        return 0;
    }
    std::string on_disk() const { return testing_app::read_file(welcome); }
};

TEST_F(CloseRequest, InputThatCameWithTheCloseIsSavedBeforeTheWindowGoes) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> input;
        std::string added;
    };
    const std::vector<Case> cases = {
        // As the window reports fast typing: a key press, its text and its release each.
        {"keys typed faster than the frames", [](Harness& h) { h.type_keys("abc def ghi"); }, "abc def ghi"},
        {"a letter typed three times", [](Harness& h) { h.type_keys("aaa"); }, "aaa"},
        {"text", [](Harness& h) { h.type("xyz"); }, "xyz"},
        {"a paste", [](Harness& h) { h.paste("pasted\nlines"); }, "pasted\nlines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_welcome();
        c.input(h);
        EXPECT_GT(close_window(), 1);
        // Saved by the close itself, not only by the exit that follows; saving adds a heading
        // of properties in front.
        EXPECT_TRUE(on_disk().ends_with(welcome_text + c.added)) << on_disk();
        on_exit(*app);
        EXPECT_TRUE(on_disk().ends_with(welcome_text + c.added)) << on_disk();
        app.reset();
        testing_app::write_file(welcome, welcome_text);
    }
}

TEST_F(CloseRequest, WithNothingTypedTheWindowGoesInTheFrameOfTheClose) {
    open_welcome();
    h.pointer_move(ImVec2(300, 200));
    EXPECT_EQ(close_window(), 1);
    EXPECT_EQ(app->close_waited_frames, 0u);
}

TEST_F(CloseRequest, InputThatNeverReachesANoteHoldsTheCloseOnlySoLong) {
    open_welcome();
    // The headless frames never hand this on, so it waits for ever.
    app->queued_input.push_back(InputEvent::typed("stuck"));
    EXPECT_EQ(close_window(static_cast<int>(kCloseWaitFrames) + 5), static_cast<int>(kCloseWaitFrames) + 1);
    EXPECT_EQ(app->close_waited_frames, 0u);
}

TEST_F(CloseRequest, AQuitConfirmedWhileTheCloseWaitsIsLeftToWhatConfirmedIt) {
    open_welcome();
    h.type_keys("abc");
    WindowFacts facts = focused_facts();
    facts.close_requested = true;
    ASSERT_TRUE(run_frame(facts).requested(WindowRequest::Kind::CancelClose));
    app->closing_confirmed = true;
    WindowFrame next = run_frame();
    EXPECT_FALSE(next.requested(WindowRequest::Kind::Close));
    EXPECT_FALSE(next.requested(WindowRequest::Kind::CancelClose));
    EXPECT_EQ(app->close_waited_frames, 0u);
}

}  // namespace
}  // namespace tavrik
