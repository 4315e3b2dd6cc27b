#include "editor/input/table_hooks.h"

#include "editor/model/editor_command.h"
#include "editor/model/note_editor.h"
#include "editor/timing/edit_span.h"
#include "editor/table/table_commands.h"
#include "editor/table/table_keys.h"
#include "editor/table/table_tidy.h"
#include "editor/table/table_typing.h"

namespace tavrik {

TableContext table_context(NoteEditor& e) {
    return TableContext{e.doc,
                        e.lists.table_ranges,
                        e.parse_current && e.parsed_version == e.doc.change_counter(),
                        e.last_table_edit,
                        e.pending_table,
                        e.reveal_request};
}

bool table_key(NoteEditor& e, Key key, const Modifiers& modifiers) {
    TableContext ctx = table_context(e);
    return table_key(ctx, key, modifiers);
}

bool table_cell_text(NoteEditor& e, std::string_view text) {
    TableContext ctx = table_context(e);
    return type_in_table(ctx, text);
}

bool table_cut(NoteEditor& e, EditorOutput& output) {
    TableContext ctx = table_context(e);
    std::optional<std::string> copied = table_cut(ctx);
    if (!copied) return false;
    output.copied_text = std::move(*copied);
    return true;
}

bool table_block_paste(NoteEditor& e, std::string_view text) {
    TableContext ctx = table_context(e);
    return table_block_paste(ctx, text);
}

bool table_command(NoteEditor& e, commands::Command command) {
    auto table = table_command_for_id(commands::command_id(command));
    if (!table) return false;
    TableContext ctx = table_context(e);
    std::optional<TableCellPos> cell = table_cell_at(ctx, e.doc.primary_selection().head);
    if (!cell) return false;
    EditSpan span("editor: table edit");
    apply_table_command(ctx, *cell, table->first, table->second);
    return true;
}

void tidy_pending_table(NoteEditor& e) {
    TableContext ctx = table_context(e);
    tidy_pending_table(ctx);
}

void apply_table_command(NoteEditor& e, const TableEditRequest& request) {
    TableContext ctx = table_context(e);
    EditSpan span("editor: table edit");
    apply_table_command(ctx, TableCellPos{request.table_line, request.row, request.column, 0},
                        static_cast<TableCommand>(request.command), request.arg);
}

}  // namespace tavrik
