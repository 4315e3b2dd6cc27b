#include "ui/kit/theme/theme.h"

#include <cmath>

#include "shared/color.h"

namespace tavrik {
namespace {

using K = ColorKey;

constexpr std::array<ColorKeyInfo, kColorKeyCount> kKeys = {{
    {K::callout_note, "callout_note", "CALLOUTS", "> [!note]", {}, "#6aa7f5", "#2f6fde"},
    {K::callout_abstract, "callout_abstract", "CALLOUTS", "> [!abstract]", {}, "#56c7c0", "#0f8f89"},
    {K::callout_info, "callout_info", "CALLOUTS", "> [!info]", {}, "#6aa7f5", "#2f6fde"},
    {K::callout_todo, "callout_todo", "CALLOUTS", "> [!todo]", {}, "#6aa7f5", "#2f6fde"},
    {K::callout_tip, "callout_tip", "CALLOUTS", "> [!tip]", {}, "#56c7c0", "#0f8f89"},
    {K::callout_success, "callout_success", "CALLOUTS", "> [!success]", {}, "#6fcf8e", "#23914f"},
    {K::callout_question, "callout_question", "CALLOUTS", "> [!question]", {}, "#e8c95b", "#b07d0a"},
    {K::callout_warning, "callout_warning", "CALLOUTS", "> [!warning]", {}, "#f0a35e", "#d46b12"},
    {K::callout_failure, "callout_failure", "CALLOUTS", "> [!failure]", {}, "#ef6b6b", "#d93f3f"},
    {K::callout_danger, "callout_danger", "CALLOUTS", "> [!danger]", {}, "#ef6b6b", "#d93f3f"},
    {K::callout_bug, "callout_bug", "CALLOUTS", "> [!bug]", {}, "#ef6b6b", "#d93f3f"},
    {K::callout_example, "callout_example", "CALLOUTS", "> [!example]", {}, "#a78bfa", "#7457f0"},
    {K::callout_quote, "callout_quote", "CALLOUTS", "> [!quote]", {}, "#9a9aa5", "#7c7c86"},
    {K::syntax_keyword, "syntax_keyword", "CODE BLOCKS", "Keywords like fn, if and return", {}, "#c3a6ff",
     "#7c3aed"},
    {K::syntax_string, "syntax_string", "CODE BLOCKS", "Strings", {}, "#a8d98a", "#2f7d32"},
    {K::syntax_comment, "syntax_comment", "CODE BLOCKS", "Comments", {}, "#6b6b7a", "#9a9aa4"},
    {K::syntax_function, "syntax_function", "CODE BLOCKS", "Functions", {}, "#82b1ff", "#1d5fd8"},
    {K::syntax_type, "syntax_type", "CODE BLOCKS", "Types", {}, "#f2c879", "#a35a00"},
    {K::syntax_number, "syntax_number", "CODE BLOCKS", "Numbers and constants", {}, "#f5a37a", "#c2410c"},
    {K::syntax_property, "syntax_property", "CODE BLOCKS", "Fields and properties", {}, "#7fd8e0", "#0e7490"},
    {K::syntax_punctuation, "syntax_punctuation", "CODE BLOCKS", "Brackets and operators", {}, "#9a9aa8",
     "#6c6c74"},
    {K::bg, "bg", "SURFACES", "The editor's background", {}, "#19191d", "#fbfbfa"},
    {K::chrome, "chrome", "SURFACES", "Panels, and the three bars below until they're set", {}, "#121215",
     "#f1f1ef"},
    {K::sidebar, "sidebar", "SURFACES", "The sidebar", K::chrome, "#121215", "#f1f1ef"},
    {K::tab_bar, "tab_bar", "SURFACES", "The title bar and tab strips", K::chrome, "#121215", "#f1f1ef"},
    {K::status_bar, "status_bar", "SURFACES", "The status bar", K::chrome, "#121215", "#f1f1ef"},
    {K::raised, "raised", "SURFACES", "Palette, menus, cards and dialogs", {}, "#202025", "#ffffff"},
    {K::hover, "hover", "SURFACES", "What the pointer is over", {}, "#1f1f25", "#e9e9e6"},
    {K::active, "active", "SURFACES", "What's pressed or picked", {}, "#27272f", "#e0e0dc"},
    {K::border, "border", "SURFACES", "Lines between things", {}, "#26262d", "#e2e2de"},
    {K::text, "text", "TEXT", "Body text", {}, "#dcdce2", "#2c2c30"},
    {K::text_muted, "text_muted", "TEXT", "Secondary text", {}, "#8c8c98", "#6c6c74"},
    {K::text_faint, "text_faint", "TEXT", "Hints, markup and placeholders", {}, "#555561", "#a2a2aa"},
    {K::heading, "heading", "TEXT", "Headings and bold", {}, "#f2f2f6", "#111114"},
    {K::math, "math", "TEXT", "Formulas, among text and in math blocks", K::text, "#dcdce2", "#2c2c30"},
    {K::accent, "accent", "ACCENTS", "Focus, the caret, the open tab", {}, "#a78bfa", "#7457f0"},
    {K::accent_soft, "accent_soft", "ACCENTS", "Washes of the accent behind things", {}, "#a78bfa22",
     "#7457f01e"},
    {K::selection, "selection", "ACCENTS", "Selected text", {}, "#a78bfa40", "#7457f033"},
    {K::code_bg, "code_bg", "ACCENTS", "Behind code", {}, "#212127", "#efefec"},
    {K::code_text, "code_text", "ACCENTS", "Inline code", {}, "#e6b48a", "#b4531f"},
    {K::link, "link", "ACCENTS", "Links", {}, "#8ab4f8", "#2f6fde"},
    {K::tag, "tag", "ACCENTS", "Tags", {}, "#c4b5fd", "#6247d6"},
    {K::tag_bg, "tag_bg", "ACCENTS", "Behind tags", {}, "#a78bfa1c", "#7457f018"},
    {K::highlight_bg, "highlight_bg", "ACCENTS", "Behind ==highlighted== text", {}, "#f6d16938", "#f5c64166"},
    {K::quote_bar, "quote_bar", "ACCENTS", "Quote bars", {}, "#3a3a46", "#d6d6d0"},
    {K::danger, "danger", "ACCENTS", "Deleting and errors", {}, "#f26d6d", "#d93f3f"},
    {K::success, "success", "ACCENTS", "Done and saved", K::callout_success, "#6fcf8e", "#23914f"},
    {K::warning, "warning", "ACCENTS", "Take care", K::callout_warning, "#f0a35e", "#d46b12"},
    {K::added, "added", "ACCENTS", "Lines a version added, in history", K::success, "#6fcf8e", "#23914f"},
    {K::removed, "removed", "ACCENTS", "Lines a version took away", K::danger, "#f26d6d", "#d93f3f"},
    {K::on_accent, "on_accent", "ACCENTS", "Text and icons on accent and danger fills", K::bg, "#19191d",
     "#fbfbfa"},
    {K::shadow, "shadow", "SURFACES", "Shadows under floating things, at their darkest", {}, "#00000096",
     "#00000096"},
    {K::scrim, "scrim", "SURFACES", "Dims the app behind dialogs and the palette", {}, "#00000078",
     "#00000078"},
    {K::lightbox_bg, "lightbox_bg", "SURFACES", "Behind images in the image viewer", {}, "#08080a", "#08080a"},
    {K::lightbox_text, "lightbox_text", "SURFACES", "The image viewer's text and icons", {}, "#e6e6ea",
     "#e6e6ea"},
    {K::lightbox_button, "lightbox_button", "SURFACES", "The image viewer's round buttons", {}, "#ffffff10",
     "#ffffff10"},
}};

constexpr bool keys_in_order() {
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (static_cast<std::size_t>(kKeys[i].key) != i) return false;
    return true;
}
static_assert(keys_in_order());

constexpr std::array<FollowPair, 9> kFollows = {{
    {K::sidebar, K::chrome},
    {K::tab_bar, K::chrome},
    {K::status_bar, K::chrome},
    {K::on_accent, K::bg},
    {K::math, K::text},
    {K::success, K::callout_success},
    {K::warning, K::callout_warning},
    {K::added, K::success},
    {K::removed, K::danger},
}};

using Slot = Color32 Theme::*;

constexpr std::array<Slot, kColorKeyCount> kSlots = {
    &Theme::callout_note, &Theme::callout_abstract, &Theme::callout_info, &Theme::callout_todo,
    &Theme::callout_tip, &Theme::callout_success, &Theme::callout_question, &Theme::callout_warning,
    &Theme::callout_failure, &Theme::callout_danger, &Theme::callout_bug, &Theme::callout_example,
    &Theme::callout_quote, &Theme::syntax_keyword, &Theme::syntax_string, &Theme::syntax_comment,
    &Theme::syntax_function, &Theme::syntax_type, &Theme::syntax_number, &Theme::syntax_property,
    &Theme::syntax_punctuation, &Theme::bg, &Theme::chrome, &Theme::sidebar, &Theme::tab_bar,
    &Theme::status_bar, &Theme::raised, &Theme::hover, &Theme::active, &Theme::border, &Theme::text,
    &Theme::text_muted, &Theme::text_faint, &Theme::heading, &Theme::math, &Theme::accent,
    &Theme::accent_soft, &Theme::selection, &Theme::code_bg, &Theme::code_text, &Theme::link,
    &Theme::tag, &Theme::tag_bg, &Theme::highlight_bg, &Theme::quote_bar, &Theme::danger,
    &Theme::success, &Theme::warning, &Theme::added, &Theme::removed, &Theme::on_accent,
    &Theme::shadow, &Theme::scrim, &Theme::lightbox_bg, &Theme::lightbox_text, &Theme::lightbox_button,
};

// Followers of each leader, in the order a change is carried on to them.
constexpr std::array<FollowPair, 9> kCarryOn = {{
    {K::success, K::callout_success},
    {K::warning, K::callout_warning},
    {K::math, K::text},
    {K::sidebar, K::chrome},
    {K::tab_bar, K::chrome},
    {K::status_bar, K::chrome},
    {K::removed, K::danger},
    {K::added, K::success},
    {K::on_accent, K::bg},
}};

Theme base_theme(bool dark) {
    Theme t;
    t.name = dark ? "Midnight" : "Paper";
    t.dark = dark;
    for (const ColorKeyInfo& info : kKeys) {
        std::optional<Color> c = parse_hex_color(dark ? info.midnight : info.paper);
        key_color(t, info.key) = c ? Color32::from_color(*c) : Color32::transparent();
    }
    return t;
}

Rgb8 rgb_of(Color32 c) { return {c.r, c.g, c.b}; }

std::uint8_t wash_channel(std::uint8_t from, std::uint8_t to) {
    double v = std::round(from + (static_cast<double>(to) - from) * 0.16);
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

Theme Theme::base_dark() { return midnight_theme(); }
Theme Theme::base_light() { return paper_theme(); }

Theme midnight_theme() { return base_theme(true); }
Theme paper_theme() { return base_theme(false); }

std::span<const ColorKeyInfo> color_key_table() { return kKeys; }

const ColorKeyInfo& color_key_info(ColorKey key) { return kKeys[static_cast<std::size_t>(key)]; }

std::optional<ColorKey> color_key_by_name(std::string_view name) {
    for (const ColorKeyInfo& info : kKeys)
        if (info.name == name) return info.key;
    return std::nullopt;
}

std::span<const FollowPair> follow_table() { return kFollows; }

Color32& key_color(Theme& theme, ColorKey key) { return theme.*kSlots[static_cast<std::size_t>(key)]; }
Color32 key_color(const Theme& theme, ColorKey key) { return theme.*kSlots[static_cast<std::size_t>(key)]; }

std::optional<Color32> theme_color_by_key(const Theme& theme, std::string_view key, int depth) {
    if (theme.see_through.set) {
        if (key == "raised") return theme.see_through.raised;
        if (key == "hover") return theme.see_through.hover;
        if (key == "code_bg") return theme.see_through.code_bg;
    }
    if (std::optional<ColorKey> k = color_key_by_name(key)) return key_color(theme, *k);
    if (auto it = theme.extra.find(key); it != theme.extra.end()) return it->second;
    for (const DeclaredColor& d : theme.declared) {
        if (d.name != key) continue;
        const std::optional<Color32>& primary = theme.dark ? d.dark : d.light;
        const std::optional<Color32>& other = theme.dark ? d.light : d.dark;
        if (primary) return primary;
        if (depth <= 3 && d.follows) {
            if (std::optional<Color32> followed = theme_color_by_key(theme, *d.follows, depth + 1)) return followed;
        }
        return other;
    }
    return std::nullopt;
}

bool theme_is_dark(const Theme& theme) { return theme.bg.r + theme.bg.g + theme.bg.b < 384; }

bool set_theme_color(Theme& theme, std::string_view key, Color32 colour) {
    if (std::optional<ColorKey> k = color_key_by_name(key)) {
        const Color32 old = key_color(theme, *k);
        for (const FollowPair& pair : kCarryOn) {
            if (pair.leader != *k) continue;
            const std::string_view follower = color_key_info(pair.follower).name;
            std::optional<Color32> shown = theme_color_by_key(theme, follower);
            if (shown && *shown == old) set_theme_color(theme, follower, colour);
        }
        key_color(theme, *k) = colour;
        SeeThrough& s = theme.see_through;
        if (s.set) {
            if (*k == K::raised) {
                s.raised = colour;
                theme.raised = colour.scaled(s.raised_factor);
            } else if (*k == K::hover) {
                s.hover = colour;
                theme.hover = colour.scaled(s.hover_factor);
            } else if (*k == K::code_bg) {
                s.code_bg = colour;
                theme.code_bg = colour.scaled(s.code_factor);
            }
        }
        theme.dark = theme_is_dark(theme);
        return true;
    }
    for (const DeclaredColor& d : theme.declared) {
        if (d.name == key) {
            theme.extra.insert_or_assign(std::string(key), colour);
            return true;
        }
    }
    return false;
}

EditorColors derive_editor_colors(const Theme& theme) {
    EditorColors b;
    b.dark = theme.dark;
    b.page = rgb_of(theme.bg);
    b.node = rgb_of(theme.raised);
    b.heading = rgb_of(theme.heading);
    b.border = rgb_of(theme.text_faint);
    b.line = rgb_of(theme.text_muted);
    b.text = rgb_of(theme.text);
    b.math = rgb_of(theme.math);
    b.group = rgb_of(theme.code_bg);
    b.note = {wash_channel(theme.bg.r, theme.accent.r), wash_channel(theme.bg.g, theme.accent.g),
              wash_channel(theme.bg.b, theme.accent.b)};
    b.accent = rgb_of(theme.accent);
    return b;
}

}  // namespace tavrik
