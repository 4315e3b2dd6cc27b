#include "ui/shell/commands/extra_command.h"

namespace tavrik::commands {

ExtraCommand make_command(std::string_view id, std::string_view section, std::string_view label) {
    ExtraCommand command;
    command.id = id;
    command.section = section;
    command.label = label;
    return command;
}

ExtraCommand command_record(Command command) {
    ExtraCommand record = make_command(command_id(command), command_section(command), command_label(command));
    record.chord = default_chord(command);
    record.scope = command_scope(command);
    return record;
}

}  // namespace tavrik::commands
