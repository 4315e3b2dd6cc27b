// The sidebar's gestures and right-click menus: which rows each menu holds for each kind of
// item, and what the gestures and the picked rows do to a vault of real files.
#include "app/vaults/tree/sidebar_menus.h"

#include <gtest/gtest.h>

#include "app/commands/runner/note_actions.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/plugins/plugin_table.h"
#include "app/process/jobs/history_jobs.h"
#include "app/process/file_dialogs.h"
#include "app/commands/vault_choice/vault_folders.h"
#include "app/vaults/tree/tree_rename.h"
#include "core/vault/manual_order.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_scan.h"
#include "core/vault/vault_tree.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

struct SidebarVault : testing_app::TempVault {
    SidebarVault() : TempVault("tavrik-sidebar") { app.recycle_bin = std::make_shared<RecordingRecycleBin>(); }
    ~SidebarVault() { wait_for_state_writes(); }
    void rescan() {
        app.tree = read_vault_tree(*app.fs);
        app.index = VaultIndex{};
        scan_vault(app.index, *app.fs, app.tree.nodes);
    }
    std::string status() const { return app.status.text.value_or(""); }
    bool run(SidebarAction action) { return sidebar_menus(app, action, input, 1.0); }
    SidebarInput input{false, [](std::string_view command) -> std::optional<std::string> {
                           if (command == "rename_note") return std::string("F2");
                           return std::nullopt;
                       }};
};

// Labels in order; "-" for a separator, "[label]" for a submenu.
std::vector<std::string> labels(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const MenuEntry& e : entries) {
        if (const auto* item = std::get_if<MenuItem>(&e.entry)) {
            out.push_back(item->label);
        } else if (const auto* sub = std::get_if<MenuSubmenu>(&e.entry)) {
            out.push_back("[" + sub->label + "]");
        } else {
            out.push_back("-");
        }
    }
    return out;
}

const MenuItem* find_item(const std::vector<MenuEntry>& entries, std::string_view label) {
    for (const MenuEntry& e : entries) {
        if (const auto* item = std::get_if<MenuItem>(&e.entry); item && item->label == label) return item;
    }
    return nullptr;
}

const std::vector<std::string> kNewHere = {"New note here", "New canvas here", "New drawing here", "New folder here"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(SidebarMenus, ItemMenusOfferWhatEachKindOfItemCanDo) {
    SidebarVault v;
    v.note("Report.pdf", "%PDF");
    v.note("Ideas.md", "# Ideas\n");
    stdfs::create_directories(v.root / "Trips");
    v.note("Trips/Trips.md", "# Trips\n\n%% Waypoint %%\n");
    stdfs::create_directories(v.root / "Plain");
    v.rescan();

    const std::vector<std::string> tail_of_file = {"-", "Rename", "Move to\u2026"};
    const std::vector<std::string> disk_rows = {"Copy path", "Show in folder", "Add to favourites", "Hide from sidebar",
                                                "Delete", "Delete permanently\u2026"};
    EXPECT_EQ(labels(item_menu_entries(v.app, v.root / "Report.pdf", false, v.input.chord_of)),
              joined({{"Open", "-"}, kNewHere, tail_of_file, disk_rows}));
    EXPECT_EQ(labels(item_menu_entries(v.app, v.root / "Ideas.md", false, v.input.chord_of)),
              joined({{"Open in new tab", "-"}, kNewHere, tail_of_file,
                      {"Duplicate", "Copy its markdown", "Copy as plain markdown", "Export as a web page\u2026",
                       "Export as plain markdown\u2026"},
                      disk_rows}));
    const std::vector<std::string> folder_tail = joined({tail_of_file, disk_rows});
    const auto trips = item_menu_entries(v.app, v.root / "Trips", true, v.input.chord_of);
    EXPECT_EQ(labels(trips), joined({{"Open folder note", "-"}, kNewHere, folder_tail}));
    EXPECT_EQ(labels(item_menu_entries(v.app, v.root / "Plain", true, v.input.chord_of)),
              joined({{"Create folder note", "Add waypoint", "-"}, kNewHere, folder_tail}));

    // New things go into the folder itself, or the file's folder; hints and the destructive flag.
    const MenuItem* here = find_item(trips, "New note here");
    ASSERT_TRUE(here);
    EXPECT_EQ(std::get<note_action::NewNoteHere>(std::get<ItemAction>(here->action)).folder, v.root / "Trips");
    const auto pdf = item_menu_entries(v.app, v.root / "Report.pdf", false, v.input.chord_of);
    EXPECT_EQ(std::get<note_action::NewNoteHere>(std::get<ItemAction>(find_item(pdf, "New note here")->action)).folder,
              v.root);
    EXPECT_EQ(find_item(pdf, "Rename")->second, "F2");
    EXPECT_FALSE(find_item(pdf, "Move to\u2026")->second);
    EXPECT_TRUE(find_item(pdf, "Delete")->danger);
    EXPECT_TRUE(find_item(pdf, "Delete permanently\u2026")->danger);
    EXPECT_FALSE(find_item(pdf, "Rename")->danger);

    // A hand-made order, a favourite and a hidden item change their rows.
    set_folder_order(v.app.vault_state.note_order, v.root, v.root, {"Ideas.md", "Report.pdf"});
    ASSERT_TRUE(set_hidden(v.app, v.root / "Ideas.md", true));
    v.app.vault_state.favourite_paths.push_back("Ideas.md");
    const auto ideas = labels(item_menu_entries(v.app, v.root / "Ideas.md", false, v.input.chord_of));
    EXPECT_NE(std::find(ideas.begin(), ideas.end(), "Sort by name again"), ideas.end());
    EXPECT_NE(std::find(ideas.begin(), ideas.end(), "Remove from favourites"), ideas.end());
    EXPECT_NE(std::find(ideas.begin(), ideas.end(), "Show in sidebar"), ideas.end());
    EXPECT_EQ(std::find(ideas.begin(), ideas.end(), "Hide from sidebar"), ideas.end());
    // The folder Plain has no order of its own.
    const auto plain = labels(item_menu_entries(v.app, v.root / "Plain", true, v.input.chord_of));
    EXPECT_EQ(std::find(plain.begin(), plain.end(), "Sort by name again"), plain.end());
}

// A file a plugin opens gets one "Open in …" row per opener and the computer's own app; the
// opener's row opens the file with that opener.
TEST(SidebarMenus, PluginOpenersOfferTheirRowsAndOpenTheFile) {
    SidebarVault v;
    v.note("tool.py", "print(1)\n");
    v.note("Report.pdf", "%PDF");
    v.rescan();
    PluginManifest manifest;
    manifest.id = "a.code";
    manifest.name = "Code";
    manifest.opens = {OpensSpec{{"code"}, {}, "code", std::string("Code view"), true}};
    plugin_table(v.app).installed_plugins.push_back(InstalledPlugin{.path = "/plugins/a.code", .loaded = manifest});

    const auto tool = item_menu_entries(v.app, v.root / "tool.py", false, v.input.chord_of);
    const std::vector<std::string> rows = labels(tool);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
              (std::vector<std::string>{"Open", "Open in Code view", "Open in this computer's app", "-"}));
    const auto pdf = labels(item_menu_entries(v.app, v.root / "Report.pdf", false, v.input.chord_of));
    EXPECT_EQ(std::find(pdf.begin(), pdf.end(), "Open in this computer's app"), pdf.end()) << "no opener takes a PDF";

    run_item_action(v.app, std::get<ItemAction>(find_item(tool, "Open in Code view")->action), 1.0);
    ASSERT_TRUE(v.app.current_note);
    EXPECT_EQ(v.app.notes[*v.app.current_note].path, v.root / "tool.py");
    EXPECT_TRUE(v.app.notes[*v.app.current_note].read_only) << "the opener only shows the file";
}

TEST(SidebarMenus, ANoteOfAnEncryptedVaultOffersACopyInsteadOfItsPath) {
    App app;
    app.fs = std::make_shared<MemFs>("/secret.tvault");
    app.vault_path = "/secret.tvault";
    ASSERT_TRUE(app.fs->write("Note.md", "text"));
    const auto rows = labels(item_menu_entries(app, "/secret.tvault/Note.md", false, nullptr));
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Save a copy\u2026"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Copy path"), rows.end());
    EXPECT_EQ(std::find(rows.begin(), rows.end(), "Show in folder"), rows.end());
}

TEST(SidebarMenus, HeadingTagSelectionAndNewNoteMenus) {
    SidebarVault v;
    for (int i = 0; i < 20; ++i) v.note("n" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".md", "x");
    v.rescan();
    for (int i = 19; i >= 0; --i)
        ASSERT_TRUE(set_hidden(v.app, v.root / ("n" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".md"), true));

    const auto heading = heading_menu_entries(v.app, "notes");
    EXPECT_EQ(labels(heading), (std::vector<std::string>{"New note", "New canvas", "New drawing", "New folder",
                                                         "[Hidden items (20)]"}));
    const auto& hidden = std::get<MenuSubmenu>(heading.back().entry);
    ASSERT_EQ(hidden.entries.size(), 14u);  // the toggle, a separator, the first 12
    EXPECT_EQ(labels(hidden.entries)[0], "Show hidden items");
    EXPECT_EQ(labels(hidden.entries)[2], "n00");
    EXPECT_EQ(labels(hidden.entries)[13], "n11");
    EXPECT_EQ(std::get<MenuItem>(hidden.entries[2].entry).second, "Show again");
    v.app.settings.show_hidden = true;
    EXPECT_EQ(labels(std::get<MenuSubmenu>(heading_menu_entries(v.app, "notes").back().entry).entries)[0],
              "Stop showing hidden items");
    EXPECT_TRUE(heading_menu_entries(v.app, "favourites").empty());
    EXPECT_TRUE(heading_menu_entries(v.app, "tags").empty());

    EXPECT_EQ(labels(tag_menu_entries(v.app, "work")), (std::vector<std::string>{"Notes tagged #work", "Rename tag\u2026"}));
    const auto selection = selection_menu_entries({v.root / "a", v.root / "b", v.root / "c"});
    EXPECT_EQ(labels(selection), (std::vector<std::string>{"Move 3 items to\u2026", "-", "Move 3 items to Trash"}));
    EXPECT_TRUE(std::get<MenuItem>(selection[2].entry).danger);
    EXPECT_EQ(labels(new_note_menu_entries(v.app)), (std::vector<std::string>{"New note", "New note from template\u2026"}));

    App closed;
    EXPECT_TRUE(heading_menu_entries(closed, "notes").empty());
    EXPECT_TRUE(new_note_menu_entries(closed).empty());
}

TEST(SidebarMenus, GesturesOpenOneMenuAtATimeOrActAtOnce) {
    SidebarVault v;
    v.note("Ideas.md", "# Ideas\n");
    v.rescan();

    // Two right-clicks in one frame: the second menu stays, at its own point.
    EXPECT_TRUE(v.run(sidebar_action::TagMenu{"work", {10, 20}}));
    EXPECT_TRUE(v.run(sidebar_action::ItemMenu{(v.root / "Ideas.md").string(), {30, 40}, false}));
    ASSERT_TRUE(v.app.context_menu);
    EXPECT_EQ(labels(v.app.context_menu->entries)[0], "Open in new tab");
    EXPECT_EQ(v.app.context_menu->x, 30.0f);
    EXPECT_EQ(v.app.context_menu->opened_at, 1.0);
    // An empty menu leaves the open one as it was.
    EXPECT_TRUE(v.run(sidebar_action::SectionMenu{"favourites", {1, 1}}));
    EXPECT_EQ(v.app.context_menu->x, 30.0f);

    EXPECT_TRUE(v.run(sidebar_action::SearchTag{"work"}));
    ASSERT_TRUE(v.app.palette);
    EXPECT_EQ(v.app.palette->query, "#work ");

    EXPECT_TRUE(v.run(sidebar_action::ConfirmDelete{(v.root / "Ideas.md").string()}));
    ASSERT_TRUE(v.app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::MoveToTrash>(*v.app.pending_dialog));
    EXPECT_TRUE(v.run(sidebar_action::ConfirmDeleteMany{{(v.root / "Ideas.md").string(), "/elsewhere/x.md"}}));
    const auto* many = std::get_if<dialog_kind::MoveManyToTrash>(&*v.app.pending_dialog);
    ASSERT_TRUE(many);
    EXPECT_EQ(many->paths, std::vector<stdfs::path>{v.root / "Ideas.md"});  // only paths of the vault

    ASSERT_TRUE(set_hidden(v.app, v.root / "Ideas.md", true));
    EXPECT_TRUE(v.run(sidebar_action::Unhide{(v.root / "Ideas.md").string()}));
    EXPECT_EQ(v.status(), "\u201cIdeas\u201d shows in the sidebar again");
    v.app.status.text.reset();
    EXPECT_TRUE(v.run(sidebar_action::Unhide{(v.root / "Ideas.md").string()}));  // nothing changed: nothing said
    EXPECT_FALSE(v.app.status.text);

    EXPECT_TRUE(v.run(sidebar_action::NewFolder{}));
    EXPECT_TRUE(stdfs::is_directory(v.root / "New folder"));
    EXPECT_TRUE(v.run(sidebar_action::OpenSettings{}));
    EXPECT_TRUE(v.app.settings_window_open);

    // A plugin whose script isn't running: nothing happens and no menu opens.
    v.app.context_menu.reset();
    EXPECT_TRUE(v.run(sidebar_action::SectionAction{{"p", "s", "a"}}));
    EXPECT_TRUE(v.run(sidebar_action::SectionActionMenu{{"p", "s", "a"}, {1, 1}}));
    EXPECT_FALSE(v.app.context_menu);

    // Opening items stays with the caller.
    EXPECT_FALSE(v.run(sidebar_action::Open{(v.root / "Ideas.md").string(), false}));
}

TEST(SidebarMenus, TheVaultMenuAsksThroughTheSystemPickers) {
    SidebarVault v;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    v.app.dialogs = dialogs;

    dialogs->answer({});
    EXPECT_TRUE(v.run(sidebar_action::NewVault{}));  // cancelled: no form
    EXPECT_FALSE(v.app.pending_dialog);
    dialogs->answer({v.root / "New.tvault"});
    EXPECT_TRUE(v.run(sidebar_action::NewVault{}));
    ASSERT_TRUE(v.app.pending_dialog);
    const auto* form = std::get_if<dialog_kind::NewEncryptedVault>(&*v.app.pending_dialog);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->vault, v.root / "New.tvault");
    EXPECT_TRUE(form->passphrase.empty());
    EXPECT_FALSE(form->error);

    dialogs->answer({});
    EXPECT_TRUE(v.run(sidebar_action::OpenEncryptedVault{}));
    EXPECT_EQ(dialogs->requests().back().title, "Open an encrypted vault");
    EXPECT_EQ(dialogs->requests().back().folder, v.root);
    EXPECT_EQ(v.app.vault_path, v.root);

    const stdfs::path other = testing_app::make_temp_dir("tavrik-sidebar-other");
    dialogs->answer({other});
    EXPECT_TRUE(v.run(sidebar_action::OpenFolder{}));
    EXPECT_EQ(dialogs->requests().back().title, "Open a folder of notes");
    EXPECT_EQ(v.app.vault_path, other);
    wait_for_state_writes();
    // Opening the folder started its version clean-up, which writes in the folder.
    ASSERT_TRUE(wait_for_history_prunes(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
    stdfs::remove_all(other);
}

TEST(SidebarMenus, PickedRowsHideSortAndMakeFoldersAndBoards) {
    SidebarVault v;
    v.note("Ideas.md", "# Ideas\n");
    stdfs::create_directories(v.root / "Boards");
    v.rescan();

    run_item_action(v.app, note_action::SetHidden{v.root / "Ideas.md", true}, 1.0);
    EXPECT_EQ(v.status(), "\u201cIdeas\u201d is hidden from the sidebar; search still finds it");
    v.app.settings.show_hidden = true;
    run_item_action(v.app, note_action::SetHidden{v.root / "Ideas.md", false}, 1.0);
    EXPECT_EQ(v.status(), "\u201cIdeas\u201d shows in the sidebar again");
    run_item_action(v.app, note_action::SetHidden{v.root / "Ideas.md", true}, 1.0);
    EXPECT_EQ(v.status(), "\u201cIdeas\u201d is hidden from the sidebar");

    v.app.status.text.reset();
    run_item_action(v.app, note_action::SortByNameAgain{v.root}, 1.0);  // no order yet: silent
    EXPECT_FALSE(v.app.status.text);
    set_folder_order(v.app.vault_state.note_order, v.root, v.root, {"Ideas.md", "Boards"});
    run_item_action(v.app, note_action::SortByNameAgain{v.root}, 1.0);
    EXPECT_FALSE(folder_has_manual_order(v.app.vault_state.note_order, v.root, v.root));
    EXPECT_NE(v.status().find("sorts by name again"), std::string::npos) << v.status();

    run_item_action(v.app, note_action::NewFolderHere{v.root / "Boards"}, 1.0);
    EXPECT_TRUE(stdfs::is_directory(v.root / "Boards" / "New folder"));

    // New canvases take the first free name, whatever other kinds of file are called.
    struct Step {
        std::vector<std::string> present;
        const char* made;
    };
    const Step steps[] = {
        {{"Untitled.md"}, "Untitled.canvas"},
        {{}, "Untitled 1.canvas"},
        {{"Untitled 3.canvas"}, "Untitled 2.canvas"},
        {{}, "Untitled 4.canvas"},
    };
    for (const Step& step : steps) {
        for (const std::string& name : step.present) v.note("Boards/" + name, "{}");
        run_item_action(v.app, note_action::NewCanvasHere{v.root / "Boards"}, 1.0);
        EXPECT_TRUE(stdfs::exists(v.root / "Boards" / step.made)) << step.made;
    }
}

TEST(SidebarMenus, LinkCountsPickTheirSingularWords) {
    EXPECT_EQ(links_updated_text(1, 1), "Updated 1 link in 1 note");
    EXPECT_EQ(links_updated_text(2, 1), "Updated 2 links in 1 note");
    EXPECT_EQ(links_updated_text(5, 3), "Updated 5 links in 3 notes");
}

}  // namespace
}  // namespace tavrik
