// Moving through the vault or on disk, the light/dark switch, the plugin view in front.
#include "app/panels/rename_and_toggle.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_names.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

TEST(SmallOps, MovesGoThroughAnEncryptedVaultAndOutsideOnDisk) {
    testing_app::TempVault v("tavrik-rename");
    const stdfs::path file = v.root / "Secret.tvault";
    auto vault = create_vault_file(file, "pw", {64, 1, 1, kKdfArgon2id});
    ASSERT_TRUE(vault);
    App sealed_app;
    auto sealed = std::make_shared<SealedFs>(*vault);
    sealed_app.fs = sealed;
    sealed_app.vault_path = file;
    ASSERT_TRUE(sealed->write("a.md", "A"));
    const auto disk_before = stdfs::last_write_time(file);
    ASSERT_TRUE(move_path(sealed_app, file / "a.md", file / "b.md"));
    EXPECT_TRUE(sealed->exists("b.md"));
    EXPECT_FALSE(sealed->exists("a.md"));
    EXPECT_EQ(stdfs::last_write_time(file), disk_before);
    // Out of an encrypted vault there is no disk path to move to.
    EXPECT_FALSE(move_path(sealed_app, file / "b.md", v.root / "b.md"));

    const stdfs::path outside = testing_app::make_temp_dir("tavrik-rename-out");
    v.note("n.md", "N");
    ASSERT_TRUE(move_path(v.app, v.root / "n.md", outside / "n.md"));
    EXPECT_TRUE(stdfs::exists(outside / "n.md"));
    EXPECT_FALSE(move_path(v.app, v.root / "missing.md", v.root / "other.md"));
    stdfs::remove_all(outside);
}

TEST(SmallOps, LightDarkToggle) {
    testing_app::TempVault v("tavrik-toggle");
    v.app.theme.dark = true;
    v.app.settings.mode = ThemeMode::System;
    toggle_light_dark(v.app);
    EXPECT_EQ(v.app.settings.mode, ThemeMode::Light);
    toggle_light_dark(v.app);
    EXPECT_EQ(v.app.settings.mode, ThemeMode::Dark);
    v.app.settings.mode = ThemeMode::System;
    v.app.theme.dark = false;
    toggle_light_dark(v.app);
    EXPECT_EQ(v.app.settings.mode, ThemeMode::Dark);
}

TEST(SmallOps, APluginViewInFront) {
    testing_app::TempVault v("tavrik-front");
    v.note("a.md", "A");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    EXPECT_FALSE(front_plugin_view(v.app));
    v.app.plugin_view_tabs.push_back({"kanban", 77});
    insert_after_current(v.app.groups, 77);
    focused_group(v.app.groups).current = 77;
    EXPECT_EQ(front_plugin_view(v.app), 0u);
}

}  // namespace
}  // namespace tavrik
