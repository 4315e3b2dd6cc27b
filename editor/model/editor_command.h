#pragma once
// A request queued on a note editor from outside its frame: by the command runner, menus,
// plugins and the board. The editor carries the queue out at the start of its next frame.

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/units.h"
#include "ui/shell/commands/command_table.h"

namespace tavrik {

// A table command addressed to a cell, as the table menu sends it.
struct TableEditRequest {
    LineIdx table_line;
    std::size_t row = 0;
    std::size_t column = 0;
    std::uint8_t command = 0;  // the table command's code
    std::uint8_t arg = 0;
};

struct EditorCommand {
    enum class Kind : std::uint8_t {
        Cut,
        Copy,
        Paste,
        Run,
        InsertSnippet,
        TableEdit,
        ReplaceIfUnchanged,
        RestoreSelections,
    };

    Kind kind = Kind::Run;
    commands::Command command = commands::no_command;  // Run
    std::string text;                                  // InsertSnippet; ReplaceIfUnchanged's replacement
    bool block = false;                                // InsertSnippet: a line of its own
    std::string expected;                              // ReplaceIfUnchanged
    CharIdx start;                                     // ReplaceIfUnchanged
    CharIdx end;
    TableEditRequest table;                            // TableEdit

    static EditorCommand of(Kind kind) {
        EditorCommand c;
        c.kind = kind;
        return c;
    }
    static EditorCommand run(commands::Command command) {
        EditorCommand c = of(Kind::Run);
        c.command = command;
        return c;
    }
    static EditorCommand snippet(std::string text, bool block) {
        EditorCommand c = of(Kind::InsertSnippet);
        c.text = std::move(text);
        c.block = block;
        return c;
    }
    static EditorCommand replace_if_unchanged(std::string expected, std::string replacement,
                                              CharIdx start, CharIdx end) {
        EditorCommand c = of(Kind::ReplaceIfUnchanged);
        c.expected = std::move(expected);
        c.text = std::move(replacement);
        c.start = start;
        c.end = end;
        return c;
    }
    static EditorCommand table_edit(TableEditRequest request) {
        EditorCommand c = of(Kind::TableEdit);
        c.table = request;
        return c;
    }
};

}  // namespace tavrik
