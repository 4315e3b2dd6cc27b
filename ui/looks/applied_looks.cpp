#include "ui/looks/applied_looks.h"

#include <atomic>
#include <cmath>

#include <imgui.h>

#include "core/vault/vault_tree.h"
#include "ui/kit/basics/see_through.h"
#include "ui/kit/theme/theme_visuals.h"
#include "ui/views/images/file_previews.h"
#include "ui/views/images/image_store.h"

namespace tavrik {
namespace {

std::atomic<bool> made_see_through{false};
std::atomic<std::uint8_t> last_dark{0};

float two_decimals(float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); }

}  // namespace

void set_window_made_see_through(bool see_through) { made_see_through.store(see_through); }
bool window_made_see_through() { return made_see_through.load(); }

SeeThroughLooks see_through_for(const Looks& looks, const Settings& settings, const Theme& theme) {
    SeeThroughLooks out;
    out.in_use = looks.backdrop_drawn || window_made_see_through();
    if (!out.in_use) return out;
    auto pick = [&](std::string_view surface, float fallback) {
        if (std::optional<float> v = surface_translucency(settings.surfaces, surface)) return two_decimals(*v);
        if (std::optional<float> v = surface_translucency(theme.opacities, surface)) return two_decimals(*v);
        return fallback;
    };
    out.cards = pick("cards", 0.85f);
    out.fields = pick("fields", 0.85f);
    out.code = pick("code", 0.9f);
    return out;
}

Theme apply_theme_to_context(Looks& looks, ImGuiStyle& style, const Settings& settings, Theme theme,
                             ImageStore* pictures) {
    looks.see_through = see_through_for(looks, settings, theme);
    if (looks.see_through.in_use)
        set_theme_opacities(theme, looks.see_through.cards, looks.see_through.fields, looks.see_through.code);
    apply_theme_visuals(theme, style);
    const bool was_dark = last_dark.exchange(theme.dark ? 1 : 0) != 0;
    set_previews_dark(theme.dark);
    if (was_dark != theme.dark && pictures) {
        forget_pictures_if(*pictures, [](const std::string& key) {
            const std::string text = std::filesystem::path(key).generic_string();
            return is_board_file(text) || is_drawing_file(text);
        });
    }
    std::swap(looks.theme, theme);
    return theme;
}

void reload_looks(Looks& looks, const std::optional<std::filesystem::path>& home, const IconPackLister& packs) {
    looks.themes = list_themes(home);
    if (packs)
        looks.icon_packs = packs(home);
    else
        looks.icon_packs = {IconPackOption{"builtin", "tavrik"}};
}

std::string chosen_theme_id(const Settings& settings, bool system_dark) {
    bool dark = system_dark;
    if (settings.mode == ThemeMode::Dark) dark = true;
    if (settings.mode == ThemeMode::Light) dark = false;
    return dark ? settings.dark_theme : settings.light_theme;
}

}  // namespace tavrik
