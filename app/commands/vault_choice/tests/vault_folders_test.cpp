// New folders, hidden paths and sidebar item ids.
#include "app/commands/vault_choice/vault_folders.h"

#include <gtest/gtest.h>

#include "app/notes/documents/tests/temp_vault.h"
#include "core/vault/state_writer.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::TempVault;

TEST(VaultFolders, ANewFolderTakesTheFirstFreeNameAndIsRenamedInPlace) {
    TempVault v("tavrik-folders");
    stdfs::create_directories(v.root / "Projects/New folder");
    stdfs::create_directories(v.root / "Projects/New folder 2");
    v.app.sidebar_shown = false;
    new_folder(v.app, v.root / "Projects", 0);
    EXPECT_TRUE(stdfs::is_directory(v.root / "Projects/New folder 3"));
    EXPECT_TRUE(v.app.sidebar_shown);
    // The sidebar's own rename request: the tree opens the folders above it and its name field.
    EXPECT_EQ(v.app.sidebar_rename, v.root / "Projects/New folder 3");
    EXPECT_EQ(v.app.sidebar_selection, v.root / "Projects/New folder 3");
    EXPECT_FALSE(v.app.status.text);
    // The rescan sees it.
    EXPECT_TRUE(find_tree_node(v.app.tree.nodes, v.root / "Projects/New folder 3"));

    // A parent that is a file can't hold one: the status line says why.
    v.note("file.md", "x");
    v.app.sidebar_rename.reset();
    new_folder(v.app, v.root / "file.md", 0);
    ASSERT_TRUE(v.app.status.text);
    EXPECT_EQ(v.app.status.text->rfind("Couldn't create folder: ", 0), 0u) << *v.app.status.text;
    EXPECT_FALSE(v.app.sidebar_rename);
}

TEST(VaultFolders, HidingChangesTheListOnceAndTheSetFollowsTheFiles) {
    TempVault v("tavrik-folders");
    v.note("a.md", "A");
    v.note("Old/b.md", "B");
    EXPECT_TRUE(set_hidden(v.app, v.root / "a.md", true));
    EXPECT_FALSE(set_hidden(v.app, v.root / "a.md", true));
    EXPECT_TRUE(set_hidden(v.app, v.root / "Old", true));
    EXPECT_FALSE(set_hidden(v.app, "/elsewhere/c.md", true));
    EXPECT_EQ(v.app.vault_state.hidden_paths, (HiddenPaths{"Old", "a.md"}));
    EXPECT_TRUE(v.app.vault_state.hidden_set.contains(v.root / "Old"));

    // A hidden path whose file went stays listed but leaves the set.
    stdfs::remove(v.root / "a.md");
    refresh_hidden_set(v.app);
    EXPECT_TRUE(v.app.vault_state.hidden_paths.contains("a.md"));
    EXPECT_FALSE(v.app.vault_state.hidden_set.contains(v.root / "a.md"));
    EXPECT_TRUE(set_hidden(v.app, v.root / "Old", false));
    EXPECT_FALSE(set_hidden(v.app, v.root / "Old", false));
    wait_for_state_writes();
    EXPECT_EQ(read_hidden_file(*v.app.fs), HiddenPaths{"a.md"});
}

}  // namespace
}  // namespace tavrik
