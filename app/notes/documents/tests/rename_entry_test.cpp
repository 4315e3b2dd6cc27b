// Renaming and moving with link rewriting, on a small vault of links of every kind.
#include "app/notes/documents/rename_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

// The link fixture vault copied into a fresh folder, scanned and indexed.
struct LinkVault : TempVault {
    LinkVault() : TempVault("tavrik-rename") {
        stdfs::copy(stdfs::path(TAVRIK_TEST_DATA) / "links", root, stdfs::copy_options::recursive);
        rescan();
    }
    void rescan() {
        app.tree = read_vault_tree(*app.fs);
        app.index = VaultIndex{};
        scan_vault(app.index, *app.fs, app.tree.nodes);
        app.links = build_link_lookup(root, app.tree.nodes);
    }
    std::string text(const std::string& name) { return read_file(root / name); }
};

TEST(RenameEntry, RewritesEveryLinkThatResolvedToTheNote) {
    LinkVault v;
    const std::string links_before = v.text("Notes/Links.md");
    auto renamed = rename_entry(v.app, v.root / "Projects/Plan.md", v.root / "Projects/Roadmap.md", 0);
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_FALSE(stdfs::exists(v.root / "Projects/Plan.md"));
    EXPECT_EQ(v.text("Projects/Roadmap.md"), "# Plan\n\n## Goals\n");
    EXPECT_EQ(v.text("Notes/Links.md"), R"(---
up: "[[Projects/Roadmap]]"
---
# Links

By path: [[Projects/Roadmap]], [[Projects/Roadmap]], [[Projects/Roadmap.md]], [[../Projects/Roadmap]].
By name: [[Plan]] (the archived one wins by tree order).
Heading and alias: [[Projects/Roadmap#Goals|the plan]], embed: ![[Projects/Roadmap]].
Inline: [goals](../Projects/Roadmap.md#goals), [spaced](../My%20Plan.md), [inside](../Folder/Inside.md).
Reference: [ref][r].

`[[Projects/Plan]]` stays in code, and so does

```
[[Projects/Plan]]
```

[r]: ../Projects/Roadmap.md
)");
    EXPECT_EQ(renamed->notes, 1u);
    EXPECT_EQ(renamed->links, 9u);
    EXPECT_TRUE(renamed->failed.empty());
    EXPECT_EQ(v.text("Notes/Unrelated.md"), "Nothing about [[Archive/Plan]] here, and [[Inside]] by name.\n");
    // The index follows at once.
    EXPECT_NE(find_entry(v.app.index, v.root / "Projects/Roadmap.md"), nullptr);
    EXPECT_EQ(find_entry(v.app.index, v.root / "Projects/Plan.md"), nullptr);
}

TEST(RenameEntry, SpacesInInlineLinksAreEscaped) {
    LinkVault v;
    ASSERT_TRUE(rename_entry(v.app, v.root / "My Plan.md", v.root / "Our (new) Plan.md", 0));
    EXPECT_NE(v.text("Notes/Links.md").find("[spaced](../Our%20%28new%29%20Plan.md)"), std::string::npos);
}

TEST(RenameEntry, FolderMovesRepointLinksInsideAndOpenTabs) {
    LinkVault v;
    open_document(v.app, v.root / "Folder/Inside.md", true, {}, 0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    auto renamed = rename_entry(v.app, v.root / "Folder", v.root / "Moved", 0);
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(v.text("Moved/Inside.md"), "in a folder\n");
    EXPECT_NE(v.text("Notes/Links.md").find("[inside](../Moved/Inside.md)"), std::string::npos);
    // A link by name alone needs no change.
    EXPECT_EQ(v.text("Notes/Unrelated.md"), "Nothing about [[Archive/Plan]] here, and [[Inside]] by name.\n");
    EXPECT_EQ(v.app.notes[0].path, v.root / "Moved/Inside.md");
    EXPECT_EQ(v.app.notes[0].title, "Inside");
}

TEST(RenameEntry, ATakenTargetIsRefusedWithBothIntact) {
    LinkVault v;
    const std::string links_before = v.text("Notes/Links.md");
    auto renamed = rename_entry(v.app, v.root / "Projects/Plan.md", v.root / "Archive/Plan.md", 0);
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.kind(), FsErrorKind::already_exists);
    EXPECT_EQ(v.text("Projects/Plan.md"), "# Plan\n\n## Goals\n");
    EXPECT_EQ(v.text("Archive/Plan.md"), "# Old plan\n");
    EXPECT_EQ(v.text("Notes/Links.md"), links_before);
    EXPECT_NE(find_entry(v.app.index, v.root / "Projects/Plan.md"), nullptr);
}

TEST(RenameEntry, OpenTabsAreEditedInPlaceAndReadOnlyOnesReported) {
    LinkVault v;
    open_document(v.app, v.root / "Notes/Links.md", true, {}, 0);
    ASSERT_EQ(v.app.notes.size(), 1u);
    const std::string on_disk = v.text("Notes/Links.md");
    auto renamed = rename_entry(v.app, v.root / "Projects/Plan.md", v.root / "Projects/Roadmap.md", 0);
    ASSERT_TRUE(renamed);
    // Edited in the document (unsaved, one undo step), not on disk.
    EXPECT_EQ(v.text("Notes/Links.md"), on_disk);
    OpenNote& tab = v.app.notes[0];
    EXPECT_TRUE(tab.unsaved());
    const std::string edited = tab.editor.doc.rope().to_string();
    EXPECT_NE(edited.find("By path: [[Projects/Roadmap]]"), std::string::npos);
    tab.editor.doc.undo();
    EXPECT_EQ(tab.editor.doc.rope().to_string(), on_disk);

    LinkVault w;
    open_document(w.app, w.root / "Notes/Links.md", true, OpenOptions{std::nullopt, true}, 0);
    ASSERT_TRUE(w.app.notes[0].read_only);
    auto refused = rename_entry(w.app, w.root / "Projects/Plan.md", w.root / "Projects/Roadmap.md", 0);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->failed, std::vector<std::string>{"Links"});
    EXPECT_EQ(refused->notes, 0u);
    EXPECT_FALSE(w.app.notes[0].unsaved());
    ASSERT_TRUE(w.app.status.text);
    EXPECT_NE(w.app.status.text->find("Links"), std::string::npos);
}


TEST(RepointPath, FollowsARenameComponentByComponent) {
    App app;
    app.vault_path = std::filesystem::path("/v");
    EXPECT_EQ(repoint_path("/v/a", "/v/b", app, "/v/a/c.md"), "b/c.md");
    EXPECT_EQ(repoint_path("/v/a", "/v/b", app, "/v/a"), "b");
    EXPECT_EQ(repoint_path("/v/a", "/v/b", app, "/v/ab/c.md"), std::nullopt);
    EXPECT_EQ(repoint_path("/v/a", "/elsewhere/a", app, "/v/a/c.md"), std::nullopt);
    App no_vault;
    EXPECT_EQ(repoint_path("/v/a", "/v/b", no_vault, "/v/a/c.md"), std::nullopt);
}

TEST(RenameEntry, SettingsBoardsAndTheSidebarFollowAFolder) {
    LinkVault v;
    Settings& s = v.app.settings;
    s.daily_folder = " /Folder/ ";
    s.weekly_folder = "Folder/Week";
    s.monthly_folder = "Elsewhere";
    s.daily_template = "Folder/Day";
    s.templates_folder = "Folder";
    s.attachment_folder = "./Folder";
    testing_app::write_file(v.root / "Board.canvas",
                            R"({"nodes":[{"id":"a","type":"file","file":"Folder/Inside.md","x":0},)"
                            R"({"id":"b","type":"text","text":"Folder/Inside.md"}],"edges":[]})");
    v.rescan();
    v.app.sidebar_collapsed = {"Folder", "Projects"};
    v.app.sidebar_selection = v.root / "Folder/Inside.md";
    std::vector<std::string> events;
    v.app.event_observer = [&](std::string_view name, std::string_view) { events.emplace_back(name); };

    ASSERT_TRUE(rename_entry(v.app, v.root / "Folder", v.root / "Moved", 0));
    EXPECT_EQ(s.daily_folder, "Moved");
    EXPECT_EQ(s.weekly_folder, "Moved/Week");
    EXPECT_EQ(s.monthly_folder, "Elsewhere");
    EXPECT_EQ(s.daily_template, "Moved/Day.md");
    EXPECT_EQ(s.templates_folder, "Moved");
    EXPECT_EQ(s.attachment_folder, "./Folder");
    const std::string board = v.text("Board.canvas");
    EXPECT_NE(board.find("\"file\":\"Moved/Inside.md\""), std::string::npos) << board;
    EXPECT_NE(board.find("\"text\":\"Folder/Inside.md\""), std::string::npos) << board;
    EXPECT_EQ(v.app.sidebar_collapsed, (std::set<std::string>{"Moved", "Projects"}));
    EXPECT_EQ(v.app.sidebar_selection, v.root / "Moved/Inside.md");
    // Folders fire nothing; a note tells the plugins its old and new path.
    EXPECT_TRUE(std::find(events.begin(), events.end(), "note.renamed") == events.end());
    ASSERT_TRUE(rename_entry(v.app, v.root / "My Plan.md", v.root / "Our Plan.md", 0));
    EXPECT_EQ(std::count(events.begin(), events.end(), "note.renamed"), 1);
}

TEST(RenameEntry, LinksThatCantFollowAreReportedAndLinksNeverNameFoldersAboveTheVault) {
    LinkVault v;
    auto hashed = rename_entry(v.app, v.root / "Projects/Plan.md", v.root / "Projects/Plan #2.md", 0);
    ASSERT_TRUE(hashed);
    EXPECT_EQ(hashed->failed, std::vector<std::string>{"Links"});
    const std::string links = v.text("Notes/Links.md");
    // A wiki link can't hold "#": it stays, and the note is named; inline links escape it.
    EXPECT_NE(links.find("By path: [[Projects/Plan]]"), std::string::npos);
    EXPECT_NE(links.find("[goals](../Projects/Plan%20%232.md#goals)"), std::string::npos) << links;
    ASSERT_TRUE(v.app.status.text);
    EXPECT_EQ(*v.app.status.text, "Links in \u201cLinks\u201d couldn't be updated");

    LinkVault w;
    ASSERT_TRUE(rename_entry(w.app, w.root / "Projects/Plan.md", w.root / "Top.md", 0));
    const std::string moved = w.text("Notes/Links.md");
    EXPECT_NE(moved.find("By path: [[Top]], [[Top]], [[Top.md]], [[Top]]."), std::string::npos) << moved;
    EXPECT_NE(moved.find("[goals](../Top.md#goals)"), std::string::npos) << moved;
}

}  // namespace
}  // namespace tavrik
