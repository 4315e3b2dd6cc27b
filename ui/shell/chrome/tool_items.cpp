#include "ui/shell/chrome/tool_items.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "ui/kit/paint/icon_names.h"

namespace tavrik {

using commands::MenuEntry;


namespace {

ToolItem button(std::int32_t order, std::string_view id, std::string_view hint, std::string_view group,
                std::optional<std::string_view> command, std::string_view icon, bool on, bool enabled = true) {
    ToolItem t;
    t.id = id;
    t.hint = hint;
    t.group = group;
    if (command) t.command = std::string(*command);
    t.icon = builtin_icon(icon).value_or(Icon{});
    t.order = order;
    t.on = on;
    t.enabled = enabled;
    return t;
}

bool equals_ascii_folded(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return fold(x) == fold(y);
    });
}

std::string heading_command(std::uint32_t level) { return "heading_" + std::to_string(std::min(level, 6u)); }

ToolItem heading_button(const FormattingState& s, std::uint32_t levels) {
    ToolItem t = button(300, "heading", "Heading", "headings", std::nullopt, "heading", s.heading.has_value());
    t.kind = ToolKind::ListMenu;
    t.menu.push_back({"P", s.heading ? heading_command(*s.heading) : std::string(), 0.85f});
    const std::uint32_t shown = std::min(levels, 6u);
    for (std::uint32_t n = 1; n <= shown; ++n)
        t.menu.push_back({"H" + std::to_string(n), heading_command(n), 1.21f - 0.09f * static_cast<float>(n - 1)});
    t.current = s.heading && *s.heading <= levels ? static_cast<std::int32_t>(*s.heading) : 0;
    return t;
}

ToolItem color_button(const FormattingState& s) {
    ToolItem t = button(235, "text-color", "Text color", "marks", std::nullopt, "text-color", s.text_color.has_value());
    t.kind = ToolKind::Swatches;
    static constexpr std::array<std::string_view, 10> names{"none", "red",  "orange", "yellow", "green",
                                                            "teal", "blue", "purple", "pink",   "gray"};
    for (std::string_view name : names) t.menu.push_back({std::string(name), "text_color_" + std::string(name), 1.0f});
    t.current = -1;
    if (s.text_color) {
        auto found = std::find_if(names.begin(), names.end(),
                                  [&](std::string_view n) { return equals_ascii_folded(n, *s.text_color); });
        if (found != names.end()) {
            t.current = static_cast<std::int32_t>(found - names.begin());
        } else {
            t.menu.push_back({*s.text_color, std::string(), 1.0f});
            t.current = 10;
        }
    }
    return t;
}

float button_width(const ToolItem& t) {
    return t.kind == ToolKind::Button && !t.menu.empty() ? 80.0f : 28.0f;
}

}  // namespace

std::vector<ToolItem> builtin_tool_items(const FormattingState& s, std::uint32_t levels) {
    std::vector<ToolItem> items;
    items.reserve(24);
    items.push_back(button(100, "undo", "Undo", "history", "undo", "undo", false, s.can_undo));
    items.push_back(button(110, "redo", "Redo", "history", "redo", "redo", false, s.can_redo));
    items.push_back(button(200, "bold", "Bold", "marks", "bold", "bold", s.bold));
    items.push_back(button(210, "italic", "Italic", "marks", "italic", "italic", s.italic));
    items.push_back(button(220, "strikethrough", "Strikethrough", "marks", "strikethrough", "strikethrough", s.strikethrough));
    items.push_back(button(230, "highlight", "Highlight", "marks", "highlight", "highlight", s.highlight));
    items.push_back(color_button(s));
    items.push_back(button(240, "code", "Inline code", "marks", "inline_code", "code", s.inline_code));
    items.push_back(button(250, "link", "Insert link", "marks", "link", "link", false));
    items.push_back(button(260, "picture", "Insert a picture", "marks", "insert_image", "image", false));
    items.push_back(heading_button(s, levels));
    items.push_back(button(400, "bullets", "Bulleted list", "lists", "bullet_list", "bullet-list", s.bullet));
    items.push_back(button(410, "numbers", "Numbered list", "lists", "numbered_list", "numbered-list", s.numbered));
    items.push_back(button(420, "task", "Toggle task", "lists", "toggle_task", "task", s.task));
    items.push_back(button(500, "quote", "Quote", "blocks", "quote", "quote", s.quote));
    items.push_back(button(510, "code-block", "Code block", "blocks", "code_block", "code-block", false));
    items.push_back(button(520, "divider", "Divider", "blocks", "divider", "divider", false));
    ToolItem table = button(530, "table", "Insert a table", "blocks", std::nullopt, "table", false);
    table.kind = ToolKind::TableGrid;
    items.push_back(std::move(table));
    items.push_back(button(600, "align-left", "Align left", "align", "align_left", "align-left", s.alignment == 1));
    items.push_back(button(610, "align-center", "Align center", "align", "align_center", "align-center", s.alignment == 2));
    items.push_back(button(620, "align-right", "Align right", "align", "align_right", "align-right", s.alignment == 3));
    ToolItem source = button(900, "source",
                             s.source ? "Show the note as it reads" : "Show the markdown as it's written", "view",
                             "toggle_preview", "code", s.source);
    source.text = "MD";
    source.zone = ToolZone::Right;
    items.push_back(std::move(source));
    return items;
}

float tool_bar_width(std::span<const ToolItem> items) {
    float total = 16.0f;
    for (ToolZone zone : {ToolZone::Left, ToolZone::Center, ToolZone::Right}) {
        float sum = 0.0f;
        bool any = false;
        const std::string* group = nullptr;
        for (const ToolItem& t : items) {
            if (t.zone != zone) continue;
            sum += button_width(t);
            if (group && *group != t.group) sum += 8.0f;
            group = &t.group;
            any = true;
        }
        if (any) total += std::max(sum - 2.0f, 0.0f) + 10.0f;
    }
    return total;
}

std::vector<ToolItem> fold_into_more(std::span<const ToolItem> items, float available) {
    if (available >= tool_bar_width(items)) return {items.begin(), items.end()};
    std::vector<ToolItem> working(items.begin(), items.end());
    std::vector<MenuEntry> folded;
    while (!working.empty() && available < tool_bar_width(working) + 78.0f + 10.0f) {
        auto last = std::find_if(working.rbegin(), working.rend(), [](const ToolItem& t) {
            return t.zone == ToolZone::Left && t.command && t.menu.empty();
        });
        if (last == working.rend()) break;
        folded.insert(folded.begin(), MenuEntry{last->hint, *last->command, 1.0f});
        working.erase(std::next(last).base());
    }
    if (folded.empty()) return working;
    folded.insert(folded.begin(), MenuEntry{"More", std::string(), 1.0f});
    std::int32_t top = 0;
    bool any_left = false;
    for (const ToolItem& t : working) {
        if (t.zone != ToolZone::Left) continue;
        top = any_left ? std::max(top, t.order) : t.order;
        any_left = true;
    }
    ToolItem more;
    more.id = "more";
    more.hint = "More";
    more.group = "more";
    more.icon = builtin_icon("heading").value_or(Icon{});
    more.current = 0;
    more.menu = std::move(folded);
    more.order = any_left ? top + 1 : 1;
    working.push_back(std::move(more));
    return working;
}

}  // namespace tavrik
