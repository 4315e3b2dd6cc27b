#include "ui/shell/commands/slash_catalogue.h"

#include <array>
#include <string_view>

#include "ui/kit/paint/icon_names.h"

namespace tavrik::commands {
namespace {

constexpr std::uint8_t no_colour = 255;
constexpr std::string_view callout_words = "callout admonition box";

struct Entry {
    std::string_view id;  // "insert.<key>" for a snippet entry
    std::string_view title;
    std::string_view description;
    std::string_view keywords;
    std::string_view icon;
    std::uint8_t colour = no_colour;
    std::string_view snippet = {};
    bool block = true;
};

// The slash order.
constexpr std::array<Entry, 32> entries = {{
    {"heading_1", "Heading 1", "A big section heading", "h1 title", "text"},
    {"heading_2", "Heading 2", "A medium heading", "h2 subtitle", "text"},
    {"heading_3", "Heading 3", "A small heading", "h3", "text"},
    {"bullet_list", "Bulleted list", "A simple list", "ul unordered bullet", "list"},
    {"numbered_list", "Numbered list", "A list with numbers", "ol ordered", "number"},
    {"insert.task", "Task", "A checkbox to tick off", "todo checkbox checklist", "check", no_colour,
     "- [ ] $0"},
    {"quote", "Quote", "Quoted text", "blockquote citation", "quote"},
    {"insert.note_callout", "Note callout", "A highlighted note", callout_words, "rename", 0,
     "> [!note] $0"},
    {"insert.tip_callout", "Tip callout", "A helpful hint", callout_words, "bulb", 4,
     "> [!tip] $0"},
    {"insert.info_callout", "Info callout", "Something to know", callout_words, "info", 2,
     "> [!info] $0"},
    {"insert.warning_callout", "Warning callout", "Something to be careful of", callout_words,
     "alert", 7, "> [!warning] $0"},
    {"insert.danger_callout", "Danger callout", "Something that goes wrong", callout_words, "alert",
     9, "> [!danger] $0"},
    {"insert.question_callout", "Question callout", "An open question", callout_words, "help", 6,
     "> [!question] $0"},
    {"insert.success_callout", "Success callout", "Something done", callout_words, "check", 5,
     "> [!success] $0"},
    {"insert.foldable_callout", "Foldable callout", "Starts folded, opens on click", callout_words,
     "chevron-right", 0, "> [!note]- $0\n> "},
    {"insert.toggle", "Toggle", "A title that folds what's under it",
     "toggle details collapse fold expand summary", "chevron-down", no_colour,
     "<details open>\n<summary>$0</summary>\n\n\n\n</details>"},
    {"code_block", "Code block", "Code, highlighted", "snippet fence pre", "keyboard"},
    {"insert.diagram", "Diagram", "A Mermaid chart: flowchart, sequence and more",
     "mermaid chart graph flowchart sequence", "image", no_colour,
     "```mermaid\nflowchart LR\n    A[$0] --> B\n```"},
    {"insert.math_block", "Math block", "A formula on lines of its own",
     "latex tex equation formula display", "number", no_colour, "$$\n$0\n$$"},
    {"insert.inline_math", "Inline math", "A formula inside a sentence",
     "latex tex equation formula", "number", no_colour, "$$0$", false},
    {"insert.typst", "Typst block", "Typst markup and math, typeset", "typst typeset math document",
     "text", no_colour, "```typst\n$0\n```"},
    {"insert.table", "Table", "Rows and columns", "grid columns", "list", no_colour,
     "| $0 | Column |\n| --- | --- |\n|  |  |"},
    {"insert.columns", "Columns", "Text side by side", "layout side split two", "sidebar",
     no_colour, "::: columns\n::: column\n$0\n:::\n::: column\n\n:::\n:::"},
    {"divider", "Divider", "A line across the page", "hr rule separator line", "width"},
    {"insert.link_to_note", "Link to note", "A [[link]] to another note", "wikilink reference",
     "link", no_colour, "[[$0]]", false},
    {"insert.embed_note", "Embed note", "Show another note here", "transclude include", "file",
     no_colour, "![[$0]]"},
    {"insert.image", "Image", "An image from a file", "picture photo", "image", no_colour,
     "![]($0)"},
    {"highlight", "Highlight", "Marked text", "mark", "eye"},
    {"strikethrough", "Strikethrough", "Crossed-out text", "strike del", "text"},
    {"inline_code", "Inline code", "Code inside a line", "mono backtick", "keyboard"},
    {"insert_date", "Insert today's date", "Today, like 2026-09-11", "date today day", "calendar"},
    {"insert_time", "Insert current time", "The time now, like 14:05", "time now clock", "clock"},
}};

constexpr std::string_view snippet_prefix = "insert.";

}  // namespace

void add_slash_catalogue(CommandRegistry& registry) {
    for (const Entry& e : entries) {
        SlashInfo info{std::string(e.description), std::string(e.keywords),
                       builtin_icon(e.icon).value_or(Icon{}), e.colour};
        if (e.id.starts_with(snippet_prefix))
            register_snippet_command(registry, e.id.substr(snippet_prefix.size()), e.title,
                                     std::move(info), e.snippet, e.block);
        else
            set_slash_info(registry, e.id, std::move(info));
    }
}

}  // namespace tavrik::commands
