// Saving everything in an encrypted vault: a seal that reached this computer's copy saved the
// edits, one that reached no file is a failure like a note's.
#include "app/notes/documents/save_all.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/tests/cheap_kdf.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

// An encrypted vault open in the record, its note Plan.md open in a tab.
struct SealedVaultApp {
    TempVault v{"tavrik-save-all"};
    stdfs::path file = v.root / "Work.tvault";
    std::shared_ptr<SealedVault> vault;

    SealedVaultApp() {
        vault = create_vault_file(file, "pw", testing_app::kCheapKdf).value();
        v.app.vault_path = file;
        v.app.fs = std::make_shared<SealedFs>(vault);
        EXPECT_TRUE(v.app.fs->write("Plan.md", "plan\n"));
        EXPECT_TRUE(v.app.fs->flush());
        open_document(v.app, file / "Plan.md", true, {}, 0);
    }
    void type(const std::string& text) { v.app.notes.at(0).editor.doc.insert_text(text); }
    // What a vault file holds for the note.
    std::string note_in(const stdfs::path& sealed) {
        const std::string bytes = read_file(sealed);
        VaultHead head = parse_vault_head(bytes).value();
        VaultKey key = derive_vault_key("pw", head.salt, head.kdf).value();
        VaultKey data = unwrap_key(head.passphrase_slot, key).value();
        return unseal_vault(sealed, bytes, head, data).value()->tree().read("Plan.md").value();
    }
    std::vector<std::string> headings() {
        std::vector<std::string> out;
        for (const Notice& n : testing_app::shown_notices(v.app))
            out.push_back(n.heading.value_or(n.text));
        return out;
    }
};

// Another program put an older copy of the vault file back: each later save lands in this
// computer's copy beside it and says so once, never "Vault not saved", and is no failure.
TEST(SaveAll, SealsIntoThisComputersCopyAreSaves) {
    SealedVaultApp s;
    const std::string older = read_file(s.file);
    s.type("one ");
    ASSERT_TRUE(save_all(s.v.app, 1.0).empty());
    testing_app::write_file(s.file, older);

    for (const std::string word : {"two ", "three "}) {
        SCOPED_TRACE(word);
        s.v.app.status.text.reset();
        s.type(word);
        EXPECT_TRUE(save_all(s.v.app, 2.0).empty());
        EXPECT_EQ(s.v.app.status.text,
                  "Saved beside the vault, as \u201cWork (this computer's copy).tvault\u201d: "
                  "something else has written the vault's own file");
        EXPECT_EQ(read_file(s.file), older);
    }
    EXPECT_EQ(s.note_in(s.v.root / "Work (this computer's copy).tvault"), "one two three plan\n");
    // Nothing new to write: nothing is said.
    s.v.app.status.text.reset();
    EXPECT_TRUE(save_all(s.v.app, 3.0).empty());
    EXPECT_FALSE(s.v.app.status.text);
    EXPECT_EQ(s.headings(), std::vector<std::string>{});
}

// A seal that wrote no file leaves the edits in memory only: it is a failure under the vault
// file's name, and the next save that can write it does.
TEST(SaveAll, ASealThatWroteNoFileIsAFailure) {
    SealedVaultApp s;
    s.type("kept ");
    stdfs::remove(s.file);
    stdfs::create_directories(s.file / "blocker");

    std::vector<SaveFailure> failures = save_all(s.v.app, 1.0);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, s.file);
    EXPECT_TRUE(failures[0].error.starts_with("the vault couldn't be written: "))
        << failures[0].error;
    EXPECT_EQ(s.headings(), std::vector<std::string>{"Vault not saved"});

    stdfs::remove_all(s.file);
    EXPECT_TRUE(save_all(s.v.app, 2.0).empty());
    EXPECT_EQ(s.note_in(s.file), "kept plan\n");
}

}  // namespace
}  // namespace tavrik
