// What the editor area does with a note editor's report, step by step and in order.
#include "app/area/editors/note_response.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/commands/item_lists/plugin_places.h"
#include "app/commands/runner/command_runner.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/record/app.h"
#include "app/desktop/shell.h"

namespace tavrik {
namespace {

struct Fixture : testing_app::TempVault {
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    CommandGui gui;
    std::vector<LinkTitleRequest> titles_asked;

    Fixture() : TempVault("tavrik-note-response") {
        app.shell = shell;
        app.link_titles.fetch = [this](LinkTitleRequest r) { titles_asked.push_back(std::move(r)); };
        open_document(app, note("Notes/a.md", "alpha"), true, {}, 0);
        open_document(app, note("Notes/b.md", "beta"), true, {}, 0);  // b in front
    }
    void act(std::size_t index, EditorResponse r) { act_on_note_response(app, gui, index, std::move(r), 1.0); }
};

TEST(NoteResponse, ANoteBehindBecomesCurrentBeforeItsLinkOrMenu) {
    Fixture f;
    ASSERT_EQ(f.app.current_note, 1u);
    EditorResponse r;
    r.link = FollowLink{FollowLink::Kind::Web, "https://example.com"};
    f.act(0, std::move(r));
    EXPECT_EQ(f.app.current_note, 0u);
    EXPECT_EQ(f.shell->calls(), (std::vector<RecordingShell::Call>{{"url", "https://example.com", false}}));

    EditorResponse menu;
    menu.context_menu = {true, 40.0f, 50.0f};
    f.act(1, std::move(menu));
    EXPECT_EQ(f.app.current_note, 1u);
    ASSERT_TRUE(f.app.context_menu);
    EXPECT_FLOAT_EQ(f.app.context_menu->x, 40.0f);
    EXPECT_EQ(std::get<MenuItem>(f.app.context_menu->entries[0].entry).label, "Cut");
}

// After the editing entries the plugins' "editor" items follow a separator, one plugin's several
// under a submenu of its name, another's one as a row; each is handed the caret and the note.
TEST(NoteResponse, ThePluginsEditorItemsFollowGroupedAndAreHandedTheCaret) {
    Fixture f;
    for (const auto& [plugin, key] : std::vector<std::pair<std::string, std::string>>{
             {"ann.tools", "one"}, {"bob.mark", "mark"}, {"ann.tools", "two"}, {"cat.tabs", "tab"}})
        add_zone_entry(f.app, ZoneEntry{plugin, key, "Do " + key, key == "tab" ? "tab" : "editor", std::nullopt, std::nullopt});
    f.app.notes[1].editor.doc.set_selection(Selection{CharIdx(1), CharIdx(3), std::nullopt});
    EditorResponse menu;
    menu.context_menu = {true, 40.0f, 50.0f};
    f.act(1, std::move(menu));
    ASSERT_TRUE(f.app.context_menu);
    const std::vector<MenuEntry>& entries = f.app.context_menu->entries;
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(std::get<MenuItem>(entries[entries.size() - 4].entry).label, "Select all");
    EXPECT_TRUE(std::holds_alternative<MenuSeparator>(entries[entries.size() - 3].entry));
    const auto& ann = std::get<MenuSubmenu>(entries[entries.size() - 2].entry);
    EXPECT_EQ(ann.label, "ann.tools") << "a plugin not installed is named by its id";
    ASSERT_EQ(ann.entries.size(), 2u);
    EXPECT_EQ(std::get<MenuItem>(ann.entries[1].entry).label, "Do two");
    const auto& bob = std::get<MenuItem>(entries.back().entry);
    EXPECT_EQ(bob.label, "Do mark");
    const auto& action = std::get<note_action::PluginItem>(std::get<ItemAction>(bob.action));
    EXPECT_EQ(action.place, "editor");
    EXPECT_EQ(action.value, PlainData(ValueMap{{"line", PlainData(std::int64_t{0})}, {"start", PlainData(std::int64_t{1})},
                                               {"end", PlainData(std::int64_t{3})}, {"path", PlainData("Notes/b.md")}}));
}

TEST(NoteResponse, PicturesOpenLargeFromWhereTheyWereAsked) {
    Fixture f;
    EditorResponse gallery;
    gallery.gallery = LightboxGallery{{"a.png", "b.png"}, 9};
    f.act(0, std::move(gallery));
    ASSERT_TRUE(f.app.lightbox);
    EXPECT_EQ(f.app.lightbox->index, 1u);  // past the end: the last
    EXPECT_EQ(f.app.lightbox->folder, std::nullopt);

    EditorResponse empty;
    empty.gallery = LightboxGallery{{}, 3};
    f.act(0, std::move(empty));
    EXPECT_EQ(f.app.lightbox->index, 0u);

    EditorResponse drawn;
    drawn.drawn_blocks = DrawnBlocksView{{{"mermaid", "graph A"}, {"dot", "digraph"}}, 1};
    const std::vector<note_layout::DrawnSource> drawn_copy = drawn.drawn_blocks->blocks;
    f.act(0, std::move(drawn));
    EXPECT_EQ(*f.app.lightbox, (LightboxRequest{{}, 1, f.root / "Notes", true, drawn_copy}));
    EXPECT_EQ(f.app.current_note, 1u);  // pictures do not change the note in front
}

TEST(NoteResponse, PropertiesFilesMediaAndCommands) {
    Fixture f;
    const auto script = f.note("tools/run.sh", "#!/bin/sh\n");
    EditorResponse r;
    r.open_properties = true;
    r.file_to_open = FileToOpen{"tools/run.sh", 0};
    r.commands = {std::string(commands::command_id(commands::Command::QuickOpen))};
    f.act(0, std::move(r));
    EXPECT_EQ(f.app.current_note, 0u);
    EXPECT_EQ(f.app.shown_panel, "properties");
    ASSERT_TRUE(f.app.pending_dialog);
    const auto& asked = std::get<dialog_kind::OpenOutside>(*f.app.pending_dialog);
    EXPECT_EQ(asked.text, script.string());
    EXPECT_TRUE(asked.program);
    EXPECT_TRUE(f.shell->calls().empty());  // nothing ran
    EXPECT_TRUE(f.app.palette);

    EditorResponse play;
    play.media = MediaAction{MediaAction::Kind::Play, "song.ogg"};
    f.act(0, std::move(play));
    ASSERT_TRUE(f.app.media_player.active) << "the media player loads the sound";
    EXPECT_EQ(f.app.media_player.active->file.filename(), "song.ogg");
}

TEST(NoteResponse, TheTableMenuShowsTheSectionOfItsHandle) {
    Fixture f;
    EditorResponse r;
    r.table_menu = TableMenuRequest{10, 20, LineIdx(0), 1, 1, 3, 2, Alignment::Right, true};
    f.act(0, std::move(r));
    ASSERT_TRUE(f.app.context_menu);
    const auto& first = std::get<MenuItem>(f.app.context_menu->entries.front().entry);
    EXPECT_EQ(first.label, "Align left");
    const auto& right = std::get<MenuItem>(f.app.context_menu->entries[2].entry);
    EXPECT_TRUE(right.current);
    EXPECT_EQ(f.app.current_note, 0u);

    EditorResponse rows;
    rows.table_menu = TableMenuRequest{10, 20, LineIdx(0), 1, 1, 3, 2, Alignment::None, false};
    f.act(0, std::move(rows));
    EXPECT_EQ(std::get<MenuItem>(f.app.context_menu->entries.front().entry).label, "Insert row above");
}

TEST(NoteResponse, APastedAddressIsOfferedOnlyWhenTitlesAreWanted) {
    Fixture f;
    f.app.notes[0].editor.pending_link_title = std::make_pair(CharIdx(3), std::string("https://a.example"));
    f.act(0, {});
    ASSERT_EQ(f.titles_asked.size(), 1u);
    EXPECT_EQ(f.titles_asked[0].url, "https://a.example");
    EXPECT_EQ(f.titles_asked[0].tab, f.app.notes[0].tab_id);
    EXPECT_FALSE(f.app.notes[0].editor.pending_link_title);

    f.app.settings.link_titles = false;
    f.app.notes[0].editor.pending_link_title = std::make_pair(CharIdx(3), std::string("https://b.example"));
    f.act(0, {});
    EXPECT_EQ(f.titles_asked.size(), 1u);
    EXPECT_FALSE(f.app.notes[0].editor.pending_link_title);  // taken out either way
}

}  // namespace
}  // namespace tavrik
