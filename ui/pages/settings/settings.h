#pragma once
// Every user preference in one record, with its defaults and the ranges the file reader
// keeps numbers in; the enumerations with their words; the opacity of each window surface.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/markdown/unicode_text.h"
#include "ui/shell/commands/command_registry.h"
#include "ui/views/property_types/property_spec.h"
#include "ui/kit/theme/surface_opacity.h"

namespace tavrik {

enum class AnimatePictures : std::uint8_t { Always, Hover, Never };
enum class FormattingBar : std::uint8_t { Never, Always, WhileIdle };
enum class WheelMode : std::uint8_t { Pans, Zooms };
enum class MotionLevel : std::uint8_t { Off, Brief, Always };
enum class ThemeMode : std::uint8_t { System, Light, Dark };
enum class RendererChoice : std::uint8_t { Auto, Vulkan, OpenGl };
enum class LogDetail : std::uint8_t { Errors, Warnings, Info, Debug };

// The words of each enumeration, in value order.
std::span<const std::string_view> enum_words(AnimatePictures);
std::span<const std::string_view> enum_words(FormattingBar);
std::span<const std::string_view> enum_words(WheelMode);
std::span<const std::string_view> enum_words(MotionLevel);
std::span<const std::string_view> enum_words(ThemeMode);
std::span<const std::string_view> enum_words(RendererChoice);
std::span<const std::string_view> enum_words(LogDetail);

template <typename E>
std::string_view enum_word(E value) {
    return enum_words(value)[static_cast<std::size_t>(value)];
}

// The trimmed text compared case-sensitively with each word; no match leaves the field.
template <typename E>
void read_enum_word(E& field, std::string_view text) {
    text = mdtext::trim_white(text);
    std::span<const std::string_view> words = enum_words(field);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == text) {
            field = static_cast<E>(i);
            return;
        }
    }
}

enum class OpacitySurface : std::uint8_t { Page, Sidebar, Bars, Panel, Cards, Fields, Code };
inline constexpr std::array<float, kSurfaceCount> kBuiltinSurfaceOpacity = {0.75f, 0.9f, 0.9f, 0.9f,
                                                                            0.85f, 0.85f, 0.9f};
std::optional<OpacitySurface> surface_by_name(std::string_view name);

struct SettingsSize {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const SettingsSize&, const SettingsSize&) = default;
};

struct Settings {
    std::string text_font;
    std::string code_font;
    std::string backdrop;
    std::string spell_language;
    std::string dark_theme = "dark";
    std::string light_theme = "light";
    std::string icon_pack = "builtin";
    std::string attachment_folder = "attachments";
    std::string timestamp_format = "%Y-%m-%dT%H:%M:%S%:z";
    std::string greeting = "tavrik";
    std::string daily_folder = "Daily";
    std::string daily_format = "YYYY-MM-DD";
    std::string daily_template;
    std::string weekly_folder = "Weekly";
    std::string weekly_format = "GGGG-[W]WW";
    std::string weekly_template;
    std::string monthly_folder = "Monthly";
    std::string monthly_format = "YYYY-MM";
    std::string monthly_template;
    std::string templates_folder = "Templates";
    std::string update_channel;

    float font_size = 16.0f;
    float line_width = 740.0f;
    float rule_width = 1.0f;
    float autosave_delay = 3.0f;
    float scroll_speed = 1.0f;
    float backdrop_opacity = 1.0f;
    float sound_volume = 1.0f;
    float indent_width = 4.0f;
    float decode_threads = 3.0f;

    bool code_ligatures = true;
    bool see_through_window = false;
    bool play_sounds = true;
    bool live_preview = true;
    bool draw_math = true;
    bool math_single_dollar = true;
    bool caret_blink = true;
    bool indent_spaces = false;
#ifdef __linux__
    bool screen_reader = false;  // no screen reader here hears tavrik
#else
    bool screen_reader = true;
#endif
    bool spell_check = true;
    bool developer = false;
    bool link_titles = true;
    bool welcome_seen = false;
    bool show_front_matter = false;
    bool plain_front_matter = false;
    bool minimap = true;
    bool quiet_notices = false;
    bool show_hidden = false;
    bool link_attachments = false;
    bool webp_images = true;
    bool force_x11 = false;
    bool check_updates = true;

    AnimatePictures animate_pictures = AnimatePictures::Always;
    FormattingBar formatting_bar = FormattingBar::Always;
    WheelMode wheel = WheelMode::Pans;
    MotionLevel motion = MotionLevel::Brief;
    ThemeMode mode = ThemeMode::System;
    RendererChoice renderer = RendererChoice::Auto;
    LogDetail log_detail = LogDetail::Info;

    std::vector<PropertySpec> suggested_properties;
    std::vector<std::string> pinned_panels = {"properties", "links", "outline", "history"};
    std::map<std::string, std::string, std::less<>> open_with;  // file-kind key to handler
    commands::KeyBindings bindings;
    SurfaceOpacity surfaces;
    std::optional<SettingsSize> settings_size;
    std::vector<std::string> kept_lines;  // whole lines of keys this version does not know

    friend bool operator==(const Settings&, const Settings&) = default;
};

Settings default_settings();

// The settings' value, else the theme's, else the built-in one; 0.85 for an unknown name.
float surface_opacity(const Settings& settings, std::string_view name, const SurfaceOpacity& theme_surfaces);

// Replaces the dark or light theme; outside "system" mode the mode follows the side.
void set_theme_for_side(Settings& settings, std::string_view theme, bool dark);

struct IconPackOption {
    std::string name;
    std::string label;
};
struct IconPackChoices {
    std::vector<std::string> labels;
    std::optional<std::size_t> chosen;
};
IconPackChoices icon_pack_choices(const Settings& settings, const std::vector<IconPackOption>& packs);

}  // namespace tavrik
