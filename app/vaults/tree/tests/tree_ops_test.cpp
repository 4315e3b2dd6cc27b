// Renames, moves, drops beside a row and new boards from the file tree, on real files.
#include <gtest/gtest.h>

#include <set>

#include "app/commands/runner/note_commands.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/notes/note_ops/follow_link.h"
#include "app/process/record/app.h"
#include "app/notes/disk_paths.h"
#include "app/vaults/tree/new_board.h"
#include "app/vaults/tree/tree_actions.h"
#include "app/vaults/tree/tree_moves.h"
#include "app/vaults/tree/tree_rename.h"
#include "core/excalidraw/drawing_file.h"
#include "core/vault/link_lookup.h"
#include "core/vault/manual_order.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

struct TreeVault : TempVault {
    TreeVault() : TempVault("tavrik-tree") {}
    void rescan() {
        app.tree = read_vault_tree(*app.fs);
        app.index = VaultIndex{};
        scan_vault(app.index, *app.fs, app.tree.nodes);
        app.links = build_link_lookup(root, app.tree.nodes);
    }
    std::string status() const { return app.status.text.value_or(""); }
    void folder(const std::string& name) { stdfs::create_directories(root / name); }
};

TEST(TreeRename, TheTypedTitleKeepsTheItemsExtension) {
    struct Case {
        const char* old_name;
        bool folder;
        const char* title;
        const char* expected;  // "" for no rename
    };
    const Case cases[] = {
        {"Ideas.md", false, "Plans", "Plans.md"},
        {"Ideas.md", false, "Plans.md", "Plans.md"},
        {"data.csv", false, "table", "table.csv"},
        {"README", false, "Read me", "Read me.md"},
        {".env", false, "config", "config.md"},
        {"Board.canvas", false, "Roadmap", "Roadmap.canvas"},
        {"Report.final.md", false, "Summary", "Summary.md"},
        {"Trips", true, "Journeys.md", "Journeys.md"},
        {"Ideas.md", false, "..", ""},
        {"Ideas.md", false, "   ", ""},
    };
    const stdfs::path parent = "/v/Folder";
    for (const Case& c : cases) {
        std::optional<stdfs::path> got = renamed_path(parent / c.old_name, c.folder, c.title);
        if (*c.expected == '\0') {
            EXPECT_FALSE(got) << c.old_name << " -> " << c.title;
        } else {
            ASSERT_TRUE(got) << c.old_name << " -> " << c.title;
            EXPECT_EQ(*got, parent / c.expected) << c.old_name << " -> " << c.title;
        }
    }
    EXPECT_FALSE(renamed_path("/", false, "x"));
}

TEST(TreeRename, RefusalsLeaveEverythingAsItWas) {
    TreeVault v;
    v.note("Ideas.md", "ideas\n");
    v.note("Other.md", "other\n");
    v.rescan();
    const struct {
        const char* title;
        const char* status;
    } refused[] = {
        {"A|B", "Names can't contain \u201c|\u201d: links to the note would break"},
        {"See [this]", "Names can't contain \u201c[\u201d: links to the note would break"},
        {"#1", "Names can't contain \u201c#\u201d: links to the note would break"},
        {"Other", "\u201cOther.md\u201d already exists"},
    };
    for (const auto& r : refused) {
        sidebar_item_action(v.app, v.root / "Ideas.md", r.title, 1.0);
        EXPECT_EQ(v.status(), r.status) << r.title;
        EXPECT_EQ(read_file(v.root / "Ideas.md"), "ideas\n");
        EXPECT_EQ(read_file(v.root / "Other.md"), "other\n");
    }
    // The same name, or one that makes no file name, stops without a word.
    v.app.status.text.reset();
    sidebar_item_action(v.app, v.root / "Ideas.md", "Ideas", 1.0);
    sidebar_item_action(v.app, v.root / "Ideas.md", "...", 1.0);
    EXPECT_FALSE(v.app.status.text);
    EXPECT_TRUE(stdfs::exists(v.root / "Ideas.md"));

    // A note open read-only in a tab is not renamed from the tree.
    OpenOptions read_only;
    read_only.read_only = true;
    open_document(v.app, v.root / "Ideas.md", true, read_only, 1.0);
    ASSERT_FALSE(v.app.notes.empty());
    v.app.notes.back().read_only = true;
    sidebar_item_action(v.app, v.root / "Ideas.md", "Plans", 2.0);
    EXPECT_EQ(v.status(), "This is only to read");
    EXPECT_TRUE(stdfs::exists(v.root / "Ideas.md"));
    EXPECT_FALSE(stdfs::exists(v.root / "Plans.md"));
}

TEST(TreeRename, RenamesRewriteLinksAndAFolderTakesItsFolderNoteAlong) {
    TreeVault v;
    v.folder("Trips");
    v.note("Trips/Trips.md", "# Trips\n");
    v.note("Trips/Rome.md", "rome\n");
    v.note("Index.md", "[[Ideas]] and [[Ideas|again]]\n");
    v.note("Ideas.md", "ideas\n");
    v.rescan();
    sidebar_item_action(v.app, v.root / "Ideas.md", "Plans", 1.0);
    EXPECT_FALSE(stdfs::exists(v.root / "Ideas.md"));
    EXPECT_EQ(read_file(v.root / "Plans.md"), "ideas\n");
    EXPECT_EQ(v.status(), "Updated 2 links in 1 note");
    EXPECT_EQ(read_file(v.root / "Index.md"), "[[Plans]] and [[Plans|again]]\n");

    v.rescan();
    sidebar_item_action(v.app, v.root / "Trips", "Journeys", 2.0);
    EXPECT_FALSE(stdfs::exists(v.root / "Trips"));
    EXPECT_TRUE(stdfs::exists(v.root / "Journeys/Journeys.md"));
    EXPECT_TRUE(stdfs::exists(v.root / "Journeys/Rome.md"));
    EXPECT_FALSE(stdfs::exists(v.root / "Journeys/Trips.md"));
}

// A rename whose links couldn't all be updated says so with its count, and so does a move: the
// count alone would read as every link updated.
TEST(TreeRename, LinksThatCouldntBeUpdatedAreToldWithTheCount) {
    TreeVault v;
    v.folder("Archive");
    v.note("Ideas.md", "ideas\n");
    v.note("A.md", "[[Ideas]]\n");
    v.note("B.md", "[[Ideas]] [[Ideas|again]]\n");
    v.rescan();
    stdfs::permissions(v.root / "A.md", stdfs::perms::owner_read);
    sidebar_item_action(v.app, v.root / "Ideas.md", "Plans", 1.0);
    EXPECT_EQ(v.status(), "Updated 2 links in 1 note \u00b7 Links in \u201cA\u201d couldn't be updated");
    EXPECT_EQ(read_file(v.root / "A.md"), "[[Ideas]]\n");

    // Links by name still find a moved note: nothing to update, nothing to tell of it.
    v.rescan();
    ASSERT_TRUE(move_to_vault_top(v.app, v.root / "Plans.md", v.root / "Archive", 2.0));
    EXPECT_EQ(v.status(), "Moved \u201cPlans.md\u201d to Archive");

    // Nothing to update but a note that couldn't be: that alone is said.
    stdfs::permissions(v.root / "B.md", stdfs::perms::owner_read);
    v.note("C.md", "[[Archive/Plans]]\n");
    stdfs::permissions(v.root / "C.md", stdfs::perms::owner_read);
    v.rescan();
    sidebar_item_action(v.app, v.root / "Archive/Plans.md", "Aims", 3.0);
    EXPECT_EQ(v.status(), "Links in \u201cB\u201d, \u201cC\u201d couldn't be updated");

    // A move whose path links couldn't be updated says so after where it went.
    v.note("D.md", "[[Archive/Aims]]\n");
    stdfs::permissions(v.root / "D.md", stdfs::perms::owner_read);
    v.rescan();
    ASSERT_TRUE(move_to_vault_top(v.app, v.root / "Archive/Aims.md", v.root, 4.0));
    EXPECT_EQ(v.status(), "Moved \u201cAims.md\u201d to the top of the vault \u00b7 Links in \u201cD\u201d couldn't be updated");
}

// The folder's rename and its note's run before any scan: the note's rewrite must see the folder
// where it went, and the status counts a link both changed once.
TEST(TreeRename, AFolderAndItsFolderNoteRenamedTogetherRewriteEveryLinkToThem) {
    TreeVault v;
    v.note("Links.md", "[[Trips]] [[Trips/Trips]] [t](Trips/Trips.md) [[Trips/Rome]]\n");
    v.note("Trips/Trips.md", "# Trips\n\n[[Rome]]\n");
    v.note("Trips/Rome.md", "# Rome\n\n[up](Trips.md) [[Trips]] [[Trips/Trips|home]]\n");
    v.note("Trips/Map.canvas", R"({"nodes":[{"id":"a","type":"file","file":"Trips/Trips.md","x":0}],"edges":[]})");
    v.rescan();
    sidebar_item_action(v.app, v.root / "Trips", "Journeys", 1.0);
    EXPECT_FALSE(stdfs::exists(v.root / "Trips"));
    EXPECT_EQ(read_file(v.root / "Journeys/Journeys.md"), "# Trips\n\n[[Rome]]\n");
    EXPECT_EQ(read_file(v.root / "Links.md"),
              "[[Journeys]] [[Journeys/Journeys]] [t](Journeys/Journeys.md) [[Journeys/Rome]]\n");
    EXPECT_EQ(read_file(v.root / "Journeys/Rome.md"),
              "# Rome\n\n[up](Journeys.md) [[Journeys]] [[Journeys/Journeys|home]]\n");
    EXPECT_EQ(v.status(), "Updated 7 links in 2 notes");
    // A board in the folder went with it before its card's note was renamed.
    const std::string board = read_file(v.root / "Journeys/Map.canvas");
    EXPECT_NE(board.find("\"file\":\"Journeys/Journeys.md\""), std::string::npos) << board;

    // The lookup knows the new paths at once: following a link needs no scan.
    const std::string* found = resolve_link(v.app.links, v.root, "Journeys/Journeys");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, (v.root / "Journeys/Journeys.md").native());
}

TEST(TreeRename, ACaseOnlyRenameIsARealRenameOnACaseSensitiveDisk) {
    TreeVault v;
    v.note("Ideas.md", "ideas\n");
    v.rescan();
    sidebar_item_action(v.app, v.root / "Ideas.md", "ideas", 1.0);
    EXPECT_FALSE(stdfs::exists(v.root / "Ideas.md"));
    EXPECT_EQ(read_file(v.root / "ideas.md"), "ideas\n");
    // Here two spellings are two files: the other one is never replaced.
    v.note("Notes.md", "upper\n");
    v.note("notes.md", "lower\n");
    v.rescan();
    sidebar_item_action(v.app, v.root / "Notes.md", "notes", 2.0);
    EXPECT_EQ(v.status(), "\u201cnotes.md\u201d already exists");
    EXPECT_EQ(read_file(v.root / "Notes.md"), "upper\n");
    EXPECT_EQ(read_file(v.root / "notes.md"), "lower\n");
}

TEST(TreeMoves, MovesSayWhereTheItemWentAndRefuseATakenName) {
    TreeVault v;
    v.folder("Projects");
    v.folder("Archive");
    v.note("Projects/Plan.md", "plan\n");
    v.note("Archive/Plan.md", "old plan\n");
    v.note("A.md", "[[Projects/Plan]] [[Projects/Plan#Goals]]\n");
    v.note("B.md", "[[Projects/Plan]] [Plan](Projects/Plan.md)\n");
    v.note("C.md", "[[Projects/Plan|the plan]]\n");
    v.rescan();

    EXPECT_FALSE(move_to_vault_top(v.app, v.root / "Projects/Plan.md", v.root / "Archive", 1.0));
    EXPECT_EQ(v.status(), "Archive already has a \u201cPlan.md\u201d");
    EXPECT_EQ(read_file(v.root / "Archive/Plan.md"), "old plan\n");

    // Pointless moves are refused without a word.
    v.app.status.text.reset();
    EXPECT_FALSE(move_to_vault_top(v.app, v.root / "Projects/Plan.md", v.root / "Projects", 1.0));
    EXPECT_FALSE(move_to_vault_top(v.app, v.root / "Projects", v.root / "Projects", 1.0));
    v.folder("Projects/Sub");
    EXPECT_FALSE(move_to_vault_top(v.app, v.root / "Projects", v.root / "Projects/Sub", 1.0));
    EXPECT_FALSE(v.app.status.text);

    stdfs::remove(v.root / "Archive/Plan.md");
    v.rescan();
    ASSERT_TRUE(move_to_vault_top(v.app, v.root / "Projects/Plan.md", v.root, 2.0));
    EXPECT_EQ(v.status(), "Moved \u201cPlan.md\u201d to the top of the vault \u00b7 Updated 5 links in 3 notes");
    EXPECT_EQ(read_file(v.root / "Plan.md"), "plan\n");
    EXPECT_EQ(v.app.sidebar_selection, v.root / "Plan.md");
}

TEST(TreeMoves, ASelectionMovesTogetherAndTheSelectionIsEmptied) {
    TreeVault v;
    v.folder("Done");
    for (const char* name : {"a.md", "b.md", "c.md"}) v.note(name, "x\n");
    v.rescan();
    v.app.sidebar_multi_selection = {v.root / "a.md", v.root / "b.md", v.root / "c.md"};
    move_selection_to_vault_top(v.app, v.app.sidebar_multi_selection, v.root / "Done", 1.0);
    EXPECT_EQ(v.status(), "Moved 3 items to Done");
    EXPECT_TRUE(v.app.sidebar_multi_selection.empty());
    for (const char* name : {"a.md", "b.md", "c.md"}) EXPECT_TRUE(stdfs::exists(v.root / "Done" / name)) << name;

    // One clash: the message of the last single move stays.
    for (const char* name : {"d.md", "e.md"}) v.note(name, "y\n");
    v.note("Done/e.md", "taken\n");
    v.rescan();
    move_selection_to_vault_top(v.app, {v.root / "d.md", v.root / "e.md"}, v.root / "Done", 2.0);
    EXPECT_EQ(v.status(), "Done already has a \u201ce.md\u201d");
    EXPECT_TRUE(stdfs::exists(v.root / "Done/d.md"));
    EXPECT_EQ(read_file(v.root / "Done/e.md"), "taken\n");

    // A folder selected with a note inside it: the note goes along inside the folder.
    v.folder("Box");
    v.note("Box/f.md", "z\n");
    v.note("g.md", "z\n");
    v.rescan();
    move_selection_to_vault_top(v.app, {v.root / "Box", v.root / "Box/f.md", v.root / "g.md"}, v.root / "Done", 3.0);
    EXPECT_EQ(v.status(), "Moved 2 items to Done");
    EXPECT_TRUE(stdfs::exists(v.root / "Done/Box/f.md"));
    EXPECT_FALSE(stdfs::exists(v.root / "Done/f.md"));
    EXPECT_TRUE(stdfs::exists(v.root / "Done/g.md"));
}

std::vector<std::string> listed(TreeVault& v, const std::string& folder) {
    v.rescan();
    sort_tree_by_manual_order(v.app.vault_state.note_order, v.root, v.root, v.app.tree.nodes);
    const std::vector<VaultTreeNode>* children = tree_folder_children(v.app.tree.nodes, v.root, v.root / folder);
    std::vector<std::string> names;
    if (children) {
        for (const VaultTreeNode& c : *children) names.push_back(c.path.filename().string());
    }
    return names;
}

TEST(TreeMoves, DropsBesideARowGiveTheFolderAManualOrder) {
    TreeVault v;
    v.folder("F");
    v.folder("G");
    for (const char* name : {"F/a.md", "F/b.md", "F/c.md", "G/x.md"}) v.note(name, "n\n");
    v.rescan();
    ASSERT_FALSE(folder_has_manual_order(v.app.vault_state.note_order, v.root, v.root / "F"));
    drop_beside(v.app, v.root / "F/a.md", v.root / "F/c.md", true, 1.0);
    EXPECT_TRUE(folder_has_manual_order(v.app.vault_state.note_order, v.root, v.root / "F"));
    EXPECT_EQ(listed(v, "F"), (std::vector<std::string>{"b.md", "c.md", "a.md"}));

    // From another folder: moved in first, then placed before the row.
    drop_beside(v.app, v.root / "G/x.md", v.root / "F/c.md", false, 2.0);
    EXPECT_TRUE(stdfs::exists(v.root / "F/x.md"));
    EXPECT_EQ(listed(v, "F"), (std::vector<std::string>{"b.md", "x.md", "c.md", "a.md"}));

    // A failed move leaves the order alone.
    v.note("G/b.md", "clash\n");
    v.rescan();
    const ManualOrder before = v.app.vault_state.note_order;
    drop_beside(v.app, v.root / "G/b.md", v.root / "F/a.md", false, 3.0);
    EXPECT_EQ(v.status(), "F already has a \u201cb.md\u201d");
    EXPECT_EQ(v.app.vault_state.note_order, before);
}

TEST(TreeActions, TreeGesturesReachOnlyTheOpenVault) {
    TreeVault v;
    v.folder("F");
    v.note("a.md", "a\n");
    v.rescan();
    const stdfs::path outside = testing_app::make_temp_dir("tavrik-outside");
    testing_app::write_file(outside / "o.md", "o\n");
    using namespace sidebar_action;
    EXPECT_TRUE(run_tree_action(v.app, MoveInto{(outside / "o.md").string(), (v.root / "F").string()}, 1.0));
    EXPECT_TRUE(run_tree_action(v.app, MoveInto{(v.root / "a.md").string(), outside.string()}, 1.0));
    EXPECT_TRUE(run_tree_action(v.app, Rename{(outside / "o.md").string(), "p"}, 1.0));
    EXPECT_TRUE(stdfs::exists(outside / "o.md"));
    EXPECT_TRUE(stdfs::exists(v.root / "a.md"));
    EXPECT_FALSE(stdfs::exists(outside / "a.md"));
    EXPECT_TRUE(run_tree_action(v.app, MoveInto{(v.root / "a.md").string(), (v.root / "F").string()}, 2.0));
    EXPECT_TRUE(stdfs::exists(v.root / "F/a.md"));
    EXPECT_FALSE(run_tree_action(v.app, HideSidebar{}, 2.0));
    stdfs::remove_all(outside);
}

TEST(NewBoard, TheFirstFreeUntitledNameIsTaken) {
    struct Case {
        std::vector<const char*> present;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "Untitled.canvas"},
        {{"Untitled.canvas"}, "Untitled 1.canvas"},
        {{"Untitled.canvas", "Untitled 2.canvas"}, "Untitled 1.canvas"},
        {{"Untitled.md", "Untitled 1.md"}, "Untitled.canvas"},
    };
    for (const Case& c : cases) {
        MemFs fs("/v");
        for (const char* name : c.present) ASSERT_TRUE(fs.write(name, "{}"));
        EXPECT_EQ(free_board_path(&fs, "/v"), stdfs::path("/v") / c.expected) << c.expected;
    }
}

TEST(NewDrawing, TakesTheFirstFreeDrawingNameAndOpensAnEmptyDrawing) {
    TreeVault v;
    v.folder("Sketches");
    v.rescan();
    new_drawing_in(v.app, v.root / "Sketches", 1.0);
    new_drawing_in(v.app, v.root / "Sketches", 1.0);
    EXPECT_EQ(read_file(v.root / "Sketches/Drawing.excalidraw"), write_drawing(Drawing{}));
    EXPECT_TRUE(stdfs::exists(v.root / "Sketches/Drawing 1.excalidraw"));
    ASSERT_EQ(v.app.drawings.size(), 2u);
    EXPECT_EQ(v.app.drawings[1].path, v.root / "Sketches/Drawing 1.excalidraw");
    // A freed name is taken again.
    stdfs::remove(v.root / "Sketches/Drawing.excalidraw");
    EXPECT_EQ(free_numbered_path(v.app.fs.get(), v.root / "Sketches", "Drawing", "excalidraw"),
              v.root / "Sketches/Drawing.excalidraw");
}

TEST(NewBoard, AFullFolderGetsNoBoardAndNoVaultNothing) {
    TreeVault v;
    for (int n = 0; n < 1000; ++n) {
        v.note(n == 0 ? "Untitled.canvas" : "Untitled " + std::to_string(n) + ".canvas", "{}");
    }
    v.rescan();
    new_board(v.app, std::nullopt, 1.0);
    EXPECT_FALSE(stdfs::exists(v.root / "Untitled 1000.canvas"));
    EXPECT_TRUE(v.app.boards.empty());

    stdfs::remove(v.root / "Untitled 999.canvas");
    new_board(v.app, std::nullopt, 2.0);
    EXPECT_EQ(read_file(v.root / "Untitled 999.canvas"), kEmptyBoardText);

    App none;
    none.persists = false;
    new_board(none, std::nullopt, 1.0);
    EXPECT_TRUE(none.boards.empty());
}

TEST(TreeMoves, EntriesWithoutLeaveOutEveryRowOfThePath) {
    using Paths = std::vector<std::filesystem::path>;
    const auto rows = [](const Paths& paths) {
        std::vector<VaultTreeNode> out;
        for (const auto& p : paths) out.push_back(VaultTreeNode{p.filename().string(), p, std::vector<VaultTreeNode>{}});
        return out;
    };
    const struct {
        Paths entries;
        std::filesystem::path without;
        Paths kept;
    } cases[] = {
        {{"/v/a.md", "/v/b.md", "/v/c.md"}, "/v/b.md", {"/v/a.md", "/v/c.md"}},
        {{"/v/a.md", "/v/b.md", "/v/a.md"}, "/v/a.md", {"/v/b.md"}},
        {{"/v/a.md", "/v/ab.md"}, "/v/a", {"/v/a.md", "/v/ab.md"}},
        {{"/v/x/y.md"}, "/v/x/./y.md", {"/v/x/y.md"}},
        {{}, "/v/a.md", {}},
    };
    for (const auto& c : cases) {
        Paths kept;
        for (const VaultTreeNode& row : entries_without(rows(c.entries), c.without)) {
            EXPECT_FALSE(row.children);
            kept.push_back(row.path);
        }
        EXPECT_EQ(kept, c.kept) << c.without;
    }
}

}  // namespace
}  // namespace tavrik
