#pragma once
// The note editor's right-click menu: the spelling group for a misspelt word, the editing
// entries, what the caret's place adds (a web address's title, extracting the selection, the
// table's operations), in a fixed order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/process/area_state/context_menu.h"
#include "app/commands/menus/table_menu.h"
#include "shared/units.h"
#include "ui/shell/commands/command_table.h"

namespace tavrik {

struct MisspeltWord {
    std::string word;
    CharIdx start;
    CharIdx end;
    std::vector<std::string> suggestions;  // the checker's order
};

struct NoteMenuFacts {
    TabId note = 0;
    // Only when a checker runs, spell checking is on and the pointer is on a misspelt word.
    std::optional<MisspeltWord> misspelt;
    // The web address the primary caret stands on: its first character and its text.
    std::optional<std::pair<CharIdx, std::string>> caret_address;
    bool has_selection = false;
    std::optional<TableSpot> caret_table;  // the cell the primary caret stands in
    // The text of the chord a command runs under; none when it has none.
    std::function<std::optional<std::string>(commands::Command)> shortcut;
};

// Suggestions shown before "More spellings" takes the rest.
inline constexpr std::size_t kSpellingsShown = 3;

std::vector<MenuEntry> note_context_menu(const NoteMenuFacts& facts);

}  // namespace tavrik
