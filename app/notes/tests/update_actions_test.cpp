// Looking for and installing updates through the updater seam.
#include "app/process/vault/tests/hooked_fs.h"
#include "app/notes/update_actions.h"

#include <gtest/gtest.h>

#include "app/process/vault/tests/shown_notices.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

class ScriptedUpdater final : public Updater {
public:
    UpdateStatus held;
    std::vector<std::string> downloads;
    int swaps = 0;
    std::optional<std::string> swap_fails;
    // What the notes on disk held when the build was swapped in.
    std::optional<std::string> saved_at_swap;
    stdfs::path note;
    UpdateStatus state() override { return held; }
    Result<void> spawn_download(std::string_view channel, bool) override {
        downloads.emplace_back(channel);
        return {};
    }
    bool turned_off() override { return false; }
    std::optional<UpdateOrigin> origin() override { return UpdateOrigin{"https://updates.example", "beta"}; }
    Result<void> swap_in_and_start(const UpdateStatus&, std::string_view, const stdfs::path&) override {
        ++swaps;
        saved_at_swap = testing_app::read_file(note);
        if (swap_fails) return make_error(*swap_fails);
        return {};
    }
};

TEST(UpdateActions, TheChannelSettingMustBeShortLowerCaseWords) {
    struct Case {
        const char* setting;
        std::optional<std::string> held;
        const char* channel;
    };
    const Case cases[] = {
        {"beta", std::nullopt, "beta"},
        {"beta-2", "stable", "beta-2"},
        {"beta_2", "beta", "beta"},
        {"Beta", std::nullopt, "stable"},
        {"Beta", "nightly", "nightly"},
        {"", std::nullopt, "stable"},
        {"abcdefghijklmnopqrstuvwxyz012345", std::nullopt, "abcdefghijklmnopqrstuvwxyz012345"},
        {"abcdefghijklmnopqrstuvwxyz0123456", std::nullopt, "stable"},
        {"be ta", std::nullopt, "stable"},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_update_channel(c.setting, c.held), c.channel) << c.setting;
}

TEST(UpdateActions, ThisBuildSaysUpdatesArentInIt) {
    testing_app::TempVault v("tavrik-update");
    check_for_updates_now(v.app, 0);
    EXPECT_EQ(v.app.status.text, kUpdatesNotInBuild);
    v.app.status.text.reset();
    install_update_now(v.app, 0);  // nothing staged: looks for one instead
    EXPECT_EQ(v.app.status.text, kUpdatesNotInBuild);
    v.app.preview_mode = true;
    install_update_now(v.app, 0);
    EXPECT_EQ(v.app.status.text, "A preview doesn't update tavrik");
}

TEST(UpdateActions, ALookByTheUserUsesTheBuildsOwnChannelUnlessOneWasPicked) {
    testing_app::TempVault v("tavrik-update");
    auto updater = std::make_shared<ScriptedUpdater>();
    v.app.updater = updater;
    check_for_updates_now(v.app, 0);
    v.app.settings.update_channel = "bleeding";
    check_for_updates_now(v.app, 0);
    EXPECT_EQ(updater->downloads, (std::vector<std::string>{"beta", "bleeding"}));
}

// "Restart to update": every note saved before the swap, then the window closes; a note that
// can't be saved stops it with the quit dialog, and a failed swap leaves the window open.
TEST(UpdateActions, RestartToUpdateSavesEverythingThenSwapsAndQuits) {
    testing_app::TempVault v("tavrik-update");
    auto updater = std::make_shared<ScriptedUpdater>();
    updater->held.kind = UpdateStatus::Kind::Ready;
    updater->note = v.root / "F/a.md";
    v.app.updater = updater;
    v.app.config_home = v.root / "home";
    v.note("F/a.md", "old");
    open_document(v.app, v.root / "F/a.md", true, {}, 0);
    v.app.notes[0].editor.doc.insert_text("new ");
    auto refusing = std::make_shared<testing_app::HookedFs>(v.root);
    refusing->refused_write = "F/a.md";
    v.app.fs = refusing;  // its save fails

    install_update_now(v.app, 0);  // the command only asks; the frame carries it out
    EXPECT_TRUE(v.app.restart_to_update);
    EXPECT_EQ(updater->swaps, 0);
    WindowFrame frame;
    restart_to_update(v.app, frame, 0);
    EXPECT_FALSE(v.app.restart_to_update);
    EXPECT_EQ(updater->swaps, 0);
    ASSERT_TRUE(v.app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::CouldntSaveBeforeQuit>(*v.app.pending_dialog));
    EXPECT_FALSE(frame.requested(WindowRequest::Kind::Close));

    refusing->refused_write.reset();
    v.app.pending_dialog.reset();
    updater->swap_fails = "the program folder can't be written";
    restart_to_update(v.app, frame, 0);
    EXPECT_EQ(updater->swaps, 1);
    EXPECT_EQ(updater->saved_at_swap, "new old");
    const std::vector<Notice> notices = testing_app::shown_notices(v.app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "Couldn't update");
    EXPECT_EQ(notices[0].text, "the program folder can't be written.");
    EXPECT_FALSE(frame.requested(WindowRequest::Kind::Close));
    EXPECT_FALSE(v.app.closing_confirmed);

    updater->swap_fails.reset();
    restart_to_update(v.app, frame, 0);
    EXPECT_EQ(updater->swaps, 2);
    EXPECT_TRUE(v.app.closing_confirmed);
    EXPECT_TRUE(frame.requested(WindowRequest::Kind::Close));
}

}  // namespace
}  // namespace tavrik
