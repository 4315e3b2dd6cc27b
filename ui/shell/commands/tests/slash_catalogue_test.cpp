#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/commands/command_registry.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik::commands {
namespace {

TEST(SlashCatalogue, OrderAndCounts) {
    const CommandRegistry r = builtin_registry();
    const std::vector<std::string> expected = {"heading_1",
                                               "heading_2",
                                               "heading_3",
                                               "bullet_list",
                                               "numbered_list",
                                               "insert.task",
                                               "quote",
                                               "insert.note_callout",
                                               "insert.tip_callout",
                                               "insert.info_callout",
                                               "insert.warning_callout",
                                               "insert.danger_callout",
                                               "insert.question_callout",
                                               "insert.success_callout",
                                               "insert.foldable_callout",
                                               "insert.toggle",
                                               "code_block",
                                               "insert.diagram",
                                               "insert.math_block",
                                               "insert.inline_math",
                                               "insert.typst",
                                               "insert.table",
                                               "insert.columns",
                                               "divider",
                                               "insert.link_to_note",
                                               "insert.embed_note",
                                               "insert.image",
                                               "highlight",
                                               "strikethrough",
                                               "inline_code",
                                               "insert_date",
                                               "insert_time"};
    EXPECT_EQ(r.slash_order, expected);
    const auto builtins = static_cast<std::size_t>(command_count);
    ASSERT_EQ(r.commands.size(), builtins + 19u);
    for (std::size_t i = 0; i < builtins; ++i)
        EXPECT_FALSE(r.commands[i].id.starts_with("insert.")) << i;
    for (std::size_t i = builtins; i < r.commands.size(); ++i) {
        const ExtraCommand& c = r.commands[i];
        EXPECT_TRUE(c.id.starts_with("insert.")) << c.id;
        EXPECT_EQ(c.section, "Insert") << c.id;
        EXPECT_EQ(c.scope, CommandScope::Editor) << c.id;
        ASSERT_TRUE(c.snippet) << c.id;
        const bool inline_entry = c.id == "insert.inline_math" || c.id == "insert.link_to_note";
        EXPECT_EQ(c.snippet->block, !inline_entry) << c.id;
    }
}

TEST(SlashCatalogue, CommandEntriesKeepTheirTableRecord) {
    const CommandRegistry r = builtin_registry();
    const ExtraCommand* quote = find_command(r, "quote");
    ASSERT_TRUE(quote && quote->slash);
    EXPECT_EQ(quote->section, command_record(command_by_id("quote")).section);
    EXPECT_EQ(quote->scope, command_record(command_by_id("quote")).scope);
    EXPECT_EQ(quote->slash->description, "Quoted text");
    EXPECT_EQ(quote->slash->keywords, "blockquote citation");
    EXPECT_EQ(quote->slash->icon, *builtin_icon("quote"));
    EXPECT_EQ(quote->slash->colour, 255);
    EXPECT_FALSE(quote->snippet);
}

TEST(SlashCatalogue, SnippetsAreByteExact) {
    const CommandRegistry r = builtin_registry();
    const struct {
        const char* id;
        const char* title;
        const char* text;
        int colour;
        const char* icon;
    } cases[] = {
        {"insert.task", "Task", "- [ ] $0", 255, "check"},
        {"insert.note_callout", "Note callout", "> [!note] $0", 0, "rename"},
        {"insert.tip_callout", "Tip callout", "> [!tip] $0", 4, "bulb"},
        {"insert.info_callout", "Info callout", "> [!info] $0", 2, "info"},
        {"insert.warning_callout", "Warning callout", "> [!warning] $0", 7, "alert"},
        {"insert.danger_callout", "Danger callout", "> [!danger] $0", 9, "alert"},
        {"insert.question_callout", "Question callout", "> [!question] $0", 6, "help"},
        {"insert.success_callout", "Success callout", "> [!success] $0", 5, "check"},
        {"insert.foldable_callout", "Foldable callout", "> [!note]- $0\n> ", 0, "chevron-right"},
        {"insert.toggle", "Toggle", "<details open>\n<summary>$0</summary>\n\n\n\n</details>", 255,
         "chevron-down"},
        {"insert.diagram", "Diagram", "```mermaid\nflowchart LR\n    A[$0] --> B\n```", 255,
         "image"},
        {"insert.math_block", "Math block", "$$\n$0\n$$", 255, "number"},
        {"insert.inline_math", "Inline math", "$$0$", 255, "number"},
        {"insert.typst", "Typst block", "```typst\n$0\n```", 255, "text"},
        {"insert.table", "Table", "| $0 | Column |\n| --- | --- |\n|  |  |", 255, "list"},
        {"insert.columns", "Columns",
         "::: columns\n::: column\n$0\n:::\n::: column\n\n:::\n:::", 255, "sidebar"},
        {"insert.link_to_note", "Link to note", "[[$0]]", 255, "link"},
        {"insert.embed_note", "Embed note", "![[$0]]", 255, "file"},
        {"insert.image", "Image", "![]($0)", 255, "image"},
    };
    for (const auto& c : cases) {
        const ExtraCommand* cmd = find_command(r, c.id);
        ASSERT_TRUE(cmd && cmd->snippet && cmd->slash) << c.id;
        EXPECT_EQ(cmd->label, c.title) << c.id;
        EXPECT_EQ(cmd->snippet->text, c.text) << c.id;
        EXPECT_EQ(cmd->slash->colour, c.colour) << c.id;
        EXPECT_EQ(cmd->slash->icon, *builtin_icon(c.icon)) << c.id;
        if (std::string_view(c.id).ends_with("_callout")) {
            EXPECT_EQ(cmd->slash->keywords, "callout admonition box");
        }
    }
}

TEST(SlashCatalogue, PluginEntriesFollowTheBuiltIns) {
    CommandRegistry r = builtin_registry();
    ExtraCommand c = make_command("kanban.card", "Kanban", "Card");
    c.owner = "kanban";
    c.slash = SlashInfo{"A card", "card", Icon{}, 255};
    ASSERT_TRUE(register_command(r, c));
    ASSERT_EQ(r.slash_order.size(), 33u);
    EXPECT_EQ(r.slash_order[31], "insert_time");
    EXPECT_EQ(r.slash_order[32], "kanban.card");
}

}  // namespace
}  // namespace tavrik::commands
