// Showing and hiding hidden items: the setting, what is written and what the user is told.
#include "app/process/vault/hidden_items.h"

#include <gtest/gtest.h>

#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"
#include "ui/pages/settings/settings_store.h"

namespace tavrik {
namespace {

using testing_app::make_temp_dir;

struct Home {
    std::filesystem::path root = make_temp_dir("tavrik-hidden");
    std::shared_ptr<DiskFs> fs = std::make_shared<DiskFs>(root);
    ~Home() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::optional<bool> written() {
        if (!std::filesystem::exists(root / std::string(kSettingsFileName))) return std::nullopt;
        return load_settings_from(*fs, kSettingsFileName, std::chrono::system_clock::now()).settings.show_hidden;
    }
};

TEST(HiddenItems, TogglingTwiceTellsBothWaysAndWritesEachAtOnce) {
    Home home;
    App app;
    app.settings_saver = std::make_unique<SettingsSaver>(home.fs, std::string(kSettingsFileName), true);

    toggle_hidden_items(app, 1.0);
    EXPECT_TRUE(app.settings.show_hidden);
    EXPECT_EQ(app.status.text, "Hidden items are shown, faded");
    EXPECT_EQ(home.written(), true);

    // Well inside the saver's half-second gap: still written at once.
    toggle_hidden_items(app, 1.1);
    EXPECT_FALSE(app.settings.show_hidden);
    EXPECT_EQ(app.status.text, "Hidden items are out of sight again");
    EXPECT_EQ(home.written(), false);
}

TEST(HiddenItems, ARunThatMayNotWriteChangesTheViewOnly) {
    struct Case {
        const char* name;
        bool saves_settings;
        bool persists;
        bool has_saver;
    };
    for (const Case& c : {Case{"no settings file", false, true, true}, Case{"may not write", true, false, true},
                          Case{"no saver", true, true, false}}) {
        SCOPED_TRACE(c.name);
        Home home;
        App app;
        app.saves_settings = c.saves_settings;
        app.persists = c.persists;
        if (c.has_saver) app.settings_saver = std::make_unique<SettingsSaver>(home.fs, std::string(kSettingsFileName), true);
        toggle_hidden_items(app, 1.0);
        EXPECT_TRUE(app.settings.show_hidden);
        EXPECT_EQ(app.status.text, "Hidden items are shown, faded");
        EXPECT_EQ(home.written(), std::nullopt);
    }
}

}  // namespace
}  // namespace tavrik
