// The vault tree's change count, which the sidebar's hover card keeps its facts by: every way a
// person changes the vault's files moves it on, and the tree then holds what the change left.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "app/notes/documents/note_names.h"
#include "app/notes/documents/rename_entry.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/notes/documents/trash_ops.h"
#include "app/notes/note_ops/new_note.h"
#include "app/process/record/app.h"
#include "app/process/vault/rescan.h"
#include "app/process/vault/switch_vault.h"
#include "app/vaults/tree/tree_moves.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

using testing_app::TempVault;

// Takes in the scan a change started on a worker, as the frames after it do.
void take_the_scan(App& app) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (app.scan_rx && std::chrono::steady_clock::now() < deadline) {
        take_scan_result(app, 0.0);
        if (app.scan_rx) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(app.scan_rx) << "the scan did not land";
}

TEST(TreeChanges, EveryChangeToTheVaultsFilesMovesTheCountOn) {
    TempVault v("tavrik-tree-changes");
    v.note("Projects/Plan.md", "# Plan\n");
    v.note("Projects/Notes.md", "# Notes\n");
    v.note("Inbox/Idea.md", "# Idea\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    const std::filesystem::path& root = v.root;
    struct Step {
        const char* name;
        std::function<void()> change;
        std::filesystem::path present, absent;
    };
    const Step steps[] = {
        {"a note renamed",
         [&] { ASSERT_TRUE(rename_entry(v.app, root / "Projects/Plan.md", root / "Projects/Roadmap.md", 0)); },
         root / "Projects/Roadmap.md", root / "Projects/Plan.md"},
        {"a note moved into a folder",
         [&] { ASSERT_TRUE(move_to_vault_top(v.app, root / "Inbox/Idea.md", root / "Projects", 0)); },
         root / "Projects/Idea.md", root / "Inbox/Idea.md"},
        {"a note deleted",
         [&] {
             ASSERT_EQ(delete_to_trash(v.app, root / "Projects/Notes.md", false, 0).kind, TrashOutcome::Kind::Trashed);
         },
         root / "Projects/Idea.md", root / "Projects/Notes.md"},
        {"a new note", [&] { new_note_in(v.app, root / "Projects", 0); }, root / "Projects/Untitled.md", {}},
        {"a rescan", [&] { rescan_vault(v.app, std::nullopt, std::nullopt, 0); }, root / "Projects/Untitled.md", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::uint64_t before = v.app.tree.changes;
        v.app.last_scan_at.reset();
        step.change();
        take_the_scan(v.app);
        EXPECT_NE(v.app.tree.changes, before);
        EXPECT_NE(find_tree_node(v.app.tree.nodes, step.present), nullptr);
        if (!step.absent.empty()) {
            EXPECT_EQ(find_tree_node(v.app.tree.nodes, step.absent), nullptr);
        }
    }
}

// A scan that finds the tree its lookup was built from keeps the lookup (at a million notes a
// second one is seconds of work and its heap); one that finds another tree, or lands after a
// rename moved the lookup in place, leaves the lookup of the tree it read.
TEST(TreeChanges, AScanOfTheSameTreeKeepsTheLinkLookup) {
    TempVault v("tavrik-tree-lookup");
    v.note("Projects/Plan.md", "# Plan\n[[Idea]]\n");
    v.note("Inbox/Idea.md", "# Idea\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    const std::filesystem::path& root = v.root;
    auto scan = [&] {
        v.app.last_scan_at.reset();
        ASSERT_TRUE(spawn_vault_scan(v.app));
    };
    auto file_of = [&](const char* target) {
        const std::string* hit = resolve_link(v.app.links, root / "Projects", target);
        return hit ? *hit : std::string("none");
    };
    const std::string* idea = resolve_link(v.app.links, root / "Projects", "Idea");
    ASSERT_NE(idea, nullptr);

    v.note("Projects/Plan.md", "# Plan\nchanged, [[Idea]]\n");
    scan();
    take_the_scan(v.app);
    EXPECT_EQ(resolve_link(v.app.links, root / "Projects", "Idea"), idea) << "the same lookup, kept";
    EXPECT_EQ(v.app.links.tree_digest, tree_files_digest(v.app.tree.nodes));

    v.note("Inbox/Fresh.md", "# Fresh\n");
    scan();
    take_the_scan(v.app);
    EXPECT_EQ(file_of("Fresh"), (root / "Inbox/Fresh.md").string());
    EXPECT_EQ(v.app.links.tree_digest, tree_files_digest(v.app.tree.nodes));

    // The lookup moved while the scan ran: the scan that lands starts another, whose lookup is
    // that of the files on disk.
    scan();
    move_in_link_lookup(v.app.links, root / "Inbox/Fresh.md", root / "Inbox/Moved.md");
    EXPECT_EQ(file_of("Moved"), (root / "Inbox/Moved.md").string());
    take_the_scan(v.app);
    EXPECT_EQ(file_of("Moved"), "none");
    EXPECT_EQ(file_of("Fresh"), (root / "Inbox/Fresh.md").string());
    EXPECT_EQ(v.app.links.tree_digest, tree_files_digest(v.app.tree.nodes));
}

}  // namespace
}  // namespace tavrik
