#include "app/commands/looks/look_settings.h"

#include <imgui.h>

#include "app/desktop/system_look.h"
#include "app/commands/looks/window_look.h"
#include "app/commands/looks/icon_packs.h"
#include "app/process/record/note_targets.h"
#include "app/process/record/app.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/theme/theme_file.h"
#include "ui/kit/theme/theme_visuals.h"

namespace tavrik {
namespace {

// Re-reads the themes and icon packs, then puts the settings' theme into effect.
void reread_and_apply(App& app, double now) {
    reload_app_looks(app);
    if (ImGui::GetCurrentContext()) {
        apply_theme(app, ImGui::GetStyle(), now);
    } else {
        ImGuiStyle style;
        apply_theme(app, style, now);
    }
}

// Whether the window shows its dark theme now: the mode chosen, else the system's look (a
// system that states none counts as dark).
bool showing_dark(const App& app) {
    if (app.settings.mode == ThemeMode::Dark) return true;
    if (app.settings.mode == ThemeMode::Light) return false;
    const std::optional<bool> light = app.system_look ? app.system_look->light() : std::nullopt;
    return !light.value_or(false);
}

// A plain file or folder name: no separator, not "." or "..", not empty. Names that come from
// the settings or a plugin never reach outside the folder they are joined to.
bool plain_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

bool look_settings_action(App& app, const SettingsAction& action, double now) {
    using namespace settings_action;
    if (const auto* colour = std::get_if<SetColor>(&action)) {
        if (!set_theme_color(app.theme, colour->key, colour->color)) return true;
        if (ImGui::GetCurrentContext()) apply_theme_visuals(app.theme, ImGui::GetStyle());
        app.theme_unsaved = true;
    } else if (const auto* save = std::get_if<SaveTheme>(&action)) {
        if (!app.config_home) return true;
        Result<std::string> written = write_theme_file(app.theme, save->name, *app.config_home);
        if (!written) {
            set_status(app, "Couldn't save the theme: " + written.error(), now);
            return true;
        }
        const bool dark = app.theme.dark;
        (dark ? app.settings.dark_theme : app.settings.light_theme) = *written;
        app.theme_unsaved = false;
        persist_settings(app);
        reread_and_apply(app, now);
        if (showing_dark(app) == dark) {
            set_status(app, "Saved the theme \u201c" + save->name + "\u201d", now);
        } else {
            set_status(app, "Saved \u201c" + save->name + "\u201d; it shows while the system is in " +
                                (dark ? "dark" : "light") + " mode",
                       now);
        }
    } else if (const auto* remove = std::get_if<RemoveIcon>(&action)) {
        if (!app.config_home) return true;
        const std::string& pack = app.settings.icon_pack;
        const std::string name(icon_name(remove->icon));
        if (is_valid_pack_name(pack) && plain_name(pack) && plain_name(name)) {
            const std::filesystem::path folder = *app.config_home / "icons" / pack;
            std::error_code ec;
            std::filesystem::remove(folder / (name + ".svg"), ec);
            std::filesystem::remove(folder / (name + ".png"), ec);
        }
        reread_and_apply(app, now);
    } else if (std::holds_alternative<NewIconPack>(action)) {
        if (!app.config_home) return true;
        if (Result<std::filesystem::path> made = new_icon_pack(app, *app.config_home); !made)
            set_status(app, "Couldn't start an icon pack: " + made.error(), now);
        reread_and_apply(app, now);
    } else if (const auto* set = std::get_if<SetIcon>(&action)) {
        if (!app.config_home) return true;
        if (add_icons_to_pack(app, set->icon, set->picture, *app.config_home, now)) reread_and_apply(app, now);
    } else if (const auto* pick = std::get_if<PickIcon>(&action)) {
        if (!app.config_home) return true;
        FileDialogRequest request;
        request.title = "Choose a picture for the " + std::string(icon_name(pick->icon)) + " icon";
        request.filter = FileFilter{"Icons", {"svg", "png"}};
        choose_paths(app, DialogKind::Open, std::move(request),
                     [icon = pick->icon](App& app, std::vector<std::filesystem::path> picked, double now) {
                         if (!picked.empty() && app.config_home &&
                             add_icons_to_pack(app, icon, picked.front(), *app.config_home, now))
                             reread_and_apply(app, now);
                     },
                     now);
    } else if (std::holds_alternative<RevertTheme>(action) || std::holds_alternative<ReloadIcons>(action)) {
        if (!app.config_home) return true;
        if (std::holds_alternative<RevertTheme>(action)) app.theme_unsaved = false;
        reread_and_apply(app, now);
    } else {
        return false;
    }
    return true;
}

}  // namespace tavrik
