#pragma once
// The registry's record of one command, built-in or added at run time.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/shell/commands/command_table.h"
#include "ui/shell/commands/key_chord.h"
#include "ui/kit/paint/icon.h"

namespace tavrik::commands {

// How the slash menu offers a command.
struct SlashInfo {
    std::string description;  // one short sentence
    std::string keywords;     // words separated by single blanks, matched as well
    Icon icon;
    std::uint8_t colour = 255;  // index of a callout colour, callout_note (0) to callout_quote (12); 255 none
};

// Text a command inserts into the note; "$0" marks where the caret lands.
struct Snippet {
    std::string text;
    bool block = false;  // forms a block of its own rather than going inside a line
};

struct ExtraCommand {
    std::string id;
    std::string section;
    std::string label;
    std::optional<SlashInfo> slash;
    std::optional<Snippet> snippet;
    std::optional<std::string> owner;  // the plugin that added it; none for the application's own
    std::optional<KeyChord> chord;     // the default chord
    CommandScope scope = CommandScope::App;
};

// A run-time command with no slash information, snippet, owner or chord, scope App.
ExtraCommand make_command(std::string_view id, std::string_view section, std::string_view label);

// The record of a built-in command (codes 0 to 144).
ExtraCommand command_record(Command command);

}  // namespace tavrik::commands
