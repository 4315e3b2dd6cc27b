#include "ui/theme/theme.h"

#include <array>
#include <utility>

namespace tavrik {
namespace {

using Slot = Color32 Theme::*;

constexpr std::array<std::pair<std::string_view, Slot>, 46> keys = {{
    {"bg", &Theme::bg}, {"raised", &Theme::raised}, {"hover", &Theme::hover},
    {"active", &Theme::active}, {"border", &Theme::border}, {"text", &Theme::text},
    {"text_muted", &Theme::text_muted}, {"text_faint", &Theme::text_faint},
    {"heading", &Theme::heading}, {"accent", &Theme::accent}, {"accent_soft", &Theme::accent_soft},
    {"tag", &Theme::tag}, {"tag_bg", &Theme::tag_bg}, {"danger", &Theme::danger},
    {"on_accent", &Theme::on_accent}, {"shadow", &Theme::shadow}, {"code_bg", &Theme::code_bg},
    {"chrome", &Theme::chrome}, {"scrim", &Theme::scrim}, {"selection", &Theme::selection},
    {"link", &Theme::link}, {"highlight_bg", &Theme::highlight_bg}, {"quote_bar", &Theme::quote_bar},
    {"code_text", &Theme::code_text}, {"warning", &Theme::warning},
    {"syntax_keyword", &Theme::syntax_keyword}, {"syntax_string", &Theme::syntax_string},
    {"syntax_comment", &Theme::syntax_comment}, {"syntax_number", &Theme::syntax_number},
    {"syntax_function", &Theme::syntax_function}, {"syntax_type", &Theme::syntax_type},
    {"syntax_property", &Theme::syntax_property}, {"syntax_punctuation", &Theme::syntax_punctuation},
    {"callout_note", &Theme::callout_note}, {"callout_abstract", &Theme::callout_abstract},
    {"callout_info", &Theme::callout_info}, {"callout_todo", &Theme::callout_todo},
    {"callout_tip", &Theme::callout_tip}, {"callout_success", &Theme::callout_success},
    {"callout_question", &Theme::callout_question}, {"callout_warning", &Theme::callout_warning},
    {"callout_failure", &Theme::callout_failure}, {"callout_danger", &Theme::callout_danger},
    {"callout_bug", &Theme::callout_bug}, {"callout_example", &Theme::callout_example},
    {"callout_quote", &Theme::callout_quote},
}};

Color32 hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
    return Color32::from_straight(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                                  static_cast<std::uint8_t>(rgb), alpha);
}

void fill_shared(Theme& t) {
    t.callout_note = hex(0x448aff);
    t.callout_abstract = hex(0x00b0ff);
    t.callout_info = hex(0x00b8d4);
    t.callout_todo = hex(0x00b8d4);
    t.callout_tip = hex(0x00bfa5);
    t.callout_success = hex(0x00c853);
    t.callout_question = hex(0x64dd17);
    t.callout_warning = hex(0xff9100);
    t.callout_failure = hex(0xff5252);
    t.callout_danger = hex(0xff1744);
    t.callout_bug = hex(0xf50057);
    t.callout_example = hex(0x7c4dff);
    t.callout_quote = hex(0x9e9e9e);
}

}  // namespace

Theme Theme::base_dark() {
    Theme t;
    t.dark = true;
    t.bg = hex(0x1e1f22);
    t.raised = hex(0x2a2b2f);
    t.hover = hex(0xffffff, 0x14);
    t.active = hex(0xffffff, 0x24);
    t.border = hex(0x3a3b40);
    t.text = hex(0xdcdde0);
    t.text_muted = hex(0xa0a2a8);
    t.text_faint = hex(0x6e7077);
    t.heading = hex(0xeeeff2);
    t.accent = hex(0x7c8cff);
    t.accent_soft = hex(0x7c8cff, 0x33);
    t.tag = hex(0xa8b4ff);
    t.tag_bg = hex(0x7c8cff, 0x26);
    t.danger = hex(0xf0626a);
    t.on_accent = hex(0xffffff);
    t.shadow = hex(0x000000, 0x73);
    t.code_bg = hex(0x27282c);
    t.chrome = hex(0x18191b);
    t.scrim = hex(0x000000, 0x80);
    t.selection = hex(0x7c8cff, 0x4d);
    t.link = hex(0x8fa0ff);
    t.highlight_bg = hex(0xe6c34a, 0x4d);
    t.quote_bar = hex(0x4a4c52);
    t.code_text = hex(0xe3b58a);
    t.warning = hex(0xe6a23c);
    t.syntax_keyword = hex(0xc792ea);
    t.syntax_string = hex(0xc3e88d);
    t.syntax_comment = hex(0x6e7077);
    t.syntax_number = hex(0xf78c6c);
    t.syntax_function = hex(0x82aaff);
    t.syntax_type = hex(0xffcb6b);
    t.syntax_property = hex(0x89ddff);
    t.syntax_punctuation = hex(0xa0a2a8);
    fill_shared(t);
    return t;
}

Theme Theme::base_light() {
    Theme t;
    t.dark = false;
    t.bg = hex(0xffffff);
    t.raised = hex(0xf6f6f7);
    t.hover = hex(0x000000, 0x0f);
    t.active = hex(0x000000, 0x1c);
    t.border = hex(0xe0e0e3);
    t.text = hex(0x222326);
    t.text_muted = hex(0x5f6168);
    t.text_faint = hex(0x9a9ca3);
    t.heading = hex(0x111214);
    t.accent = hex(0x4f5fe0);
    t.accent_soft = hex(0x4f5fe0, 0x26);
    t.tag = hex(0x3f4fc8);
    t.tag_bg = hex(0x4f5fe0, 0x1a);
    t.danger = hex(0xd53a42);
    t.on_accent = hex(0xffffff);
    t.shadow = hex(0x000000, 0x33);
    t.code_bg = hex(0xf3f3f5);
    t.chrome = hex(0xf0f0f2);
    t.scrim = hex(0x000000, 0x4d);
    t.selection = hex(0x4f5fe0, 0x33);
    t.link = hex(0x3b4cc0);
    t.highlight_bg = hex(0xffe066, 0x80);
    t.quote_bar = hex(0xd0d0d4);
    t.code_text = hex(0xa4533a);
    t.warning = hex(0xc27c0e);
    t.syntax_keyword = hex(0x8839ef);
    t.syntax_string = hex(0x40a02b);
    t.syntax_comment = hex(0x9a9ca3);
    t.syntax_number = hex(0xfe640b);
    t.syntax_function = hex(0x1e66f5);
    t.syntax_type = hex(0xdf8e1d);
    t.syntax_property = hex(0x179299);
    t.syntax_punctuation = hex(0x5f6168);
    fill_shared(t);
    return t;
}

Color32* theme_color_slot(Theme& theme, std::string_view key) {
    for (const auto& [name, slot] : keys) {
        if (name == key) return &(theme.*slot);
    }
    return nullptr;
}

std::optional<Color32> theme_color_by_key(const Theme& theme, std::string_view key) {
    if (theme.see_through.set) {
        if (key == "raised") return theme.see_through.raised;
        if (key == "hover") return theme.see_through.hover;
        if (key == "code_bg") return theme.see_through.code_bg;
    }
    Color32* slot = theme_color_slot(const_cast<Theme&>(theme), key);
    if (!slot) return std::nullopt;
    return *slot;
}

}  // namespace tavrik
