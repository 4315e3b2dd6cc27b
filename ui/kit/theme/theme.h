#pragma once
// The colour theme the whole interface is drawn with: 56 standard colour keys (premultiplied),
// the colours plugins declare, extra colours a theme file adds under a plugin's name, the
// surface opacities, the see-through record kept by `set_theme_opacities` and the dark flag.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/paint/color32.h"
#include "ui/kit/paint/icon.h"
#include "ui/kit/theme/surface_opacity.h"

namespace tavrik {

// Solid copies of `raised`, `hover` and `code_bg` and their opacities, present (set) only
// while the window is see-through; the theme's own three then hold the scaled colours.
struct SeeThrough {
    bool set = false;
    Color32 raised;
    Color32 hover;
    Color32 code_bg;
    float raised_factor = 1.0f;
    float hover_factor = 1.0f;
    float code_factor = 1.0f;
};

// A colour a plugin declares in its manifest.
struct DeclaredColor {
    std::string name;         // plugin id, "/", the declared name
    std::string label;
    std::string plugin_name;  // the declaring plugin's display name
    std::optional<std::string> follows;
    std::optional<Color32> dark;
    std::optional<Color32> light;
    friend bool operator==(const DeclaredColor&, const DeclaredColor&) = default;
};

// The standard colour keys in table order: the order theme files are written in.
enum class ColorKey : std::uint8_t {
    callout_note, callout_abstract, callout_info, callout_todo, callout_tip, callout_success,
    callout_question, callout_warning, callout_failure, callout_danger, callout_bug,
    callout_example, callout_quote,
    syntax_keyword, syntax_string, syntax_comment, syntax_function, syntax_type, syntax_number,
    syntax_property, syntax_punctuation,
    bg, chrome, sidebar, tab_bar, status_bar, raised, hover, active, border,
    text, text_muted, text_faint, heading, math,
    accent, accent_soft, selection, code_bg, code_text, link, tag, tag_bg, highlight_bg,
    quote_bar, danger, success, warning, added, removed, on_accent,
    shadow, scrim, lightbox_bg, lightbox_text, lightbox_button,
};
inline constexpr std::size_t kColorKeyCount = 56;

struct Theme {
    std::string name;
    IconLook icons;
    std::vector<DeclaredColor> declared;
    SurfaceOpacity opacities;
    // "part/name" → colour, in byte order of the names.
    std::map<std::string, Color32, std::less<>> extra;
    SeeThrough see_through;

    Color32 callout_note, callout_abstract, callout_info, callout_todo, callout_tip,
        callout_success, callout_question, callout_warning, callout_failure, callout_danger,
        callout_bug, callout_example, callout_quote;
    Color32 syntax_keyword, syntax_string, syntax_comment, syntax_function, syntax_type,
        syntax_number, syntax_property, syntax_punctuation;
    Color32 bg, chrome, sidebar, tab_bar, status_bar, raised, hover, active, border;
    Color32 text, text_muted, text_faint, heading, math;
    Color32 accent, accent_soft, selection, code_bg, code_text, link, tag, tag_bg, highlight_bg,
        quote_bar, danger, success, warning, added, removed, on_accent;
    Color32 shadow, scrim, lightbox_bg, lightbox_text, lightbox_button;
    bool dark = true;

    static Theme base_dark();
    static Theme base_light();
};

// One row of the colour key table.
struct ColorKeyInfo {
    ColorKey key;
    std::string_view name;
    std::string_view group;        // SURFACES, TEXT, ACCENTS, CODE BLOCKS or CALLOUTS
    std::string_view description;  // as the theme studio shows it
    std::optional<ColorKey> follows;
    std::string_view midnight;     // the base themes' values in text notation
    std::string_view paper;
};

// The 56 keys in table order.
std::span<const ColorKeyInfo> color_key_table();
const ColorKeyInfo& color_key_info(ColorKey key);
std::optional<ColorKey> color_key_by_name(std::string_view name);

struct FollowPair {
    ColorKey follower;
    ColorKey leader;
};
// The nine follow rules in the order files are read and written with.
std::span<const FollowPair> follow_table();

// Direct access to a standard key (getter and setter).
Color32& key_color(Theme& theme, ColorKey key);
Color32 key_color(const Theme& theme, ColorKey key);

// The two base themes: Midnight (id "dark") and Paper (id "light").
Theme midnight_theme();
Theme paper_theme();

// A standard key (see-through solid copies for raised, hover and code_bg), an extra colour, or
// a declared colour (its value for the theme's mode, else what it follows, to depth 3).
std::optional<Color32> theme_color_by_key(const Theme& theme, std::string_view key, int depth = 0);

// Sets a standard key, carrying the change on to followers that showed the old value, or a
// declared colour (as an extra colour). False, and nothing changed, for any other name.
bool set_theme_color(Theme& theme, std::string_view key, Color32 colour);

// Red + green + blue of bg below 384.
bool theme_is_dark(const Theme& theme);

struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// The colours drawn blocks take from the theme, by role: the page, node fills, headings, borders,
// connecting lines, text, formulas, group fills, note fills and the accent.
struct EditorColors {
    bool dark = true;
    Rgb8 page, node, heading, border, line, text, math, group, note, accent;
    friend bool operator==(const EditorColors&, const EditorColors&) = default;
};

EditorColors derive_editor_colors(const Theme& theme);

}  // namespace tavrik
