#pragma once
// The strip of tabs across the top of a tab group: picks, closes, reorders and drags tabs,
// scrolls a group with more tabs than fit, and ends with the tab-list and new-note buttons.
// It owns no tab state: it hands back TabActions for the frame update to carry out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/kit/basics/kit_context.h"
#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"

namespace tavrik {

struct TabView {
    std::uint64_t id = 0;
    std::string title;
    std::optional<std::string> detail;
    Icon icon;
    std::optional<Color32> color;
    bool modified = false;
    bool preview = false;  // the strip's flag
    bool current = false;  // the tab list's flag
};

struct TabGroupView {
    std::uint64_t group = 0;
    bool focused = false;
    bool list_open = false;
};

namespace tab_action {
struct Activate { std::size_t index; };
struct Close { std::size_t index; };
struct Swap { std::size_t index; std::size_t other; };
struct Receive { std::uint64_t tab_id; std::size_t slot; };
struct Keep { std::size_t index; };
struct NewNoteHere {};
struct Menu { std::size_t index; float x; float y; };
struct ToggleList { float x; float y; };
struct AnchorList { float x; float y; };
}  // namespace tab_action

using TabAction = std::variant<tab_action::Activate, tab_action::Close, tab_action::Swap, tab_action::Receive,
                               tab_action::Keep, tab_action::NewNoteHere, tab_action::Menu,
                               tab_action::ToggleList, tab_action::AnchorList>;

// A tab being dragged: kept in the toolkit's memory until a strip takes it or the drag ends.
struct TabDragPayload {
    std::uint64_t tab_id = 0;
    std::uint64_t group = 0;
    std::optional<std::uint64_t> ended_at_pass;
};
const TabDragPayload* tab_drag_payload();

std::vector<TabAction> tab_strip(const KitContext& kit, const ImRect& rect, std::span<const TabView> tabs,
                                 std::optional<std::size_t> current, const TabGroupView& group);

}  // namespace tavrik
