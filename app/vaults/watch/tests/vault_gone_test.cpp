// The open vault's folder renamed, deleted or replaced while notes hold typing: the window
// notices once, never makes the folder again, keeps every word, and opens the folder found or
// picked with the notes in their tabs.
#include "app/vaults/watch/vault_gone.h"

#include "app/process/vault/vault_folder.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/area/workspace.h"
#include "app/frame/regions/palette_stage.h"
#include "app/notes/dialogs/dialog_spec.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/save_all.h"
#include "app/notes/quit.h"
#include "app/notes/documents/save_document.h"
#include "app/process/file_dialogs.h"
#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/process/vault/tests/shown_notices.h"
#include "app/tests/app_test_util.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/vaults/opening/open_vault.h"
#include "app/vaults/watch/gone_notes_kept.h"
#include "core/vault/state_writer.h"
#include "fs/disk_fs.h"
#include "ui/shell/palette/palette_body.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct OpenVault {
    testing_app::TempHomes homes;
    stdfs::path root = homes.root / "Notes";
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    App app;
    double now = 10.0;

    OpenVault() {
        stdfs::create_directories(root / "Sub");
        testing_app::write_file(root / "Plans.md", "plans\n");
        testing_app::write_file(root / "Sub" / "Deep.md", "deep\n");
        app.persists = true;
        app.dialogs = dialogs;
        open_vault(app, root, std::make_shared<DiskFs>(root), 0.0);
        // A state folder the vault is known by.
        (void)app.fs->write(".tavrik/order", "");
        wait_for_state_writes();
        open_document(app, root / "Plans.md", true, {}, 0);
        open_document(app, root / "Sub" / "Deep.md", true, {}, 0);
        wait_for_state_writes();
        check();  // seen while it is there
    }
    ~OpenVault() { wait_for_state_writes(); }
    void check() {
        now += 1.0;
        (void)check_vault_folder(app, now);
    }
    void type(std::size_t tab, const std::string& text) {
        Document& doc = app.notes[tab].editor.doc;
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(text);
    }
    std::string tab_text(const stdfs::path& path) {
        const std::optional<std::size_t> index = note_index_of_path(app, path);
        return index ? app.notes[*index].editor.doc.rope().to_string() : std::string("(no tab)");
    }
};

TEST(VaultGone, NoticedOnceAndNothingMakesTheFolderAgain) {
    struct Case {
        const char* name;
        std::function<void(const stdfs::path& root)> take_away;
    };
    const Case cases[] = {
        {"renamed", [](const stdfs::path& root) { stdfs::rename(root, root.parent_path() / "Renamed"); }},
        {"deleted", [](const stdfs::path& root) { stdfs::remove_all(root); }},
        {"a file in its place",
         [](const stdfs::path& root) {
             stdfs::remove_all(root);
             testing_app::write_file(root, "not a folder");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenVault v;
        v.type(0, "typed before");
        c.take_away(v.root);
        v.type(0, " and after");
        // Before the frame looks: a state file queued and a save asked for make nothing.
        save_workspace(v.app);
        wait_for_state_writes();
        EXPECT_TRUE(save_document(v.app, 0, true, v.now).has_value());
        v.check();
        ASSERT_TRUE(vault_folder_gone(v.app));
        EXPECT_EQ(stdfs::is_directory(v.root), false) << "at once";
        std::vector<Notice> shown = testing_app::shown_notices(v.app);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("The folder \u201cNotes\u201d is gone"), std::string::npos) << shown[0].text;
        ASSERT_EQ(shown[0].actions.size(), 2u);
        // Said once.
        v.check();
        v.check();
        EXPECT_EQ(testing_app::shown_notices(v.app).size(), 1u);

        // Autosaves do nothing, a save asked for says why, and the state files stay unwritten.
        EXPECT_EQ(save_document(v.app, 0, false, v.now), std::nullopt);
        EXPECT_EQ(stdfs::is_directory(v.root), false) << "autosave";
        const std::optional<std::string> asked = save_document(v.app, 1, true, v.now);
        ASSERT_TRUE(asked);
        EXPECT_NE(asked->find("folder is gone"), std::string::npos) << *asked;
        EXPECT_EQ(stdfs::is_directory(v.root), false) << "save";
        save_workspace(v.app);
        wait_for_state_writes();
        EXPECT_EQ(stdfs::is_directory(v.root), false) << "workspace";
        EXPECT_FALSE(spawn_vault_scan(v.app));
        wait_for_state_writes();
        if (std::string(c.name) == "a file in its place") {
            EXPECT_EQ(testing_app::read_file(v.root), "not a folder");
        } else {
            EXPECT_FALSE(stdfs::exists(v.root));
        }
        // Every word is in its tab, which is not "saved", and the sidebar keeps its notes.
        EXPECT_EQ(v.tab_text(v.root / "Plans.md"), "plans\ntyped before and after");
        EXPECT_TRUE(v.app.notes[1].unsaved());
        EXPECT_FALSE(v.app.tree.nodes.empty());
    }
}

// The folder back at its own place opens again by itself, typing kept; another folder made in
// its place is not the vault.
TEST(VaultGone, AFolderBackAtItsPlaceOpensAgain) {
    const auto look = [](OpenVault& v) {
        v.now += 1.0;
        return check_vault_folder(v.app, v.now) && take_back_returned_vault(v.app, v.now);
    };
    {
        SCOPED_TRACE("moved away and back");
        OpenVault v;
        v.type(0, "typed before");
        const stdfs::path away = v.root.parent_path() / "Away";
        EXPECT_EQ(palette_search_failure(v.app), "");
        stdfs::rename(v.root, away);
        EXPECT_FALSE(look(v));
        ASSERT_TRUE(vault_folder_gone(v.app));
        // A text search that finds nothing says why rather than that no note holds the words.
        EXPECT_EQ(palette_empty_texts(PaletteMode::Text, false, "plans", false, palette_search_failure(v.app)),
                  (std::pair<std::string_view, std::string_view>{"Couldn't read your notes", kSearchFolderGone}));
        v.type(0, " and after");
        stdfs::rename(away, v.root);
        EXPECT_TRUE(look(v));
        EXPECT_FALSE(vault_folder_gone(v.app));
        EXPECT_EQ(palette_search_failure(v.app), "");
        ASSERT_TRUE(v.app.status.text);
        EXPECT_EQ(*v.app.status.text, "The folder \u201cNotes\u201d is back");
        EXPECT_EQ(v.tab_text(v.root / "Plans.md"), "plans\ntyped before and after");
        const std::optional<std::size_t> plans = note_index_of_path(v.app, v.root / "Plans.md");
        ASSERT_TRUE(plans);
        EXPECT_EQ(save_document(v.app, *plans, true, v.now), std::nullopt);
        EXPECT_EQ(testing_app::read_file(v.root / "Plans.md"), "plans\ntyped before and after");
    }
    {
        SCOPED_TRACE("another folder in its place");
        OpenVault v;
        stdfs::remove_all(v.root);
        EXPECT_FALSE(look(v));
        stdfs::create_directories(v.root);
        EXPECT_FALSE(look(v));
        EXPECT_TRUE(vault_folder_gone(v.app));
        EXPECT_TRUE(stdfs::is_empty(v.root));
    }
    {
        SCOPED_TRACE("missing from the start");
        testing_app::TempHomes homes;
        const stdfs::path root = homes.root / "Later";
        App app;
        app.persists = true;
        open_vault(app, root, std::make_shared<DiskFs>(root), 0.0);
        EXPECT_TRUE(check_vault_folder(app, 1.0, true));
        std::vector<Notice> shown = testing_app::shown_notices(app);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find("The folder \u201cLater\u201d isn't there"), std::string::npos) << shown[0].text;
        EXPECT_FALSE(stdfs::exists(root));
        stdfs::create_directories(root);
        EXPECT_TRUE(take_back_returned_vault(app, 2.0));
        EXPECT_FALSE(vault_folder_gone(app));
        wait_for_state_writes();
    }
}

TEST(VaultGone, ARenamedFolderIsFoundByItsStateFolderAndTheTypingGoesThere) {
    OpenVault v;
    v.type(0, "typed before");
    const stdfs::path renamed = v.root.parent_path() / "Renamed";
    stdfs::create_directories(v.root.parent_path() / "Another");
    stdfs::rename(v.root, renamed);
    v.check();
    ASSERT_TRUE(vault_folder_gone(v.app));
    EXPECT_EQ(find_moved_vault(v.app), std::optional<stdfs::path>(renamed));
    const std::vector<Notice> shown = testing_app::shown_notices(v.app);
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<notice_action::FindGoneVault>(shown[0].actions[0].what));
    EXPECT_TRUE(std::holds_alternative<notice_action::SaveNotesElsewhere>(shown[0].actions[1].what));
    locate_gone_vault(v.app, v.now);
    EXPECT_EQ(v.app.vault_path, std::optional<stdfs::path>(renamed));
    EXPECT_TRUE(testing_app::shown_notices(v.app).empty());  // its choices are made
    EXPECT_FALSE(vault_folder_gone(v.app));
    EXPECT_EQ(v.tab_text(renamed / "Plans.md"), "plans\ntyped before");
    EXPECT_EQ(v.tab_text(renamed / "Sub" / "Deep.md"), "deep\n");
    const std::optional<std::size_t> plans = note_index_of_path(v.app, renamed / "Plans.md");
    ASSERT_TRUE(plans);
    EXPECT_EQ(save_document(v.app, *plans, true, v.now), std::nullopt);
    EXPECT_EQ(testing_app::read_file(renamed / "Plans.md"), "plans\ntyped before");
    EXPECT_FALSE(stdfs::exists(v.root));
}

TEST(VaultGone, APickedFolderMustBeTheVault) {
    OpenVault v;
    const stdfs::path moved = v.homes.root / "Elsewhere" / "Notes moved";
    const stdfs::path stranger = v.homes.root / "Stranger";
    stdfs::create_directories(moved.parent_path());
    stdfs::create_directories(stranger / ".tavrik");
    stdfs::rename(v.root, moved);
    v.check();
    ASSERT_FALSE(find_moved_vault(v.app));  // not beside the old place
    // Pressing a notice's button takes its card off; after a wrong pick both choices are back.
    const auto press_find = [&] {
        (void)testing_app::shown_notices(v.app);
        drop_notice(v.app.notices, *v.app.vault_state.gone_notice);
        locate_gone_vault(v.app, v.now);
    };
    v.dialogs->answer({stranger});
    press_find();
    EXPECT_TRUE(vault_folder_gone(v.app));
    ASSERT_TRUE(v.app.status.text);
    EXPECT_NE(v.app.status.text->find("isn't the folder \u201cNotes\u201d"), std::string::npos) << *v.app.status.text;
    for (const char* step : {"a wrong folder", "cancelled"}) {
        SCOPED_TRACE(step);
        const std::vector<Notice> shown = testing_app::shown_notices(v.app);
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_EQ(shown[0].actions.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<notice_action::FindGoneVault>(shown[0].actions[0].what));
        EXPECT_TRUE(std::holds_alternative<notice_action::SaveNotesElsewhere>(shown[0].actions[1].what));
        v.dialogs->answer({});
        press_find();
    }
    v.dialogs->answer({moved});
    locate_gone_vault(v.app, v.now);
    EXPECT_EQ(v.app.vault_path, std::optional<stdfs::path>(moved));
}

TEST(VaultGone, TheOpenNotesAreSavedIntoAPickedFolderBesideWhatItHolds) {
    OpenVault v;
    v.type(0, "every word");
    stdfs::remove_all(v.root);
    v.check();
    ASSERT_TRUE(vault_folder_gone(v.app));
    const stdfs::path picked = v.homes.root / "Rescue";
    stdfs::create_directories(picked);
    testing_app::write_file(picked / "Plans.md", "a note of the folder's own\n");
    v.dialogs->answer({});  // cancelled: nothing happens
    save_open_notes_elsewhere(v.app, v.now);
    EXPECT_TRUE(vault_folder_gone(v.app));
    v.dialogs->answer({picked});
    save_open_notes_elsewhere(v.app, v.now);
    EXPECT_EQ(v.app.vault_path, std::optional<stdfs::path>(picked));
    EXPECT_EQ(testing_app::read_file(picked / "Plans.md"), "a note of the folder's own\n");
    EXPECT_EQ(testing_app::read_file(picked / "Plans 2.md"), "plans\nevery word");
    EXPECT_EQ(testing_app::read_file(picked / "Sub" / "Deep.md"), "deep\n");
    EXPECT_EQ(v.tab_text(picked / "Plans 2.md"), "plans\nevery word");
    EXPECT_FALSE(stdfs::exists(v.root));
}

// Quitting while the folder is gone: the dialog itself offers both choices, and each works
// from there; "Quit anyway" and "Cancel" keep their places.
TEST(VaultGone, TheQuitDialogOffersFindingTheFolderAndSavingElsewhere) {
    OpenVault v;
    v.type(0, " typed");
    const stdfs::path renamed = v.root.parent_path() / "Renamed";
    stdfs::rename(v.root, renamed);
    v.check();
    const auto refused = [&] {
        std::vector<SaveFailure> failures = save_all(v.app, v.now);
        EXPECT_FALSE(failures.empty());
        refuse_quit(v.app, failures);
        ASSERT_TRUE(v.app.pending_dialog);
        const auto* quit = std::get_if<dialog_kind::CouldntSaveBeforeQuit>(&*v.app.pending_dialog);
        ASSERT_TRUE(quit);
        EXPECT_TRUE(quit->folder_gone);
        const std::optional<DialogSpec> spec = dialog_spec(*v.app.pending_dialog);
        ASSERT_TRUE(spec);
        std::vector<std::string> labels;
        for (const DialogButton& b : spec->buttons) labels.push_back(b.label);
        EXPECT_EQ(labels, (std::vector<std::string>{"Find the folder", "Quit anyway", "Save them elsewhere", "Cancel"}));
    };
    refused();
    EXPECT_FALSE(answer_quit_with_gone_folder(v.app, 1, v.now)) << "quit anyway is the dialog's own";
    EXPECT_FALSE(answer_quit_with_gone_folder(v.app, 3, v.now)) << "cancel";
    EXPECT_TRUE(answer_quit_with_gone_folder(v.app, 0, v.now));
    EXPECT_FALSE(v.app.pending_dialog);
    EXPECT_EQ(v.app.vault_path, std::optional<stdfs::path>(renamed));
    EXPECT_EQ(v.tab_text(renamed / "Plans.md"), "plans\n typed");

    // The state files the folder's opening queued are written before it goes, not into it
    // as it is deleted.
    wait_for_state_writes();
    stdfs::remove_all(renamed);
    v.check();
    ASSERT_TRUE(vault_folder_gone(v.app));
    refused();
    const stdfs::path picked = v.homes.root / "Rescue";
    stdfs::create_directories(picked);
    v.dialogs->answer({picked});
    EXPECT_TRUE(answer_quit_with_gone_folder(v.app, 2, v.now));
    EXPECT_EQ(testing_app::read_file(picked / "Plans.md"), "plans\n typed");

    // With the folder there, the dialog is the one it always was.
    v.app.pending_dialog = dialog_kind::CouldntSaveBeforeQuit{{"x"}};
    EXPECT_FALSE(answer_quit_with_gone_folder(v.app, 0, v.now));
    EXPECT_EQ(dialog_spec(*v.app.pending_dialog)->buttons.front().label, "Try again");
}

// The folder renamed away and the program ended before anything else: the next start finds
// it gone from the start, yet knows it by what was kept beside its texts, and "Find the
// folder" and "Save them elsewhere" both take the kept texts, open in tabs or not.
TEST(VaultGone, AFolderGoneBeforeTheStartIsKnownByItsKeptTexts) {
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "saved elsewhere" : "found");
        OpenVault v;
        v.app.config_home = v.homes.config / "tavrik";
        v.type(0, " typed before");
        const stdfs::path away = v.root.parent_path() / "away";
        stdfs::rename(v.root, away);
        v.check();
        v.type(0, " and after");
        v.type(1, " deep words");
        keep_unsaved_texts(v.app, v.now, true);

        App next;
        next.persists = true;
        next.dialogs = v.dialogs;
        next.config_home = v.app.config_home;
        open_vault(next, v.root, std::make_shared<DiskFs>(v.root), 0.0);
        ASSERT_TRUE(check_vault_folder(next, 1.0, true));
        const std::vector<KeptTexts> kept = kept_texts_to_offer(*next.config_home);
        ASSERT_EQ(kept.size(), 1u);
        ASSERT_EQ(kept[0].notes.size(), 2u);
        // One kept text opened in a tab, the other left on disk.
        open_kept_texts(next, {kept[0].notes[0].string()}, 1.0);
        ASSERT_EQ(next.notes.size(), 1u);
        stdfs::path into = away;
        if (elsewhere) {
            into = v.homes.root / "Rescue";
            stdfs::create_directories(into);
            v.dialogs->answer({into});
            save_open_notes_elsewhere(next, 2.0);
        } else {
            EXPECT_EQ(find_moved_vault(next), std::optional<stdfs::path>(away));
            // Picked by hand, it is taken too.
            stdfs::create_directories(v.homes.root / "Deeper");
            stdfs::rename(away, v.homes.root / "Deeper" / "away");
            into = v.homes.root / "Deeper" / "away";
            v.dialogs->answer({into});
            locate_gone_vault(next, 2.0);
        }
        ASSERT_EQ(next.vault_path, std::optional<stdfs::path>(into));
        EXPECT_TRUE(save_all(next, 3.0).empty());
        keep_unsaved_texts(next, 3.0);
        EXPECT_EQ(testing_app::read_file(into / "Plans.md"), "plans\n typed before and after");
        EXPECT_EQ(testing_app::read_file(into / "Sub" / "Deep.md"), "deep\n deep words");
        EXPECT_FALSE(stdfs::exists(kept[0].folder)) << "the words are in their notes";
        EXPECT_FALSE(stdfs::exists(v.root));
        wait_for_state_writes();
    }
}

// Notes that can't be written while the vault is there: the quit dialog offers "Save them
// elsewhere", which writes each into the folder picked and has its tab follow it there.
TEST(VaultGone, TheQuitDialogSavesUnwritableNotesElsewhere) {
    OpenVault v;
    auto fs = std::make_shared<testing_app::HookedFs>(v.root);
    open_vault(v.app, v.root, fs, v.now);
    wait_for_state_writes();
    open_document(v.app, v.root / "Sub" / "Deep.md", true, {}, v.now);
    open_document(v.app, v.root / "Plans.md", true, {}, v.now);
    ASSERT_EQ(v.app.notes.size(), 2u);
    const std::size_t deep = note_index_of_path(v.app, v.root / "Sub" / "Deep.md").value_or(0);
    fs->refused_write = "Sub/Deep.md";
    v.type(deep, " unwritable");
    v.type(1 - deep, " writable");
    std::vector<SaveFailure> failures = save_all(v.app, v.now);
    ASSERT_EQ(failures.size(), 1u);
    refuse_quit(v.app, failures);
    ASSERT_TRUE(v.app.pending_dialog);
    const auto* quit = std::get_if<dialog_kind::CouldntSaveBeforeQuit>(&*v.app.pending_dialog);
    ASSERT_TRUE(quit);
    EXPECT_FALSE(quit->folder_gone);
    EXPECT_TRUE(quit->notes_unwritten);
    const std::optional<DialogSpec> spec = dialog_spec(*v.app.pending_dialog);
    ASSERT_TRUE(spec);
    std::vector<std::string> labels;
    for (const DialogButton& b : spec->buttons) labels.push_back(b.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Try again", "Quit anyway", "Save them elsewhere", "Cancel"}));
    EXPECT_FALSE(answer_quit_with_gone_folder(v.app, 0, v.now)) << "try again is the dialog's own";
    EXPECT_FALSE(answer_quit_with_gone_folder(v.app, 3, v.now)) << "cancel";

    const stdfs::path picked = v.homes.root / "Rescue";
    stdfs::create_directories(picked / "Sub");
    testing_app::write_file(picked / "Sub" / "Deep.md", "the folder's own\n");
    v.dialogs->answer({picked});
    EXPECT_TRUE(answer_quit_with_gone_folder(v.app, 2, v.now));
    EXPECT_FALSE(v.app.pending_dialog);
    EXPECT_EQ(testing_app::read_file(picked / "Sub" / "Deep 2.md"), "deep\n unwritable");
    EXPECT_EQ(testing_app::read_file(picked / "Sub" / "Deep.md"), "the folder's own\n");
    EXPECT_EQ(v.app.notes[deep].path, picked / "Sub" / "Deep 2.md");
    EXPECT_FALSE(v.app.notes[deep].unsaved());
    EXPECT_EQ(v.app.vault_path, std::optional<stdfs::path>(v.root)) << "the vault stays open";
    EXPECT_TRUE(save_all(v.app, v.now).empty()) << "nothing stops the quit now";
}

}  // namespace
}  // namespace tavrik
