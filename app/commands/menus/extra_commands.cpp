#include "app/commands/menus/extra_commands.h"

namespace tavrik {

ExtraCommand extra_command(std::string id, std::string_view group, std::string_view title) {
    ExtraCommand command;
    command.id = std::move(id);
    command.group = std::string(group);
    command.title = std::string(title);
    return command;
}

MenuEntry menu_entry(std::string label, NoteAction action) {
    return {MenuItem{std::move(label), std::nullopt, std::move(action), std::nullopt, false}};
}

}  // namespace tavrik
