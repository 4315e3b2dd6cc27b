#include "app/commands/looks/window_look.h"

#include <algorithm>
#include <cmath>

#include "app/process/logging/log.h"
#include "app/desktop/system_look.h"
#include "app/plugins/plugin_lifecycle.h"
#include "app/plugins/plugin_table.h"
#include "app/process/record/app_settings.h"
#include "app/process/record/app.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/looks/applied_looks.h"
#include "ui/kit/theme/theme_file.h"

namespace tavrik {
namespace {

constexpr std::string_view kBuiltinPack = "builtin";

std::optional<bool> system_light(const App& app) {
    return app.system_look ? app.system_look->light() : std::nullopt;
}

bool theme_exists(std::string_view id, const std::optional<std::filesystem::path>& home) {
    const ThemeSource source = find_theme_source(id, home);
    return !std::holds_alternative<ThemeSourceUnknown>(source) &&
           !std::holds_alternative<ThemeSourcePluginMissing>(source);
}


// Re-reads the pack the settings name into the theme in use.
void apply_icon_pack_setting(App& app) {
    reload_app_looks(app);
    app.theme.icons = load_icon_pack_by_id(app.config_home, plugin_icon_folders(app), app.settings.icon_pack);
    app.icon_pack_problems = icon_pack_problems_text(app.theme.icons);
    app.applied_icon_pack = app.settings.icon_pack;
}

float two_decimals(float v) { return static_cast<float>(std::round(static_cast<double>(v) * 100.0) / 100.0); }

bool studio_open(const App& app) { return app.theme_studio || app.icon_studio; }

// Whether the plugins declare other colours than the applied theme holds, looked at once per
// change of the plugin table.
bool plugin_colours_moved(App& app) {
    if (!app.plugins || app.theme_plugins_generation == app.plugins->generation) return false;
    app.theme_plugins_generation = app.plugins->generation;
    return declared_plugin_colours(app.config_home) != app.theme.declared;
}

}  // namespace

std::optional<std::string> icon_pack_problems_text(const IconPack& pack) {
    if (pack.problems.empty()) return std::nullopt;
    std::string text = "Icon pack \u201c" + pack.name + "\u201d: ";
    for (std::size_t i = 0; i < pack.problems.size(); ++i) {
        if (i > 0) text += "; ";
        text += pack.problems[i];
    }
    return text;
}

Theme put_in_effect(App& app, ImGuiStyle& style, Theme theme) {
    Looks looks;
    looks.theme = app.theme;
    looks.backdrop_drawn = app.backdrop_shown;
    Theme before = apply_theme_to_context(looks, style, app.settings, std::move(theme), app.images.get());
    app.theme = std::move(looks.theme);
    app.see_through_applied = looks.see_through;
    return before;
}

Theme reapply_theme(App& app, ImGuiStyle& style, std::string_view name) {
    OpenedTheme opened = read_theme_file(name, app.config_home);
    opened.theme.icons = app.theme.icons;
    return put_in_effect(app, style, std::move(opened.theme));
}

std::vector<PluginIconFolder> plugin_icon_folders(const App& app) {
    std::vector<PluginIconFolder> out;
    if (!app.plugins) return out;
    for (const InstalledPlugin& plugin : app.plugins->installed_plugins) {
        const auto* manifest = std::get_if<PluginManifest>(&plugin.loaded);
        if (!manifest || !manifest->contributes.icons) continue;
        out.push_back(PluginIconFolder{manifest->id, manifest->name, plugin.path,
                                       std::filesystem::path(*manifest->contributes.icons)});
    }
    return out;
}

std::vector<IconPackOption> find_icon_packs(const std::optional<std::filesystem::path>& home,
                                            std::span<const PluginIconFolder> plugins) {
    std::vector<IconPackOption> out;
    for (const IconPackEntry& pack : list_icon_packs(home, plugins)) out.push_back(IconPackOption{pack.id, pack.name});
    return out;
}

void reload_app_looks(App& app) {
    Looks lists;
    const std::vector<PluginIconFolder> plugins = plugin_icon_folders(app);
    reload_looks(lists, app.config_home,
                 [&plugins](const std::optional<std::filesystem::path>& home) { return find_icon_packs(home, plugins); });
    app.themes = std::move(lists.themes);
    app.icon_packs = std::move(lists.icon_packs);
}

BackdropPicture StoreBackdrop::request_image(std::string_view path) {
    // The backdrop is the user's own choice, wherever it lies on the disk.
    const PictureLook look = tavrik::request_image(store_, path, std::nullopt, vault_root_, true, PictureScope::own);
    BackdropPicture out;
    switch (look.kind) {
        case PictureLook::Kind::Ready:
            // Without a texture (no renderer) there is nothing to paint yet.
            if (!look.texture) {
                out.state = BackdropPicture::State::Loading;
                break;
            }
            out.state = BackdropPicture::State::Ready;
            out.texture = look.texture->id();
            out.width = look.width;
            out.height = look.height;
            out.animated = look.animated;
            out.next_frame_in = look.wait;
            break;
        case PictureLook::Kind::Failed:
            out.state = BackdropPicture::State::Failed;
            out.error = look.message;
            break;
        case PictureLook::Kind::Loading:
        case PictureLook::Kind::Sized: out.state = BackdropPicture::State::Loading; break;
    }
    return out;
}

std::string wanted_theme(const Settings& settings, std::optional<bool> light) {
    return chosen_theme_id(settings, !light.value_or(false));
}

void tell_theme_changed(App& app) {
    const std::optional<bool> light = system_light(app);
    const ThemeMode mode = app.settings.mode;
    const bool dark = mode == ThemeMode::Dark || (mode == ThemeMode::System && !light.value_or(false));
    emit_event(app, app_events::ThemeChanged{static_cast<std::uint8_t>(mode), wanted_theme(app.settings, light), dark});
}

namespace {

// apply_theme without telling the plugins.
void put_theme_in_place(App& app, ImGuiStyle& style, double now) {
    std::vector<std::string> gone;
    if (!theme_exists(app.settings.dark_theme, app.config_home)) {
        gone.push_back(app.settings.dark_theme);
        app.settings.dark_theme = "dark";
    }
    if (!theme_exists(app.settings.light_theme, app.config_home)) {
        gone.push_back(app.settings.light_theme);
        app.settings.light_theme = "light";
    }
    if (!icon_pack_exists(app.config_home, plugin_icon_folders(app), app.settings.icon_pack)) {
        gone.push_back(app.settings.icon_pack);
        app.settings.icon_pack = std::string(kBuiltinPack);
    }
    if (!gone.empty()) {
        if (app.config_home) save_settings(app);
        reload_app_looks(app);
        std::string names;
        for (const std::string& name : gone) names += (names.empty() ? "" : "\u201d, \u201c") + name;
        set_status(app, "\u201c" + names + "\u201d no longer exists; using the built-in look", now);
    }
    const std::string id = wanted_theme(app.settings, system_light(app));
    OpenedTheme opened = read_theme_file(id, app.config_home);
    if (opened.problem) set_status(app, std::move(*opened.problem), now);
    opened.theme.icons = load_icon_pack_by_id(app.config_home, plugin_icon_folders(app), app.settings.icon_pack);
    app.icon_pack_problems = icon_pack_problems_text(opened.theme.icons);
    if (app.icon_pack_problems) set_status(app, *app.icon_pack_problems, now);
    (void)put_in_effect(app, style, std::move(opened.theme));
    app.theme_name = id;
    app.applied_icon_pack = app.settings.icon_pack;
    app.theme_unsaved = false;
}

}  // namespace

void apply_theme(App& app, ImGuiStyle& style, double now) {
    put_theme_in_place(app, style, now);
    tell_theme_changed(app);
}

void focus_look(App& app, ImGuiStyle& style, double now) {
    if (studio_open(app)) return;
    if (app.system_look) app.system_look->refresh();
    if (app.theme_unsaved) {
        apply_icon_pack_setting(app);
        return;
    }
    if (!is_builtin_theme_id(app.theme_name) || app.applied_icon_pack != kBuiltinPack) apply_theme(app, style, now);
}

void keep_look_current(App& app, ImGuiStyle& style, double now) {
    if (studio_open(app)) return;
    if (plugin_colours_moved(app)) {
        // A plugin's colours came (at start, or installed) or went: the theme is put in place
        // again as a switch would, the theme itself unchanged for the plugins; unsaved colour
        // edits keep theirs and take the new list.
        if (app.theme_unsaved) app.theme.declared = declared_plugin_colours(app.config_home);
        else put_theme_in_place(app, style, now);
    }
    const std::optional<bool> light = system_light(app);
    const std::string wanted = wanted_theme(app.settings, light);
    if (wanted != app.theme_name) {
        if (app.settings.mode == ThemeMode::System && app.theme_unsaved) {
            // The system look flipped: the applied theme is the other side's; its unsaved
            // colours are kept until the user changes a theme setting.
            const std::string other = wanted_theme(app.settings, !light.value_or(false));
            if (other == app.theme_name) return;
        }
        if (app.theme_unsaved) set_status_str(app, "Discarded the unsaved theme colors", now);
        apply_theme(app, style, now);
        return;
    }
    if (app.applied_icon_pack != app.settings.icon_pack) apply_icon_pack_setting(app);
}

std::array<float, 4> backdrop_texture_range(float picture_width, float picture_height, float window_width,
                                            float window_height) {
    if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0) return {0, 0, 1, 1};
    const float p = picture_width / picture_height;
    const float w = window_width / window_height;
    if (p > w) return {(1 - w / p) / 2, 0, (1 + w / p) / 2, 1};
    return {0, (1 - p / w) / 2, 1, (1 + p / w) / 2};
}

int backdrop_alpha(float opacity) {
    if (!std::isfinite(opacity) || opacity <= 0) return 0;
    return std::min(255, static_cast<int>(std::lround(static_cast<double>(opacity) * 255.0)));
}

std::optional<double> keep_backdrop(App& app, ImGuiStyle& style, BackdropPictures& pictures, ImDrawList* background,
                                    ImVec2 window, double now) {
    // 1. See-through check, from the previous frame's picture.
    const bool see_through = app.backdrop_shown || window_made_see_through();
    if (see_through != app.see_through_applied.in_use) {
        apply_theme(app, style, now);
    } else if (see_through) {
        const SeeThroughLooks& applied = app.see_through_applied;
        const float cards = two_decimals(surface_opacity(app.settings, "cards", app.theme.opacities));
        const float fields = two_decimals(surface_opacity(app.settings, "fields", app.theme.opacities));
        const float code = two_decimals(surface_opacity(app.settings, "code", app.theme.opacities));
        if (cards != applied.cards || fields != applied.fields || code != applied.code) apply_theme(app, style, now);
    }
    // 2. The background picture.
    std::optional<double> next;
    bool shown = false;
    if (!app.settings.backdrop.empty()) {
        BackdropPicture picture = pictures.request_image(app.settings.backdrop);
        if (picture.state == BackdropPicture::State::Ready) {
            const std::array<float, 4> uv = backdrop_texture_range(picture.width, picture.height, window.x, window.y);
            const int a = backdrop_alpha(app.settings.backdrop_opacity);
            if (background)
                background->AddImage(picture.texture, ImVec2(0, 0), window, ImVec2(uv[0], uv[1]), ImVec2(uv[2], uv[3]),
                                     IM_COL32(a, a, a, a));
            if (picture.animated) next = std::max(0.0, picture.next_frame_in);
            shown = true;
        } else if (picture.state == BackdropPicture::State::Failed && picture.error != app.backdrop_error) {
            log_at(LogLevel::Warn, "tavrik_app::app",
                   "Couldn't show the background picture " + app.settings.backdrop + ": " + picture.error);
            app.backdrop_error = picture.error;
        }
    }
    app.backdrop_shown = shown;
    // 3. Surface opacities for the painter.
    std::array<float, 5> alpha{1, 1, 1, 1, 1};
    if (shown || window_made_see_through()) {
        static constexpr std::array<std::string_view, 5> kPainted = {"page", "sidebar", "bars", "panel", "cards"};
        for (std::size_t i = 0; i < kPainted.size(); ++i)
            alpha[i] = surface_opacity(app.settings, kPainted[i], app.theme.opacities);
    }
    if (alpha != app.surface_alpha) app.surface_alpha = alpha;
    return next;
}

}  // namespace tavrik
