// Opening vaults into the application record: folders, encrypted files with and without a kept
// key, remote markers; recent vaults; the trash tidied when a vault opens.
#include "app/vaults/opening/open_vault.h"

#include <gtest/gtest.h>

#include "app/tests/cheap_kdf.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/desktop/recycle_bin.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault_state/remote_host.h"
#include "app/process/vault/sealed_ops.h"
#include "app/vaults/opening/vault_target.h"
#include "core/history/history_store.h"
#include "core/vault/state_writer.h"
#include "core/vault/trash.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempHomes;
using testing_app::write_file;

using testing_app::kCheapKdf;

struct OpenVaultTest : ::testing::Test {
    TempHomes homes;
    App app;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::shared_ptr<RecordingRecycleBin> bin = std::make_shared<RecordingRecycleBin>();

    void SetUp() override {
        app.device_id = "0123456789abcdef";
        app.keychain = KeychainStore::make([s = secrets] { return KeychainBackend{s, std::nullopt}; });
        app.recycle_bin = bin;
    }
    void TearDown() override { wait_for_state_writes(); }

    stdfs::path folder_vault(const std::string& name) {
        const stdfs::path root = homes.root / name;
        write_file(root / "Welcome.md", "# Welcome\n\n#start [[Plan]]\n");
        write_file(root / "Projects/Plan.md", "# Plan\n");
        return root;
    }

    // An encrypted vault with one note; the key kept for it when `keep`.
    std::pair<stdfs::path, std::string> sealed_vault(bool keep) {
        const stdfs::path file = homes.root / "Secret.tvault";
        auto vault = create_vault_file(file, "pw", kCheapKdf);
        EXPECT_TRUE(vault) << vault.error();
        SealedFs fs(*vault);
        EXPECT_TRUE(fs.write("Inside.md", "# Inside\n"));
        EXPECT_TRUE(fs.flush());
        std::string hex;
        if (keep) {
            Result<VaultKey> key = keep_key_here(**vault);
            EXPECT_TRUE(key);
            static constexpr char kDigits[] = "0123456789ABCDEF";
            for (std::uint8_t b : *key) {
                hex.push_back(kDigits[b >> 4]);
                hex.push_back(kDigits[b & 15]);
            }
        }
        return {file, hex};
    }
};

TEST_F(OpenVaultTest, AFolderOpensWithItsTreeIndexAndRecentPlace) {
    const stdfs::path root = folder_vault("Notes");
    open_vault_target(app, root, 0);
    ASSERT_TRUE(app.vault_path);
    EXPECT_EQ(*app.vault_path, root);
    ASSERT_TRUE(app.fs);
    EXPECT_TRUE(app.fs->is_on_disk());
    EXPECT_EQ(app.index.entries.size(), 2u);
    EXPECT_EQ(app.tags, std::vector<std::string>{"start"});
    EXPECT_FALSE(app.tree.nodes.empty());
    EXPECT_FALSE(app.vault_state.keep_id);
    EXPECT_EQ(app.recent_vaults, std::vector<stdfs::path>{root});
    EXPECT_FALSE(app.pending_dialog);
    // A vault without a workspace gets one.
    wait_for_state_writes();
    EXPECT_TRUE(stdfs::exists(root / ".tavrik/workspace"));
    // The index file is written to the configuration home, and read back on the next open.
    std::optional<stdfs::path> index = index_file_path(root);
    ASSERT_TRUE(index);
    EXPECT_TRUE(stdfs::exists(*index));
    EXPECT_EQ(index->parent_path(), homes.config_home() / "indexes");
    // The search's texts will be kept in a paged file there, which has no name.
    EXPECT_TRUE(app.search.text_store());
}

TEST_F(OpenVaultTest, AMissingLocationOpensAsAnEmptyFolderVault) {
    app.persists = false;
    open_vault_target(app, homes.root / "Nowhere", 0);
    ASSERT_TRUE(app.vault_path);
    EXPECT_EQ(*app.vault_path, homes.root / "Nowhere");
    EXPECT_TRUE(app.index.entries.empty());
    EXPECT_FALSE(app.pending_dialog);
}

TEST_F(OpenVaultTest, AnEncryptedVaultOpensWithTheKeyKeptHereAndOtherwiseAsks) {
    auto [file, hex] = sealed_vault(true);
    const VaultId id = peek_vault_head(file).value();
    struct Case {
        const char* what;
        std::optional<std::string> entry;
        bool opens;
    };
    const Case cases[] = {
        {"no entry", std::nullopt, false},
        {"63 digits", hex.substr(1), false},
        {"65 digits", hex + "0", false},
        {"a letter that isn't hex", "g" + hex.substr(1), false},
        {"another key", std::string(64, '7'), false},
        {"the kept key, blanks around it", " " + hex + "\n", true},
    };
    for (const Case& c : cases) {
        App fresh;
        fresh.device_id = "writer";
        fresh.persists = false;
        auto store = std::make_shared<MemorySecretStore>();
        fresh.keychain = KeychainStore::make([store] { return KeychainBackend{store, std::nullopt}; });
        fresh.recycle_bin = bin;
        if (c.entry) {
            ASSERT_TRUE(store->write(kept_key_account(id), *c.entry));
        }
        open_vault_target(fresh, file, 0);
        if (c.opens) {
            ASSERT_TRUE(fresh.fs && fresh.fs->as_sealed()) << c.what;
            EXPECT_EQ(fresh.vault_state.keep_id, vault_keep_id(id));
            EXPECT_EQ(fresh.index.entries.size(), 1u);
            EXPECT_FALSE(fresh.pending_dialog);
            // Its texts are never written out of the vault's file in the clear.
            EXPECT_FALSE(fresh.search.text_store());
        } else {
            ASSERT_TRUE(fresh.pending_dialog) << c.what;
            const auto* unlock = std::get_if<dialog_kind::Unlock>(&*fresh.pending_dialog);
            ASSERT_TRUE(unlock) << c.what;
            EXPECT_EQ(unlock->vault, file);
            EXPECT_TRUE(unlock->passphrase.empty());
            EXPECT_FALSE(fresh.vault_path) << c.what;
        }
    }
}

TEST_F(OpenVaultTest, AFileThatIsNoVaultAsksForAPassphrase) {
    write_file(homes.root / "notes.txt", "just text");
    open_vault_target(app, homes.root / "notes.txt", 0);
    ASSERT_TRUE(app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::Unlock>(*app.pending_dialog));
    EXPECT_FALSE(app.vault_path);
}

TEST_F(OpenVaultTest, AMissingEncryptedVaultIsToldAsOneAndNothingIsMade) {
    // Missing at start (no vault open) and while a folder vault is open.
    for (const bool folder_open : {false, true}) {
        App fresh;
        const stdfs::path root = folder_vault("Notes");
        if (folder_open) open_vault_target(fresh, root, 0);
        const stdfs::path gone = homes.root / "Secret.tvault";
        open_vault_target(fresh, gone, 0);
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(gone))) << "nothing is made in its place";
        EXPECT_FALSE(fresh.pending_dialog) << "no passphrase is asked for a file that isn't there";
        if (folder_open) {
            EXPECT_EQ(*fresh.vault_path, root);
        } else {
            EXPECT_FALSE(fresh.vault_path);
        }
        const std::vector<Notice> notices = testing_app::shown_notices(fresh);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].heading, "The encrypted vault is gone");
        EXPECT_EQ(notices[0].text,
                  "\u201cSecret.tvault\u201d isn't there: it was renamed, moved or deleted since it was last open. "
                  "Find it to open it again.");
        ASSERT_EQ(notices[0].actions.size(), 1u);
        EXPECT_EQ(notices[0].actions[0].label, "Find the vault");
        EXPECT_EQ(notices[0].actions[0].what, NoticeWhat(notice_action::RunCommand{"open_vault"}));
        wait_for_state_writes();
    }
    // A folder named like one is still a folder vault.
    const stdfs::path folder = homes.root / "Folder.tvault";
    write_file(folder / "Note.md", "# Note\n");
    open_vault_target(app, folder, 0);
    ASSERT_TRUE(app.vault_path);
    EXPECT_EQ(*app.vault_path, folder);
}

TEST_F(OpenVaultTest, ARemoteMarkerSaysRemoteVaultsArentInThisBuild) {
    const stdfs::path root = folder_vault("Notes");
    open_vault_target(app, root, 0);
    stdfs::create_directories(homes.root / "Team.tremote");
    open_vault_target(app, homes.root / "Team.tremote", 0);
    const std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "That remote vault couldn't be read");
    EXPECT_EQ(notices[0].text, kRemoteNotInBuild);
    EXPECT_EQ(notices[0].kind, NoticeKind::Warning);
    EXPECT_EQ(*app.vault_path, root);  // still the previous vault
}

TEST_F(OpenVaultTest, TheWriterIdGoesIntoTheVaultOnlyWithALabel) {
    for (const std::string label : {"", "desk"}) {
        auto vault = create_vault_file(homes.root / ("v" + label + ".tvault"), "pw", kCheapKdf);
        ASSERT_TRUE(vault);
        const stdfs::path path = (*vault)->path();
        App fresh;
        fresh.device_id = label;
        fresh.persists = false;
        fresh.recycle_bin = bin;
        open_vault(fresh, path, std::make_shared<SealedFs>(*vault), 0);
        ASSERT_TRUE(fresh.fs->write("n.md", "x"));
        seal_after_save(fresh);
        std::optional<VaultHead> head = read_disk_head(path);
        ASSERT_TRUE(head);
        const std::array<std::uint8_t, 16> zero{};
        EXPECT_EQ(head->writer_id, label.empty() ? zero : writer_id_for(label)) << label;
    }
}

TEST_F(OpenVaultTest, OpeningClosesThePreviousVaultsTabsAndWritesItsIndex) {
    const stdfs::path first = folder_vault("First");
    const stdfs::path second = folder_vault("Second");
    open_vault_target(app, first, 0);
    app.boards.emplace_back().path = first / "b.canvas";
    app.index.dirty = true;
    std::optional<stdfs::path> index = index_file_path(first);
    ASSERT_TRUE(index);
    stdfs::remove(*index);
    open_vault_target(app, second, 0);
    wait_for_state_writes();
    EXPECT_TRUE(stdfs::exists(*index));
    EXPECT_TRUE(app.boards.empty());
    EXPECT_TRUE(app.notes.empty());
    EXPECT_EQ(app.recent_vaults, (std::vector<stdfs::path>{second, first}));
}

// Each vault opened tells of its own hidden dot-named notes, a vault opened again too; what
// the vault before held is never told of the next.
TEST_F(OpenVaultTest, EachVaultOpenedTellsOfItsOwnDotNamedNotes) {
    app.persists = false;
    const stdfs::path first = folder_vault("First");
    write_file(first / ".plan.md", "# Plan\n");
    const stdfs::path second = folder_vault("Second");
    write_file(second / "Projects/.todo.md", "# To do\n");
    const stdfs::path plain = folder_vault("Plain");
    const std::string hidden = ": a name that starts with a dot is hidden, in a vault as on the system. Rename them "
                               "without the dot to see them here.";
    const std::pair<stdfs::path, std::string> opened[] = {
        {first, ".plan.md" + hidden}, {second, ".todo.md" + hidden}, {plain, ""},
        {first, ".plan.md" + hidden}, {first, ".plan.md" + hidden},
    };
    for (const auto& [vault, told] : opened) {
        SCOPED_TRACE(vault.filename().string() + " then " + told);
        app.notices.shown.clear();
        open_vault_target(app, vault, 0);
        std::vector<std::string> texts;
        for (const Notice& n : testing_app::shown_notices(app))
            if (n.heading == "Some notes are hidden") texts.push_back(n.text);
        EXPECT_EQ(texts, told.empty() ? std::vector<std::string>{} : std::vector<std::string>{told});
    }
}

TEST_F(OpenVaultTest, InAPreviewTheWorkspaceIsWrittenNotRestored) {
    const stdfs::path root = folder_vault("Notes");
    Workspace saved;
    saved.groups.push_back({0, {root / "Welcome.md"}});
    write_file(root / ".tavrik/workspace", workspace_text(saved, root));
    app.preview_mode = true;
    open_vault_target(app, root, 0);
    EXPECT_TRUE(app.notes.empty());
    wait_for_state_writes();
    std::optional<Workspace> now = read_workspace_file(*app.fs);
    ASSERT_TRUE(now);
    for (const session::TabGroup& group : now->groups) EXPECT_TRUE(group.entries.empty());
    EXPECT_FALSE(app.search.text_store());  // the configuration home is left as it was
}

TEST(RecentVaults, NewestFirstOnceEachAtMostEight) {
    const stdfs::path root = testing_app::make_temp_dir("tavrik-recent");
    std::vector<stdfs::path> vaults;
    for (int i = 0; i < 10; ++i) {
        vaults.push_back(root / ("v" + std::to_string(i)));
        stdfs::create_directories(vaults.back());
    }
    std::vector<stdfs::path> recent;
    add_recent_vault(recent, vaults[0]);
    add_recent_vault(recent, vaults[0]);
    EXPECT_EQ(recent, std::vector<stdfs::path>{vaults[0]});
    for (int i = 1; i < 9; ++i) add_recent_vault(recent, vaults[i]);
    ASSERT_EQ(recent.size(), kRecentVaultsKept);
    EXPECT_EQ(recent.front(), vaults[8]);
    EXPECT_EQ(recent.back(), vaults[1]);  // the ninth pushed the oldest out
    // Entries that no longer name a vault go; the opened one moves to the front.
    stdfs::remove_all(vaults[5]);
    add_recent_vault(recent, vaults[3]);
    EXPECT_EQ(recent.front(), vaults[3]);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), vaults[3]), 1);
    EXPECT_EQ(std::count(recent.begin(), recent.end(), vaults[5]), 0);
    stdfs::remove_all(root);
}

TEST(VaultTrash, ItemsOlderThanThirtyDaysAreLetGo) {
    const std::uint64_t now = 1'800'000'000;
    struct Case {
        std::uint64_t age;
        bool let_go;
    };
    const Case cases[] = {{0, false}, {kTrashKeptSeconds, false}, {kTrashKeptSeconds + 1, true}, {90'000'000, true}};
    for (const Case& c : cases) {
        auto fs = std::make_shared<MemFs>("/vault");
        ASSERT_TRUE(fs->write("a.md", "text"));
        ASSERT_TRUE(move_to_trash(*fs, "a.md", now - c.age));
        RecordingRecycleBin bin;
        EXPECT_EQ(tidy_vault_trash(fs, bin, "desk", now), c.let_go ? 1u : 0u) << c.age;
        EXPECT_EQ(list_trash(*fs).empty(), c.let_go) << c.age;
        EXPECT_TRUE(bin.paths().empty());  // nothing of a memory vault is on disk
    }
    // An item from the future counts as new.
    auto fs = std::make_shared<MemFs>("/vault");
    ASSERT_TRUE(fs->write("a.md", "text"));
    ASSERT_TRUE(move_to_trash(*fs, "a.md", now + 5));
    RecordingRecycleBin bin;
    EXPECT_EQ(tidy_vault_trash(fs, bin, "desk", now), 0u);
}

TEST(VaultTrash, OnDiskTheFileGoesToTheRecycleBinFirst) {
    const stdfs::path root = testing_app::make_temp_dir("tavrik-trash-tidy");
    auto fs = std::make_shared<DiskFs>(root);
    const std::uint64_t now = 1'800'000'000;
    write_file(root / "old.md", "old");
    write_file(root / "older.md", "older");
    ASSERT_TRUE(move_to_trash(*fs, "old.md", now - kTrashKeptSeconds - 10));
    ASSERT_TRUE(move_to_trash(*fs, "older.md", now - kTrashKeptSeconds - 20));

    RecordingRecycleBin refusing;
    refusing.fail = "the bin is full";
    EXPECT_EQ(tidy_vault_trash(fs, refusing, "desk", now), 0u);
    EXPECT_EQ(refusing.paths().size(), 2u);  // each item tried; both kept
    EXPECT_EQ(list_trash(*fs).size(), 2u);

    RecordingRecycleBin bin;
    EXPECT_EQ(tidy_vault_trash(fs, bin, "desk", now), 2u);
    ASSERT_EQ(bin.paths().size(), 2u);
    for (const stdfs::path& p : bin.paths()) {
        EXPECT_EQ(p.parent_path().parent_path(), root / ".tavrik/trash");
        EXPECT_TRUE(p.filename() == "old.md" || p.filename() == "older.md") << p;
    }
    EXPECT_TRUE(list_trash(*fs).empty());
    stdfs::remove_all(root);
}

}  // namespace
}  // namespace tavrik
