#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <string>

#include "ui/shell/commands/command_table.h"
#include "ui/shell/commands/extra_command.h"

namespace tavrik::commands {
namespace {

Command code(int i) { return static_cast<Command>(i); }

TEST(CommandTable, EveryIdLooksUpToItsOwnCode) {
    std::set<std::string_view> seen;
    for (int i = 0; i < command_count; ++i) {
        std::string_view id = command_id(code(i));
        EXPECT_FALSE(id.empty()) << i;
        EXPECT_TRUE(seen.insert(id).second) << "duplicate id " << id;
        EXPECT_EQ(command_by_id(id), code(i)) << id;
        EXPECT_FALSE(command_label(code(i)).empty()) << id;
    }
}

// A chord runs one command: no two commands in force together share a default chord (first
// or second), with ctrl and command taken as the one key they are here. Editor and board
// commands are never in force together.
TEST(CommandTable, EveryDefaultChordRunsOneCommand) {
    const auto chords_of = [](Command c) {
        std::vector<KeyChord> out;
        if (auto first = default_chord(c)) out.push_back(*first);
        if (auto second = second_default_chord(c)) out.push_back(*second);
        return out;
    };
    for (int i = 0; i < command_count; ++i) {
        EXPECT_FALSE(second_default_chord(code(i)) && !default_chord(code(i))) << command_id(code(i));
        for (int j = i; j < command_count; ++j) {
            const CommandScope a = command_scope(code(i)), b = command_scope(code(j));
            if ((a == CommandScope::Editor && b == CommandScope::Board) ||
                (a == CommandScope::Board && b == CommandScope::Editor))
                continue;
            const std::vector<KeyChord> x = chords_of(code(i)), y = chords_of(code(j));
            for (std::size_t m = 0; m < x.size(); ++m)
                for (std::size_t n = (i == j ? m + 1 : 0); n < y.size(); ++n)
                    EXPECT_FALSE(same_keys(x[m], y[n])) << command_id(code(i)) << " and " << command_id(code(j));
        }
    }
}

TEST(CommandTable, TextsThatAreNotExactlyAnIdFindNothing) {
    for (std::string_view text : {"", "Quick_open", "QUICK_OPEN", "quick_open ", " quick_open",
                                  "quick_open\n", "note.", "note", "table.sort", "insert.task"})
        EXPECT_EQ(command_by_id(text), no_command) << '"' << text << '"';
    EXPECT_EQ(static_cast<int>(no_command), 255);
    // An id with an embedded NUL is a different text, not a prefix match.
    EXPECT_EQ(command_by_id(std::string_view("save\0x", 6)), no_command);
}

TEST(CommandTable, ScopeFollowsSection) {
    for (int i = 0; i < command_count; ++i) {
        std::string_view section = command_section(code(i));
        CommandScope want = CommandScope::App;
        if (section == "Board")
            want = CommandScope::Board;
        else if (section == "Edit" || section == "Format" || section == "Table" || section == "Selection")
            want = CommandScope::Editor;
        else
            EXPECT_TRUE(section == "App" || section == "Vault" || section == "Note" || section == "Daily notes" ||
                        section == "Tabs" || section == "View" || section == "Theme")
                << command_id(code(i)) << ": " << section;
        EXPECT_EQ(command_scope(code(i)), want) << command_id(code(i));
    }
}

TEST(CommandTable, SeventyDefaultChordsOnlyTabCyclingUsesCtrl) {
    int with_chord = 0;
    for (int i = 0; i < command_count; ++i) {
        auto chord = default_chord(code(i));
        if (!chord) continue;
        ++with_chord;
        bool tab_cycle = code(i) == Command::NextTab || code(i) == Command::PrevTab;
        EXPECT_EQ(chord->ctrl, tab_cycle) << command_id(code(i));
        EXPECT_FALSE(chord->mac_cmd) << command_id(code(i));
        EXPECT_NE(chord->key, Key::Count) << command_id(code(i));
    }
    EXPECT_EQ(with_chord, 70);
}

TEST(CommandTable, SampleRows) {
    struct Row {
        Command command;
        const char* id;
        const char* label;
        const char* section;
        const char* chord;  // "" for none
    };
    const Row rows[] = {
        {Command::QuickOpen, "quick_open", "Quick open", "App", "Cmd+P"},
        {Command::Settings, "settings", "Settings", "App", "Cmd+Comma"},
        {Command::VaultSignOut, "vault.sign_out", "Sign out of this vault's server", "Vault", ""},
        {Command::NoteMove, "note.move", "Move note to…", "Note", ""},
        {Command::VaultUnusedAttachments, "vault.unused_attachments", "Find unused attachments…", "Vault", ""},
        {Command::NoteDeleteForever, "note.delete_forever", "Delete note permanently…", "Note", "Shift+Delete"},
        {Command::PrevDaily, "prev_daily", "Previous daily note", "Daily notes", "Cmd+Alt+OpenBracket"},
        {Command::PrevTab, "prev_tab", "Previous tab", "Tabs", "Ctrl+Shift+Tab"},
        {Command::ViewZoomReset, "view.zoom_reset", "Reset zoom", "View", "Cmd+0"},
        {Command::BoardToolArrow, "board.tool.arrow", "Arrow tool", "Board", "A"},
        {Command::DuplicateLine, "duplicate_line", "Duplicate line", "Edit", "Alt+Shift+Down"},
        {Command::FoldHere, "fold_here", "Fold or unfold here", "Edit", ""},
        {Command::ToggleTask, "toggle_task", "Toggle task", "Format", "Cmd+Enter"},
        {Command::TableSortDescending, "table.sort_descending", "Sort by column, descending", "Table", ""},
        {Command::AddCursorBelow, "add_cursor_below", "Add cursor below", "Selection", "Cmd+Alt+Down"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(command_id(row.command), row.id);
        EXPECT_EQ(command_label(row.command), row.label) << row.id;
        EXPECT_EQ(command_section(row.command), row.section) << row.id;
        auto chord = default_chord(row.command);
        EXPECT_EQ(chord ? chord_text(*chord) : std::string(), row.chord) << row.id;
    }
    EXPECT_EQ(static_cast<int>(Command::QuickOpen), 0);
    EXPECT_EQ(static_cast<int>(Command::AddCursorBelow), 144);
}

TEST(CommandTable, RecordCarriesTheRowAndNothingElse) {
    for (Command c : {Command::QuickOpen, Command::NextTab, Command::BoardToolSelect, Command::Bold, Command::Divider}) {
        ExtraCommand record = command_record(c);
        EXPECT_EQ(record.id, command_id(c));
        EXPECT_EQ(record.section, command_section(c));
        EXPECT_EQ(record.label, command_label(c));
        EXPECT_EQ(record.chord, default_chord(c));
        EXPECT_EQ(record.scope, command_scope(c));
        EXPECT_FALSE(record.slash || record.snippet || record.owner) << record.id;
    }
    EXPECT_EQ(command_record(Command::BoardToolSelect).scope, CommandScope::Board);
    EXPECT_FALSE(command_record(Command::Divider).chord);
}

}  // namespace
}  // namespace tavrik::commands
