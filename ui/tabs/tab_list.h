#pragma once
// The tab list: a small popup with a find field that lists every tab of one group, opened from
// the overflow button at the end of the group's strip; it activates or closes tabs.

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include <imgui.h>

#include "ui/kit/kit_context.h"
#include "ui/tabs/tab_strip.h"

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

// Rows carry `current` instead of `preview`.
TabListOutcome show_tab_list(TabListState& state, const KitContext& kit, std::span<const TabView> rows, double now);

}  // namespace tavrik
