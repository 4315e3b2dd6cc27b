#pragma once
// The formatting bar above a note: the tools laid out in their three zones, each drawn as a
// small button, a drop-down, or a button with a popup of tiles, colours or the table grid. At
// most one command id comes back a frame: the one the user picked.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/shell/chrome/tool_items.h"
#include "ui/kit/gui/id.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

inline constexpr float kToolSize = 26.0f;
inline constexpr float kDropdownWidth = 78.0f;
inline constexpr float kGroupGap = 8.0f;
inline constexpr float kColorsContentWidth = 200.0f;  // six tiles of 30 and five gaps of 4

// How the bar treats a tool: Tiles and Colors tools without entries are plain buttons.
enum class ToolShape : std::uint8_t { Button, Dropdown, Tiles, Colors, Grid };
ToolShape tool_shape(const ToolItem& tool);

struct ToolSlot {
    std::size_t tool = 0;  // index into the tools
    ImRect rect;
};
// Each tool's rectangle, zone by zone (left, centre, right), 26 high about the bar's middle.
std::vector<ToolSlot> layout_tools(std::span<const ToolItem> tools, const ImRect& bar);
// A zone's width: 80 per drop-down, 28 per other tool, 8 at each change of group, less 2.
float zone_width(std::span<const ToolItem* const> zone);

// The tile popup's content width for this many entries: up to four tiles of 30 with gaps of 4.
float tiles_content_width(std::size_t entries);

// What a Colors tool remembers after its popup answered `command`: the custom colour of a
// "text-color:" command, else the label of the entry with that command; none for "none" or
// when no entry has it.
std::optional<std::string> last_colour_after(const ToolItem& tool, std::string_view command);
// The swatch under a Colors tool: the selected entry's label, else the last colour, read as a
// colour word (dimmed on light themes) or a hex colour.
std::optional<Color32> swatch_colour(const ToolItem& tool, const std::optional<std::string>& last, bool dark);

// One tool as a button; true when it was clicked. It takes clicks only while enabled and the
// bar is more than 0.9 shown; its tooltip shows either way.
bool formatting_tool_button(const KitContext& kit, const ImRect& rect, Id bar, const ToolItem& tool,
                            const std::optional<std::string>& label, bool on, float opacity);

// The whole bar; `opacity` runs from 0 (hidden) to 1.
std::optional<std::string> draw_formatting_bar(const KitContext& kit, const ImRect& rect, Id bar,
                                               std::span<const ToolItem> tools, float opacity);

}  // namespace tavrik
