// Saving the live tabs into a vault's workspace and bringing them back.
#include "app/area/workspace.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "core/vault/state_writer.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;
using session::TabEntry;
using session::TabGroup;
using session::ViewEntry;
using testing_app::TempVault;

std::vector<stdfs::path> tab_paths(const App& app, const EditorGroup& group) {
    std::vector<stdfs::path> out;
    for (TabId tab : group.tabs) {
        for (const OpenNote& n : app.notes)
            if (n.tab_id == tab) out.push_back(n.path.filename());
        for (const OpenBoard& b : app.boards)
            if (b.tab_id == tab) out.push_back(b.path.filename());
    }
    return out;
}

TEST(Workspace, RestoreSkipsGoneRepeatedAndOutsideFiles) {
    TempVault v("tavrik-workspace");
    const stdfs::path outside_dir = testing_app::make_temp_dir("tavrik-outside");
    testing_app::write_file(outside_dir / "secret.md", "outside");
    const stdfs::path a = v.note("a.md", "A"), b = v.note("b.md", "B"), c = v.note("sub/c.md", "C");
    Workspace saved;
    // Group 0: its active entry (1) is a file that is gone.
    saved.groups.push_back({1, {a, v.root / "gone.md", b}});
    // Group 1: the same file as group 0, a path outside the vault, then its own file (active).
    saved.groups.push_back({2, {a, outside_dir / "secret.md", c}});
    saved.focus = 1;
    saved.layout = "r(0.5 g0,0.5 g1)";
    restore_workspace(v.app, saved, 0);

    ASSERT_EQ(v.app.groups.groups.size(), 2u);
    const EditorGroup& first = v.app.groups.groups[0];
    const EditorGroup& second = v.app.groups.groups[1];
    EXPECT_EQ(tab_paths(v.app, first), (std::vector<stdfs::path>{"a.md", "b.md"}));
    // Its saved current tab did not come back: it shows the tab that stood before it.
    ASSERT_TRUE(first.current);
    EXPECT_EQ(first.current, first.tabs[0]);
    EXPECT_EQ(tab_paths(v.app, second), std::vector<stdfs::path>{"c.md"});
    ASSERT_TRUE(v.app.current_note);
    EXPECT_EQ(v.app.notes[*v.app.current_note].path, c);
    EXPECT_EQ(v.app.notes.size(), 3u);  // nothing outside the vault was opened
    for (const OpenNote& n : v.app.notes) EXPECT_NE(n.path, outside_dir / "secret.md");
    stdfs::remove_all(outside_dir);
}

TEST(Workspace, SavedTabsRoundTripAndKeptAsideViewsKeepTheirPlace) {
    TempVault v("tavrik-workspace");
    const stdfs::path a = v.note("a.md", "A"), b = v.note("b.md", "B"), c = v.note("c.md", "C");
    Workspace saved;
    saved.groups.push_back({std::size_t{1}, {a, TabEntry(ViewEntry{"kanban", "{\"x\":1}"}), b, c}});
    restore_workspace(v.app, saved, 0);
    // No plugin provides the view, so it waits aside at its place, as the active entry.
    ASSERT_EQ(v.app.vault_state.pending_view_tabs.size(), 1u);
    EXPECT_EQ(v.app.vault_state.pending_view_tabs[0], (PendingViewTab{"kanban", "{\"x\":1}", 0, 1, true}));

    Workspace again = workspace_of(v.app);
    ASSERT_EQ(again.groups.size(), 1u);
    EXPECT_EQ(again.groups[0].entries, saved.groups[0].entries);
    EXPECT_EQ(again.groups[0].current, 1u);
    EXPECT_EQ(again.focus, 0u);

    // A kept-aside tab past the end of its group goes last; one for a group that is not there
    // is left out.
    v.app.vault_state.pending_view_tabs = {{"late", "s", 0, 5, false}, {"lost", "s", 3, 0, true}};
    Workspace late = workspace_of(v.app);
    ASSERT_EQ(late.groups[0].entries.size(), 4u);
    EXPECT_EQ(late.groups[0].entries.back(), TabEntry(ViewEntry{"late", "s"}));
}

// Two panes, each showing a tab that is not its first, and a note scrolled down: the saved
// workspace brings each pane back on its tab and the note where it was read, in a fresh record.
TEST(Workspace, EachPaneShowsItsTabAndEachNoteItsScroll) {
    TempVault v("tavrik-workspace");
    std::string long_text;
    for (int i = 0; i < 200; ++i) long_text += "Line " + std::to_string(i) + "\n";
    const stdfs::path a = v.note("a.md", "A"), b = v.note("b.md", long_text), c = v.note("c.md", "C"),
                      d = v.note("d.md", long_text);
    Workspace saved;
    saved.groups.push_back({1, {a, b}});
    saved.groups.push_back({0, {c, d}});
    saved.layout = "r(0.5 g0,0.5 g1)";
    saved.focus = 1;
    saved.scrolls = {{b, 120, 6.5f}, {d, 500, 3.0f}, {a, 3, 0.0f}};
    restore_workspace(v.app, saved, 0);

    ASSERT_EQ(v.app.groups.groups.size(), 2u);
    const auto shown = [&](const EditorGroup& g) {
        std::optional<std::size_t> i = g.current ? note_index_of_tab(v.app, *g.current) : std::nullopt;
        return i ? v.app.notes[*i].path.filename() : stdfs::path();
    };
    EXPECT_EQ(shown(v.app.groups.groups[0]), "b.md");
    EXPECT_EQ(shown(v.app.groups.groups[1]), "c.md");
    const auto scroll_of = [&](const stdfs::path& p) {
        const OpenNote& n = v.app.notes[*note_index_of_path(v.app, p)];
        return std::pair{n.editor.scroll_line.value, n.editor.scroll_offset};
    };
    EXPECT_EQ(scroll_of(b), (std::pair<std::uint64_t, float>{120, 6.5f}));
    // Past the note's end (it was shorter when read back): its last line, at that line's top.
    EXPECT_EQ(scroll_of(d), (std::pair<std::uint64_t, float>{200, 0.0f}));
    // Past a one-line note's end: its only line.
    EXPECT_EQ(scroll_of(a), (std::pair<std::uint64_t, float>{0, 0.0f}));

    // What the live tabs save reads back the same in a record of its own.
    v.app.notes[*note_index_of_path(v.app, b)].editor.scroll_line = LineIdx(150);
    const Workspace again = workspace_of(v.app);
    EXPECT_EQ(again.groups[0].current, 1u);
    EXPECT_EQ(again.groups[1].current, 0u);
    EXPECT_EQ(again.focus, 1u);
    App fresh;
    fresh.vault_path = v.root;
    fresh.fs = v.app.fs;
    restore_workspace(fresh, parse_workspace(workspace_text(again, v.root), v.root), 0);
    ASSERT_EQ(fresh.notes.size(), 4u);
    const OpenNote& back = fresh.notes[*note_index_of_path(fresh, b)];
    EXPECT_EQ(back.editor.scroll_line.value, 150u);
    EXPECT_EQ(back.editor.scroll_offset, 6.5f);
    ASSERT_TRUE(fresh.current_note);
    EXPECT_EQ(fresh.notes[*fresh.current_note].path, c);
}

// Each note's caret or selection comes back where it was, held within the text as it is now;
// a group whose current tab is gone shows one of the tabs it has.
TEST(Workspace, CaretsComeBackAndAGroupAlwaysShowsATab) {
    TempVault v("tavrik-workspace");
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + "\n";
    const stdfs::path a = v.note("a.md", text), b = v.note("b.md", "short");
    Workspace saved;
    saved.groups.push_back({0, {v.root / "gone.md", a, b}});  // the current tab is gone
    saved.scrolls = {{a, 0, 0.0f, {180, 160}}, {b, 0, 0.0f, {900, 900}}};
    restore_workspace(v.app, saved, 0);
    ASSERT_EQ(v.app.groups.groups.size(), 1u);
    const EditorGroup& group = v.app.groups.groups[0];
    ASSERT_TRUE(group.current);
    EXPECT_EQ(group.current, group.tabs[0]);  // nothing stood before it: the first
    ASSERT_TRUE(v.app.current_note);
    const Selection& sa = v.app.notes[*note_index_of_path(v.app, a)].editor.doc.primary_selection();
    EXPECT_EQ(sa.anchor.value, 180u);
    EXPECT_EQ(sa.head.value, 160u);
    const Selection& sb = v.app.notes[*note_index_of_path(v.app, b)].editor.doc.primary_selection();
    EXPECT_EQ(sb.anchor.value, 5u);  // its end
    EXPECT_EQ(sb.head.value, 5u);

    // The live caret is what the workspace keeps.
    v.app.notes[*note_index_of_path(v.app, a)].editor.doc.set_selection(Selection::caret(CharIdx(170)));
    const Workspace again = workspace_of(v.app);
    auto kept = std::find_if(again.scrolls.begin(), again.scrolls.end(), [&](const NoteScroll& s) { return s.path == a; });
    ASSERT_NE(kept, again.scrolls.end());
    EXPECT_EQ(kept->caret, (NoteCaret{170, 170}));
}

TEST(Workspace, ANoteOpenedReadOnlyOrOutsideTheVaultIsNotSaved) {
    TempVault v("tavrik-workspace");
    const stdfs::path outside_dir = testing_app::make_temp_dir("tavrik-outside");
    testing_app::write_file(outside_dir / "far.md", "far");
    const stdfs::path a = v.note("a.md", "A"), r = v.note("r.md", "R");
    open_document(v.app, a, true, {}, 0);
    open_document(v.app, r, true, OpenOptions{std::nullopt, true}, 0);
    open_document(v.app, outside_dir / "far.md", true, {}, 0);
    Workspace saved = workspace_of(v.app);
    ASSERT_EQ(saved.groups.size(), 1u);
    EXPECT_EQ(saved.groups[0].entries, std::vector<TabEntry>{a});
    stdfs::remove_all(outside_dir);
}

// The session's outside tabs come back once, with the vault's workspace, at their place and
// caret while their file exists; a gone one is left out and its group still shows a tab.
TEST(Workspace, OutsideTabsComeBackWhileTheirFileExists) {
    TempVault v("tavrik-workspace");
    const stdfs::path outside_dir = testing_app::make_temp_dir("tavrik-outside");
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + "\n";
    testing_app::write_file(outside_dir / "far.md", text);
    const stdfs::path far = outside_dir / "far.md", gone = outside_dir / "gone.md";
    const stdfs::path a = v.note("a.md", "A"), b = v.note("b.md", "B");
    struct Row {
        const char* what;
        std::vector<OutsideTab> outside;
        std::vector<stdfs::path> tabs;  // group 0's, by file name
        stdfs::path current;
        std::uint64_t caret;  // far's
    } rows[] = {
        {"between the vault's tabs, current, caret kept", {{far, 0, 1, true, 0, 0.0f, 160, 160}},
         {"a.md", "far.md", "b.md"}, far, 160},
        {"past the end, not current", {{far, 0, 7, false, 0, 0.0f, 12, 12}}, {"a.md", "b.md", "far.md"}, b, 12},
        {"gone: left out, the group shows the tab before it", {{gone, 0, 2, true}}, {"a.md", "b.md"}, b, 0},
        {"for a group that isn't there", {{far, 4, 0, true}}, {"a.md", "b.md"}, b, 0},
    };
    for (const Row& r : rows) {
        TempVault fresh("tavrik-workspace");
        fresh.app.vault_path = v.app.vault_path;
        fresh.app.fs = v.app.fs;
        fresh.app.outside_tabs_to_restore = r.outside;
        Workspace saved;
        saved.groups.push_back({1, {a, b}});
        restore_workspace(fresh.app, saved, 0);
        ASSERT_EQ(fresh.app.groups.groups.size(), 1u) << r.what;
        const EditorGroup& group = fresh.app.groups.groups[0];
        EXPECT_EQ(tab_paths(fresh.app, group), r.tabs) << r.what;
        ASSERT_TRUE(group.current) << r.what;
        const std::optional<std::size_t> shown = note_index_of_tab(fresh.app, *group.current);
        ASSERT_TRUE(shown) << r.what;
        EXPECT_EQ(fresh.app.notes[*shown].path, r.current) << r.what;
        if (const std::optional<std::size_t> n = note_index_of_path(fresh.app, far)) {
            EXPECT_EQ(fresh.app.notes[*n].editor.doc.primary_selection().head.value, r.caret) << r.what;
        }
        EXPECT_FALSE(fresh.app.outside_tabs_to_restore) << r.what;  // brought back once
    }

    // What a save keeps: the open outside note with its place, current flag and live caret.
    v.app.outside_tabs_to_restore = std::vector<OutsideTab>{{far, 0, 1, true, 0, 0.0f, 160, 160}};
    Workspace saved;
    saved.groups.push_back({0, {a, b}});
    restore_workspace(v.app, saved, 0);
    v.app.notes[*note_index_of_path(v.app, far)].editor.doc.set_selection(Selection::caret(CharIdx(170)));
    const std::vector<OutsideTab> kept = outside_tabs_of(v.app);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, far);
    EXPECT_EQ(kept[0].position, 1u);
    EXPECT_TRUE(kept[0].current);
    EXPECT_EQ(kept[0].anchor, 170u);
    stdfs::remove_all(outside_dir);
}

TEST(Workspace, WrittenOnlyWhenTheAppWritesItsOwnFiles) {
    TempVault v("tavrik-workspace");
    const stdfs::path a = v.note("a.md", "A");
    open_document(v.app, a, true, {}, 0);
    v.app.persists = false;
    save_workspace(v.app);
    wait_for_state_writes();
    EXPECT_FALSE(stdfs::exists(v.root / ".tavrik/workspace"));
    v.app.persists = true;
    v.app.preview_mode = true;  // no session file in a preview; the workspace is still written
    save_workspace(v.app);
    wait_for_state_writes();
    std::optional<Workspace> read = read_workspace_file(*v.app.fs);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->groups.at(0).entries, std::vector<TabEntry>{a});
}

}  // namespace
}  // namespace tavrik
