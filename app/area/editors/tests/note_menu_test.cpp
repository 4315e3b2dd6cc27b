// The note editor's right-click menu, entry by entry, for the places a right click can land.
#include "app/area/editors/note_menu.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

using Labels = std::vector<std::string>;

// "label" per item, "#label" for a heading ("#!" emphasised), "-" a separator, "label>" a submenu.
Labels shown(const std::vector<MenuEntry>& entries) {
    Labels out;
    for (const MenuEntry& e : entries) {
        if (const auto* item = std::get_if<MenuItem>(&e.entry)) out.push_back(item->label);
        else if (const auto* heading = std::get_if<MenuHeading>(&e.entry))
            out.push_back((heading->emphasised ? "#!" : "#") + heading->label);
        else if (const auto* sub = std::get_if<MenuSubmenu>(&e.entry)) out.push_back(sub->label + ">");
        else out.push_back("-");
    }
    return out;
}

const Labels kEditing = {"Cut", "Copy", "Paste", "-", "Bold", "Italic", "Insert link", "Toggle task", "-", "Select all"};

Labels with_spelling(Labels head) {
    head.insert(head.end(), kEditing.begin(), kEditing.end());
    return head;
}

NoteMenuFacts misspelt(std::vector<std::string> suggestions) {
    NoteMenuFacts f;
    f.misspelt = MisspeltWord{"teh", CharIdx(4), CharIdx(7), std::move(suggestions)};
    return f;
}

TEST(NoteMenu, TheSpellingGroupShowsUpToThreeSuggestions) {
    const struct {
        const char* name;
        std::vector<std::string> suggestions;
        Labels expected;
    } cases[] = {
        {"two", {"the", "tech"},
         with_spelling({"#!teh", "the", "tech", "-", "Add to dictionary", "Ignore", "-"})},
        {"none", {},
         with_spelling({"#!teh", "#Nothing like it in the dictionary", "-", "Add to dictionary", "Ignore", "-"})},
        {"five", {"the", "tech", "ten", "tea", "eh"},
         with_spelling({"#!teh", "the", "tech", "ten", "More spellings>", "-", "Add to dictionary", "Ignore", "-"})},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(note_context_menu(misspelt(c.suggestions))), c.expected) << c.name;

    const std::vector<MenuEntry> five = note_context_menu(misspelt({"the", "tech", "ten", "tea", "eh"}));
    const auto& more = std::get<MenuSubmenu>(five[4].entry);
    EXPECT_EQ(shown(more.entries), (Labels{"tea", "eh"}));
    // A suggestion replaces exactly the word it was made for, only while it is still there.
    const auto& first = std::get<MenuItem>(five[1].entry);
    const EditorCommand& replace = std::get<EditorAction>(first.action).command;
    EXPECT_EQ(replace.kind, EditorCommand::Kind::ReplaceIfUnchanged);
    EXPECT_EQ(replace.expected, "teh");
    EXPECT_EQ(replace.text, "the");
    EXPECT_EQ(replace.start, CharIdx(4));
    EXPECT_EQ(replace.end, CharIdx(7));
    const auto& ignore = std::get<MenuItem>(five[7].entry);
    EXPECT_TRUE(std::get<SpellingAction>(ignore.action).ignore);
}

TEST(NoteMenu, TheCaretsPlaceAddsEntries) {
    NoteMenuFacts plain;
    EXPECT_EQ(shown(note_context_menu(plain)), kEditing);

    NoteMenuFacts rich;
    rich.note = 7;
    rich.has_selection = true;
    rich.caret_table = TableSpot{LineIdx(2), 1, 0, 3, 2, 0};
    rich.caret_address = std::make_pair(CharIdx(10), std::string("https://example.com"));
    const std::vector<MenuEntry> menu = note_context_menu(rich);
    EXPECT_EQ(shown(menu), (Labels{"Cut", "Copy", "Paste", "-", "Bold", "Italic", "Insert link", "Add the page's title",
                                   "Toggle task", "-", "Extract to a new note", "-", "Table>", "Select all"}));
    const auto& title = std::get<PageTitleAction>(std::get<MenuItem>(menu[7].entry).action);
    EXPECT_EQ(title.note, 7u);
    EXPECT_EQ(title.position, CharIdx(10));
    EXPECT_EQ(title.url, "https://example.com");
    const auto& table = std::get<MenuSubmenu>(menu[12].entry);
    EXPECT_EQ(table.entries.size(), table_context_menu(*rich.caret_table, true, true).size());
}

TEST(NoteMenu, ShortcutsComeFromTheChordLookup) {
    NoteMenuFacts f;
    f.shortcut = [](commands::Command c) -> std::optional<std::string> {
        if (c == commands::Command::Bold) return "Ctrl+B";
        return std::nullopt;
    };
    const std::vector<MenuEntry> menu = note_context_menu(f);
    const auto second = [&](std::size_t i) { return std::get<MenuItem>(menu[i].entry).second; };
    EXPECT_EQ(second(4), "Ctrl+B");
    EXPECT_EQ(second(5), std::nullopt);  // Italic: unbound here
    // Written as this platform writes them, as the keybindings page does.
    EXPECT_EQ(second(0), "Ctrl+X");
    EXPECT_EQ(second(2), "Ctrl+V");
    EXPECT_EQ(std::get<EditorAction>(std::get<MenuItem>(menu[4].entry).action).command.command, commands::Command::Bold);
}

}  // namespace
}  // namespace tavrik
