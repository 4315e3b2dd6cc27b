#include "ui/shell/commands/command_table.h"

#include <array>
#include <cassert>

namespace tavrik::commands {

namespace {

struct Row {
    std::string_view id;
    std::string_view label;
    std::string_view section;
    CommandScope scope;
    std::optional<KeyChord> chord;
    std::optional<KeyChord> second_chord;
};

#define TAVRIK_UNPAREN(...) __VA_ARGS__
#define CHORD(...) std::optional<KeyChord>(KeyChord{__VA_ARGS__}), std::optional<KeyChord>()
#define CHORD2(first, second) \
    std::optional<KeyChord>(KeyChord{TAVRIK_UNPAREN first}), std::optional<KeyChord>(KeyChord{TAVRIK_UNPAREN second})
#define NO_CHORD std::optional<KeyChord>(), std::optional<KeyChord>()
#define TAVRIK_COMMAND_ROW(code, id, label, section, scope, chord, script_variant, script_place) \
    Row{id, label, section, CommandScope::scope, chord},
constexpr std::array<Row, command_count> rows = {{TAVRIK_COMMAND_ROWS(TAVRIK_COMMAND_ROW)}};
#undef TAVRIK_COMMAND_ROW
#undef NO_CHORD
#undef CHORD2
#undef CHORD
#undef TAVRIK_UNPAREN

const Row& row(Command command) {
    auto index = static_cast<std::size_t>(command);
    assert(index < rows.size());
    return rows[index];
}

}  // namespace

std::string_view command_id(Command command) { return row(command).id; }
std::string_view command_label(Command command) { return row(command).label; }
std::string_view command_section(Command command) { return row(command).section; }
CommandScope command_scope(Command command) { return row(command).scope; }
std::optional<KeyChord> default_chord(Command command) { return row(command).chord; }
std::optional<KeyChord> second_default_chord(Command command) { return row(command).second_chord; }

std::string_view command_search_words(std::string_view id) {
    static constexpr std::pair<std::string_view, std::string_view> words[] = {
        {"board.new", "board"},
        {"drawing.new", "draw sketch"},
        {"settings", "preferences options"},
    };
    for (const auto& [command, text] : words)
        if (command == id) return text;
    return {};
}

Command command_by_id(std::string_view id) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return static_cast<Command>(i);
    return no_command;
}

}  // namespace tavrik::commands
