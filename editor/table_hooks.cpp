// Until the table layer lands, tables are edited as plain text and table commands do nothing.
#include "editor/table_hooks.h"

#include "editor/editor_command.h"

namespace tavrik {

namespace {

bool is_table_only(commands::Command c) {
    using C = commands::Command;
    return c >= C::TableRowAbove && c <= C::TableSortDescending;
}

}  // namespace

bool table_key(NoteEditor&, Key, const Modifiers&) { return false; }
bool table_cell_text(NoteEditor&, std::string_view) { return false; }
bool table_cut(NoteEditor&, EditorOutput&) { return false; }
bool table_block_paste(NoteEditor&, std::string_view) { return false; }
bool table_command(NoteEditor&, commands::Command command) { return is_table_only(command); }
void apply_table_command(NoteEditor&, const TableEditRequest&) {}

}  // namespace tavrik
