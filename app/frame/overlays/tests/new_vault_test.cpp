// The new-vault dialog: what Create, the location button and the close controls do, and the
// dialog's two sizes.
#include "app/frame/overlays/new_vault_dialog.h"

#include <gtest/gtest.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"

namespace tavrik {
namespace {

struct NewVaultSetup : testing_app::TempVault {
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    NewVaultSetup() : TempVault("tavrik-new-vault") { app.dialogs = dialogs; }
};

NewVaultFlags create() { return {.create = true}; }

TEST(NewVault, CreateWithoutAPlaceAsksAndACancelKeepsTheDialog) {
    NewVaultSetup f;
    act_on_new_vault(f.app, NewVaultDialog{}, create(), 1.0);
    ASSERT_TRUE(f.app.new_vault);
    EXPECT_EQ(*f.app.new_vault, NewVaultDialog{});
    ASSERT_EQ(f.dialogs->requests().size(), 1u);
    EXPECT_EQ(f.dialogs->requests()[0].title, "The folder the notes live in");

    // Chosen in the picker: made and opened in the same frame.
    const auto made = f.root / "made" / "Journal";
    f.dialogs->answer({made});
    act_on_new_vault(f.app, NewVaultDialog{}, create(), 1.0);
    EXPECT_FALSE(f.app.new_vault);
    EXPECT_TRUE(std::filesystem::is_directory(made));
    ASSERT_TRUE(f.app.vault_path);
    EXPECT_EQ(canonical_or_same(*f.app.vault_path), canonical_or_same(made));
}

TEST(NewVault, AnEncryptedVaultGoesOnToItsPassphrase) {
    NewVaultSetup f;
    const auto file = f.root / "Secret.tvault";
    act_on_new_vault(f.app, NewVaultDialog{file, 1}, create(), 1.0);
    EXPECT_FALSE(f.app.new_vault);
    ASSERT_TRUE(f.app.pending_dialog);
    const auto& next = std::get<dialog_kind::NewEncryptedVault>(*f.app.pending_dialog);
    EXPECT_EQ(next.vault, file);
    EXPECT_TRUE(next.passphrase.empty());
    EXPECT_FALSE(next.keep);
    EXPECT_FALSE(std::filesystem::exists(file));  // nothing written before the passphrase
}

TEST(NewVault, ChooseReplacesThePlaceOnlyWhenOneWasPicked) {
    NewVaultSetup f;
    const NewVaultDialog start{f.root / "old", 0};
    act_on_new_vault(f.app, start, {.choose = true}, 1.0);  // cancelled
    EXPECT_EQ(f.app.new_vault, start);
    f.dialogs->answer({f.root / "new"});
    act_on_new_vault(f.app, start, {.choose = true}, 1.0);
    EXPECT_EQ(f.app.new_vault->location, f.root / "new");

    act_on_new_vault(f.app, start, {.close = true}, 1.0);
    EXPECT_FALSE(f.app.new_vault);
    act_on_new_vault(f.app, start, {.backdrop = true}, 1.0);
    EXPECT_FALSE(f.app.new_vault);
    act_on_new_vault(f.app, start, {}, 1.0);
    EXPECT_EQ(f.app.new_vault, start);
}

TEST(NewVault, AFolderThatCantBeMadeSaysWhy) {
    NewVaultSetup f;
    testing_app::write_file(f.root / "taken", "a file");
    act_on_new_vault(f.app, NewVaultDialog{f.root / "taken" / "Vault", 0}, create(), 1.0);
    EXPECT_FALSE(f.app.new_vault);
    EXPECT_TRUE(f.app.status.text && f.app.status.text->starts_with("Couldn't make ")) << f.app.status.text.value_or("");
    EXPECT_EQ(f.app.vault_path, f.root);
}

TEST(NewVault, TheEncryptedKindShowsItsHint) {
    Harness h{{.screen_size = {800, 600}}};
    h.gui().log_painted_text = true;
    const Theme theme = Theme::base_dark();
    const FontFace face = default_ui_face();
    NewVaultDialog request{std::nullopt, 1};
    h.frame([&] { new_vault_dialog(KitContext{theme, face}, request); });
    EXPECT_TRUE(h.painted_rect("Its passphrase is asked for next."));
    EXPECT_TRUE(h.painted_rect("Choose\u2026"));
    EXPECT_FLOAT_EQ(new_vault_height(1), 258.0f);
    request.kind = 0;
    request.location = "/home/a/Notes";
    h.frame([&] { new_vault_dialog(KitContext{theme, face}, request); });
    EXPECT_FALSE(h.painted_rect("Its passphrase is asked for next."));
    EXPECT_TRUE(h.painted_rect("Notes"));
    EXPECT_FLOAT_EQ(new_vault_height(0), 232.0f);
}

}  // namespace
}  // namespace tavrik
