// Looking for and installing updates through the updater seam.
#include "app/notes/update_actions.h"

#include <gtest/gtest.h>

#include "app/process/vault/tests/shown_notices.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

class ScriptedUpdater final : public Updater {
public:
    UpdateProgress held;
    std::vector<std::string> downloads;
    int swaps = 0;
    UpdateProgress state() override { return held; }
    Result<void> spawn_download(std::string_view channel, bool) override {
        downloads.emplace_back(channel);
        return {};
    }
    bool turned_off() override { return false; }
    Result<void> swap_in_and_start(const UpdateProgress&, std::string_view, const stdfs::path&) override {
        ++swaps;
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
        {"Beta", std::nullopt, "stable"},
        {"Beta", "nightly", "nightly"},
        {"", std::nullopt, "stable"},
        {"abcdefghijklmnopqrstuvwxyz012345", std::nullopt, "abcdefghijklmnopqrstuvwxyz012345"},
        {"abcdefghijklmnopqrstuvwxyz0123456", std::nullopt, "stable"},
        {"be ta", std::nullopt, "stable"},
    };
    for (const Case& c : cases) EXPECT_EQ(update_channel(c.setting, c.held), c.channel) << c.setting;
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

TEST(UpdateActions, ANoteThatCantBeSavedStopsTheUpdate) {
    testing_app::TempVault v("tavrik-update");
    auto updater = std::make_shared<ScriptedUpdater>();
    updater->held.kind = UpdateProgress::Kind::Staged;
    v.app.updater = updater;
    v.app.config_home = v.root / "home";
    v.note("F/a.md", "old");
    open_document(v.app, v.root / "F/a.md", true, {}, 0);
    v.app.notes[0].editor.doc.insert_text("new ");
    stdfs::remove(v.root / "F/a.md");
    v.note("F/a.md/inside", "x");  // a folder where the note was: its save fails
    install_update_now(v.app, 0);
    EXPECT_EQ(updater->swaps, 0);
    const std::vector<Notice> notices = testing_app::shown_notices(v.app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "Not updated: notes couldn't be saved");
    EXPECT_NE(notices[0].text.find("a.md"), std::string::npos);
    EXPECT_FALSE(v.app.closing_confirmed);

    stdfs::remove_all(v.root / "F/a.md");
    install_update_now(v.app, 0);
    EXPECT_EQ(updater->swaps, 1);
    EXPECT_TRUE(v.app.closing_confirmed);
}

}  // namespace
}  // namespace tavrik
