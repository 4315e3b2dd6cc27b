// Texts kept under the configuration home while the vault's folder is gone or a note can't be
// written: every word there within the half second, owner-only, gone once saved in a note, and
// offered at every start until then.
#include "app/vaults/watch/gone_notes_kept.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_all.h"
#include "app/notes/documents/save_document.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/process/record/app.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/process/vault/vault_folder.h"
#include "app/tests/app_test_util.h"
#include "app/tests/cheap_kdf.h"
#include "app/vaults/opening/open_vault.h"
#include "app/vaults/watch/vault_gone.h"
#include "core/vault/state_writer.h"
#include "fs/atomic_write.h"
#include "fs/disk_fs.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

unsigned mode_of(const stdfs::path& path) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct GoneVault {
    testing_app::TempHomes homes;
    stdfs::path root = homes.root / "Notes";
    stdfs::path away = homes.root / "Away";
    App app;
    double now = 10.0;

    GoneVault() {
        stdfs::create_directories(root / "Sub");
        testing_app::write_file(root / "Plans.md", "plans\n");
        testing_app::write_file(root / "Sub" / "Deep.md", "deep\n");
        app.persists = true;
        app.config_home = homes.config / "tavrik";
        open_vault(app, root, std::make_shared<DiskFs>(root), 0.0);
        (void)app.fs->write(".tavrik/order", "");
        wait_for_state_writes();
        open_document(app, root / "Plans.md", true, {}, 0);
        open_document(app, root / "Sub" / "Deep.md", true, {}, 0);
        wait_for_state_writes();
        (void)check_vault_folder(app, 1.0);
    }
    ~GoneVault() { wait_for_state_writes(); }
    void type(std::size_t tab, const std::string& text) {
        Document& doc = app.notes[tab].editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(text);
    }
    void take_away() {
        stdfs::rename(root, away);
        now += 1.0;
        ASSERT_TRUE(check_vault_folder(app, now));
    }
    stdfs::path kept() const { return kept_texts_folder(*app.config_home, root); }
};

TEST(GoneNotesKept, EveryOpenNoteIsKeptOutsideTheVaultOwnerOnly) {
    GoneVault v;
    v.type(0, " before");
    v.take_away();
    v.type(0, " after");
    keep_unsaved_texts(v.app, v.now);
    EXPECT_EQ(testing_app::read_file(v.kept() / "Plans.md"), "plans\n before after");
    EXPECT_EQ(testing_app::read_file(v.kept() / "Sub" / "Deep.md"), "deep\n");
    EXPECT_EQ(v.kept().parent_path(), kept_texts_root(*v.app.config_home));
    // Whatever the vault's folder was called, its kept folder is one name under the root.
    for (const char* folder : {"/", "/a/..", "/home/x/Notes"})
        EXPECT_EQ(kept_texts_folder("/cfg", folder).parent_path(), stdfs::path("/cfg/unsaved")) << folder;
    EXPECT_EQ(mode_of(v.kept() / "Plans.md"), 0600u);
    for (const stdfs::path& folder : {kept_texts_root(*v.app.config_home), v.kept(), v.kept() / "Sub"})
        EXPECT_EQ(mode_of(folder), 0700u) << folder;
    EXPECT_FALSE(stdfs::exists(v.root)) << "nothing made the vault's folder again";

    // Typed again: kept at the next look half a second on, not before; an unchanged note is
    // not written again.
    v.type(0, " more");
    keep_unsaved_texts(v.app, v.now + 0.2);
    EXPECT_EQ(testing_app::read_file(v.kept() / "Plans.md"), "plans\n before after");
    stdfs::remove(v.kept() / "Sub" / "Deep.md");
    keep_unsaved_texts(v.app, v.now + kKeepTextsEvery);
    EXPECT_EQ(testing_app::read_file(v.kept() / "Plans.md"), "plans\n before after more");
    EXPECT_FALSE(stdfs::exists(v.kept() / "Sub" / "Deep.md"));
    // However the quit goes, at once.
    v.type(1, "!");
    keep_unsaved_texts(v.app, v.now + kKeepTextsEvery + 0.1, true);
    EXPECT_EQ(testing_app::read_file(v.kept() / "Sub" / "Deep.md"), "deep\n!");
}

// The kept texts go only once the words are saved in a vault again; a vault left some other
// way keeps them for the next start.
TEST(GoneNotesKept, KeptUntilTheWordsAreSavedInAVault) {
    struct Case {
        const char* name;
        std::function<void(GoneVault&)> leave;
        bool kept_after;
    };
    const Case cases[] = {
        {"the folder back at its place",
         [](GoneVault& v) {
             stdfs::rename(v.away, v.root);
             ASSERT_TRUE(take_back_returned_vault(v.app, v.now + 1.0));
         },
         false},
        {"another vault opened",
         [](GoneVault& v) {
             const stdfs::path other = v.homes.root / "Other";
             stdfs::create_directories(other);
             open_vault(v.app, other, std::make_shared<DiskFs>(other), v.now);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GoneVault v;
        v.take_away();
        v.type(0, " typed");
        keep_unsaved_texts(v.app, v.now);
        ASSERT_TRUE(stdfs::exists(v.kept() / "Plans.md"));
        c.leave(v);
        // While the tab is unsaved the kept text stays.
        keep_unsaved_texts(v.app, v.now + 2.0);
        EXPECT_TRUE(stdfs::exists(v.kept() / "Plans.md"));
        EXPECT_TRUE(save_all(v.app, v.now + 2.0).empty());
        wait_for_state_writes();
        keep_unsaved_texts(v.app, v.now + 3.0);
        EXPECT_EQ(stdfs::exists(v.kept()), c.kept_after);
    }
}

TEST(GoneNotesKept, EveryStartOffersThemUntilTheWordsAreInTheirNotes) {
    GoneVault v;
    v.take_away();
    v.type(0, " typed");
    keep_unsaved_texts(v.app, v.now, true);

    // What the folder was is kept beside the texts, and is no text itself.
    const std::optional<KeptFolderOf> of = kept_folder_of(v.kept());
    ASSERT_TRUE(of);
    EXPECT_EQ(of->folder, v.root);
    EXPECT_EQ(of->state_folder_number, folder_number_pair(v.away / ".tavrik"));
    EXPECT_EQ(of->folder_number, folder_number_pair(v.away));
    EXPECT_EQ(mode_of(v.kept() / ".vault"), 0600u);

    // What a write ended mid-way left beside them (the process ended at once) is no text.
    testing_app::write_file(v.kept() / (std::string(kWriteTemporaryPrefix) + "0123456789abcdef"), "number\t1 2\n");

    App next;
    next.config_home = v.app.config_home;
    const std::vector<KeptTexts> listed = kept_texts_to_offer(*next.config_home);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].vault_name, "Notes");
    EXPECT_EQ(listed[0].notes, (std::vector<stdfs::path>{v.kept() / "Plans.md", v.kept() / "Sub" / "Deep.md"}));
    offer_kept_texts(next);
    std::vector<Notice> shown = testing_app::shown_notices(next);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].heading, std::optional<std::string>("Notes kept from last time"));
    EXPECT_NE(shown[0].text.find("2 notes typed while the folder \u201cNotes\u201d was gone"), std::string::npos)
        << shown[0].text;
    ASSERT_EQ(shown[0].actions.size(), 2u);
    const auto* open = std::get_if<notice_action::OpenKept>(&shown[0].actions[0].what);
    ASSERT_TRUE(open);
    const std::vector<std::string> paths = open->paths;
    // Not yet in any note: offered again, and a mark an older version left hides nothing.
    testing_app::write_file(v.kept() / ".offered", "");
    offer_kept_texts(next);
    EXPECT_EQ(testing_app::shown_notices(next).size(), 2u) << "offered again";

    // A notice's path is opened only when it lies in the kept folder and is a plain file.
    const stdfs::path outside = v.homes.root / "outside.md";
    testing_app::write_file(outside, "not kept\n");
    stdfs::create_symlink(outside, v.kept() / "link.md");
    std::vector<std::string> asked = paths;
    asked.push_back(outside.string());
    asked.push_back((v.kept() / "link.md").string());
    asked.push_back((v.kept() / ".." / ".." / ".." / "outside.md").string());
    open_kept_texts(next, asked, 1.0);
    ASSERT_EQ(next.notes.size(), 2u);
    EXPECT_EQ(next.notes[0].editor.doc.rope().to_string(), "plans\n typed");
    EXPECT_EQ(next.notes[1].path, v.kept() / "Sub" / "Deep.md");
    stdfs::remove(v.kept() / "link.md");

    // The folder back: a note that holds the kept words has them; the other is still offered.
    stdfs::rename(v.away, v.root);
    std::vector<KeptTexts> left = kept_texts_to_offer(*next.config_home);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].notes, (std::vector<stdfs::path>{v.kept() / "Plans.md"}));
    EXPECT_FALSE(stdfs::exists(v.kept() / "Sub")) << "the folder it left empty goes";
    // Its words put there by another program: nothing is left to offer, and the folder goes.
    testing_app::write_file(v.root / "Plans.md", "\xEF\xBB\xBFplans\n typed");
    EXPECT_TRUE(kept_texts_to_offer(*next.config_home).empty());
    EXPECT_FALSE(stdfs::exists(v.kept()));
}

// Any note whose save fails keeps its text outside within the half second, whatever the
// vault; the kept text goes once a save of it lands. A signal's quit keeps every unsaved text
// before it saves.
TEST(GoneNotesKept, ANoteThatCantBeWrittenIsKeptUntilASaveLands) {
    testing_app::TempHomes homes;
    const stdfs::path root = homes.root / "Notes";
    stdfs::create_directories(root);
    testing_app::write_file(root / "Plans.md", "plans\n");
    testing_app::write_file(root / "Free.md", "free\n");
    auto fs = std::make_shared<testing_app::HookedFs>(root);
    App app;
    app.persists = true;
    app.config_home = homes.config / "tavrik";
    open_vault(app, root, fs, 0.0);
    wait_for_state_writes();
    open_document(app, root / "Plans.md", true, {}, 0);
    open_document(app, root / "Free.md", true, {}, 0);
    const stdfs::path kept = kept_texts_folder(*app.config_home, root);
    const auto type = [&](std::size_t tab, const std::string& text) {
        Document& doc = app.notes[tab].editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(text);
    };

    fs->refused_write = "Plans.md";
    type(0, " refused");
    type(1, " writable");
    EXPECT_FALSE(save_note_tab(app, 0, true, 1.0));
    EXPECT_TRUE(app.notes[0].save_failed);
    keep_unsaved_texts(app, 1.0);
    EXPECT_EQ(testing_app::read_file(kept / "Plans.md"), "plans\n refused");
    EXPECT_FALSE(stdfs::exists(kept / "Free.md")) << "a note not yet refused waits for its save";
    EXPECT_EQ(mode_of(kept / "Plans.md"), 0600u);
    EXPECT_FALSE(texts_left_unkept(app));
    EXPECT_TRUE(texts_left_unkept(app, KeepWhich::every_unsaved));

    // A signal's quit: every unsaved text first, then the saves; the one saved goes.
    keep_unsaved_texts(app, 1.1, true, KeepWhich::every_unsaved);
    EXPECT_EQ(testing_app::read_file(kept / "Free.md"), "free\n writable");
    EXPECT_FALSE(texts_left_unkept(app, KeepWhich::every_unsaved));
    EXPECT_EQ(save_all(app, 1.2).size(), 1u);
    keep_unsaved_texts(app, 1.2, true);
    EXPECT_FALSE(stdfs::exists(kept / "Free.md"));
    EXPECT_EQ(testing_app::read_file(kept / "Plans.md"), "plans\n refused");

    // The next start offers it as a note that couldn't be saved.
    {
        App next;
        next.config_home = app.config_home;
        offer_kept_texts(next);
        const std::vector<Notice> shown = testing_app::shown_notices(next);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("A note that couldn't be saved in the folder \u201cNotes\u201d was kept"),
                  std::string::npos)
            << shown[0].text;
    }

    // Typed on: kept again; then the file takes writes again and the save lands.
    type(0, " more");
    keep_unsaved_texts(app, 1.3);
    EXPECT_EQ(testing_app::read_file(kept / "Plans.md"), "plans\n refused") << "not before the half second";
    keep_unsaved_texts(app, 1.0 + kKeepTextsEvery + 0.2);
    EXPECT_EQ(testing_app::read_file(kept / "Plans.md"), "plans\n refused more");
    fs->refused_write.reset();
    EXPECT_TRUE(save_note_tab(app, 0, true, 3.0));
    EXPECT_FALSE(app.notes[0].save_failed);
    keep_unsaved_texts(app, 3.0);
    EXPECT_EQ(testing_app::read_file(root / "Plans.md"), "plans\n refused more");
    EXPECT_FALSE(stdfs::exists(kept)) << "the words are in their note";
    wait_for_state_writes();
}

// At the next start a kept text of the open vault goes back into its own note's tab, and is
// dropped once that note is saved with it.
TEST(GoneNotesKept, AKeptTextGoesBackIntoItsNote) {
    GoneVault v;
    v.type(0, " typed away");
    v.take_away();
    keep_unsaved_texts(v.app, v.now, true);
    stdfs::rename(v.away, v.root);

    App next;
    next.persists = true;
    next.config_home = v.app.config_home;
    open_vault(next, v.root, std::make_shared<DiskFs>(v.root), 0.0);
    wait_for_state_writes();
    const std::vector<KeptTexts> kept = kept_texts_to_offer(*next.config_home);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0].notes.size(), 1u) << "Deep.md holds its kept words already";
    open_kept_texts(next, {kept[0].notes[0].string()}, 1.0);
    const std::optional<std::size_t> plans = note_index_of_path(next, v.root / "Plans.md");
    ASSERT_TRUE(plans);
    EXPECT_EQ(next.notes[*plans].editor.doc.rope().to_string(), "plans\n typed away");
    keep_unsaved_texts(next, 1.0);
    EXPECT_TRUE(stdfs::exists(v.kept() / "Plans.md")) << "kept while unsaved";
    EXPECT_TRUE(save_all(next, 2.0).empty());
    keep_unsaved_texts(next, 2.0);
    EXPECT_EQ(testing_app::read_file(v.root / "Plans.md"), "plans\n typed away");
    EXPECT_FALSE(stdfs::exists(v.kept()));
    wait_for_state_writes();
}

// An encrypted vault's note is never written out in the clear, whatever its save did.
TEST(GoneNotesKept, AnEncryptedVaultsNoteIsNotKeptInTheClear) {
    testing_app::TempHomes homes;
    const stdfs::path file = homes.root / "Work.tvault";
    auto vault = create_vault_file(file, "pw", testing_app::kCheapKdf);
    ASSERT_TRUE(vault) << vault.error();
    App app;
    app.config_home = homes.config / "tavrik";
    app.vault_path = file;
    app.fs = std::make_shared<SealedFs>(*vault);
    ASSERT_TRUE(app.fs->write("Plan.md", "plan\n"));
    open_document(app, file / "Plan.md", true, {}, 0);
    ASSERT_EQ(app.notes.size(), 1u);
    Document& doc = app.notes[0].editor.doc;
    doc.set_selection(Selection::caret(doc.len_chars()));
    doc.insert_text("secret words");
    app.notes[0].save_failed = true;
    keep_unsaved_texts(app, 1.0, true, KeepWhich::every_unsaved);
    EXPECT_FALSE(stdfs::exists(kept_texts_root(*app.config_home)));
    EXPECT_TRUE(texts_left_unkept(app)) << "its words are only in the window";
}

}  // namespace
}  // namespace tavrik
