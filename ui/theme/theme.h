#pragma once
// The colour theme every kit widget reads: named colour keys (premultiplied), the dark flag,
// the icon look and the see-through record kept by `set_theme_opacities`.

#include <optional>
#include <string_view>

#include "ui/paint/color32.h"
#include "ui/paint/icon.h"

namespace tavrik {

struct SeeThrough {
    bool set = false;
    Color32 raised;
    Color32 hover;
    Color32 code_bg;
    float raised_factor = 1.0f;
    float hover_factor = 1.0f;
    float code_factor = 1.0f;
};

struct Theme {
    Color32 bg, raised, hover, active, border, text, text_muted, text_faint, heading, accent,
        accent_soft, tag, tag_bg, danger, on_accent, shadow, code_bg;
    Color32 chrome, scrim, selection, link, highlight_bg, quote_bar, code_text, warning;
    Color32 syntax_keyword, syntax_string, syntax_comment, syntax_number, syntax_function,
        syntax_type, syntax_property, syntax_punctuation;
    Color32 callout_note, callout_abstract, callout_info, callout_todo, callout_tip,
        callout_success, callout_question, callout_warning, callout_failure, callout_danger,
        callout_bug, callout_example, callout_quote;
    bool dark = true;
    IconLook icons;
    SeeThrough see_through;

    static Theme base_dark();
    static Theme base_light();
};

// The colour of a key by its name; while see-through is set, `raised`, `hover` and `code_bg`
// answer their saved (solid) colours.
std::optional<Color32> theme_color_by_key(const Theme& theme, std::string_view key);
// The key's slot in the theme, for writers; nullptr for an unknown name.
Color32* theme_color_slot(Theme& theme, std::string_view key);

}  // namespace tavrik
