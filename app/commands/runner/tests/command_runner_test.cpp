// The command runner: plugins hear each command once and first, what each command acts on,
// the small commands it carries out itself, and the lookup of command ids.
#include "app/commands/runner/command_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "app/commands/runner/note_actions.h"
#include "app/process/record/note_targets.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/tests/ops_vault.h"
#include "app/process/record/app.h"

namespace tavrik {
namespace {

using commands::Command;
using testing_app::OpsVault;

struct Events {
    std::vector<std::pair<std::string, std::string>> seen;
    void watch(App& app) {
        app.event_observer = [this](std::string_view name, std::string_view payload) {
            seen.emplace_back(std::string(name), std::string(payload));
        };
    }
    std::size_t ran() const {
        return static_cast<std::size_t>(
            std::count_if(seen.begin(), seen.end(), [](const auto& e) { return e.first == "command.ran"; }));
    }
};

struct RunnerVault {
    OpsVault v{{{"Ideas.md", "# Ideas\n\nhttps://a.example/x\n"},
                {"Projects/Plan.md", "# Plan\n"},
                {"Projects/Projects.md", "# Projects\n"},
                {"Old.md", "old\n"}}};
    CommandGui gui;
    Events events;
    std::vector<LinkTitleRequest> asked;

    RunnerVault() {
        v.app.dialogs = std::make_shared<ScriptedDialogs>();
        events.watch(v.app);
        v.app.link_titles.fetch = [this](LinkTitleRequest request) { asked.push_back(std::move(request)); };
    }
    void open(const std::string& name, bool read_only = false) {
        OpenOptions options;
        options.read_only = read_only;
        open_document(v.app, v.root / name, true, options, 0);
        if (v.app.current_note) queue().clear();
    }
    void run(Command c) { run_command(v.app, gui, c, 1.0); }
    void run(std::string_view id) { run_command_by_id(v.app, gui, id, 1.0); }
    std::string status() const { return v.app.status.text.value_or(""); }
    std::vector<EditorCommand>& queue() { return v.app.notes.at(*v.app.current_note).editor.command_queue; }
};

TEST(CommandRunner, EveryCommandIsAnnouncedOnceBeforeItActs) {
    for (int code = 0; code < commands::command_count; ++code) {
        const auto command = static_cast<Command>(code);
        RunnerVault f;
        f.open("Ideas.md");
        f.events.seen.clear();
        f.run(command);
        ASSERT_FALSE(f.events.seen.empty()) << code;
        EXPECT_EQ(f.events.seen.front(), (std::pair<std::string, std::string>{"command.ran", std::string(commands::command_id(command))}))
            << code;
        EXPECT_EQ(f.events.ran(), 1u) << code;
        // Editor commands without a row of their own go to the current note's editor queue.
        const bool own_row = code <= 82 || command == Command::InsertImage;
        if (!own_row && commands::command_scope(command) == commands::CommandScope::Editor) {
            ASSERT_TRUE(f.v.app.current_note) << code;
            ASSERT_EQ(f.queue().size(), 1u) << code;
            EXPECT_EQ(f.queue()[0].kind, EditorCommand::Kind::Run);
            EXPECT_EQ(f.queue()[0].command, command);
        }
    }
}

TEST(CommandRunner, EditorCommandsWithoutANoteDoNothingAndSayNothing) {
    RunnerVault f;
    f.run(Command::Bold);
    f.run(Command::Undo);
    EXPECT_FALSE(f.v.app.status.text);
    EXPECT_EQ(f.events.ran(), 2u);
}

TEST(CommandRunner, CommandsThatNeedANoteSaySo) {
    const Command needs_note[] = {Command::NoteDuplicate, Command::NoteCopyPath,   Command::NoteCopyMarkdown,
                                  Command::NoteExportPage, Command::NoteLinkTitles, Command::NoteReveal,
                                  Command::NoteShowInSidebar, Command::TabsCloseOthers, Command::NoteMove};
    for (Command c : needs_note) {
        RunnerVault f;
        f.run(c);
        EXPECT_EQ(f.status(), kOpenNoteFirst) << commands::command_id(c);
    }
    RunnerVault f;
    f.run(Command::TemplateInsert);
    EXPECT_EQ(f.status(), "Open a note to put a template in");
    f.run(Command::BoardToolArrow);
    EXPECT_EQ(f.status(), "Open a board first");
    f.run(Command::BoardExport);
    EXPECT_EQ(f.status(), "Open a board first");
}

TEST(CommandRunner, PaletteToggles) {
    RunnerVault f;
    auto query = [&]() -> std::optional<std::string> {
        if (!f.v.app.palette) return std::nullopt;
        return f.v.app.palette->query;
    };
    f.run(Command::QuickOpen);
    EXPECT_EQ(query(), "");
    f.v.app.focus_editor_request = false;
    f.run(Command::QuickOpen);
    EXPECT_EQ(query(), std::nullopt);
    EXPECT_TRUE(f.v.app.focus_editor_request);
    f.run(Command::QuickOpen);
    EXPECT_EQ(query(), "");

    // From commands to notes: quick_open leaves it open with an empty query.
    f.run(Command::CommandPalette);
    EXPECT_EQ(query(), "> ");
    f.run(Command::QuickOpen);
    EXPECT_EQ(query(), "");

    // From a text search to commands, then closed.
    f.run(Command::SearchNotes);
    EXPECT_EQ(query(), "/ ");
    f.v.app.palette->selected = 3;
    f.run(Command::CommandPalette);
    EXPECT_EQ(query(), "> ");
    EXPECT_EQ(f.v.app.palette->selected, 0u);
    f.run(Command::CommandPalette);
    EXPECT_EQ(query(), std::nullopt);
    f.run(Command::SearchNotes);
    f.run(Command::SearchNotes);
    EXPECT_EQ(query(), std::nullopt);
}

TEST(CommandRunner, FocusModePutsBackWhatItHid) {
    RunnerVault f;
    f.v.app.sidebar_shown = true;
    f.v.app.shown_panel = "outline";
    f.run(Command::ViewFocus);
    EXPECT_FALSE(f.v.app.sidebar_shown);
    EXPECT_FALSE(f.v.app.shown_panel);
    f.run(Command::ToggleLinks);  // a panel opened in between is replaced by the remembered one
    EXPECT_EQ(f.v.app.shown_panel, "links");
    f.run(Command::ViewFocus);
    EXPECT_TRUE(f.v.app.sidebar_shown);
    EXPECT_EQ(f.v.app.shown_panel, "outline");
    EXPECT_FALSE(f.v.app.focus_mode);
    f.run(Command::ToggleOutline);
    EXPECT_FALSE(f.v.app.shown_panel);
}

TEST(CommandRunner, ZoomStepsAreKeptInRangeAndRounded) {
    struct Case {
        Command command;
        float from;
        float to;
    };
    const Case cases[] = {
        {Command::ViewZoomIn, 4.95f, 5.0f}, {Command::ViewZoomIn, 5.0f, 5.0f},  {Command::ViewZoomIn, 1.0f, 1.1f},
        {Command::ViewZoomOut, 0.25f, 0.2f}, {Command::ViewZoomOut, 0.2f, 0.2f}, {Command::ViewZoomOut, 1.26f, 1.2f},
        {Command::ViewZoomReset, 3.7f, 1.0f},
    };
    for (const Case& c : cases) {
        RunnerVault f;
        f.gui.zoom = c.from;
        f.run(c.command);
        EXPECT_FLOAT_EQ(f.gui.zoom, c.to) << commands::command_id(c.command) << " from " << c.from;
    }
    RunnerVault f;
    f.run(Command::ViewFullscreen);
    EXPECT_EQ(f.gui.fullscreen_request, true);
    f.gui.fullscreen = true;
    f.run(Command::ViewFullscreen);
    EXPECT_EQ(f.gui.fullscreen_request, false);
}

TEST(CommandRunner, ReopeningSkipsTabsWhoseFilesAreGone) {
    RunnerVault f;
    f.v.app.closed_tabs = {f.v.root / "Ideas.md", f.v.root / "Gone 1.md", f.v.root / "Gone 2.md"};
    f.run(Command::TabsReopenClosed);
    ASSERT_EQ(f.v.app.notes.size(), 1u);
    EXPECT_EQ(f.v.app.notes[0].path, f.v.root / "Ideas.md");
    EXPECT_FALSE(f.v.app.notes[0].preview);
    EXPECT_TRUE(f.v.app.closed_tabs.empty());
    f.run(Command::TabsReopenClosed);
    EXPECT_EQ(f.status(), "No closed tabs to reopen");
}

TEST(CommandRunner, RandomNoteNeverPicksTheCurrentOne) {
    OpsVault v(std::map<std::string, std::string>{{"Only.md", "x\n"}});
    CommandGui gui;
    open_document(v.app, v.root / "Only.md", true, {}, 0);
    run_command(v.app, gui, Command::NoteRandom, 1);
    EXPECT_EQ(v.app.status.text, "No other notes to open");

    RunnerVault f;
    f.open("Ideas.md");
    for (int i = 0; i < 20; ++i) {
        const auto before = f.v.app.notes[*f.v.app.current_note].path;
        f.run(Command::NoteRandom);
        EXPECT_NE(f.v.app.notes[*f.v.app.current_note].path, before);
        EXPECT_FALSE(f.v.app.notes[*f.v.app.current_note].preview);
    }
}

TEST(CommandRunner, LinkTitlesAskForTheFirstFiftyAddresses) {
    std::string text = "# Links\n\n";
    for (int i = 0; i < 70; ++i) text += "https://site" + std::to_string(i) + ".example/\n\n";
    RunnerVault f;
    f.v.note("Links.md", text);
    f.open("Links.md");
    f.run(Command::NoteLinkTitles);
    EXPECT_EQ(f.status(), "Asking 70 pages for their titles…");
    ASSERT_EQ(f.asked.size(), 50u);
    EXPECT_EQ(f.asked[0].url, "https://site0.example/");
    EXPECT_EQ(f.asked[49].url, "https://site49.example/");
    EXPECT_TRUE(f.asked[0].asked);

    f.asked.clear();
    f.open("Ideas.md");
    f.run(Command::NoteLinkTitles);
    EXPECT_EQ(f.status(), "Asking its page for its title…");
    EXPECT_EQ(f.asked.size(), 1u);
    f.open("Projects/Plan.md");
    f.run(Command::NoteLinkTitles);
    EXPECT_EQ(f.status(), "There are no bare web addresses in this note");
}

TEST(CommandRunner, DeletingAsksFirstAndSparesReadOnlyNotes) {
    RunnerVault f;
    f.open("Ideas.md");
    // The tree has the keys but its selection was deleted outside: the focused note is the target.
    f.gui.tree_has_focus = true;
    f.v.app.sidebar_selection = f.v.root / "Deleted meanwhile.md";
    f.run(Command::TrashNote);
    ASSERT_TRUE(f.v.app.pending_dialog);
    EXPECT_EQ(std::get<dialog_kind::MoveToTrash>(*f.v.app.pending_dialog).path, f.v.root / "Ideas.md");

    // Without the tree's focus its selection does not count for deleting.
    f.v.app.pending_dialog.reset();
    f.gui.tree_has_focus = false;
    f.v.app.sidebar_selection = f.v.root / "Old.md";
    f.run(Command::TrashNote);
    EXPECT_EQ(std::get<dialog_kind::MoveToTrash>(*f.v.app.pending_dialog).path, f.v.root / "Ideas.md");

    // Several selected: the read-only one is dropped with the message, the rest are asked about.
    f.open("Projects/Plan.md", true);
    f.gui.tree_has_focus = true;
    f.v.app.sidebar_multi_selection = {f.v.root / "Old.md", f.v.root / "Projects/Plan.md"};
    f.run(Command::NoteDeleteForever);
    EXPECT_EQ(f.status(), kOnlyToRead);
    EXPECT_EQ(std::get<dialog_kind::DeletePermanently>(*f.v.app.pending_dialog).paths,
              std::vector<std::filesystem::path>{f.v.root / "Old.md"});
    // A selected folder's notes go with the folder, not again on their own.
    f.v.app.pending_dialog.reset();
    f.v.app.sidebar_multi_selection = {f.v.root / "Old.md", f.v.root / "Projects", f.v.root / "Projects/Plan.md"};
    f.run(Command::NoteDeleteForever);
    EXPECT_EQ(std::get<dialog_kind::DeletePermanently>(*f.v.app.pending_dialog).paths,
              (std::vector<std::filesystem::path>{f.v.root / "Old.md", f.v.root / "Projects"}));

    // A read-only note in front is refused.
    f.v.app.pending_dialog.reset();
    f.gui.tree_has_focus = false;
    f.v.app.status.text.reset();
    f.run(Command::TrashNote);
    EXPECT_FALSE(f.v.app.pending_dialog);
    EXPECT_EQ(f.status(), kOnlyToRead);

    f.run(Command::NoteEmptyDeleted);
    EXPECT_EQ(f.status(), "Nothing's been deleted lately");
}

// What a note command acts on, by where it is run from: the palette and a chord in the editor
// act on the note in front, even with an old selection left in the sidebar; a chord while the
// tree holds the keys, and a sidebar row's menu, act on that row.
TEST(CommandRunner, ANoteCommandActsOnTheNoteInFrontOrTheRowItWasAskedOf) {
    namespace na = note_action;
    enum class From { palette, editor_chord, tree_chord, row_menu };
    using Path = std::filesystem::path;
    // What each command did, as the path it named, or none.
    struct Case {
        const char* name;
        Command command;
        std::function<ItemAction(const Path&)> row_action;  // the row menu's entry
        std::function<std::optional<Path>(App&)> acted_on;
        bool tree_keys_count;  // a chord while the tree has the keys acts on the tree's row
    };
    const auto dialog_path = [](App& app) -> std::optional<Path> {
        if (!app.pending_dialog) return std::nullopt;
        if (auto* d = std::get_if<dialog_kind::MoveToTrash>(&*app.pending_dialog)) return d->path;
        if (auto* d = std::get_if<dialog_kind::DeletePermanently>(&*app.pending_dialog))
            return d->paths.empty() ? std::nullopt : std::optional<Path>(d->paths[0]);
        return std::nullopt;
    };
    const Case cases[] = {
        {"rename", Command::RenameNote, [](const Path& p) { return ItemAction(na::Rename{p}); },
         [](App& app) { return app.sidebar_rename; }, true},
        {"move to the trash", Command::TrashNote, [](const Path& p) { return ItemAction(na::AskMoveToTrash{p}); },
         dialog_path, true},
        {"delete permanently", Command::NoteDeleteForever,
         [](const Path& p) { return ItemAction(na::AskDeletePermanently{p}); }, dialog_path, true},
        {"favourite", Command::NoteFavourite, [](const Path& p) { return ItemAction(na::SetFavourite{p, true}); },
         [](App& app) -> std::optional<Path> {
             if (app.vault_state.favourite_paths.empty()) return std::nullopt;
             const Path& kept = *app.vault_state.favourite_paths.begin();
             return kept.is_absolute() || !app.vault_path ? kept : *app.vault_path / kept;
         },
         false},
        {"move to a folder", Command::NoteMove, [](const Path& p) { return ItemAction(na::MoveTo{p}); },
         [](App& app) -> std::optional<Path> {
             if (!app.palette || !app.palette->picker) return std::nullopt;
             const std::string& heading = app.palette->picker->heading;
             if (heading.find("\u201cIdeas\u201d") != std::string::npos) return app.vault_path.value() / "Ideas.md";
             if (heading.find("\u201cOld\u201d") != std::string::npos) return app.vault_path.value() / "Old.md";
             return std::nullopt;
         },
         false},
    };
    for (const Case& c : cases) {
        for (From from : {From::palette, From::editor_chord, From::tree_chord, From::row_menu}) {
            RunnerVault f;
            // "Old" was clicked in the sidebar earlier; "Ideas" is in front now.
            f.v.app.sidebar_selection = f.v.root / "Old.md";
            f.open("Ideas.md");
            f.gui.tree_has_focus = from == From::tree_chord;
            if (from == From::row_menu)
                run_item_action(f.v.app, f.gui, c.row_action(f.v.root / "Old.md"), 1.0);
            else
                f.run(c.command);
            const bool on_row = from == From::row_menu || (from == From::tree_chord && c.tree_keys_count);
            const Path wanted = f.v.root / (on_row ? "Old.md" : "Ideas.md");
            EXPECT_EQ(c.acted_on(f.v.app), std::optional<Path>(wanted))
                << c.name << " from " << static_cast<int>(from) << "; status: " << f.status();
        }
    }
}

TEST(CommandRunner, CommandIdsAndRunTimeCommands) {
    RunnerVault f;
    f.open("Ideas.md");
    f.events.seen.clear();
    f.run("bold");
    EXPECT_EQ(f.events.ran(), 1u);
    ASSERT_EQ(f.queue().size(), 1u);
    EXPECT_EQ(f.queue()[0].command, Command::Bold);

    f.run("dev.frame-timings");
    EXPECT_FALSE(f.v.app.frame_timings_shown);
    EXPECT_EQ(f.status(), "Unknown command “dev.frame-timings”");
    f.v.app.dev_mode = true;
    f.run("dev.frame-timings");
    EXPECT_TRUE(f.v.app.frame_timings_shown);

    f.run("view.open.");
    EXPECT_EQ(f.status(), "There's no view “”");
    f.run("panel.toggle.outline");
    EXPECT_EQ(f.v.app.shown_panel, "outline");
    // The same toggle as the title bar's buttons: no registered panel, no change.
    f.run("panel.toggle.no-such-panel");
    EXPECT_EQ(f.v.app.shown_panel, "outline");
    f.v.app.focus_editor_request = false;
    f.run("panel.toggle.outline");
    EXPECT_FALSE(f.v.app.shown_panel);
    EXPECT_TRUE(f.v.app.focus_editor_request);

    // An editor text wins over the plugin that registered the command.
    ExtraCommand both{"demo.stamp", "", "Stamp", std::nullopt, std::string("demo.plugin"), std::string("**stamp**")};
    f.v.app.registry.commands.push_back(both);
    f.queue().clear();
    f.run("demo.stamp");
    ASSERT_EQ(f.queue().size(), 1u);
    EXPECT_EQ(f.queue()[0].kind, EditorCommand::Kind::InsertSnippet);
    EXPECT_EQ(f.queue()[0].text, "**stamp**");

    f.events.seen.clear();
    f.run("nothing.here");
    EXPECT_EQ(f.events.seen, (std::vector<std::pair<std::string, std::string>>{{"command.ran", "nothing.here"}}));
    EXPECT_EQ(f.status(), "Unknown command “nothing.here”");
}

TEST(CommandRunner, TabsCycleCloseAndSplit) {
    RunnerVault f;
    f.open("Ideas.md");
    f.open("Old.md");
    f.open("Projects/Plan.md");
    auto current = [&] { return f.v.app.notes[*f.v.app.current_note].path.filename().string(); };
    EXPECT_EQ(current(), "Plan.md");
    f.run(Command::NextTab);
    EXPECT_EQ(current(), "Ideas.md");
    f.run(Command::PrevTab);
    EXPECT_EQ(current(), "Plan.md");

    f.run(Command::SplitRight);
    EXPECT_EQ(f.v.app.groups.groups.size(), 2u);
    EXPECT_EQ(focused_group(f.v.app.groups).tabs.size(), 1u);
    EXPECT_EQ(current(), "Plan.md");
    f.run(Command::SplitDown);  // a group of one tab cannot be split
    EXPECT_EQ(f.status(), "A split needs a note on each side: open another one first");
    f.run(Command::CloseSplit);
    EXPECT_EQ(f.v.app.groups.groups.size(), 1u);
    EXPECT_EQ(focused_group(f.v.app.groups).tabs.size(), 3u);

    f.run(Command::TabsCloseOthers);
    EXPECT_EQ(f.v.app.notes.size(), 1u);
    EXPECT_EQ(current(), "Plan.md");
    f.run(Command::TabsCloseAll);
    EXPECT_TRUE(f.v.app.notes.empty());
}

TEST(CommandRunner, SettingsTogglesAndThemeMode) {
    RunnerVault f;
    f.run(Command::TogglePreview);
    EXPECT_FALSE(f.v.app.settings.live_preview);
    EXPECT_EQ(f.status(), "Source mode");
    f.run(Command::TogglePreview);
    EXPECT_EQ(f.status(), "Live preview");
    f.v.app.settings.mode = ThemeMode::Dark;
    f.run(Command::ThemeToggleMode);
    EXPECT_EQ(f.v.app.settings.mode, ThemeMode::Light);
    f.run(Command::ThemeToggleMode);
    EXPECT_EQ(f.v.app.settings.mode, ThemeMode::Dark);
    const bool shown = f.v.app.sidebar_shown;
    f.run(Command::ToggleSidebar);
    EXPECT_NE(f.v.app.sidebar_shown, shown);
}

TEST(CommandRunner, RenameTakesTheFolderOfAFolderNote) {
    RunnerVault f;
    f.open("Projects/Projects.md");
    f.run(Command::RenameNote);
    EXPECT_EQ(f.v.app.sidebar_selection, f.v.root / "Projects");
    EXPECT_EQ(f.v.app.sidebar_rename, f.v.root / "Projects");
    f.v.app.sidebar_selection.reset();
    f.open("Projects/Plan.md");
    // By its id too, as its key chord runs it: the tree's name field is asked for.
    f.run("rename_note");
    EXPECT_EQ(f.v.app.sidebar_selection, f.v.root / "Projects/Plan.md");
    EXPECT_EQ(f.v.app.sidebar_rename, f.v.root / "Projects/Plan.md");
}

TEST(CommandRunner, TheNoteInFrontBecomesAFavouriteAndThePickerListsIt) {
    RunnerVault f;
    f.run(Command::NoteFavourites);
    EXPECT_EQ(f.status(), "Nothing in your favourites yet");
    f.run(Command::NoteFavourite);
    EXPECT_EQ(f.status(), "Open a note first");
    f.open("Projects/Plan.md");
    f.run(Command::NoteFavourite);
    EXPECT_EQ(f.status(), "\u201cPlan\u201d is in your favourites");
    f.run(Command::NoteFavourites);
    ASSERT_TRUE(f.v.app.palette && f.v.app.palette->picker);
    EXPECT_EQ(f.v.app.palette->picker->items.at(0).key, "Projects/Plan.md");
    f.run(Command::NoteFavourite);
    EXPECT_EQ(f.status(), "\u201cPlan\u201d is out of your favourites");
    EXPECT_TRUE(f.v.app.vault_state.favourite_paths.empty());
}

}  // namespace
}  // namespace tavrik
