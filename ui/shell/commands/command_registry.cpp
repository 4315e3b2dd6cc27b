#include "ui/shell/commands/command_registry.h"

#include "ui/shell/commands/slash_catalogue.h"

#include <algorithm>

namespace tavrik::commands {

namespace {

void drop_from_slash_order(CommandRegistry& registry, std::string_view id) {
    std::erase_if(registry.slash_order, [&](const std::string& listed) { return listed == id; });
}

void add_to_slash_order(CommandRegistry& registry, std::string_view id) {
    if (std::ranges::find(registry.slash_order, id) == registry.slash_order.end())
        registry.slash_order.emplace_back(id);
}

std::size_t position_of(const CommandRegistry& registry, std::string_view id) {
    auto it = std::ranges::find_if(registry.commands, [&](const ExtraCommand& c) { return c.id == id; });
    return static_cast<std::size_t>(it - registry.commands.begin());
}

}  // namespace

CommandRegistry builtin_registry() {
    CommandRegistry registry;
    registry.commands.reserve(command_count);
    for (int code = 0; code < command_count; ++code)
        registry.commands.push_back(command_record(static_cast<Command>(code)));
    add_slash_catalogue(registry);
    return registry;
}

bool register_command(CommandRegistry& registry, ExtraCommand command) {
    // The runner would run the built-in, never the plugin's record.
    if (command.owner && command_by_id(command.id) != no_command) return false;
    std::string id = command.id;
    bool slash = command.slash.has_value();
    std::size_t at = position_of(registry, id);
    if (at < registry.commands.size())
        registry.commands[at] = std::move(command);
    else
        registry.commands.push_back(std::move(command));
    if (slash)
        add_to_slash_order(registry, id);
    else
        drop_from_slash_order(registry, id);
    return true;
}

void set_slash_info(CommandRegistry& registry, std::string_view id, SlashInfo info) {
    std::size_t at = position_of(registry, id);
    if (at == registry.commands.size()) return;
    registry.commands[at].slash = std::move(info);
    add_to_slash_order(registry, id);
}

bool register_snippet_command(CommandRegistry& registry, std::string_view key, std::string_view title,
                              SlashInfo info, std::string_view snippet_text, bool block) {
    ExtraCommand command = make_command(std::string("insert.").append(key), "Insert", title);
    command.slash = std::move(info);
    command.snippet = Snippet{std::string(snippet_text), block};
    command.scope = CommandScope::Editor;
    return register_command(registry, std::move(command));
}

const ExtraCommand* find_command(const CommandRegistry& registry, std::string_view id) {
    std::size_t at = position_of(registry, id);
    return at < registry.commands.size() ? &registry.commands[at] : nullptr;
}

void set_binding(KeyBindings& bindings, std::string_view command_id, std::string_view text) {
    std::optional<KeyChord> chord;
    if (!text.empty()) {
        chord = parse_chord(text);
        if (!chord) return;
    }
    bindings.insert_or_assign(std::string(command_id), chord);
}

std::optional<KeyChord> effective_chord(const KeyBindings& bindings, const CommandRegistry& registry,
                                        std::string_view command_id) {
    if (auto bound = bindings.find(command_id); bound != bindings.end()) return bound->second;
    const ExtraCommand* command = find_command(registry, command_id);
    if (!command || !command->chord) return std::nullopt;
    if (!command->owner) return command->chord;
    if (chord_owner(bindings, registry, command_id, *command->chord)) return std::nullopt;
    return command->chord;
}

std::optional<std::string> chord_owner(const KeyBindings& bindings, const CommandRegistry& registry,
                                       std::string_view command_id, const KeyChord& chord) {
    const ExtraCommand* own = find_command(registry, command_id);
    const CommandScope scope = own ? own->scope : CommandScope::App;
    const auto meets = [&](std::string_view other) {
        const ExtraCommand* command = find_command(registry, other);
        return scopes_meet(scope, command ? command->scope : CommandScope::App);
    };
    for (const auto& [id, bound] : bindings)
        if (id != command_id && bound && same_keys(*bound, chord) && meets(id)) return id;
    std::size_t asker = position_of(registry, command_id);
    for (std::size_t i = 0; i < registry.commands.size(); ++i) {
        const ExtraCommand& other = registry.commands[i];
        if (other.id == command_id || !other.chord || !same_keys(*other.chord, chord)) continue;
        if (!scopes_meet(scope, other.scope)) continue;
        if (bindings.contains(other.id)) continue;
        if (other.owner && i > asker) continue;
        return other.id;
    }
    return std::nullopt;
}

}  // namespace tavrik::commands
