#pragma once
// The editor area with no tab open: the greeting box and the four first-things-to-do rows that
// slide in after it, as positions and opacities for a given number of seconds since it emptied,
// and their drawing.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/kit/basics/kit_context.h"

struct ImRect;

namespace tavrik {

struct App;

struct EmptyStateRow {
    std::string_view command;
    std::string_view label;
    std::string_view icon;
};

inline constexpr std::array<EmptyStateRow, 4> kEmptyStateRows{{
    {"new_note", "New note", "new-note"},
    {"open_today", "Open today's note", "calendar"},
    {"quick_open", "Quick open", "search"},
    {"settings", "Settings", "settings"},
}};

struct AreaBox {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const AreaBox&, const AreaBox&) = default;
};

struct EmptyRowLayout {
    AreaBox box;
    float opacity = 0;  // none drawn at 0
    bool clickable = false;
};

struct EmptyAreaLayout {
    AreaBox greeting;
    std::array<EmptyRowLayout, 4> rows;
    bool wants_repaint = false;
};

// The greeting is 0.42 of the area's width, within 220..380, 0.42 of that high, centred 64
// above the area's centre; the rows (300 wide, 34 high, 36 apart) start 34 below it. Row i
// eases in over half a second from 4.45 + 0.07 i seconds and takes clicks once past half.
EmptyAreaLayout empty_area_layout(const AreaBox& area, double seconds);
// The row's progress p (0..1) and eased opacity e at that time.
std::pair<double, double> empty_row_progress(double seconds, std::size_t row);

// The text of a command's shortcut as the bindings stand, or none.
using ShortcutOf = std::function<std::optional<std::string>(std::string_view command)>;

// Draws the greeting and the rows; the command of a row clicked this frame.
std::optional<std::string_view> empty_editor_area(App& app, const ImRect& area, double seconds,
                                                  const ShortcutOf& shortcut_of);
// One row at the opacity: its icon, its label and the caps of its shortcut (none: no caps),
// with a highlight that fades in under the pointer. True when clicked.
bool empty_state_row(const KitContext& kit, const ImRect& rect, std::size_t index, const EmptyStateRow& row,
                     float opacity, const std::optional<std::string>& shortcut);

}  // namespace tavrik
