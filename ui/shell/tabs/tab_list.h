#pragma once
// The tab list: a small popup with a find field that lists every tab of one group, opened from
// the overflow button at the end of the group's strip; it activates or closes tabs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include <imgui.h>

#include "ui/kit/basics/kit_context.h"
#include "ui/shell/tabs/tab_strip.h"

namespace tavrik {

struct TabListState {
    bool remembered = false;
    std::size_t selected = 0;
    std::string find;
    std::uint64_t group = 0;
    ImVec2 anchor{0, 0};
    double opened_at = 0.0;
    bool focus_find = true;
    bool reveal = true;
};

// The strip's ToggleList: a fresh state for the group, or none when it was open for it.
std::optional<TabListState> toggle_tab_list(const std::optional<TabListState>& state, std::uint64_t group,
                                            ImVec2 corner, double now);

namespace tab_list_outcome {
struct StayOpen {};
struct Activate { std::uint64_t tab_id; };
struct CloseTab { std::uint64_t tab_id; };
struct ClosePopup {};
}  // namespace tab_list_outcome
using TabListOutcome = std::variant<tab_list_outcome::StayOpen, tab_list_outcome::Activate,
                                    tab_list_outcome::CloseTab, tab_list_outcome::ClosePopup>;

// What a row of the list asks: open its tab or close it.
struct TabListRequest {
    enum Kind : std::uint8_t { Open = 1, Close = 2 };
    Kind kind = Open;
    std::uint64_t tab_id = 0;
    friend bool operator==(const TabListRequest&, const TabListRequest&) = default;
};

// The rows of the tabs that match the search (`listed`, positions in `rows`) in the current
// region, or "No tab by that name." when none does. Hovering a row highlights it; a click opens
// its tab, its close button closes it; a later row's request replaces an earlier one.
void tab_list_rows(const KitContext& kit, std::span<const TabView> rows, std::span<const std::size_t> listed,
                   std::size_t& highlighted, bool scroll_to_highlight, std::optional<TabListRequest>& request);

// Rows carry `current` instead of `preview`.
TabListOutcome show_tab_list(TabListState& state, const KitContext& kit, std::span<const TabView> rows, double now);

}  // namespace tavrik
