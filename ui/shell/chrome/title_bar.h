#pragma once
// The window's own title bar: the sidebar toggle, the zone items around the search box that
// opens the palette, the pinned panels' buttons, the panels button and the window buttons; the
// whole bar moves the window. The resize zones along the window's edges live here too.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/gui/response.h"
#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/window/window_chrome.h"

namespace tavrik {

struct TitleItem {
    std::optional<unsigned> badge;
    std::string label;
    std::optional<Color32> color;
    Icon icon;
    std::optional<ItemCard> card;  // shown in place of the label's tip
    bool on = false;
};

struct TitleBarView {
    std::optional<std::string> palette_chord;
    std::optional<std::string> sidebar_chord;
    std::vector<TitleItem> tools;
    std::vector<TitleItem> left_items, right_items;
    // None: no side panels at all. Otherwise set when the panel shown has no tool of its own.
    std::optional<bool> panels;
    bool picker_open = false;
    bool sidebar_visible = true;
    bool palette_open = false;
};

enum class ZoneSide : std::uint8_t { Left, Right };

namespace title_action {
struct ToggleSidebar {};
struct OpenPalette {};
struct RunTool { std::size_t index; };
struct ToolMenu { std::size_t index; float x; float y; };
struct TogglePanelPicker { ImRect rect; };
struct RunZoneItem { ZoneSide side; std::size_t index; };
struct ZoneItemMenu { ZoneSide side; std::size_t index; float x; float y; };
}  // namespace title_action

using TitleAction = std::variant<title_action::ToggleSidebar, title_action::OpenPalette, title_action::RunTool,
                                 title_action::ToolMenu, title_action::TogglePanelPicker, title_action::RunZoneItem,
                                 title_action::ZoneItemMenu>;

// The search box is left under "titlebar-search-at" (TitlebarSearchAt, ui/shell/palette) in every
// pass that draws it; the palette places itself under it.
// Set under "pointer-handed-off" when a press went to the platform for a move or resize.
Id pointer_handed_off_id();

std::vector<TitleAction> title_bar(const KitContext& kit, const ImRect& bar, const TitleBarView& view,
                                   WindowChrome& chrome);
void window_controls(const KitContext& kit, const ImRect& bar, WindowChrome& chrome);
void window_resize_edges(WindowChrome& chrome);
Response title_item_button(const KitContext& kit, const ImRect& rect, Id id, const TitleItem& item);

}  // namespace tavrik
