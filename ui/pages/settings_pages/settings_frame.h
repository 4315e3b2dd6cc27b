#pragma once
// The inside of the settings window: the card, the navigation column with its pinned block at
// the bottom, the close and maximise buttons, the open page's heading (with a back button while
// the page shows a sub-view), the page body in its own scroll area, and the resize grip.

#include <cstddef>
#include <optional>

#include <imgui.h>

#include "ui/pages/settings_pages/settings_page.h"

namespace tavrik {

// What the settings host hands the frame each frame.
struct SettingsFrameInputs {
    ImVec2 size;  // already clamped by the host
    bool maximised = false;
    ImVec2 largest;
    ImVec2 smallest;
};

// Height of the pinned block below the navigation list: 0 without pinned pages, else 34 per
// page and 9 for the separator.
float settings_pinned_block_height(std::size_t pinned_pages);

// The window's rectangle is the given size at the cursor; actions go to context.actions.
void settings_frame(SettingsPages& window, PageContext& context, const SettingsFrameInputs& inputs);

// One navigation entry; true when clicked.
bool settings_nav_row(const KitContext& kit, const SettingsPage& page, bool selected);
// The main entries and, after a separator and "PLUGINS", the plugin pages; the index clicked.
std::optional<std::size_t> settings_nav_list(const KitContext& kit, const SettingsPages& window);
// The open page's body: its own scroll area per page, a fresh open_path and a timing span.
void settings_body(SettingsPages& window, PageContext& context, const ImRect& window_rect);

}  // namespace tavrik
