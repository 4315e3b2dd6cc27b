#pragma once
// Where the title bar puts its pieces: the sidebar toggle, the pinned tools, the panels button,
// the search box with the zone items around it, and the three window buttons.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

namespace tavrik {

struct TitleLayoutInput {
    ImRect bar;
    std::size_t tools = 0;
    bool panels_button = false;
    std::size_t left_items = 0;
    std::size_t right_items = 0;
};

struct TitleLayout {
    ImRect sidebar_toggle;
    std::optional<ImRect> panels;
    std::vector<ImRect> tools;
    std::optional<ImRect> search;  // none when the room falls under 180
    std::vector<ImRect> left_items, right_items;
    ImRect window_buttons[3];
};

TitleLayout title_bar_layout(const TitleLayoutInput& in);
// "1" … "9", then "9+"; empty for 0.
std::string title_badge_text(unsigned count);

}  // namespace tavrik
