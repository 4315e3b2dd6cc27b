#pragma once
// The built-in commands: one code per command, each with a fixed id, label, section, scope and
// optional default chord, all from one row of `shared/command_rows.h`. Constant; user bindings
// and run-time commands live in the registry.

#include <cstdint>
#include <optional>
#include <string_view>

#include "shared/command_rows.h"
#include "ui/shell/commands/key_chord.h"

namespace tavrik::commands {

// One code per row of the command table, in its order.
enum class Command : std::uint8_t {
#define TAVRIK_COMMAND_CODE(code, ...) code,
    TAVRIK_COMMAND_ROWS(TAVRIK_COMMAND_CODE)
#undef TAVRIK_COMMAND_CODE
};

#define TAVRIK_COMMAND_ONE(...) +1
inline constexpr int command_count = 0 TAVRIK_COMMAND_ROWS(TAVRIK_COMMAND_ONE);
#undef TAVRIK_COMMAND_ONE
// What the lookups answer for a text that is no built-in id.
inline constexpr Command no_command = static_cast<Command>(255);

// What a command acts on: the application, the focused note editor, or the board in front.
// Editor and board commands are never in force together, so they may share chords.
enum class CommandScope : std::uint8_t { App = 0, Editor = 1, Board = 2 };

// Whether commands of the two scopes can be in force at once, and so must not share a chord.
constexpr bool scopes_meet(CommandScope a, CommandScope b) {
    return !((a == CommandScope::Editor && b == CommandScope::Board) ||
             (a == CommandScope::Board && b == CommandScope::Editor));
}

// Valid for every code below command_count.
std::string_view command_id(Command command);
std::string_view command_label(Command command);
std::string_view command_section(Command command);
// More words the palette finds a command by (the labels stay as they are: boards are made by
// "New canvas"), blank-separated; empty for most. Takes built-in and extra command ids.
std::string_view command_search_words(std::string_view id);
CommandScope command_scope(Command command);
std::optional<KeyChord> default_chord(Command command);
// A few commands answer a second chord too while their first is not rebound: Backspace beside
// Delete, Cmd+Y beside Cmd+Shift+Z on a board.
std::optional<KeyChord> second_default_chord(Command command);

// The code whose id equals the text byte for byte; no_command when none does.
Command command_by_id(std::string_view id);

}  // namespace tavrik::commands
