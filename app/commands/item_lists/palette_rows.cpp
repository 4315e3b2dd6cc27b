#include "app/commands/item_lists/palette_rows.h"

#include <string>

#include "app/process/record/app.h"
#include "app/process/ui_registry.h"
#include "ui/shell/commands/command_table.h"
#include "ui/shell/commands/key_chord.h"
#include "ui/shell/commands/binding_edit.h"

namespace tavrik {
namespace {

constexpr std::string_view kPaletteCommand = "command_palette";

std::optional<std::string> chord_label(const std::optional<commands::KeyChord>& chord) {
    if (!chord) return std::nullopt;
    return commands::shortcut_text(*chord);
}

// An added command's default chord in the keymap's terms.
std::optional<commands::KeyChord> keymap_chord(const std::optional<KeyChord>& chord) {
    if (!chord) return std::nullopt;
    return commands::KeyChord{chord->mods.alt, chord->mods.ctrl, chord->mods.shift, chord->mods.mac_cmd,
                              chord->mods.command, chord->key};
}

}  // namespace

std::optional<commands::KeyChord> command_chord(const commands::KeyBindings& bindings, std::string_view id,
                                      const std::optional<commands::KeyChord>& default_chord) {
    auto bound = bindings.find(id);
    if (bound != bindings.end()) return bound->second;
    return default_chord;
}

std::vector<PaletteCommandRow> palette_command_rows(const App& app) {
    std::vector<PaletteCommandRow> rows;
    const commands::KeyBindings& bindings = app.settings.bindings;
    for (int i = 0; i < commands::command_count; ++i) {
        const auto c = static_cast<commands::Command>(i);
        const std::string_view id = commands::command_id(c);
        if (id == kPaletteCommand) continue;
        // Restarting to update is offered only with an update ready to put in.
        if (id == "app.update" && (!app.updater || app.updater->state().kind != UpdateStatus::Kind::Ready)) continue;
        rows.push_back({std::string(id), std::string(commands::command_section(c)), std::string(commands::command_label(c)),
                        chord_label(command_chord(bindings, id, commands::default_chord(c))),
                        std::string(commands::command_search_words(id))});
    }
    for (const ExtraCommand& e : app.registry.commands) {
        if (e.id == kPaletteCommand || commands::command_by_id(e.id) != commands::no_command) continue;
        rows.push_back({e.id, e.group, e.title, chord_label(command_chord(bindings, e.id, keymap_chord(e.chord))),
                        std::string(commands::command_search_words(e.id))});
    }
    return rows;
}

std::vector<std::optional<std::string>> panel_key_texts(const std::vector<PanelKind>& panels,
                                                        const commands::KeyBindings& bindings) {
    std::vector<std::optional<std::string>> out;
    for (const PanelKind& panel : panels) {
        const commands::Command command = commands::command_by_id(panel.command);
        if (command == commands::no_command) {
            out.push_back(std::nullopt);
            continue;
        }
        out.push_back(chord_label(command_chord(bindings, panel.command, commands::default_chord(command))));
    }
    return out;
}

}  // namespace tavrik
