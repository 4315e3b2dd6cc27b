#include "ui/shell/commands/binding_edit.h"

namespace tavrik::commands {
namespace {

bool takes_same_keys(const KeyChord& a, const KeyChord& b) {
    return a.key == b.key && a.alt == b.alt && a.shift == b.shift && (a.ctrl || a.command) == (b.ctrl || b.command);
}

}  // namespace

void set_binding(KeyBindings& bindings, const CommandRegistry& registry, std::string_view command_id,
                 std::optional<KeyChord> chord) {
    if (const ExtraCommand* command = find_command(registry, command_id); command && command->chord == chord) {
        if (auto it = bindings.find(command_id); it != bindings.end()) bindings.erase(it);
        return;
    }
    bindings.insert_or_assign(std::string(command_id), chord);
}

std::optional<std::string> bind_chord(KeyBindings& bindings, const CommandRegistry& registry,
                                      std::string_view command_id, std::optional<KeyChord> chord) {
    std::optional<std::string> taken_from;
    if (chord) {
        const ExtraCommand* own = find_command(registry, command_id);
        const CommandScope scope = own ? own->scope : CommandScope::App;
        for (const ExtraCommand& other : registry.commands) {
            if (other.id == command_id || !scopes_meet(scope, other.scope)) continue;
            std::optional<KeyChord> held = effective_chord(bindings, registry, other.id);
            if (held && takes_same_keys(*held, *chord)) {
                taken_from = other.id;
                break;
            }
        }
        if (taken_from) set_binding(bindings, registry, *taken_from, std::nullopt);
    }
    set_binding(bindings, registry, command_id, chord);
    return taken_from;
}

std::string shortcut_text(const KeyChord& chord) {
    std::string text;
    if (chord.ctrl || chord.command) text += "Ctrl+";
    if (chord.alt) text += "Alt+";
    if (chord.shift) text += "Shift+";
    text += key_name(chord.key);
    return text;
}

}  // namespace tavrik::commands
