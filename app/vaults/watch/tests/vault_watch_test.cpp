// The frame's folder-watch stage: a watcher per vault and watch description, a signalled change
// taken once, and real watchers on temporary folders.
#include "app/vaults/watch/vault_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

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

// A change seen while a scan runs, or while scans rest after one landed, is kept for later:
// the running scan may have read the folder before it.
TEST(VaultWatch, AChangeDuringAScanOrItsRestIsKeptForLater) {
    Watched v;
    watch_the_folder(v.app, 1.0);
    v.flag->store(true);
    watch_the_folder(v.app, 2.0);
    ASSERT_TRUE(v.app.scan_rx);
    v.flag->store(true);
    watch_the_folder(v.app, 2.1);
    EXPECT_TRUE(v.flag->load()) << "kept while a scan runs";
    while (v.app.scan_rx) take_scan_result(v.app, 2.2);
    ASSERT_TRUE(v.app.last_scan_at);
    watch_the_folder(v.app, 2.3);
    EXPECT_FALSE(v.app.scan_rx) << "scans rest after one landed";
    EXPECT_TRUE(v.flag->load()) << "kept while scans rest";
    v.app.last_scan_at.reset();
    watch_the_folder(v.app, 5.0);
    EXPECT_TRUE(v.app.scan_rx) << "looked at once the rest is over";
    EXPECT_FALSE(v.flag->load());
    while (v.app.scan_rx) take_scan_result(v.app, 5.1);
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

// Waits up to two seconds for the watcher's flag.
bool flag_set(const VaultWatcher& w) {
    for (int i = 0; i < 200; ++i) {
        if (w.changed->load()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Gives the watcher's thread time to see what was done: for changes that must set nothing.
bool flag_stays_clear(const VaultWatcher& w) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return !w.changed->load();
}

TEST(VaultWatch, WhatCountsAsAChange) {
    const WatchSpec deep{"/home/u/Notes", std::nullopt, true};
    const WatchSpec one_file{"/home/u", stdfs::path("Secret.tvault"), false};
    const std::optional<stdfs::path> canonical = stdfs::path("/data/u/Notes");
    struct Case {
        const WatchSpec& spec;
        const char* path;
        bool change;
    };
    const Case cases[] = {
        {deep, "/home/u/Notes/x.md", true},
        {deep, "/home/u/Notes/.x.md.tavrik-tmp", false},
        {deep, "/home/u/Notes/sub/.tavrik-tmp-0123456789abcdef", false},
        {deep, "/home/u/Notes/.tavrik/index.tdx", false},
        {deep, "/home/u/Notes/notes/.tavrik/x", true},
        {deep, "/home/u/Notes/.tavrik-old/x", true},
        {deep, "/data/u/Notes/.tavrik/index.tdx", false},
        {deep, "/data/u/Notes/x.md", true},
        {deep, "", false},
        {one_file, "/home/u/Secret.tvault", true},
        {one_file, "/home/u/secret.tvault", false},
        {one_file, "/home/u/Other.md", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_vault_change(c.spec, canonical, c.path), c.change) << c.path;
}

TEST(VaultWatch, ChangesOnDiskSetTheFlagAndOwnBookkeepingDoesNot) {
    testing_app::TempVault v("tavrik-watch");
    stdfs::create_directories(v.root / ".tavrik");
    Result<VaultWatcher> w = start_vault_watch(WatchSpec{v.root, std::nullopt, true}, nullptr);
    ASSERT_TRUE(w) << w.error();

    testing_app::write_file(v.root / ".tavrik" / "index.tdx", "index");
    testing_app::write_file(v.root / ".x.md.tavrik-tmp", "half");
    EXPECT_TRUE(flag_stays_clear(*w)) << "the state folder and write temporaries are the program's own";

    DiskFs fs(v.root);
    ASSERT_TRUE(fs.write("x.md", "# x\n"));
    EXPECT_TRUE(flag_set(*w)) << "a note written through the atomic write";
    EXPECT_TRUE(w->changed->exchange(false));

    // A folder made after the watch started is watched too, and so is one made inside it.
    stdfs::create_directories(v.root / "later");
    ASSERT_TRUE(flag_set(*w));
    w->changed->store(false);
    stdfs::create_directories(v.root / "later" / "deeper");
    ASSERT_TRUE(flag_set(*w));
    w->changed->store(false);
    testing_app::write_file(v.root / "later" / "deeper" / "n.md", "n");
    EXPECT_TRUE(flag_set(*w)) << "a file two folders below one made later";
    w->changed->store(false);

    testing_app::write_file(v.root / "notes" / ".tavrik" / "x", "not the vault's own");
    EXPECT_TRUE(flag_set(*w));
}

TEST(VaultWatch, ABurstOfChangesIsOneFlag) {
    testing_app::TempVault v("tavrik-watch");
    Result<VaultWatcher> w = start_vault_watch(WatchSpec{v.root, std::nullopt, true}, nullptr);
    ASSERT_TRUE(w) << w.error();
    // One write each: ten thousand events on one file.
    const stdfs::path note = v.root / "n.md";
    int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    ASSERT_TRUE(flag_set(*w));
    // Taken once, as the frame takes it; the rest of the burst may still arrive after.
    EXPECT_TRUE(w->changed->exchange(false));
}

TEST(VaultWatch, AnEncryptedVaultWatchesOnlyItsFile) {
    testing_app::TempVault v("tavrik-watch");
    testing_app::write_file(v.root / "Secret.tvault", "sealed");
    Result<VaultWatcher> w = start_vault_watch(WatchSpec{v.root, stdfs::path("Secret.tvault"), false}, nullptr);
    ASSERT_TRUE(w) << w.error();
    testing_app::write_file(v.root / "Other.md", "x");
    stdfs::create_directories(v.root / "sub");
    testing_app::write_file(v.root / "sub" / "Secret.tvault", "x");
    EXPECT_TRUE(flag_stays_clear(*w));
    testing_app::write_file(v.root / "Secret.tvault", "sealed again");
    EXPECT_TRUE(flag_set(*w));
}

TEST(VaultWatch, AMissingFolderCantBeWatchedAndARemovedRootIsAChange) {
    testing_app::TempVault v("tavrik-watch");
    EXPECT_FALSE(start_vault_watch(WatchSpec{v.root / "missing", std::nullopt, true}, nullptr));

    const stdfs::path root = v.root / "vault";
    stdfs::create_directories(root / "sub");
    Result<VaultWatcher> w = start_vault_watch(WatchSpec{root, std::nullopt, true}, nullptr);
    ASSERT_TRUE(w) << w.error();
    stdfs::remove_all(root);
    EXPECT_TRUE(flag_set(*w));
    w->handle.reset();  // stops and joins with no folder left to watch
}

TEST(VaultWatch, TheFrameStartsARealWatcherAndRescans) {
    testing_app::TempVault v("tavrik-watch");
    watch_the_folder(v.app, 1.0);
    ASSERT_TRUE(v.app.folder_watch.watcher) << "a folder vault is watched";
    testing_app::write_file(v.root / "new.md", "# new\n");
    ASSERT_TRUE(flag_set(*v.app.folder_watch.watcher));
    watch_the_folder(v.app, 2.0);
    EXPECT_TRUE(v.app.scan_rx) << "a rescan started";
    take_scan_result(v.app, 2.0);

    v.app.vault_path = v.root / "missing";
    v.app.fs = std::make_shared<DiskFs>(v.root / "missing");
    watch_the_folder(v.app, 3.0);
    EXPECT_FALSE(v.app.folder_watch.watcher);
    ASSERT_TRUE(v.app.folder_watch.watch_key) << "not tried again every frame";
}

}  // namespace
}  // namespace tavrik
