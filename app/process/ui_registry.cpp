#include "app/process/ui_registry.h"

#include <algorithm>

#include "ui/views/graph/graph_view.h"

namespace tavrik {

ExtraCommand extra_command_from_strs(std::string_view id, std::string_view group, std::string_view title) {
    return ExtraCommand{std::string(id), std::string(group), std::string(title), std::nullopt, std::nullopt, std::nullopt};
}

ExtraCommand extra_command_with_text(ExtraCommand command, std::string_view plugin) {
    command.plugin = std::string(plugin);
    return command;
}

ExtraCommand extra_command_with_snippet(ExtraCommand command, std::string_view snippet, bool block) {
    command.snippet = std::string(snippet);
    command.block = block;
    command.scope = 1;
    return command;
}

void register_command(UiRegistry& registry, ExtraCommand command) {
    for (ExtraCommand& existing : registry.commands) {
        if (existing.id == command.id) {
            existing = std::move(command);
            return;
        }
    }
    registry.commands.push_back(std::move(command));
}

void register_view(UiRegistry& registry, std::string_view id, std::string_view title) {
    for (auto& [view_id, view_title] : registry.views) {
        if (view_id == id) {
            view_title = std::string(title);
            return;
        }
    }
    registry.views.emplace_back(std::string(id), std::string(title));
}

void remove_items_with_id(UiRegistry& registry, std::string_view id) {
    std::erase_if(registry.commands, [&](const ExtraCommand& c) { return c.id == id; });
    std::erase_if(registry.remembered_command_ids, [&](const std::string& item) { return item == id; });
}

void remove_plugin_commands(UiRegistry& registry, std::string_view plugin) {
    std::vector<std::string> removed;
    std::erase_if(registry.commands, [&](const ExtraCommand& c) {
        if (!c.plugin || *c.plugin != plugin) return false;
        removed.push_back(c.id);
        return true;
    });
    std::erase_if(registry.remembered_command_ids, [&](const std::string& item) {
        return std::find(removed.begin(), removed.end(), item) != removed.end();
    });
}

std::optional<std::string> chord_taken_by(const KeyBindings& bindings, const std::vector<ExtraCommand>& commands,
                                          std::string_view id, const KeyChord& chord) {
    for (const auto& [other, bound] : bindings) {
        if (other != id && bound && *bound == chord) return other;
    }
    bool before = true;
    for (const ExtraCommand& c : commands) {
        if (c.id == id) {
            before = false;
            continue;
        }
        if (bindings.count(c.id)) continue;
        if (c.chord && *c.chord == chord && (before || !c.plugin)) return c.id;
    }
    return std::nullopt;
}

std::optional<KeyChord> extra_command_chord(const KeyBindings& bindings, const std::vector<ExtraCommand>& commands,
                                            std::string_view id) {
    if (auto bound = bindings.find(std::string(id)); bound != bindings.end()) return bound->second;
    auto it = std::find_if(commands.begin(), commands.end(), [&](const ExtraCommand& c) { return c.id == id; });
    if (it == commands.end() || !it->chord) return std::nullopt;
    if (!it->plugin) return it->chord;
    if (chord_taken_by(bindings, commands, id, *it->chord)) return std::nullopt;
    return it->chord;
}

void register_builtin_commands(UiRegistry& registry) {
    register_command(registry, extra_command_from_strs("board.new", "Canvas", "New canvas"));
    register_command(registry, extra_command_from_strs("drawing.new", "Drawing", "New drawing"));
    register_view(registry, kGraphViewId, "Graph");
    register_command(registry, extra_command_from_strs(view_open_command(kGraphViewId), "Open", "Graph"));
}

}  // namespace tavrik
