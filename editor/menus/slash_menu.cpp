#include "editor/menus/slash_menu.h"

#include <algorithm>
#include <chrono>

#include "core/dates/dates.h"
#include "core/markdown/unicode_text.h"
#include "shared/text_case.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

SlashItem command_item(std::string id, std::string title, std::string description,
                       std::string keywords, std::string icon) {
    SlashItem item;
    item.command = id;
    item.id = std::move(id);
    item.title = std::move(title);
    item.description = std::move(description);
    item.keywords = std::move(keywords);
    item.icon = std::move(icon);
    return item;
}

SlashItem snippet_item(std::string id, std::string title, std::string description,
                       std::string keywords, std::string snippet, bool block, std::string icon,
                       std::optional<std::string> callout = std::nullopt) {
    SlashItem item;
    item.id = std::move(id);
    item.title = std::move(title);
    item.snippet = std::move(snippet);
    item.block = block;
    item.description = std::move(description);
    item.keywords = std::move(keywords);
    item.icon = std::move(icon);
    item.callout_color = std::move(callout);
    return item;
}

std::vector<SlashItem> make_catalogue() {
    const std::string callout_words = "callout admonition box";
    const auto callout = [&](const char* id, const char* title, const char* description,
                             const char* type, const char* icon) {
        return snippet_item(id, title, description, callout_words,
                            std::string("> [!") + type + "] $0", true, icon,
                            std::string("callout_") + type);
    };
    return {
        command_item("heading_1", "Heading 1", "A big section heading", "h1 title", "text"),
        command_item("heading_2", "Heading 2", "A medium heading", "h2 subtitle", "text"),
        command_item("heading_3", "Heading 3", "A small heading", "h3", "text"),
        command_item("bullet_list", "Bulleted list", "A simple list", "ul unordered bullet", "list"),
        command_item("numbered_list", "Numbered list", "A list with numbers", "ol ordered", "number"),
        snippet_item("task", "Task", "A checkbox to tick off", "todo checkbox checklist", "- [ ] $0",
                     true, "check"),
        command_item("quote", "Quote", "Quoted text", "blockquote citation", "quote"),
        callout("note_callout", "Note callout", "A highlighted note", "note", "rename"),
        callout("tip_callout", "Tip callout", "A helpful hint", "tip", "bulb"),
        callout("info_callout", "Info callout", "Something to know", "info", "info"),
        callout("warning_callout", "Warning callout", "Something to be careful of", "warning", "alert"),
        callout("danger_callout", "Danger callout", "Something that goes wrong", "danger", "alert"),
        callout("question_callout", "Question callout", "An open question", "question", "help"),
        callout("success_callout", "Success callout", "Something done", "success", "check"),
        snippet_item("foldable_callout", "Foldable callout", "Starts folded, opens on click",
                     callout_words, "> [!note]- $0\n> ", true, "chevron-right", "callout_note"),
        snippet_item("toggle", "Toggle", "A title that folds what's under it",
                     "toggle details collapse fold expand summary",
                     "<details open>\n<summary>$0</summary>\n\n\n\n</details>", true, "chevron-down"),
        command_item("code_block", "Code block", "Code, highlighted", "snippet fence pre", "keyboard"),
        snippet_item("diagram", "Diagram", "A Mermaid chart: flowchart, sequence and more",
                     "mermaid chart graph flowchart sequence",
                     "```mermaid\nflowchart LR\n    A[$0] --> B\n```", true, "image"),
        snippet_item("math_block", "Math block", "A formula on lines of its own",
                     "latex tex equation formula display", "$$\n$0\n$$", true, "number"),
        snippet_item("inline_math", "Inline math", "A formula inside a sentence",
                     "latex tex equation formula", "$$0$", false, "number"),
        snippet_item("typst", "Typst block", "Typst markup and math, typeset",
                     "typst typeset math document", "```typst\n$0\n```", true, "text"),
        snippet_item("table", "Table", "Rows and columns", "grid columns",
                     "| $0 | Column |\n| --- | --- |\n|  |  |", true, "list"),
        snippet_item("columns", "Columns", "Text side by side", "layout side split two",
                     "::: columns\n::: column\n$0\n:::\n::: column\n\n:::\n:::", true, "sidebar"),
        command_item("divider", "Divider", "A line across the page", "hr rule separator line", "width"),
        snippet_item("link_to_note", "Link to note", "A [[link]] to another note",
                     "wikilink reference", "[[$0]]", false, "link"),
        snippet_item("embed_note", "Embed note", "Show another note here", "transclude include",
                     "![[$0]]", true, "file"),
        snippet_item("image", "Image", "An image from a file", "picture photo", "![]($0)", true,
                     "image"),
        command_item("highlight", "Highlight", "Marked text", "mark", "eye"),
        command_item("strikethrough", "Strikethrough", "Crossed-out text", "strike del", "text"),
        command_item("inline_code", "Inline code", "Code inside a line", "mono backtick", "keyboard"),
        command_item("insert_date", "Insert today's date", "Today, like 2026-09-11", "date today day",
                     "calendar"),
        command_item("insert_time", "Insert current time", "The time now, like 14:05",
                     "time now clock", "clock"),
    };
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Some word of `text` (words start at the beginning or after a blank) starts with `query`.
bool word_starts_with(std::string_view text, std::string_view query) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((i == 0 || is_blank(text[i - 1])) && text.substr(i).starts_with(query)) return true;
    }
    return false;
}

}  // namespace

const std::vector<SlashItem>& slash_catalogue() {
    static const std::vector<SlashItem> items = make_catalogue();
    return items;
}

std::vector<std::string> block_catalogue() {
    std::vector<std::string> ids;
    for (const auto& item : slash_catalogue()) ids.push_back(item.id);
    return ids;
}

std::optional<std::uint8_t> slash_item_rank(std::string_view query, const SlashItem& item) {
    const std::string title = lower_text(item.title);
    if (title.starts_with(query)) return 0;
    if (word_starts_with(title, query)) return 1;
    if (word_starts_with(item.keywords, query)) return 2;
    if (title.find(query) != std::string::npos) return 3;
    return std::nullopt;
}

std::vector<const SlashItem*> slash_items_matching(std::string_view typed,
                                                   const std::vector<SlashItem>& items,
                                                   const std::vector<std::string>& catalogue) {
    const std::string query = lower_text(mdtext::trim_white(typed));
    const auto lookup = [&](const std::string& id) -> const SlashItem* {
        for (const auto& item : items)
            if (item.id == id) return &item;
        return nullptr;
    };
    std::vector<std::pair<std::uint8_t, const SlashItem*>> ranked;
    for (const auto& id : catalogue) {
        const SlashItem* item = lookup(id);
        if (!item) continue;
        if (query.empty()) {
            ranked.emplace_back(0, item);
        } else if (auto rank = slash_item_rank(query, *item)) {
            ranked.emplace_back(*rank, item);
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const SlashItem*> rows;
    rows.reserve(ranked.size());
    for (const auto& r : ranked) rows.push_back(r.second);
    return rows;
}

PreparedSnippet apply_slash_item(std::string_view snippet, bool block, bool line_before_blank) {
    std::string text;
    if (block && !line_before_blank) text.push_back('\n');
    text.append(snippet);
    const std::size_t marker = text.find("$0");
    if (marker == std::string::npos) return {text, utf8_char_count(text)};
    text.erase(marker, 2);
    return {text, utf8_char_count(std::string_view(text).substr(0, marker))};
}

std::string expand_date_time_at(std::string_view snippet, std::int64_t unix_seconds) {
    std::string out(snippet);
    const auto replace_all = [&](std::string_view key, std::string_view pattern) {
        if (out.find(key) == std::string::npos) return;
        const std::string value = format_unix_time(unix_seconds, pattern);
        for (std::size_t at = out.find(key); at != std::string::npos;
             at = out.find(key, at + value.size()))
            out.replace(at, key.size(), value);
    };
    replace_all("{date}", "%Y-%m-%d");
    replace_all("{time}", "%H:%M");
    return out;
}

std::string expand_date_time(std::string_view snippet) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return expand_date_time_at(snippet, now);
}

}  // namespace tavrik
