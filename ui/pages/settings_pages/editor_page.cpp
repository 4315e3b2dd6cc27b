// The Editor page: how notes are written and shown, one flat list of rows.

#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

template <typename E>
bool choice_row(const KitContext& kit, Icon icon, std::string_view title, std::string_view description,
                std::string_view id, float width, const std::vector<std::string>& labels, E& value) {
    const ImRect c = setting_row(kit, icon, title, description, 160.0f);
    const float cy = c.GetCenter().y;
    const ImRect drop(c.Max.x - width, cy - 15.0f, c.Max.x, cy + 15.0f);
    std::optional<std::size_t> chosen = dropdown(kit, drop, make_id(id), labels, static_cast<std::size_t>(value));
    if (!chosen || *chosen == static_cast<std::size_t>(value)) return false;
    value = static_cast<E>(*chosen);
    return true;
}

class EditorPage final : public SettingsPage {
public:
    std::string id() const override { return "editor"; }
    std::string title() const override { return "Editor"; }
    Icon icon() const override { return builtin_icon_or_none("text"); }

    void ui(PageContext& context) override {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        bool changed = false;
        changed |= number_setting_row(kit, builtin_icon_or_none("text"), "Font size",
                                      "Body text size. Headings and code scale with it.", s,
                                      &Settings::font_size);
        changed |=
            font_choice_row(context, builtin_icon_or_none("type"), "Text font",
                            "The words of a note. Automatic is the one the rest of tavrik is in.",
                            s.text_font, false);
        changed |= font_choice_row(context, builtin_icon_or_none("code"), "Code font", "Code blocks and `inline code`.", s.code_font,
                                   true);
        changed |= switch_row(kit, builtin_icon_or_none("code"), "Ligatures in code",
                              "=> and != drawn as one shape each, in a code font that has them. Off, every character "
                              "stands on its own.",
                              s.code_ligatures);
        changed |=
            number_setting_row(kit, builtin_icon_or_none("width"), "Line width",
                               "Maximum width of the text column.", s, &Settings::line_width);
        changed |= number_setting_row(
            kit, builtin_icon_or_none("minus"), "Horizontal rule thickness",
            "How thick a --- line is drawn across a note.", s, &Settings::rule_width);
        changed |= number_setting_row(kit, builtin_icon_or_none("arrow-down"), "Scroll speed",
                                      "How far the wheel and trackpad move a note. Lower is finer.",
                                      s, &Settings::scroll_speed);
        changed |= number_setting_row(kit, builtin_icon_or_none("reset"), "Autosave delay",
                                      "Seconds after you stop typing. Switching notes or leaving "
                                      "the window saves right away.",
                                      s, &Settings::autosave_delay);
        changed |= switch_row(kit, builtin_icon_or_none("eye"), "Live preview",
                              "Hide markdown syntax on lines without the cursor.", s.live_preview);
        changed |= switch_row(kit, builtin_icon_or_none("number"), "Draw math",
                              "$\u2026$ and $$\u2026$$ as formulas in live preview.", s.draw_math);
        if (s.draw_math) {
            changed |= switch_row(kit, builtin_icon_or_none("text"), "Single $ for inline math",
                                  "$20,000 and $30,000 stay text: a $ right before a digit never closes a formula.",
                                  s.math_single_dollar);
        }
        changed |= switch_row(kit, builtin_icon_or_none("caret"), "Blinking cursor",
                              "Stops blinking after a few seconds idle either way.", s.caret_blink);
        changed |= switch_row(kit, builtin_icon_or_none("align-left"), "Indent with spaces",
                              "Tab puts in spaces rather than a tab, as many as the width below; Shift+Tab takes them "
                              "back out, or a tab from a line indented with one.",
                              s.indent_spaces);
        changed |= number_setting_row(
            kit, builtin_icon_or_none("width"), "Indent width",
            s.indent_spaces ? "How many spaces Tab puts in, and Shift+Tab takes back."
                            : "How many spaces Shift+Tab takes back from a line indented with "
                              "spaces. Tab puts in a tab.",
            s, &Settings::indent_width);
        const std::string spell_description =
            s.spell_check && !context.spelling_note.empty()
                ? context.spelling_note
                : "Words spelled wrong are underlined, by this computer's own dictionary: tavrik "
                  "brings none of its own.";
        changed |= switch_row(kit, builtin_icon_or_none("type"), "Check spelling", spell_description, s.spell_check);
        if (s.spell_check && context.spell_languages.size() >= 2) changed |= spelling_language_row(context);

        static const std::vector<std::string> kMoving = {"Always", "On hover", "Never"};
        static const std::string_view kMovingText[] = {
            "GIFs and other moving pictures play while the window is in front.",
            "Only the picture the pointer's over plays; the rest stay on their first frame.",
            "Every moving picture stays on its first frame."};
        changed |= choice_row(kit, builtin_icon_or_none("image"), "Moving pictures",
                              kMovingText[static_cast<std::size_t>(s.animate_pictures)], "animate-pictures", 150.0f,
                              kMoving, s.animate_pictures);
        changed |= switch_row(kit, builtin_icon_or_none("link"), "Titles for pasted links",
                              "A web address pasted on its own becomes a link named after its page, whose title tavrik "
                              "asks its site for.",
                              s.link_titles);
        changed |= switch_row(kit, builtin_icon_or_none("file"), "Show front matter",
                              "Otherwise it folds to one line until the cursor enters it.", s.show_front_matter);
        changed |= switch_row(kit, builtin_icon_or_none("copy"), "Front matter in plain markdown",
                              "Copy as plain markdown keeps a note's properties at its top, for Hugo and Jekyll. Off, "
                              "they're left out, as most markdown readers need.",
                              s.plain_front_matter);
        changed |= switch_row(kit, builtin_icon_or_none("list"), "Minimap",
                              "A small map of the note beside the scrollbar, shown while you scroll or point at the "
                              "scrollbar.",
                              s.minimap);
        static const std::vector<std::string> kBar = {"Never", "Always", "Not while typing"};
        static const std::string_view kBarText[] = {
            "No formatting bar. The shortcuts and the / menu still do everything it would.",
            "The formatting bar stays over the editor while you write.",
            "The formatting bar steps out of the way while you type and comes back when you stop."};
        changed |= choice_row(kit, builtin_icon_or_none("bold"), "Formatting bar", kBarText[static_cast<std::size_t>(s.formatting_bar)],
                              "formatting-bar", 150.0f, kBar, s.formatting_bar);
        allocate_rect(available_width(), 12.0f);
        static const std::vector<std::string> kWheel = {"Moves around the canvas", "Zooms the canvas"};
        const std::string wheel_text = s.wheel == WheelMode::Zooms
                                           ? "The wheel zooms the canvas, and moves around it with Ctrl held."
                                           : "The wheel moves around the canvas, and zooms with Ctrl held.";
        changed |= choice_row(kit, builtin_icon_or_none("canvas"), "The wheel on a canvas", wheel_text, "canvas-wheel", 210.0f, kWheel,
                              s.wheel);
        allocate_rect(available_width(), 12.0f);
        if (changed) context.push(settings_action::Changed{});
    }

private:
    static bool spelling_language_row(PageContext& context) {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        const ImRect c = setting_row(kit, builtin_icon_or_none("general"), "Spelling language",
                                     "Automatic is the language the computer's set to.", 190.0f);
        const float cy = c.GetCenter().y;
        std::vector<std::string> labels = {"Automatic"};
        std::size_t shown = 0;
        for (std::size_t i = 0; i < context.spell_languages.size(); ++i) {
            labels.push_back(context.spell_languages[i].label);
            if (shown == 0 && context.spell_languages[i].code == s.spell_language) shown = i + 1;
        }
        std::optional<std::size_t> chosen =
            dropdown(kit, ImRect(c.Min.x, cy - 15.0f, c.Max.x, cy + 15.0f), make_id("spell-language"), labels, shown);
        if (!chosen) return false;
        std::string code = *chosen == 0 ? std::string() : context.spell_languages[*chosen - 1].code;
        if (code == s.spell_language) return false;
        s.spell_language = std::move(code);
        return true;
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_editor_page() { return std::make_unique<EditorPage>(); }

}  // namespace tavrik
