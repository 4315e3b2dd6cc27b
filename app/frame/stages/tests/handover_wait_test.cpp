// Second starts and paths asked to open while keys typed before them have not reached the note
// yet: they wait for those keys, a few frames at most, so the keys stay in the note they were
// typed in and are saved with it when the vault is switched.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame/stages/update.h"
#include "app/notes/documents/note_tabs.h"
#include "app/tests/app_fixture.h"
#include "core/vault/vault_tree.h"
#include "shared/channel.h"

namespace tavrik {
namespace {

struct HandoverWait : AppFixture {
    std::filesystem::path welcome = vault / "Welcome.md";
    const std::string welcome_text = "# Welcome\n\nHello #start\n";
    std::filesystem::path other = homes.root / "other";
    Sender<InstanceRequest> handovers;

    // The note open with the keyboard in it, the caret at its end, and second starts listened to.
    void open_welcome() {
        testing_app::write_file(other / "Other.md", "# Other\n");
        build();
        settle();
        auto [tx, rx] = make_channel<InstanceRequest>();
        handovers = std::move(tx);
        app->handover_rx = std::move(rx);
        open_document(*app, welcome, true, OpenOptions{}, 0.0);
        h.pointer_press(ImVec2(500, 300));
        run_frame();
        h.pointer_release(ImVec2(500, 300));
        run_frame();
        Modifiers ctrl;
        ctrl.ctrl = true;
        ctrl.command = true;
        h.key(Key::End, ctrl);
        run_frame();
    }
    bool switched() const { return app->vault_path && vault::same_components(*app->vault_path, other); }
    // Frames run until the vault is the other one; 0 when it never was.
    int frames_to_switch(int limit = 10) {
        for (int i = 1; i <= limit; ++i) {
            run_frame();
            if (switched()) return i;
        }
        return 0;
    }
    std::string on_disk() const { return testing_app::read_file(welcome); }
};

TEST_F(HandoverWait, KeysTypedBeforeAVaultSwitchFromOutsideAreSavedInTheirNote) {
    struct Case {
        const char* name;
        std::function<void(HandoverWait&)> ask;
        std::function<void(Harness&)> input;
        std::string added;
    };
    const std::vector<Case> cases = {
        // As the window reports fast typing: a key press, its text and its release each.
        {"a second start naming a folder, keys typed faster than the frames",
         [](HandoverWait& t) { t.handovers.send(InstanceRequest{"/", {t.other.string()}}); },
         [](Harness& h) { h.type_keys(" EDIT-TWO-FAST"); }, " EDIT-TWO-FAST"},
        {"a second start naming a folder, a paste",
         [](HandoverWait& t) { t.handovers.send(InstanceRequest{"/", {t.other.string()}}); },
         [](Harness& h) { h.paste("pasted\nlines"); }, "pasted\nlines"},
        {"a folder asked to open", [](HandoverWait& t) { t.app->pending_opens.push_back(t.other); },
         [](Harness& h) { h.type_keys("abc def"); }, "abc def"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_welcome();
        c.input(h);
        c.ask(*this);
        EXPECT_GT(frames_to_switch(), 1);
        EXPECT_EQ(app->open_waited_frames, 0u);
        // Saved by the switch; saving adds a heading of properties in front.
        EXPECT_TRUE(on_disk().ends_with(welcome_text + c.added)) << on_disk();
        app.reset();
        testing_app::write_file(welcome, welcome_text);
    }
}

TEST_F(HandoverWait, WithNothingTypedTheSwitchGoesInTheFrameOfTheHandover) {
    open_welcome();
    h.pointer_move(ImVec2(300, 200));
    handovers.send(InstanceRequest{"/", {other.string()}});
    EXPECT_EQ(frames_to_switch(), 1);
    EXPECT_EQ(app->open_waited_frames, 0u);
}

TEST_F(HandoverWait, InputThatNeverReachesANoteHoldsTheHandoverOnlySoLong) {
    open_welcome();
    // The headless frames never hand this on, so it waits for ever.
    app->queued_input.push_back(InputEvent::typed("stuck"));
    handovers.send(InstanceRequest{"/", {other.string()}});
    EXPECT_EQ(frames_to_switch(static_cast<int>(kCloseWaitFrames) + 5), static_cast<int>(kCloseWaitFrames) + 1);
    EXPECT_EQ(app->open_waited_frames, 0u);
}

TEST_F(HandoverWait, ANoteHandedOverOpensAfterTheKeysTypedBeforeItAndHandOversKeepTheirOrder) {
    open_welcome();
    std::vector<std::string> heard;
    app->event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "app.second_instance") heard.emplace_back(payload);
    };
    h.type_keys("abc");
    handovers.send(InstanceRequest{vault.string(), {"Projects/Plan.md"}});
    handovers.send(InstanceRequest{vault.string(), {}});
    WindowFrame first = run_frame();
    EXPECT_FALSE(first.requested(WindowRequest::Kind::Focus));
    EXPECT_TRUE(heard.empty());
    for (int i = 0; i < 10 && heard.empty(); ++i) run_frame();
    EXPECT_EQ(heard, (std::vector<std::string>{R"(["Projects/Plan.md"])", "[]"}));
    ASSERT_TRUE(app->view.shown);
    EXPECT_EQ(*app->view.shown, vault / "Projects" / "Plan.md");
    std::optional<std::size_t> welcome_tab = note_index_of_path(*app, welcome);
    std::optional<std::size_t> plan_tab = note_index_of_path(*app, vault / "Projects" / "Plan.md");
    ASSERT_TRUE(welcome_tab && plan_tab);
    EXPECT_TRUE(app->notes[*welcome_tab].editor.doc.rope().to_string().ends_with(welcome_text + "abc"));
    EXPECT_EQ(app->notes[*plan_tab].editor.doc.rope().to_string(), "# Plan\n\n- [ ] one #work\n");
}

}  // namespace
}  // namespace tavrik
