// Favourites: marked and unmarked with the list kept in the vault's database, the sidebar
// section's rows, keys and icons, the picker, and favourites following a rename or a deletion.
#include "app/notes/note_ops/favourites.h"

#include <gtest/gtest.h>

#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/trash_ops.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"
#include "core/vault/favourites.h"
#include "core/vault/hidden_paths.h"
#include "core/vault/state_writer.h"
#include "fs/state_db.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/shell/sidebar/tree_icons.h"

namespace tavrik {
namespace {

using testing_app::OpsVault;
using Files = std::map<std::string, std::string>;

Favourites stored(Fs& fs) {
    EXPECT_TRUE(wait_for_state_writes(std::nullopt));
    return parse_favourites(read_state_db(fs)["favourites"]);
}

TEST(Favourites, MarkedInOrderKeptInTheDatabaseAndShownAsRows) {
    OpsVault v(Files{{"Ideas/Ideas.md", "---\nicon: star\n---\n"}, {"Ideas/Sub/x.md", "x\n"}, {"Plan.md", "p\n"},
                     {"Bare/y.md", "y\n"}});
    EXPECT_FALSE(v.app.favourites_sidebar_section);
    toggle_favourite_of(v.app, v.root / "Plan.md", 0);
    EXPECT_EQ(v.app.status.text, "\u201cPlan\u201d is in your favourites");
    EXPECT_TRUE(toggle_favourite(v.app, v.root / "Ideas", true));
    EXPECT_FALSE(toggle_favourite(v.app, v.root / "Ideas", true));
    EXPECT_TRUE(toggle_favourite(v.app, v.root / "Bare", true));
    // Outside the vault nothing is a favourite.
    EXPECT_FALSE(toggle_favourite(v.app, "/elsewhere/x.md", true));
    EXPECT_EQ(v.app.vault_state.favourite_paths, (Favourites{"Plan.md", "Ideas", "Bare"}));
    EXPECT_EQ(stored(*v.app.fs), (Favourites{"Plan.md", "Ideas", "Bare"}));

    ASSERT_TRUE(v.app.favourites_sidebar_section);
    const commands::PluginSection& section = *v.app.favourites_sidebar_section;
    EXPECT_EQ(section.id, "favourites");
    EXPECT_EQ(section.title, "Favourites");
    ASSERT_EQ(section.items.size(), 3u);
    EXPECT_EQ(section.items[0].key, "0:Plan.md");
    EXPECT_EQ(section.items[0].label, "Plan");
    EXPECT_EQ(section.items[1].key, "1:Ideas");
    // The folder note's icon property wins over the folder icon; without one, the closed folder.
    EXPECT_EQ(section.items[1].icon, *parse_icon_value("star"));
    EXPECT_EQ(section.items[2].icon, folder_icon(false));
    // A closed folder lists no children; opened, its children, and a subfolder only when its own
    // key is open.
    ASSERT_TRUE(section.items[1].children);
    EXPECT_TRUE(section.items[1].children->empty());
    v.app.expanded_keys = {"favourites/1:Ideas", "favourites/2:Bare"};
    build_favourites_section(v.app);
    EXPECT_EQ(v.app.favourites_sidebar_section->items[2].icon, folder_icon(true));
    const commands::SectionItem& ideas = v.app.favourites_sidebar_section->items[1];
    // The folder note Ideas/Ideas.md is what the folder's row stands for: it gets no row of its own.
    ASSERT_EQ(ideas.children->size(), 1u);
    EXPECT_EQ((*ideas.children)[0].key, "1:Ideas/Sub");
    EXPECT_TRUE((*ideas.children)[0].children->empty());
    EXPECT_EQ(v.app.favourite_paths,
              (std::set<std::filesystem::path>{v.root / "Plan.md", v.root / "Ideas", v.root / "Bare"}));

    // Taking out the one before the folder changes the folder's key, so it shows closed.
    toggle_favourite_of(v.app, v.root / "Plan.md", 0);
    EXPECT_EQ(v.app.status.text, "\u201cPlan\u201d is out of your favourites");
    EXPECT_EQ(v.app.favourites_sidebar_section->items[0].key, "0:Ideas");
    EXPECT_TRUE(v.app.favourites_sidebar_section->items[0].children->empty());
    // The last one gone, the section goes.
    EXPECT_TRUE(toggle_favourite(v.app, v.root / "Ideas", false));
    EXPECT_TRUE(toggle_favourite(v.app, v.root / "Bare", false));
    EXPECT_FALSE(v.app.favourites_sidebar_section);
    EXPECT_TRUE(v.app.favourite_paths.empty());
    EXPECT_EQ(stored(*v.app.fs), Favourites{});
}

TEST(Favourites, FolderChildrenLeaveOutTheFolderNoteAndHiddenItemsUnlessShown) {
    using Node = VaultTreeNode;
    auto file = [](const char* p) { Node n; n.path = p; return n; };
    std::vector<Node> children = {file("/v/Ideas/Sub"), file("/v/Ideas/IDEAS.md"), file("/v/Ideas/secret.md"),
                                  file("/v/Ideas/plan.md"), file("/v/Ideas/..")};
    const Node* folder_note = &children[1];
    DiskPathSet hidden{std::filesystem::path("/v/Ideas/secret.md")};
    auto keys = [&](bool show_hidden, const Node* note) {
        std::vector<std::string> out;
        for (const auto& [node, key] : favourite_child_keys(children, note, "3:Ideas", hidden, show_hidden))
            out.push_back(key);
        return out;
    };
    // The key continues the folder row's; a name that is not plain leaves the key ending in "/".
    EXPECT_EQ(keys(false, folder_note), (std::vector<std::string>{"3:Ideas/Sub", "3:Ideas/plan.md", "3:Ideas/"}));
    EXPECT_EQ(keys(true, folder_note),
              (std::vector<std::string>{"3:Ideas/Sub", "3:Ideas/secret.md", "3:Ideas/plan.md", "3:Ideas/"}));
    EXPECT_EQ(keys(false, nullptr),
              (std::vector<std::string>{"3:Ideas/Sub", "3:Ideas/IDEAS.md", "3:Ideas/plan.md", "3:Ideas/"}));
}

TEST(Favourites, AFavouriteGoneFromTheVaultKeepsAPlainRow) {
    OpsVault v(Files{{"a.md", "a\n"}});
    v.app.vault_state.favourite_paths = {"gone/report.pdf"};
    build_favourites_section(v.app);
    ASSERT_TRUE(v.app.favourites_sidebar_section);
    const commands::SectionItem& row = v.app.favourites_sidebar_section->items.at(0);
    EXPECT_EQ(row.key, "0:gone/report.pdf");
    EXPECT_EQ(row.label, "report.pdf");
    EXPECT_EQ(row.icon, file_icon("report.pdf"));
    EXPECT_FALSE(row.children);
}

TEST(Favourites, TheSidebarGetsASectionBuiltAgainWhenItsKeysOrTheVaultChange) {
    OpsVault v(Files{{"Box/a.md", "a\n"}});
    ASSERT_TRUE(toggle_favourite(v.app, v.root / "Box", true));
    EXPECT_TRUE(favourites_section_for_sidebar(v.app, {})->items[0].children->empty());
    const std::set<std::string> open{"favourites/0:Box"};
    EXPECT_EQ(favourites_section_for_sidebar(v.app, open)->items[0].children->size(), 1u);
    // A note made inside the open folder shows once the vault was read again.
    testing_app::write_file(v.root / "Box/b.md", "b\n");
    v.rescan();
    v.app.index_generation += 1;
    EXPECT_EQ(favourites_section_for_sidebar(v.app, open)->items[0].children->size(), 2u);
}

TEST(Favourites, ThePickerListsThemInOrder) {
    OpsVault v(Files{{"Projects/Plan.md", "p\n"}, {"Top.md", "t\n"}});
    pick_favourite(v.app, 0);
    EXPECT_EQ(v.app.status.text, "Nothing in your favourites yet");
    EXPECT_FALSE(v.app.palette);
    ASSERT_TRUE(toggle_favourite(v.app, v.root / "Projects/Plan.md", true));
    ASSERT_TRUE(toggle_favourite(v.app, v.root / "Top.md", true));
    pick_favourite(v.app, 0);
    ASSERT_TRUE(v.app.palette && v.app.palette->picker);
    const PalettePicker& picker = *v.app.palette->picker;
    EXPECT_EQ(picker.id, "favourite");
    ASSERT_EQ(picker.items.size(), 2u);
    EXPECT_EQ(picker.items[0].key, "Projects/Plan.md");
    EXPECT_EQ(picker.items[0].title, "Plan");
    EXPECT_EQ(picker.items[0].subtitle, "Projects");
    EXPECT_EQ(picker.items[1].subtitle, "");
}

TEST(Favourites, RenamesAndDeletionsCarryTheStateFilesAlong) {
    OpsVault v(Files{{"Projects/Plan.md", "p\n"}, {"Projects/Old/x.md", "x\n"}, {"Top.md", "t\n"}, {"Keep.md", "k\n"}});
    ASSERT_TRUE(toggle_favourite(v.app, v.root / "Projects/Plan.md", true));
    ASSERT_TRUE(toggle_favourite(v.app, v.root / "Top.md", true));
    ASSERT_TRUE(mark_hidden(v.app.vault_state.hidden_paths, v.root, v.root / "Projects/Old", true));

    ASSERT_TRUE(rename_entry(v.app, v.root / "Projects", v.root / "Work", 0));
    EXPECT_EQ(v.app.vault_state.favourite_paths, (Favourites{"Work/Plan.md", "Top.md"}));
    EXPECT_EQ(stored(*v.app.fs), (Favourites{"Work/Plan.md", "Top.md"}));
    EXPECT_EQ(v.app.vault_state.hidden_paths, (HiddenPaths{"Work/Old"}));
    EXPECT_TRUE(v.app.vault_state.hidden_set.contains(v.root / "Work/Old"));
    ASSERT_TRUE(v.app.favourites_sidebar_section || favourites_section_for_sidebar(v.app, {}));
    EXPECT_EQ(favourites_section_for_sidebar(v.app, {})->items[0].key, "0:Work/Plan.md");
    EXPECT_TRUE(v.app.favourite_paths.contains(v.root / "Work/Plan.md"));

    // A deleted folder takes its favourites and hidden entries with it.
    EXPECT_EQ(delete_to_trash(v.app, v.root / "Work", false, 0).kind, TrashOutcome::Kind::Trashed);
    EXPECT_EQ(v.app.vault_state.favourite_paths, (Favourites{"Top.md"}));
    EXPECT_EQ(stored(*v.app.fs), (Favourites{"Top.md"}));
    EXPECT_TRUE(v.app.vault_state.hidden_paths.empty());
    EXPECT_FALSE(v.app.favourite_paths.contains(v.root / "Work/Plan.md"));

    // Deleting what is no favourite leaves the database as it was.
    ASSERT_TRUE(wait_for_state_writes(std::nullopt));
    std::filesystem::remove(v.root / std::string(kStateDbPath));
    EXPECT_EQ(delete_to_trash(v.app, v.root / "Keep.md", false, 0).kind, TrashOutcome::Kind::Trashed);
    ASSERT_TRUE(wait_for_state_writes(std::nullopt));
    EXPECT_FALSE(std::filesystem::exists(v.root / std::string(kStateDbPath)));
}

}  // namespace
}  // namespace tavrik
