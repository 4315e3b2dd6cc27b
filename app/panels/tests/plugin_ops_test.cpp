// A plugin's part of a context menu, closing the tabs a plugin owns, and the spelling nudge.
#include "app/process/vault/tests/hooked_fs.h"
#include "app/panels/plugin_ops.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

MenuEntry item(std::string label) { return MenuEntry{MenuItem{std::move(label), std::nullopt, BoardAction{}, std::nullopt, false}}; }

// "-" for a separator, "label" for an item, "name[a,b]" for a submenu.
std::string shape(const std::vector<MenuEntry>& entries) {
    std::string out;
    for (const MenuEntry& e : entries) {
        if (!out.empty()) out += " ";
        if (std::holds_alternative<MenuSeparator>(e.entry)) out += "-";
        if (const auto* i = std::get_if<MenuItem>(&e.entry)) out += i->label;
        if (const auto* s = std::get_if<MenuSubmenu>(&e.entry)) out += s->label + "[" + shape(s->entries) + "]";
    }
    return out;
}

TEST(PluginMenuItems, OnePluginsSeveralItemsGoUnderItsName) {
    const std::vector<PluginMenuItem> contributed = {
        {"a", "note", item("A1")}, {"b", "note", item("B1")}, {"a", "tree", item("elsewhere")},
        {"a", "note", item("A2")}, {"a", "note", item("A3")},
    };
    auto names = [](std::string_view id) { return id == "a" ? std::string("Alpha") : std::string(id); };
    std::vector<MenuEntry> entries = {item("Copy")};
    show_plugin_menu_items(contributed, "note", names, entries);
    EXPECT_EQ(shape(entries), "Copy - Alpha[A1 A2 A3] B1");

    std::vector<MenuEntry> none = {item("Copy")};
    show_plugin_menu_items(contributed, "board", names, none);
    EXPECT_EQ(shape(none), "Copy");  // no separator without items
}

TEST(PluginNotes, ClosingAPluginsNotesKeepsOneThatCantBeSaved) {
    testing_app::TempVault v("tavrik-plugin-notes");
    for (const char* name : {"a.md", "F/b.md", "c.md"}) {
        v.note(name, "text");
        open_document(v.app, v.root / name, true, {}, 0);
    }
    ASSERT_EQ(v.app.notes.size(), 3u);
    v.app.notes[0].owner_plugin = "p";
    v.app.notes[1].owner_plugin = "p";
    v.app.notes[1].editor.doc.insert_text("unsaved ");
    auto refusing = std::make_shared<testing_app::HookedFs>(v.root);
    refusing->refused_write = "F/b.md";  // its save fails
    v.app.fs = refusing;
    close_notes_under(v.app, "p", 0);
    ASSERT_EQ(v.app.notes.size(), 2u);
    EXPECT_EQ(v.app.notes[0].path, v.root / "F/b.md");
    EXPECT_EQ(v.app.notes[1].path, v.root / "c.md");
    ASSERT_TRUE(v.app.pending_dialog);
    EXPECT_TRUE(std::holds_alternative<dialog_kind::CouldntSaveNote>(*v.app.pending_dialog));
}

TEST(PluginNotes, TheNoteInFrontLooksAtItsSpellingAgain) {
    testing_app::TempVault v("tavrik-respell");
    queue_editor_command(v.app);  // no note: nothing happens
    v.app.focus_editor_request = false;
    v.note("a.md", "text");
    open_document(v.app, v.root / "a.md", true, {}, 0);
    ASSERT_TRUE(v.app.current_note);
    v.app.notes[0].editor.spell_cache.lines[1] = SpellLine{};
    v.app.focus_editor_request = false;
    queue_editor_command(v.app);
    EXPECT_TRUE(v.app.notes[0].editor.spell_cache.lines.empty());
    EXPECT_TRUE(v.app.focus_editor_request);
}

}  // namespace
}  // namespace tavrik
