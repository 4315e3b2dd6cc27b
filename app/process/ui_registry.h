#pragma once
// What the application and plugins add to the user interface at run time: extra commands (the
// palette lists them beside the command table), application-provided views, and developer
// items that refer to commands by id. Also the rule that decides an extra command's chord.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/gui/key.h"

namespace tavrik {

struct KeyChord {
    Modifiers mods;
    Key key = Key::Count;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct ExtraCommand {
    std::string id;
    std::string group;
    std::string title;
    std::optional<KeyChord> chord;  // the default chord
    std::optional<std::string> plugin;  // the plugin that contributed it
    std::optional<std::string> snippet;  // typed into the note in front when run
    bool block = false;                  // the snippet is a block of its own
    std::uint8_t scope = 0;              // 0 app, 1 editor, 2 board
};

struct UiRegistry {
    std::vector<ExtraCommand> commands;  // in registration order
    std::vector<std::pair<std::string, std::string>> views;  // (id, title)
    // Command ids kept beside the commands (developer items); removing a command takes its id out.
    std::vector<std::string> remembered_command_ids;
};

// The user's key bindings: command id to a chord, or to none (the binding removes the chord).
using KeyBindings = std::map<std::string, std::optional<KeyChord>>;

ExtraCommand extra_command_from_strs(std::string_view id, std::string_view group, std::string_view title);
// The plugin that added the command, replacing any earlier one.
ExtraCommand extra_command_with_text(ExtraCommand command, std::string_view plugin);
// A command that types text into the note: always of the editor's scope.
ExtraCommand extra_command_with_snippet(ExtraCommand command, std::string_view snippet, bool block);
// Adds the command, or replaces the one with the same id in its place.
void register_command(UiRegistry& registry, ExtraCommand command);
void register_view(UiRegistry& registry, std::string_view id, std::string_view title);
// Removes every extra command and developer item with this id.
void remove_items_with_id(UiRegistry& registry, std::string_view id);
// Removes every extra command the plugin contributed, each id also out of the remembered ones.
void remove_plugin_commands(UiRegistry& registry, std::string_view plugin);

// The chord an extra command runs under: a user binding decides; else the first command with
// the id keeps its default chord, unless a plugin contributed it and another command takes it.
std::optional<KeyChord> extra_command_chord(const KeyBindings& bindings, const std::vector<ExtraCommand>& commands,
                                            std::string_view id);
// The command (other than `id`) that takes `chord` from it, if any.
std::optional<std::string> chord_taken_by(const KeyBindings& bindings, const std::vector<ExtraCommand>& commands,
                                          std::string_view id, const KeyChord& chord);

// The application's own entries.
inline constexpr std::string_view kGraphViewId = "tavrik.graph";
inline constexpr std::string_view kFrameTimingsCommand = "dev.frame-timings";
void register_builtin_commands(UiRegistry& registry);

}  // namespace tavrik
