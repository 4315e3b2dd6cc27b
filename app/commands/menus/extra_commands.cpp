#include "app/commands/menus/extra_commands.h"

namespace tavrik {

ExtraCommand extra_command(std::string id, std::string_view group, std::string_view title) {
    ExtraCommand command;
    command.id = std::move(id);
    command.group = std::string(group);
    command.title = std::string(title);
    return command;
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

MenuEntry menu_entry(std::string label, NoteAction action) {
    return {MenuItem{std::move(label), std::nullopt, std::move(action), std::nullopt, false}};
}

BarStatusItem status_item(std::string id, std::string text) {
    BarStatusItem item;
    item.id = std::move(id);
    item.text = std::move(text);
    return item;
}

}  // namespace tavrik
