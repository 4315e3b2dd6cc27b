#include "app/commands/menus/table_menu.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// "label" per entry, "-" for a separator; "!" marks danger, "*" the current choice.
std::vector<std::string> shown(const std::vector<MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const MenuEntry& e : entries) {
        if (std::holds_alternative<MenuSeparator>(e.entry)) {
            out.push_back("-");
            continue;
        }
        const MenuItem& item = std::get<MenuItem>(e.entry);
        out.push_back(item.label + (item.danger ? "!" : "") + (item.current ? "*" : ""));
    }
    return out;
}

TableSpot spot(std::size_t row, std::size_t column, std::size_t rows, std::size_t columns, std::uint8_t align = 0) {
    return {LineIdx(4), row, column, rows, columns, align};
}

using Labels = std::vector<std::string>;

TEST(TableMenu, SectionsShowWhatTheCellAllows) {
    const Labels columns_all = {"Align left*", "Align center", "Align right", "-", "Sort ascending", "Sort descending",
                                "-", "Insert column left", "Insert column right", "Move column left",
                                "Move column right", "Delete column!"};
    struct Case {
        const char* name;
        TableSpot spot;
        bool rows, columns;
        Labels expected;
    };
    Labels both = {"Insert row above", "Insert row below", "Move row up", "Move row down", "Duplicate row",
                   "Delete row!", "-"};
    both.insert(both.end(), columns_all.begin(), columns_all.end());
    both.insert(both.end(), {"-", "Delete table!"});
    const std::vector<Case> cases = {
        {"header row", spot(0, 0, 3, 1), true, false, {"Insert row below", "-", "Delete table!"}},
        {"first body row", spot(1, 0, 3, 2), true, false,
         {"Insert row above", "Insert row below", "Move row down", "Duplicate row", "Delete row!", "-",
          "Delete table!"}},
        {"last row", spot(3, 0, 4, 2), true, false,
         {"Insert row above", "Insert row below", "Move row up", "Duplicate row", "Delete row!", "-", "Delete table!"}},
        {"centred first column", spot(1, 0, 3, 3, 2), false, true,
         {"Align left", "Align center*", "Align right", "-", "Sort ascending", "Sort descending", "-",
          "Insert column left", "Insert column right", "Move column right", "Delete column!", "-", "Delete table!"}},
        {"only column", spot(1, 0, 3, 1, 3), false, true,
         {"Align left", "Align center", "Align right*", "-", "Sort ascending", "Sort descending", "-",
          "Insert column left", "Insert column right", "-", "Delete table!"}},
        {"both sections", spot(2, 1, 5, 3), true, true, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(table_context_menu(c.spot, c.rows, c.columns)), c.expected);
    }
    // An explicitly left-aligned column looks like one without an alignment.
    EXPECT_EQ(shown(table_context_menu(spot(1, 1, 3, 3, 1), false, true))[0], "Align left*");
}

TEST(TableMenu, EntriesCarryTheCellTheyWereBuiltFor) {
    const auto entries = table_context_menu(spot(2, 1, 5, 3), true, true);
    const auto request = [&](std::string_view label) {
        for (const MenuEntry& e : entries) {
            if (const auto* item = std::get_if<MenuItem>(&e.entry); item && item->label == label) {
                const EditorCommand& command = std::get<EditorAction>(item->action).command;
                EXPECT_EQ(command.kind, EditorCommand::Kind::TableEdit);
                return command.table;
            }
        }
        ADD_FAILURE() << "no entry " << label;
        return TableEditRequest{};
    };
    const TableEditRequest del = request("Delete row");
    EXPECT_EQ(del.table_line, LineIdx(4));
    EXPECT_EQ(del.row, 2u);
    EXPECT_EQ(del.column, 1u);
    EXPECT_EQ(del.command, static_cast<std::uint8_t>(TableOp::DeleteRow));
    const TableEditRequest right = request("Align right");
    EXPECT_EQ(right.command, static_cast<std::uint8_t>(TableOp::AlignColumn));
    EXPECT_EQ(right.arg, 3);
    EXPECT_EQ(request("Sort descending").arg, 1);
    EXPECT_EQ(request("Delete table").command, static_cast<std::uint8_t>(TableOp::DeleteTable));
}

}  // namespace
}  // namespace tavrik
