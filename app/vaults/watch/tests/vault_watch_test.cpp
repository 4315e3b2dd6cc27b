// The frame's folder-watch stage: a watcher per vault and watch description, a signalled change
// taken once, and real watchers on temporary folders.
#include "app/vaults/watch/vault_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_document.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/vault/rescan.h"
#include "core/vault/vault_index.h"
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
    std::shared_ptr<ChangedPaths> seen;
    Watched() : TempVault("tavrik-watch") {
        app.folder_watch.start = [this](const WatchKey& key) -> Result<VaultWatcher> {
            started.push_back(key);
            VaultWatcher w;
            flag = w.changed;
            seen = w.paths;
            return w;
        };
    }
    // The watcher's thread saw `path` change.
    void changed(const stdfs::path& path) {
        seen->paths.push_back(path);
        flag->store(true);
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

// A scan reads every change noted before it starts (a rename's moves and rewritten links, say):
// those call for no second scan. A change noted once it started still does, and what was
// forgotten for a scan that could not start is signalled again.
TEST(VaultWatch, ChangesNotedBeforeAScanStartsAreItsOwn) {
    Watched v;
    const stdfs::path a = v.note("a.md", "# A\n");
    watch_the_folder(v.app, 1.0);
    v.changed(a);
    v.changed(v.root / "b.md");
    ASSERT_TRUE(spawn_vault_scan(v.app));
    EXPECT_FALSE(v.flag->load());
    EXPECT_TRUE(v.seen->paths.empty());
    v.changed(v.root / "c.md");
    while (v.app.scan_rx) take_scan_result(v.app, 1.1);
    v.app.last_scan_at.reset();
    watch_the_folder(v.app, 1.2);
    EXPECT_TRUE(v.app.scan_rx) << "the change noted while the scan ran";
    while (v.app.scan_rx) take_scan_result(v.app, 1.3);
    v.app.last_scan_at.reset();
    watch_the_folder(v.app, 1.4);
    EXPECT_FALSE(v.app.scan_rx) << "nothing noted since";

    v.changed(a);
    ASSERT_TRUE(v.app.folder_watch.watcher);
    EXPECT_TRUE(forget_noted_changes(*v.app.folder_watch.watcher));
    EXPECT_FALSE(forget_noted_changes(*v.app.folder_watch.watcher));
    note_anything_changed(*v.app.folder_watch.watcher);
    EXPECT_TRUE(v.flag->load());
    EXPECT_TRUE(v.seen->all);
}

// The app's own save of an open note brings its index entry along: the change the watcher
// then sees is no reason to read the whole vault again. Anything else still is.
TEST(VaultWatch, TheAppsOwnSaveIsNoRescanAndOtherChangesAre) {
    Watched v;
    const stdfs::path a = v.note("a.md", "# A\n");
    const stdfs::path b = v.note("b.md", "# B\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0.0);
    while (v.app.scan_rx) take_scan_result(v.app, 0.0);
    v.app.last_scan_at.reset();
    open_document(v.app, a, true, {}, 0.0);
    watch_the_folder(v.app, 1.0);

    ASSERT_TRUE(v.app.notes[0].editor.doc.replace_range(CharIdx(3), CharIdx(3), " #fresh"));
    ASSERT_FALSE(save_document(v.app, 0, true, 1.0));
    v.changed(a);
    watch_the_folder(v.app, 1.1);
    EXPECT_FALSE(v.app.scan_rx) << "the app's own save";
    EXPECT_FALSE(v.flag->load());
    EXPECT_EQ(note_tags(v.app.index, a), std::vector<std::string>{"fresh"}) << "the index holds the saved note";

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the saved note written by another program", [&] { testing_app::write_file(a, "# Theirs, longer\n"); v.changed(a); }},
        {"a note that is not open", [&] { v.changed(b); }},
        {"the saved note and another", [&] { v.changed(v.root / "c.md"); v.changed(a); }},
        {"too many changes to list", [&] { v.seen->all = true; v.flag->store(true); }},
    };
    for (const Case& c : cases) {
        c.change();
        watch_the_folder(v.app, 2.0);
        EXPECT_TRUE(v.app.scan_rx) << c.name;
        while (v.app.scan_rx) take_scan_result(v.app, 2.0);
        v.app.last_scan_at.reset();
        if (v.app.notes[0].file_stamp != modified_time(v.app, a)) v.app.notes[0].file_stamp = modified_time(v.app, a);
    }

    // A save still being written is decided on once its result is in.
    v.app.writes_in_flight[a] = {1, 0};
    v.changed(a);
    watch_the_folder(v.app, 3.0);
    EXPECT_FALSE(v.app.scan_rx);
    EXPECT_TRUE(v.flag->load()) << "kept until the write's result is in";
    v.app.writes_in_flight.clear();
    watch_the_folder(v.app, 3.1);
    EXPECT_FALSE(v.app.scan_rx);
    EXPECT_FALSE(v.flag->load());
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
