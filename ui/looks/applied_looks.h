#pragma once
// The chosen looks put into effect: the current theme with its see-through surfaces, ImGui's
// style made from it, board and drawing previews dropped when the mode turns, and the lists of
// themes and icon packs the pickers offer.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/pages/settings/settings.h"
#include "ui/kit/theme/theme.h"
#include "ui/kit/theme/theme_file.h"

struct ImGuiStyle;

namespace tavrik {

struct ImageStore;

struct SeeThroughLooks {
    bool in_use = false;
    float cards = 0.0f;
    float fields = 0.0f;
    float code = 0.0f;
    friend bool operator==(const SeeThroughLooks&, const SeeThroughLooks&) = default;
};

struct Looks {
    Theme theme;
    SeeThroughLooks see_through;
    bool backdrop_drawn = false;  // set by the frame loop while a backdrop picture is drawn
    std::vector<ThemeEntry> themes;
    std::vector<IconPackOption> icon_packs;
};

// Whether the window was made see-through at start-up (it cannot change later).
void set_window_made_see_through(bool see_through);
bool window_made_see_through();

// The see-through values the settings and theme give now (what the frame loop compares).
SeeThroughLooks see_through_for(const Looks& looks, const Settings& settings, const Theme& theme);

// Makes `theme` current and hands back the previous one. When the theme turns between dark and
// light, the store's board and drawing previews are dropped so they are drawn again in the new
// look.
Theme apply_theme_to_context(Looks& looks, ImGuiStyle& style, const Settings& settings, Theme theme,
                             ImageStore* pictures = nullptr);

// The icon packs on offer for a home; the built-in pack alone until icon packs are listed.
using IconPackLister = std::function<std::vector<IconPackOption>(const std::optional<std::filesystem::path>&)>;
void reload_looks(Looks& looks, const std::optional<std::filesystem::path>& home, const IconPackLister& packs = {});

// The theme id the settings pick for the mode ("system" follows the system's dark flag).
std::string chosen_theme_id(const Settings& settings, bool system_dark);

}  // namespace tavrik
