#pragma once
// The window's look following the settings and the system: the theme of the current mode and
// the icon pack (`apply_theme`), re-applied when the mode, the system's look or the files
// change (`keep_look_current`, `focus_look`), see-through surfaces and the background picture
// (`keep_backdrop`).

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/pages/settings/settings.h"
#include "ui/kit/theme/theme.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/views/images/image_store.h"

struct ImGuiStyle;

namespace tavrik {

struct App;

// What the picture store answers for a background picture.
struct BackdropPicture {
    enum class State { Ready, Loading, Failed };
    State state = State::Failed;
    ImTextureID texture = ImTextureID{};
    float width = 0.0f;
    float height = 0.0f;
    bool animated = false;
    double next_frame_in = 0.0;  // seconds until an animated picture's next frame
    std::string error;
};

// The pictures the background is painted from.
class BackdropPictures {
public:
    virtual ~BackdropPictures() = default;
    virtual BackdropPicture request_image(std::string_view path) = 0;
};

// The background picture through the picture store: a full path, or one below the vault.
class StoreBackdrop final : public BackdropPictures {
public:
    StoreBackdrop(ImageStore& store, std::optional<std::filesystem::path> vault_root)
        : store_(store), vault_root_(std::move(vault_root)) {}
    BackdropPicture request_image(std::string_view path) override;

private:
    ImageStore& store_;
    std::optional<std::filesystem::path> vault_root_;
};

// "Icon pack “{name}”: {problems joined with "; "}"; none without problems.
std::optional<std::string> icon_pack_problems_text(const IconPack& pack);

// The theme id the settings want now: `light_theme` when `mode` is light, or "system" with a
// light system look; else `dark_theme`. A system that states no look counts as dark.
std::string wanted_theme(const Settings& settings, std::optional<bool> system_light);
// Tells plugins the theme changed: the settings' theme mode, the theme now wanted, and
// whether it is the dark one.
void tell_theme_changed(App& app);

// Puts `theme` into effect with the see-through opacities of this frame; returns the look that
// was in force.
Theme put_in_effect(App& app, ImGuiStyle& style, Theme theme);
// Reads the named theme again (a plugin's too) and puts it into effect with the icons in use;
// returns the look that was in force.
Theme reapply_theme(App& app, ImGuiStyle& style, std::string_view name);
// The icon packs found in the configuration home (the built-in one first).
// The icon pack folders the installed plugins name in their manifests.
std::vector<PluginIconFolder> plugin_icon_folders(const App& app);
std::vector<IconPackOption> find_icon_packs(const std::optional<std::filesystem::path>& home,
                                            std::span<const PluginIconFolder> plugins);

// Reads the themes and icon packs the pickers offer again.
void reload_app_looks(App& app);

// Checks the theme and icon-pack names (a name that no longer exists becomes "dark", "light"
// or "builtin", the settings are saved and the status line says so), then reads the theme of
// the current mode with its icon pack and puts it into effect.
void apply_theme(App& app, ImGuiStyle& style, double now);

// Focus gained: re-reads the icon packs while the theme has unsaved colours; otherwise
// re-applies a theme or icon pack that lives in files, so outside edits show.
void focus_look(App& app, ImGuiStyle& style, double now);

// Per frame: applies the wanted theme when the mode, a theme setting or the system's look
// changed (keeping unsaved colours across a flip of the system look), and the icon pack the
// settings name.
void keep_look_current(App& app, ImGuiStyle& style, double now);

// The part of a picture's texture that covers a window without distortion: u0, v0, u1, v1.
std::array<float, 4> backdrop_texture_range(float picture_width, float picture_height, float window_width,
                                            float window_height);
// The tint's alpha for a `backdrop_opacity`: rounded, at most 255.
int backdrop_alpha(float opacity);

// Per frame: re-applies the theme when the see-through state or its opacities changed, paints
// the background picture over `window`, and hands the surface opacities to `app.surface_alpha`.
// Returns the seconds until an animated picture wants its next frame.
std::optional<double> keep_backdrop(App& app, ImGuiStyle& style, BackdropPictures& pictures, ImDrawList* background,
                                    ImVec2 window, double now);

}  // namespace tavrik
