// The frame's folder-watch stage: a watcher per vault and watch description, a signalled change
// taken once, and the stand-in of this build.
#include "app/vaults/watch/vault_watch.h"

#include <gtest/gtest.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "fs/sealed_fs.h"
#include "fs/sealed_vault.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct Watched : testing_app::TempVault {
    std::vector<WatchKey> started;
    std::shared_ptr<std::atomic<bool>> flag;
    Watched() : TempVault("tavrik-watch") {
        app.folder_watch.start = [this](const WatchKey& key) -> Result<VaultWatcher> {
            started.push_back(key);
            VaultWatcher w;
            flag = w.changed;
            return w;
        };
    }
};

TEST(VaultWatch, OneWatcherPerVaultAndWatchDescription) {
    Watched v;
    watch_the_folder(v.app, 1.0);
    watch_the_folder(v.app, 2.0);
    ASSERT_EQ(v.started.size(), 1u);
    EXPECT_EQ(v.started[0].vault, v.root);
    EXPECT_TRUE(v.started[0].spec.recursive);

    const stdfs::path other = v.root / "other";
    stdfs::create_directories(other);
    v.app.vault_path = other;
    v.app.fs = std::make_shared<DiskFs>(other);
    watch_the_folder(v.app, 4.0);
    ASSERT_EQ(v.started.size(), 2u);
    EXPECT_EQ(v.started[1].vault, other);

    v.app.vault_path.reset();
    watch_the_folder(v.app, 5.0);
    EXPECT_FALSE(v.app.folder_watch.watcher);
    EXPECT_FALSE(v.app.folder_watch.watch_key);
}

TEST(VaultWatch, ASignalledChangeRescansOnce) {
    Watched v;
    watch_the_folder(v.app, 1.0);
    EXPECT_FALSE(v.app.scan_rx);
    v.flag->store(true);
    watch_the_folder(v.app, 2.0);
    EXPECT_TRUE(v.app.scan_rx) << "a rescan started";
    EXPECT_FALSE(v.flag->load()) << "the flag was taken";
    take_scan_result(v.app, 2.0);
}

TEST(VaultWatch, AnEncryptedVaultsFileIsLookedAtNextFrame) {
    Watched v;
    const stdfs::path file = v.root / "Secret.tvault";
    auto vault = create_vault_file(file, "pw", KdfParams{64, 1, 1, kKdfArgon2id});
    ASSERT_TRUE(vault);
    v.app.vault_path = file;
    v.app.fs = std::make_shared<SealedFs>(*vault);
    watch_the_folder(v.app, 1.0);
    ASSERT_EQ(v.started.size(), 1u);
    v.app.vault_state.last_seal_check = 1.0;
    v.flag->store(true);
    watch_the_folder(v.app, 1.5);
    EXPECT_FALSE(v.app.vault_state.last_seal_check);
    EXPECT_FALSE(v.app.scan_rx);
}

TEST(VaultWatch, ThisBuildHasNoWatcherAndSaysSo) {
    testing_app::TempVault v("tavrik-watch");
    Result<VaultWatcher> started = start_vault_watch(WatchKey{v.root, WatchSpec{v.root, std::nullopt, true}});
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), kWatchingNotInBuild);
    watch_the_folder(v.app, 1.0);
    EXPECT_FALSE(v.app.folder_watch.watcher);
    ASSERT_TRUE(v.app.folder_watch.watch_key) << "not tried again every frame";
}

}  // namespace
}  // namespace tavrik
