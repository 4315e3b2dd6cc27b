// Deleting to the vault trash, deleting for good, putting back, and the recycle bin outside.
#include "app/process/vault/tests/hooked_fs.h"
#include "app/notes/documents/trash_ops.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/desktop/recycle_bin.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/tests/cheap_kdf.h"
#include "core/vault/trash.h"
#include "core/vault/vault_tree.h"
#include "fs/sealed_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

TEST(Trash, PutBackRestoresIdenticalBytes) {
    TempVault v("tavrik-trash");
    const char raw[] = "binary\0\xff\xfe and text\r\n";
    const std::string bytes(raw, sizeof raw - 1);
    v.note("Folder/a.md", bytes);
    v.note("Folder/b.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    TrashOutcome out = delete_to_trash(v.app, v.root / "Folder", false, 0);
    ASSERT_EQ(out.kind, TrashOutcome::Kind::Trashed);
    EXPECT_FALSE(stdfs::exists(v.root / "Folder"));
    const std::string names[] = {out.trash_name};
    std::vector<std::string> back = put_back_from_trash(v.app, names, 0);
    EXPECT_EQ(back, std::vector<std::string>{"Folder"});
    EXPECT_EQ(read_file(v.root / "Folder/a.md"), bytes);
    EXPECT_EQ(read_file(v.root / "Folder/b.png"), std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    EXPECT_EQ(*v.app.status.text, "Put back \u201cFolder\u201d");
    // Putting back again restores nothing and says nothing new.
    v.app.status.text.reset();
    EXPECT_TRUE(put_back_from_trash(v.app, names, 0).empty());
    EXPECT_FALSE(v.app.status.text);
}

// A note or a folder put back beside one made meanwhile: the tree holds it at once (the
// vault is read again, also when it is an encrypted one held in memory) and the sidebar is
// asked to show it, the folders above it opened.
TEST(Trash, PutBackShowsTheItemInTheTree) {
    struct Case {
        const char* label;
        bool encrypted;
        const char* item;
        const char* back;
    };
    const Case cases[] = {
        {"note in a folder vault", false, "Projects/Alpha.md", "Projects/Alpha (restored).md"},
        {"folder in a folder vault", false, "Projects/Inner", "Projects/Inner (restored)"},
        {"note in an encrypted vault", true, "Projects/Alpha.md", "Projects/Alpha (restored).md"},
        {"folder in an encrypted vault", true, "Projects/Inner", "Projects/Inner (restored)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempVault v("tavrik-trash-tree");
        if (c.encrypted) {
            auto vault = create_vault_file(v.root / "Work.tvault", "pw", testing_app::kCheapKdf);
            ASSERT_TRUE(vault) << vault.error();
            v.app.vault_path = (*vault)->path();
            v.app.fs = std::make_shared<SealedFs>(*vault);
        }
        const stdfs::path root = *v.app.vault_path;
        auto make = [&](std::string_view name) {
            ASSERT_TRUE(v.app.fs->create_dir_all(name.substr(0, name.rfind('/'))));
            ASSERT_TRUE(v.app.fs->write(name, "text"));
        };
        make("Projects/Alpha.md");
        make("Projects/Inner/b.md");
        rescan_vault(v.app, std::nullopt, std::nullopt, 0);
        ASSERT_TRUE(find_tree_node(v.app.tree.nodes, root / c.item));

        TrashOutcome out = delete_to_trash(v.app, root / c.item, false, 0);
        ASSERT_EQ(out.kind, TrashOutcome::Kind::Trashed);
        // A folder vault is read again in the background; one in memory at once.
        if (c.encrypted) {
            EXPECT_FALSE(find_tree_node(v.app.tree.nodes, root / c.item));
        }
        make(std::string(c.item).ends_with(".md") ? "Projects/Alpha.md" : "Projects/Inner/c.md");

        v.app.sidebar_shown = false;
        std::vector<std::string> heard;
        v.app.event_observer = [&](std::string_view name, std::string_view payload) {
            if (name == "note.created") heard.emplace_back(payload);
        };
        const std::string names[] = {out.trash_name};
        EXPECT_EQ(put_back_from_trash(v.app, names, 0), std::vector<std::string>{c.back});
        EXPECT_TRUE(find_tree_node(v.app.tree.nodes, root / c.back));
        EXPECT_TRUE(v.app.sidebar_shown);
        EXPECT_EQ(v.app.sidebar_reveals, std::vector<stdfs::path>{root / c.back});
        // Plugins hear of a note put back, not of a folder.
        EXPECT_EQ(heard, std::string(c.back).ends_with(".md") ? std::vector<std::string>{c.back} : std::vector<std::string>{});
    }
}

TEST(Trash, UnsavedNotesAreSavedFirstAndTheirTabsClosed) {
    TempVault v("tavrik-trash");
    v.note("F/a.md", "old");
    open_document(v.app, v.root / "F/a.md", true, {}, 0);
    v.app.notes[0].editor.doc.insert_text("new ");
    TrashOutcome out = delete_to_trash(v.app, v.root / "F", false, 0);
    ASSERT_EQ(out.kind, TrashOutcome::Kind::Trashed);
    EXPECT_TRUE(v.app.notes.empty());
    const std::string names[] = {out.trash_name};
    put_back_from_trash(v.app, names, 0);
    EXPECT_EQ(read_file(v.root / "F/a.md"), "new old");
}

TEST(Trash, AFailedSaveDeletesNothingAndNamesTheNote) {
    TempVault v("tavrik-trash");
    v.note("F/a.md", "old");
    v.note("F/other.md", "other");
    open_document(v.app, v.root / "F/a.md", true, {}, 0);
    v.app.notes[0].editor.doc.insert_text("new ");
    // The disk refuses the note's writes, so its save fails.
    auto refusing = std::make_shared<testing_app::HookedFs>(v.root);
    refusing->refused_write = "F/a.md";
    v.app.fs = refusing;
    TrashOutcome out = delete_to_trash(v.app, v.root / "F", false, 0);
    EXPECT_EQ(out.kind, TrashOutcome::Kind::Failed);
    ASSERT_TRUE(v.app.status.text);
    EXPECT_EQ(*v.app.status.text, "Couldn't delete it: \u201ca\u201d couldn't be saved");
    EXPECT_EQ(read_file(v.root / "F/other.md"), "other");
    EXPECT_EQ(v.app.notes.size(), 1u);
    EXPECT_TRUE(v.app.notes[0].unsaved());
    EXPECT_TRUE(list_trash(*v.app.fs).empty());
}

TEST(Trash, ReadOnlyPermanentAndOutsideTheVault) {
    TempVault v("tavrik-trash");
    v.note("r.md", "read");
    open_document(v.app, v.root / "r.md", true, OpenOptions{std::nullopt, true}, 0);
    EXPECT_EQ(delete_to_trash(v.app, v.root / "r.md", false, 0).kind, TrashOutcome::Kind::Failed);
    EXPECT_EQ(*v.app.status.text, "This is only to read");
    EXPECT_TRUE(stdfs::exists(v.root / "r.md"));

    v.note("gone.md", "bye");
    EXPECT_EQ(delete_to_trash(v.app, v.root / "gone.md", true, 0).kind, TrashOutcome::Kind::Removed);
    EXPECT_FALSE(stdfs::exists(v.root / "gone.md"));
    EXPECT_TRUE(list_trash(*v.app.fs).empty());

    auto bin = std::make_shared<RecordingRecycleBin>();
    v.app.recycle_bin = bin;
    const stdfs::path outside = testing_app::make_temp_dir("tavrik-outside") / "x.md";
    testing_app::write_file(outside, "x");
    EXPECT_EQ(delete_to_trash(v.app, outside, false, 0).kind, TrashOutcome::Kind::Removed);
    EXPECT_EQ(bin->paths(), std::vector<stdfs::path>{outside});
    bin->fail = "no trash here";
    EXPECT_EQ(delete_to_trash(v.app, outside, false, 0).kind, TrashOutcome::Kind::Failed);
    EXPECT_EQ(*v.app.status.text, "Couldn't move to Trash: no trash here");
    stdfs::remove_all(outside.parent_path());
}

TEST(Trash, PluginsHearOfWhatMovedToTheVaultTrashOnly) {
    TempVault v("tavrik-trash");
    std::vector<std::pair<std::string, std::string>> heard;
    v.app.event_observer = [&](std::string_view name, std::string_view payload) {
        if (name == "note.deleted") heard.emplace_back(name, payload);
    };
    v.note("F/a.md", "a");
    v.note("b.md", "b");
    v.note("gone.md", "bye");
    v.note("r.md", "read");
    ASSERT_EQ(delete_to_trash(v.app, v.root / "F", false, 0).kind, TrashOutcome::Kind::Trashed);
    ASSERT_EQ(delete_to_trash(v.app, v.root / "b.md", false, 0).kind, TrashOutcome::Kind::Trashed);
    // Deleting for good, a refused delete and a file outside the vault move nothing to the trash.
    ASSERT_EQ(delete_to_trash(v.app, v.root / "gone.md", true, 0).kind, TrashOutcome::Kind::Removed);
    open_document(v.app, v.root / "r.md", true, OpenOptions{std::nullopt, true}, 0);
    ASSERT_EQ(delete_to_trash(v.app, v.root / "r.md", false, 0).kind, TrashOutcome::Kind::Failed);
    v.app.recycle_bin = std::make_shared<RecordingRecycleBin>();
    const stdfs::path outside = testing_app::make_temp_dir("tavrik-outside") / "x.md";
    testing_app::write_file(outside, "x");
    ASSERT_EQ(delete_to_trash(v.app, outside, false, 0).kind, TrashOutcome::Kind::Removed);
    stdfs::remove_all(outside.parent_path());
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"note.deleted", "F"}, {"note.deleted", "b.md"}}));
}

TEST(Trash, TwoItemsInOneSecondAndPermanentRemovalFromTheTrash) {
    TempVault v("tavrik-trash");
    v.note("a.md", "a");
    v.note("b.md", "b");
    TrashOutcome a = delete_to_trash(v.app, v.root / "a.md", false, 0);
    TrashOutcome b = delete_to_trash(v.app, v.root / "b.md", false, 0);
    ASSERT_EQ(a.kind, TrashOutcome::Kind::Trashed);
    ASSERT_EQ(b.kind, TrashOutcome::Kind::Trashed);
    EXPECT_NE(a.trash_name, b.trash_name);
    const std::string names[] = {a.trash_name, b.trash_name};
    delete_permanently(v.app, names, 0);
    EXPECT_EQ(*v.app.status.text, "Deleted 2 items permanently");
    EXPECT_TRUE(list_trash(*v.app.fs).empty());
}

// The desktop trash, with XDG_DATA_HOME in a temporary folder: trash-list shows the path. GLib
// keeps the data folder it saw first, and an earlier test of this program may have asked it
// already, so the trashing runs in a fresh process of this program that sees the folder first.
void trash_into_own_data_home() {
    const auto fail = [](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::_Exit(1);
    };
    const stdfs::path home = testing_app::make_temp_dir("tavrik-xdg");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    const stdfs::path file = home / "elsewhere" / "note one.md";
    testing_app::write_file(file, "bytes");
    Result<void> moved = system_recycle_bin()->trash(file);
    if (!moved) fail("trashing failed: " + moved.error());
    if (stdfs::exists(file)) fail("the file is still in its folder");
    bool found_info = false;
    std::error_code error;
    for (const auto& entry : stdfs::directory_iterator(home / "Trash" / "info", error)) {
        const std::string info = read_file(entry.path());
        found_info = found_info || info.find("Path=" + (home / "elsewhere" / "note%20one.md").string()) != std::string::npos;
    }
    if (!found_info) fail("no trash info names the original path under " + home.string());
    const bool have_trash_list = std::system("command -v trash-list >/dev/null 2>&1") == 0;
    if (have_trash_list) {
        const std::string command = "trash-list > " + (home / "listed").string() + " 2>&1";
        if (std::system(command.c_str()) != 0) fail("trash-list failed");
        if (read_file(home / "listed").find(file.string()) == std::string::npos)
            fail("trash-list doesn't show the path: " + read_file(home / "listed"));
    } else if (std::getenv("CI") != nullptr) {
        fail("trash-list (Debian trash-cli) is needed under CI");
    }
    stdfs::remove_all(home);
    std::_Exit(0);
}

TEST(Trash, SystemRecycleBinKeepsTheOriginalPath) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(trash_into_own_data_home(), ::testing::ExitedWithCode(0), "");
}

TEST(Trash, ManyItemsGoTogetherWithOneUndo) {
    TempVault v("tavrik-trash-many");
    v.note("a.md", "a\n");
    v.note("b.md", "b\n");
    const stdfs::path paths[] = {v.root / "a.md", v.root / "missing.md", v.root / "b.md"};
    trash_many(v.app, paths, 0);
    EXPECT_FALSE(stdfs::exists(v.root / "a.md"));
    EXPECT_FALSE(stdfs::exists(v.root / "b.md"));
    auto message = v.app.notices.queue.try_recv();
    ASSERT_TRUE(message.has_value());
    const Notice& notice = std::get<notice_message::Post>(*message.value).notice;
    EXPECT_EQ(notice.text, "Moved 2 items to Recently deleted");
    ASSERT_EQ(notice.actions.size(), 1u);
    EXPECT_EQ(notice.actions[0].label, "Undo");
    put_back_from_trash(v.app, std::get<notice_action::PutBack>(notice.actions[0].what).items, 0);
    EXPECT_EQ(read_file(v.root / "a.md"), "a\n");
    EXPECT_EQ(read_file(v.root / "b.md"), "b\n");

    // Nothing went: no notice.
    const stdfs::path gone[] = {v.root / "gone.md"};
    trash_many(v.app, gone, 0);
    EXPECT_FALSE(v.app.notices.queue.try_recv().has_value());

    notice_moved_to_trash(v.app, v.root / "a.md", 0);
    message = v.app.notices.queue.try_recv();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(std::get<notice_message::Post>(*message.value).notice.text, "Moved \u201ca.md\u201d to Recently deleted");
}

}  // namespace
}  // namespace tavrik
