// Unlocking, making and re-keying encrypted vaults on their workers, and what the frame loop
// does with each result.
#include "app/vaults/opening/vault_workers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/tests/cheap_kdf.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "app/notes/dialogs/answer_dialog.h"
#include "app/process/vault/sealed_ops.h"
#include "app/vaults/opening/vault_target.h"
#include "core/vault/state_writer.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::kCheapKdf;

struct VaultWorkersTest : ::testing::Test {
    testing_app::TempHomes homes;
    App app;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();

    void SetUp() override {
        app.persists = false;
        app.device_id = "desk";
        app.keychain = KeychainStore::make([s = secrets] { return KeychainBackend{s, std::nullopt}; });
        app.recycle_bin = std::make_shared<RecordingRecycleBin>();
        app.vault_state.kdf_for_new_vaults = kCheapKdf;
    }
    void TearDown() override { wait_for_state_writes(); }

    // Lets the frame loop take results until none is awaited (at most 20 s).
    void settle() {
        for (int i = 0; i < 2000 && (app.vault_state.vault_open_rx || app.vault_state.passphrase_rx); ++i) {
            take_vault_worker_results(app, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(app.vault_state.vault_open_rx || app.vault_state.passphrase_rx) << "no result within 20 s";
    }
};

TEST_F(VaultWorkersTest, AWrongPassphraseAsksAgainAndKeepsNothing) {
    const stdfs::path file = homes.root / "Secret.tvault";
    ASSERT_TRUE(create_vault_file(file, "right", kCheapKdf));
    app.keep_key_choice = true;
    unlock_vault(app, file, SecretText("wrong"));
    ASSERT_TRUE(app.pending_dialog && std::holds_alternative<dialog_kind::Unlocking>(*app.pending_dialog));
    settle();
    ASSERT_TRUE(app.pending_dialog);
    const auto* unlock = std::get_if<dialog_kind::Unlock>(&*app.pending_dialog);
    ASSERT_TRUE(unlock);
    EXPECT_TRUE(unlock->wrong);
    EXPECT_TRUE(unlock->keep);  // the keep box as it was
    EXPECT_TRUE(unlock->passphrase.empty());
    EXPECT_FALSE(app.vault_path);
    const std::string account = kept_key_account(peek_vault_head(file).value());
    EXPECT_FALSE(*secrets->read(account));

    unlock_vault(app, file, SecretText("right"));
    settle();
    EXPECT_FALSE(app.pending_dialog);
    ASSERT_TRUE(app.fs && app.fs->as_sealed());
    EXPECT_EQ(app.vault_path, file);
    EXPECT_FALSE(app.keep_key_choice);
    // The key is kept only now, after the vault opened; it opens the vault by itself.
    Result<std::optional<std::string>> kept = secrets->read(account);
    ASSERT_TRUE(kept && kept->has_value());
    std::optional<VaultKey> key = kept_key_from_text(**kept);
    ASSERT_TRUE(key);
    EXPECT_TRUE(open_with_kept_key(file, *key));
    EXPECT_EQ(kept->value().size(), 64u);  // lower-case hex digits
    EXPECT_EQ(kept->value().find_first_not_of("0123456789abcdef"), std::string::npos);

    // Turning keeping off forgets the entry and the slot.
    change_vault_keep(app, false);
    EXPECT_FALSE(*secrets->read(account));
    EXPECT_FALSE(open_with_kept_key(file, *key));
}

// "Open without asking on this computer" as the person answers it, in the Unlock dialog (a wrong
// passphrase first) and in the New encrypted vault dialog: once the vault opens, its key is kept.
TEST_F(VaultWorkersTest, TheDialogsKeepSwitchKeepsTheKeyOnceTheVaultOpens) {
    app.dialog_hosts.vaults = sealed_vault_workers();
    const stdfs::path file = homes.root / "Secret.tvault";
    ASSERT_TRUE(create_vault_file(file, "right", kCheapKdf));
    const std::string account = kept_key_account(peek_vault_head(file).value());
    auto answer_unlock = [&](const char* passphrase) {
        dialog_kind::Unlock d{file};
        d.passphrase.edit() = passphrase;
        d.keep = true;
        app.pending_dialog = std::move(d);
        answer_dialog(app, 0, nullptr, 0);
        settle();
    };
    answer_unlock("wrong");
    const auto* again = app.pending_dialog ? std::get_if<dialog_kind::Unlock>(&*app.pending_dialog) : nullptr;
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->wrong);
    EXPECT_TRUE(again->keep) << "the switch turned itself off after a wrong passphrase";
    EXPECT_FALSE(*secrets->read(account));

    answer_unlock("right");
    ASSERT_EQ(app.vault_path, file);
    Result<std::optional<std::string>> kept = secrets->read(account);
    ASSERT_TRUE(kept && kept->has_value()) << "the Unlock dialog's switch kept nothing";
    std::optional<VaultKey> key = kept_key_from_text(**kept);
    ASSERT_TRUE(key);
    EXPECT_TRUE(open_with_kept_key(file, *key));

    const stdfs::path made = homes.root / "New.tvault";
    dialog_kind::NewEncryptedVault n{made};
    n.passphrase.edit() = "pw";
    n.again.edit() = "pw";
    n.keep = true;
    app.pending_dialog = std::move(n);
    answer_dialog(app, 0, nullptr, 0);
    settle();
    ASSERT_EQ(app.vault_path, made);
    kept = secrets->read(kept_key_account(peek_vault_head(made).value()));
    EXPECT_TRUE(kept && kept->has_value()) << "the New encrypted vault dialog's switch kept nothing";
}

TEST_F(VaultWorkersTest, MakingAVaultWhereSomethingIsLeavesItAlone) {
    const stdfs::path file = homes.root / "Taken.tvault";
    testing_app::write_file(file, "my notes");
    spawn_create_encrypted_vault(app, file, SecretText("pw"));
    settle();
    const std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "That vault couldn't be opened");
    // The message names the path, not only the file.
    EXPECT_EQ(notices[0].text, file.string() + " is already there");
    EXPECT_EQ(testing_app::read_file(file), "my notes");

    const stdfs::path fresh = homes.root / "New.tvault";
    spawn_create_encrypted_vault(app, fresh, SecretText("pw"));
    settle();
    ASSERT_TRUE(app.fs && app.fs->as_sealed());
    EXPECT_EQ(unlock_sealed_vault(fresh, "pw").vault != nullptr, true);
    EXPECT_TRUE(unlock_sealed_vault(fresh, "nope").failure == UnlockFailure::WrongPassphrase);
    const stdfs::path missing = homes.root / "missing.tvault";
    EXPECT_TRUE(unlock_sealed_vault(missing, "pw").message.starts_with(missing.string() + " couldn't be read: "))
        << unlock_sealed_vault(missing, "pw").message;
    const Result<std::shared_ptr<SealedFs>> kept = open_with_kept_key(missing, VaultKey{});
    ASSERT_FALSE(kept);
    EXPECT_TRUE(kept.error().starts_with(missing.string() + " couldn't be read: ")) << kept.error();
}

TEST_F(VaultWorkersTest, ChangingThePassphrase) {
    app.vault_path = homes.root;
    app.fs = std::make_shared<DiskFs>(homes.root);
    change_passphrase(app, SecretText("new"), 0);
    settle();
    std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().heading, "Passphrase not changed");
    EXPECT_EQ(notices.back().text, kNoPassphraseToChange);

    const stdfs::path file = homes.root / "Secret.tvault";
    auto vault = create_vault_file(file, "old", kCheapKdf);
    ASSERT_TRUE(vault);
    app.fs = std::make_shared<SealedFs>(*vault);
    app.notices.shown.clear();
    change_passphrase(app, SecretText("new"), 0);
    settle();
    notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);  // the waiting notice went
    EXPECT_EQ(notices[0].heading, "Passphrase changed");
    EXPECT_TRUE(unlock_sealed_vault(file, "old").failure == UnlockFailure::WrongPassphrase);
    EXPECT_TRUE(unlock_sealed_vault(file, "new").vault);
}

TEST_F(VaultWorkersTest, TheThreeWaysAnUnlockFailsAreToldApart) {
    const stdfs::path file = homes.root / "Secret.tvault";
    ASSERT_TRUE(create_vault_file(file, "right", kCheapKdf));
    const std::string good = testing_app::read_file(file);
    ASSERT_GT(good.size(), 4096u);

    // A flipped byte in the sealed body: the passphrase opens the slot, the body won't unseal.
    std::string damaged = good;
    damaged.back() = static_cast<char>(damaged.back() ^ 0x5a);
    const stdfs::path broken = homes.root / "Broken.tvault";
    testing_app::write_file(broken, damaged);
    const stdfs::path text = homes.root / "Plain.tvault";
    testing_app::write_file(text, std::string(5000, 'x'));

    EXPECT_EQ(unlock_sealed_vault(file, "wrong").failure, UnlockFailure::WrongPassphrase);
    EXPECT_EQ(unlock_sealed_vault(file, "wrong").message, "");
    EXPECT_EQ(unlock_sealed_vault(broken, "right").failure, UnlockFailure::Damaged);
    EXPECT_EQ(unlock_sealed_vault(broken, "wrong").failure, UnlockFailure::WrongPassphrase);
    const UnlockResult not_a_vault = unlock_sealed_vault(text, "right");
    EXPECT_EQ(not_a_vault.failure, UnlockFailure::Unreadable);
    // The head's own message, unchanged.
    EXPECT_EQ(not_a_vault.message, parse_vault_head(std::string(5000, 'x')).error());
    EXPECT_EQ(unlock_sealed_vault(homes.root / "missing.tvault", "right").failure, UnlockFailure::Unreadable);

    // The frame loop tells the damage apart in its notice, and opens nothing.
    unlock_vault(app, broken, SecretText("right"));
    settle();
    const std::vector<Notice> notices = testing_app::shown_notices(app);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].heading, "That vault couldn't be opened");
    EXPECT_EQ(notices[0].text.rfind("the passphrase opened it, and what it opened isn't right: ", 0), 0u)
        << notices[0].text;
    EXPECT_FALSE(app.vault_path);
}

}  // namespace
}  // namespace tavrik
