#pragma once
// The formatting bar's buttons: the record of one button, the 22 built-in ones with the state
// each shows, the width the bar needs, and the fold of buttons that do not fit into "More".

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/shell/commands/menu_entry.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

enum class ToolZone : std::uint8_t { Left, Center, Right };
// Plain button (a menu when `menu` is not empty), list menu, colour swatches, table grid.
enum class ToolKind : std::uint8_t { Button, ListMenu, Swatches, TableGrid };

struct ToolItem {
    std::string id;
    std::string hint;
    std::string group;
    std::optional<std::string> text;
    std::optional<std::string> command;
    std::optional<std::string> color;
    std::optional<std::string> extra;  // a plugin button's second text, carried along
    Icon icon;
    std::int32_t current = -1;
    std::int32_t order = 0;
    bool on = false;
    bool enabled = true;
    ToolZone zone = ToolZone::Left;
    ToolKind kind = ToolKind::Button;
    std::vector<commands::MenuEntry> menu;
};

struct FormattingState {
    std::optional<std::uint32_t> heading;
    std::optional<std::string> text_color;
    bool bold = false, italic = false, strikethrough = false, highlight = false, inline_code = false;
    bool quote = false, bullet = false, numbered = false, task = false;
    bool can_undo = false, can_redo = false;
    bool source = false;
    std::uint8_t alignment = 0;  // 0 none, 1 left, 2 center, 3 right
};

std::vector<ToolItem> builtin_tool_items(const FormattingState& state, std::uint32_t levels);
float tool_bar_width(std::span<const ToolItem> items);
std::vector<ToolItem> fold_into_more(std::span<const ToolItem> items, float available);

}  // namespace tavrik
