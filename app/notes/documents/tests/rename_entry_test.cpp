// Renaming and moving with link rewriting, on a small vault of links of every kind.
#include "app/notes/documents/rename_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/vault/tests/hooked_fs.h"
#include "app/process/record/app.h"
#include "core/vault/index_queries.h"
#include "core/vault/link_lookup.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using testing_app::read_file;
using testing_app::TempVault;

// A fresh vault folder, scanned and indexed again on rescan().
struct ScannedVault : TempVault {
    ScannedVault() : TempVault("tavrik-rename") {}
    void rescan() {
        app.tree = read_vault_tree(*app.fs);
        app.index = VaultIndex{};
        scan_vault(app.index, *app.fs, app.tree.nodes);
        app.links = build_link_lookup(root, app.tree.nodes);
    }
    std::string text(const std::string& name) { return read_file(root / name); }
};

// The link fixture vault copied into a fresh folder, scanned and indexed.
struct LinkVault : ScannedVault {
    LinkVault() {
        stdfs::copy(stdfs::path(TAVRIK_TEST_DATA) / "links", root, stdfs::copy_options::recursive);
        rescan();
    }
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

// A folder's notes are found in the index by the tree's files under it, and by a look at every
// path when the tree doesn't list the folder yet; either way each keeps its entry.
TEST(RenameEntry, AFoldersNotesKeepTheirEntriesWhetherTheTreeListsItOrNot) {
    LinkVault v;
    stdfs::create_directories(v.root / "Folder/Deep");
    v.note("Folder/Deep/Low.md", "#low down\n");
    v.rescan();
    stdfs::create_directories(v.root / "Fresh/Sub");
    v.note("Fresh/Sub/New.md", "#new note\n");
    update_note_entry(v.app.index, v.root / "Fresh/Sub/New.md", "#new note\n");  // saved before a rescan
    ASSERT_EQ(find_tree_node(v.app.tree.nodes, v.root / "Fresh"), nullptr);
    auto id_of = [&](const stdfs::path& path) {
        auto it = v.app.index.paths.find(std::string_view(path.native()));
        return it == v.app.index.paths.end() ? std::optional<NoteId>{} : std::optional<NoteId>{it->second};
    };
    const auto inside = id_of(v.root / "Folder/Inside.md"), low = id_of(v.root / "Folder/Deep/Low.md");
    const auto fresh = id_of(v.root / "Fresh/Sub/New.md");
    ASSERT_TRUE(inside && low && fresh);
    const std::size_t notes = v.app.index.entries.size();

    ASSERT_TRUE(rename_entry(v.app, v.root / "Folder", v.root / "Moved", 0));
    ASSERT_TRUE(rename_entry(v.app, v.root / "Fresh", v.root / "Later", 0));
    EXPECT_EQ(id_of(v.root / "Moved/Inside.md"), inside);
    EXPECT_EQ(id_of(v.root / "Moved/Deep/Low.md"), low);
    EXPECT_EQ(id_of(v.root / "Later/Sub/New.md"), fresh);
    for (const char* gone : {"Folder/Inside.md", "Folder/Deep/Low.md", "Fresh/Sub/New.md"})
        EXPECT_FALSE(id_of(v.root / gone)) << gone;
    EXPECT_EQ(v.app.index.entries.size(), notes);
    EXPECT_EQ(notes_with_tag(v.app.index, "low"), (std::vector<stdfs::path>{v.root / "Moved/Deep/Low.md"}));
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

// Many closed notes linking to the renamed one are written together: each gets its new link, the
// index knows every new text at once, and a note that can't be written is the one reported, in
// the notes' order among the others that couldn't.
TEST(RenameEntry, ClosedNotesAreWrittenTogetherAndTheOnesThatFailedReported) {
    ScannedVault v;
    v.note("Target.md", "# Target\n");
    for (int i = 0; i < 12; ++i) v.note("Linker " + std::to_string(i) + ".md", "See [[Target]] " + std::to_string(i) + ".\n");
    v.rescan();
    // Nobody may write these two: the rename must not replace them.
    for (const int i : {3, 8}) stdfs::permissions(v.root / ("Linker " + std::to_string(i) + ".md"), stdfs::perms::owner_read);
    auto renamed = rename_entry(v.app, v.root / "Target.md", v.root / "Aim.md", 0);
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(renamed->failed, (std::vector<std::string>{"Linker 3", "Linker 8"}));
    EXPECT_EQ(renamed->notes, 10u);
    EXPECT_EQ(renamed->links, 10u);
    for (int i = 0; i < 12; ++i) {
        const std::string name = "Linker " + std::to_string(i) + ".md";
        const bool kept = i == 3 || i == 8;
        EXPECT_EQ(v.text(name), (kept ? "See [[Target]] " : "See [[Aim]] ") + std::to_string(i) + ".\n") << name;
        EXPECT_EQ(renamed->rewritten.contains(v.root / name), !kept) << name;
    }
    EXPECT_EQ(link_candidates(v.app.index, "aim").size(), 10u);
}

// Another program writing a note between the rename's read of it and its write loses nothing:
// the note is taken again from what that program wrote. One that changes at every read is told
// as not updated, with all it was given still in it.
TEST(RenameEntry, ANoteWrittenByAnotherProgramMeanwhileIsTakenAgainNotWrittenOver) {
    ScannedVault v;
    v.note("Target.md", "# Target\n");
    for (int i = 0; i < 6; ++i) v.note("Linker " + std::to_string(i) + ".md", "See [[Target]] " + std::to_string(i) + ".\n");
    v.rescan();
    auto fs = std::make_shared<testing_app::HookedFs>(v.root);
    // The hook's own state: the vault's threads may read through it after the rename returns,
    // when it writes nothing more.
    struct Outside {
        std::mutex lock;
        std::filesystem::path root;
        bool appended = false;
        int busy_writes = 0;
        bool over = false;
    };
    auto outside = std::make_shared<Outside>();
    outside->root = v.root;
    fs->before_read = [outside](std::string_view path) {
        std::lock_guard hold(outside->lock);
        if (outside->over) return;
        const auto append = [&](const std::string& name, const std::string& line) {
            std::ofstream(outside->root / name, std::ios::app) << line;
        };
        // Once Linker 0 was read, and before it is written, another program adds to it.
        if (path == "Linker 4.md" && !std::exchange(outside->appended, true)) append("Linker 0.md", "more [[Target]]\n");
        // Linker 1 is written to all along.
        if (path == "Linker 1.md") append("Linker 1.md", "busy " + std::to_string(outside->busy_writes++) + "\n");
    };
    v.app.fs = fs;
    auto renamed = rename_entry(v.app, v.root / "Target.md", v.root / "Aim.md", 0);
    int busy_writes = 0;
    {
        std::lock_guard hold(outside->lock);
        outside->over = true;
        ASSERT_TRUE(outside->appended);
        busy_writes = outside->busy_writes;
    }
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(v.text("Linker 0.md"), "See [[Aim]] 0.\nmore [[Aim]]\n");
    EXPECT_EQ(renamed->failed, std::vector<std::string>{"Linker 1"});
    const std::string busy = v.text("Linker 1.md");
    EXPECT_TRUE(busy.starts_with("See [[Target]] 1.\n")) << busy;
    for (int n = 0; n < busy_writes; ++n) EXPECT_NE(busy.find("busy " + std::to_string(n) + "\n"), std::string::npos) << n;
    for (const int i : {2, 3, 4, 5}) EXPECT_EQ(v.text("Linker " + std::to_string(i) + ".md"), "See [[Aim]] " + std::to_string(i) + ".\n");
    EXPECT_EQ(renamed->notes, 5u);
    EXPECT_EQ(renamed->links, 6u);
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

// A note that moves while what it links to stays: a link that found its file by path is
// written to find it by path from the new folder, even where the name lookup alone would still
// land on it (in this vault "plan" names Projects/Plan.md, "deep" Projects/Sub/Deep.md and "my
// plan" Projects/My Plan.md); a bare wiki name, and a link only a name ever found, stay.
TEST(RenameEntry, AMovedNotesPathLinksKeepNamingTheirFilesByPath) {
    struct Case {
        const char* from;  // the moved item
        const char* to;
        const char* note;  // the linking note before the move, at or under `from`
        const char* link;  // one line of it, before and after the move
        const char* after;
    };
    const Case cases[] = {
        // Notes goes into Projects: links up.
        {"Notes", "Projects/Notes", "Notes/Links.md", "[e](../Projects/Plan.md)", "[e](../Plan.md)"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[a](../Plan.md)", "[a](../../Plan.md)"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[c](../Projects/Plan.md#goals)", "[c](../Plan.md#goals)"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[b](<../Projects/Plan.md>)", "[b](<../Plan.md>)"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[r]\n\n[r]: ../Projects/Plan.md", "[r]\n\n[r]: ../Plan.md"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[m](../Projects/My%20Plan.md)", "[m](../My%20Plan.md)"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[s](../Projects/Sub/Deep.md)", "[s](../Sub/Deep.md)"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[[../Projects/Plan|the plan]]", "[[Projects/Plan|the plan]]"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "![[../Projects/Sub/Deep]]", "![[Projects/Sub/Deep]]"},
        // Still found by path from the new folder, or only ever found by name: unchanged.
        {"Notes", "Projects/Notes", "Notes/Links.md", "[[Projects/Plan]]", "[[Projects/Plan]]"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[[Deep]] and [[Plan]]", "[[Deep]] and [[Plan]]"},
        {"Notes", "Projects/Notes", "Notes/Links.md", "[n](../Nowhere/Deep.md)", "[n](../Nowhere/Deep.md)"},
        // A note moved up to the top: links down.
        {"Notes/Links.md", "Links.md", "Notes/Links.md", "[e](../Projects/Plan.md)", "[e](Projects/Plan.md)"},
        {"Notes/Links.md", "Links.md", "Notes/Links.md", "[m](../Projects/My%20Plan.md)", "[m](Projects/My%20Plan.md)"},
        // A note moved away from its siblings: sideways.
        {"Projects/Sub/Uses.md", "Archive/Uses.md", "Projects/Sub/Uses.md", "[d](Deep.md)",
         "[d](../Projects/Sub/Deep.md)"},
        {"Projects/Sub/Uses.md", "Archive/Uses.md", "Projects/Sub/Uses.md", "[[Deep]]", "[[Deep]]"},
        {"Projects/Sub/Uses.md", "Archive/Uses.md", "Projects/Sub/Uses.md", "[[../Plan]]", "[[Projects/Plan]]"},
        // A note moved down: a Markdown path starts at its folder, a wiki path may start at the top.
        {"Top.md", "Projects/Top.md", "Top.md", "[p](Projects/Sub/Deep.md)", "[p](Sub/Deep.md)"},
        {"Top.md", "Projects/Top.md", "Top.md", "[[Projects/Sub/Deep]]", "[[Projects/Sub/Deep]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ": " + c.link);
        ScannedVault v;
        stdfs::create_directories(v.root / "Archive");
        v.note("Projects/Plan.md", "# Plan\n\n## Goals\n");
        v.note("Projects/My Plan.md", "mine\n");
        v.note("Projects/Sub/Deep.md", "deep\n");
        v.note("Plan.md", "# Top plan\n");
        v.note(c.note, std::string(c.link) + "\n");
        v.rescan();
        auto moved = rename_entry(v.app, v.root / c.from, v.root / c.to, 0);
        ASSERT_TRUE(moved) << moved.error();
        EXPECT_TRUE(moved->failed.empty());
        const stdfs::path now = repoint_through(v.root / c.from, v.root / c.to)(v.root / c.note).value();
        EXPECT_EQ(read_file(now), std::string(c.after) + "\n");
    }
}

// What a link names moves, or a folder above it does: a link that found its file by path is
// written to find it by path at its new place, where keeping the folders before the matching
// tail would leave a path to nothing that only the name lookup still follows. A bare wiki name
// stays.
TEST(RenameEntry, PathLinksToAMovedFileKeepNamingItByPath) {
    struct Case {
        const char* from;  // the moved item
        const char* to;
        const char* link;  // one line of Notes/Links.md, before and after the move
        const char* after;
    };
    const Case cases[] = {
        // A folder moves into another: the folders before the tail change too.
        {"Folder", "Projects/Folder", "[i](../Folder/Inside.md)", "[i](../Projects/Folder/Inside.md)"},
        {"Folder", "Projects/Folder", "[i](<../Folder/Inside.md>)", "[i](<../Projects/Folder/Inside.md>)"},
        {"Folder", "Projects/Folder", "[i](../Folder/Inside.md#top)", "[i](../Projects/Folder/Inside.md#top)"},
        {"Folder", "Projects/Folder", "[r]\n\n[r]: ../Folder/Inside.md", "[r]\n\n[r]: ../Projects/Folder/Inside.md"},
        {"Folder", "Projects/Folder", "[i](../Folder/Inside)", "[i](../Projects/Folder/Inside)"},
        {"Folder", "My Projects/Folder", "[i](../Folder/Inside.md)", "[i](../My%20Projects/Folder/Inside.md)"},
        {"Folder", "Projects/Folder", "[[Folder/Inside|in]]", "[[Projects/Folder/Inside|in]]"},
        {"Folder", "Projects/Folder", "![[Folder/Inside.md]]", "![[Projects/Folder/Inside.md]]"},
        // A file goes into a folder under a new name.
        {"pic.png", "Folder/picture.png", "![p](../pic.png)", "![p](../Folder/picture.png)"},
        {"pic.png", "Folder/picture.png", "![[pic.png]]", "![[picture.png]]"},
        {"Notes/Near.md", "Folder/Near.md", "[n](Near.md)", "[n](../Folder/Near.md)"},
        // Where the tail rewrite already finds it, and bare names: as before.
        {"Folder", "Moved", "[i](../Folder/Inside.md)", "[i](../Moved/Inside.md)"},
        {"Folder/Inside.md", "Folder/Outside.md", "[i](../Folder/Inside.md)", "[i](../Folder/Outside.md)"},
        {"Folder", "Projects/Folder", "[[Inside]]", "[[Inside]]"},
        {"Notes", "Projects/Notes", "[n](Near.md)", "[n](Near.md)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + ": " + c.link);
        ScannedVault v;
        v.note("Folder/Inside.md", "# top\n");
        v.note("Notes/Near.md", "near\n");
        testing_app::write_file(v.root / "pic.png", "png");
        stdfs::create_directories(v.root / "Projects");
        stdfs::create_directories(v.root / "My Projects");
        v.note("Notes/Links.md", std::string(c.link) + "\n");
        v.rescan();
        auto moved = rename_entry(v.app, v.root / c.from, v.root / c.to, 0);
        ASSERT_TRUE(moved) << moved.error();
        EXPECT_TRUE(moved->failed.empty());
        const stdfs::path links = v.root / "Notes/Links.md";
        const stdfs::path now = repoint_through(v.root / c.from, v.root / c.to)(links).value_or(links);
        EXPECT_EQ(read_file(now), std::string(c.after) + "\n");
    }
}

// Renames in a row, none waiting for a scan: each one's rewrite resolves links against the vault
// as the renames before it left it.
TEST(RenameEntry, RenamesInARowEachSeeTheVaultTheOnesBeforeLeft) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> moves;
        const char* links;  // Index.md before and after
        const char* after;
    };
    const Case cases[] = {
        {"a note renamed twice", {{"A.md", "B.md"}, {"B.md", "C.md"}}, "[[A]] [a](A.md) ![[A#x]]",
         "[[C]] [a](C.md) ![[C#x]]"},
        {"a folder, then a note in it",
         {{"Trips", "Journeys"}, {"Journeys/Rome.md", "Journeys/Paris.md"}},
         "[[Trips/Rome]] [r](Trips/Rome.md) [[Rome]]",
         "[[Journeys/Paris]] [r](Journeys/Paris.md) [[Paris]]"},
        {"a note, then the folder it went into", {{"A.md", "Box/A.md"}, {"Box", "Crate"}}, "[[A]] [a](A.md)",
         "[[A]] [a](Crate/A.md)"},
        {"a folder moved into one that is renamed next",
         {{"Trips", "Box/Trips"}, {"Box", "Crate"}},
         "[[Trips/Rome]] [r](Trips/Rome.md)", "[[Crate/Trips/Rome]] [r](Crate/Trips/Rome.md)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScannedVault v;
        v.note("A.md", "a\n");
        v.note("Trips/Rome.md", "rome\n");
        v.note("Box/Other.md", "other\n");
        v.note("Index.md", std::string(c.links) + "\n");
        v.rescan();
        for (const auto& [from, to] : c.moves) {
            auto moved = rename_entry(v.app, v.root / from, v.root / to, 0);
            ASSERT_TRUE(moved) << from << ": " << moved.error();
        }
        EXPECT_EQ(v.text("Index.md"), std::string(c.after) + "\n");
    }
}

// In a vault of notes named alike, the rename rewrites the links that found the note, in every
// form, and leaves every other note as it was: those linking to a name that holds the old one, to
// one a digit off, and the many that only link to their neighbours.
TEST(RenameEntry, AmongNotesNamedAlikeOnlyTheLinksToTheNoteChange) {
    ScannedVault v;
    std::map<std::string, std::string> untouched;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "Folder " + std::to_string(i % 3) + "/Note 3334" + std::to_string(i) + ".md";
        const std::string text = "# Note\n\nFollows [[Note 3334" + std::to_string((i + 1) % 300) + "]] and [[Note 333" +
                                 std::to_string(i) + "|old]].\n";
        v.note(name, text);
        untouched[name] = text;
    }
    v.note("Folder 0/Note 333333.md", "# Note 333333\n");
    v.note("Folder 1/Note 3333331.md", "# Longer\n");
    const std::map<std::string, std::string> linking{
        {"Folder 1/A.md", "See [[Note 333333]] and [[note 333333#Details|the plan]].\n"},
        {"Folder 2/B.md", "[by path](../Folder%200/Note%20333333.md), ![[Folder 0/Note 333333]]\n"},
    };
    const std::map<std::string, std::string> rewritten{
        {"Folder 1/A.md", "See [[Renamed 333333]] and [[Renamed 333333#Details|the plan]].\n"},
        {"Folder 2/B.md", "[by path](../Folder%200/Renamed%20333333.md), ![[Folder 0/Renamed 333333]]\n"},
    };
    for (const auto& [name, text] : linking) v.note(name, text);
    const std::map<std::string, std::string> near{
        {"Folder 2/C.md", "[[Note 3333331]] [[Note 33333]] [[Note 333334]]\n"},
    };
    for (const auto& [name, text] : near) {
        v.note(name, text);
        untouched[name] = text;
    }
    v.rescan();
    auto renamed =
        rename_entry(v.app, v.root / "Folder 0/Note 333333.md", v.root / "Folder 0/Renamed 333333.md", 0);
    ASSERT_TRUE(renamed) << renamed.error();
    EXPECT_EQ(renamed->notes, 2u);
    EXPECT_EQ(renamed->links, 4u);
    EXPECT_TRUE(renamed->failed.empty());
    for (const auto& [name, text] : rewritten) EXPECT_EQ(v.text(name), text) << name;
    for (const auto& [name, text] : untouched) EXPECT_EQ(v.text(name), text) << name;
    EXPECT_EQ(v.text("Folder 0/Renamed 333333.md"), "# Note 333333\n");
    EXPECT_EQ(v.text("Folder 1/Note 3333331.md"), "# Longer\n");
}

// Every table of a lookup, by key, with the file each key names.
std::map<std::string, std::map<std::string, std::string>> lookup_tables(const LinkLookup& links) {
    std::map<std::string, std::map<std::string, std::string>> out;
    for (const std::string& file : links.files) out["files"][file] = "";
    auto add = [&](const char* table, const auto& map) {
        for (const auto& [key, file] : map) {
            // A key's file is the lookup's own text, never a copy.
            EXPECT_EQ(file, &*links.files.find(*file)) << table << " " << key;
            out[table][key] = *file;
        }
    };
    add("note_paths", links.note_paths);
    add("note_names", links.note_names);
    add("file_names", links.file_names);
    for (const std::string* board : links.boards) {
        EXPECT_EQ(board, &*links.files.find(*board)) << "boards " << *board;
        out["boards"][*board] = "";
    }
    return out;
}

// Moved in place, the lookup is the one a scan after the move builds: names that several files
// share go to the first in tree order (folders first, then names), wherever the move put it.
TEST(MoveInLinkLookup, LeavesTheLookupATreeReadAfterTheMoveGives) {
    const struct {
        const char* from;
        const char* to;
    } moves[] = {
        {"Projects/Plan.md", "Projects/Roadmap.md"},  // "plan" stays with Archive's
        {"Archive", "Zarchive"},                      // "plan" goes to Projects' now first
        {"Archive/Plan.md", "Archive/Ideas.md"},      // takes "ideas" from the one at the top
        {"Projects", "Archive/Projects"},             // a folder into another
        {"pic.png", "Projects/Sub/pic.png"},          // a folder's file before its folder's own
        {"Projects/pic.png", "pic.png.bak"},          // out of a folder, its name given up
        {"Ideas.md", "ideas.md"},                     // letter case alone
        {"Projects/Plan.canvas", "Projects/Sub/Deep.canvas"},
        {"Projects/Sub", "Sub"},
        {"Notes/Ideas.md", "Notes/Plan.md"},
        {"Empty", "Void"},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(std::string(move.from) + " -> " + move.to);
        ScannedVault v;
        for (const char* file : {"Archive/Plan.md", "Projects/Plan.md", "Projects/Plan.canvas", "Projects/Sub/Deep.md",
                                 "Projects/pic.png", "pic.png", "Ideas.md", "Notes/Ideas.md", "Plan.txt",
                                 "Notes/Deep.excalidraw"})
            v.note(file, "x\n");
        stdfs::create_directories(v.root / "Empty");
        v.rescan();
        ASSERT_TRUE(v.app.fs->rename_new(move.from, move.to));
        move_in_link_lookup(v.app.links, v.root / move.from, v.root / move.to);
        const LinkLookup built = build_link_lookup(v.root, read_vault_tree(*v.app.fs).nodes);
        EXPECT_EQ(lookup_tables(v.app.links), lookup_tables(built));
    }
}

// Moves one after another on one lookup: a key only one file had is given to nobody without a
// look at the other files, so a name two files come to share by a move must be known as shared.
TEST(MoveInLinkLookup, StaysTheLookupATreeReadGivesOverManyMoves) {
    ScannedVault v;
    for (const char* file : {"A/Plan.md", "B/Plan.md", "C/Plan.md", "A/pic.png", "B/pic.png", "A/Map.canvas"})
        v.note(file, "x\n");
    v.rescan();
    const std::pair<const char*, const char*> moves[] = {
        {"A/Plan.md", "A/Other.md"},   // "plan" to B's
        {"B/Plan.md", "B/Gone.md"},    // "plan" to C's
        {"A/Other.md", "A/Plan.md"},   // back, and first in tree order again
        {"C/Plan.md", "C/Solo.md"},
        {"A/Plan.md", "A/Unique.md"},  // "plan" to nobody
        {"B/Gone.md", "B/Plan.md"},
        {"C/Solo.md", "C/Unique.md"},  // "unique" now shared, by a move alone
        {"A/Unique.md", "A/Last.md"},  // so C's takes it
        {"A/pic.png", "A/pic2.png"},   // another file's name to B's
        {"A/Map.canvas", "B/Map.canvas"},
        {"B", "D"},                    // a folder with a board in it
    };
    for (const auto& [from, to] : moves) {
        SCOPED_TRACE(std::string(from) + " -> " + to);
        ASSERT_TRUE(v.app.fs->rename_new(from, to));
        move_in_link_lookup(v.app.links, v.root / from, v.root / to);
        const LinkLookup built = build_link_lookup(v.root, read_vault_tree(*v.app.fs).nodes);
        EXPECT_EQ(lookup_tables(v.app.links), lookup_tables(built));
        // A copy's tables point into its own files.
        const LinkLookup copy = v.app.links;
        EXPECT_EQ(lookup_tables(copy), lookup_tables(built));
    }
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
