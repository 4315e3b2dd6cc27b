// The Appearance page: mode, motion, the dark and light themes as cards, the icon pack, and
// the ways into the studio and the custom folders.

#include <algorithm>
#include <cmath>

#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

Color32 faded(Color32 c, float f) { return c.scaled(f); }

bool theme_card(const KitContext& kit, const ThemeOffer& theme, ImVec2 at, bool selected) {
    const Theme& t = kit.theme;
    const float x0 = at.x, y0 = at.y, x1 = x0 + 150.0f;
    Response r = interact(ImRect(x0, y0, x1, y0 + 104.0f), id_with(make_id("theme-card"), theme.name), Sense::clicks());
    point_when_hovered(r);
    ImDrawList* dl = region_painter();
    dl->AddRectFilled({x0, y0}, {x1, y0 + 70.0f}, theme.background.to_imgui(), 10.0f, ImDrawFlags_RoundCornersTop);
    dl->AddRectFilled({x0, y0}, {x0 + 40.0f, y0 + 70.0f}, theme.sidebar.to_imgui(), 10.0f, ImDrawFlags_RoundCornersTopLeft);
    for (int k = 0; k < 3; ++k) {
        fill(dl, ImRect(x0 + 8.0f, y0 + 14.0f + 8.0f * k, x0 + 30.0f, y0 + 17.0f + 8.0f * k), 2.0f,
             faded(theme.text, 0.35f));
    }
    fill(dl, ImRect(x0 + 52.0f, y0 + 14.0f, x0 + 110.0f, y0 + 20.0f), 3.0f, theme.accent);
    fill(dl, ImRect(x0 + 52.0f, y0 + 28.0f, x0 + 132.0f, y0 + 31.0f), 2.0f, faded(theme.text, 0.5f));
    fill(dl, ImRect(x0 + 52.0f, y0 + 37.0f, x0 + 118.0f, y0 + 40.0f), 2.0f, faded(theme.text, 0.5f));
    circle(dl, {x0 + 56.0f, y0 + 54.0f}, 4.0f, theme.accent);
    fill(dl, ImRect(x0 + 64.0f, y0 + 52.0f, x0 + 108.0f, y0 + 56.0f), 2.0f, faded(theme.text, 0.5f));
    const ImVec2 badge(x1 - 14.0f, y0 + 14.0f);
    circle(dl, badge, 9.0f, theme.sidebar);
    kit_icon(t, dl, builtin_icon_or_none(theme.dark ? "moon" : "sun"), centred(badge, 14.0f, 14.0f), theme.text);
    dl->AddRectFilled({x0, y0 + 70.0f}, {x1, y0 + 104.0f}, t.hover.to_imgui(), 10.0f, ImDrawFlags_RoundCornersBottom);
    GalleyPtr name = face_text(kit, theme.display_name, 13.0f, 550.0f, t.text, 130.0f);
    draw_text(dl, name, {x0 + 10.0f, y0 + 87.0f - height_of(name) / 2}, t.text);
    const ImRect card(x0, y0, x1, y0 + 104.0f);
    if (selected) {
        outline(dl, card, 9.0f, 2.0f, t.accent);
    } else {
        outline(dl, card, 9.0f, 1.0f, r.hovered ? t.text_faint : t.border);
    }
    return r.clicked;
}

class AppearancePage final : public SettingsPage {
public:
    std::string id() const override { return "appearance"; }
    std::string title() const override { return "Appearance"; }
    Icon icon() const override { return builtin_icon_or_none("appearance"); }

    void ui(PageContext& context) override {
        const KitContext kit = context.kit();
        const Theme& t = context.theme;
        Settings& s = context.settings;
        const float w = available_width();

        section_title(kit, "MODE", 0.0f);
        {
            const ImRect row = allocate_rect(w, 34.0f);
            static const std::vector<std::string> kModes = {"System", "Light", "Dark"};
            if (auto chosen = segmented_choice(kit, ImRect(row.Min.x, row.Min.y + 1.0f, row.Min.x + 296.0f, row.Min.y + 33.0f),
                                               make_id("mode"), kModes, static_cast<std::size_t>(s.mode))) {
                s.mode = static_cast<ThemeMode>(*chosen);
                context.push(settings_action::Changed{});
            }
        }
        section_title(kit, "MOTION", 0.0f);
        {
            const ImRect row = allocate_rect(w, 34.0f);
            static const std::vector<std::string> kMotion = {"Off", "Briefly", "Always"};
            if (auto chosen = segmented_choice(kit, ImRect(row.Min.x, row.Min.y + 1.0f, row.Min.x + 296.0f, row.Min.y + 33.0f),
                                               make_id("motion"), kMotion, static_cast<std::size_t>(s.motion))) {
                s.motion = static_cast<MotionLevel>(*chosen);
                context.push(settings_action::Changed{});
            }
            static constexpr std::string_view kHints[] = {
                "Plugins' icons and pictures that move stay still.",
                "Plugins' icons and pictures move for a moment when they come into sight, and while you point at "
                "them, then rest.",
                "Plugins' icons and pictures keep moving while they're in sight."};
            hint_text(kit, kHints[static_cast<std::size_t>(s.motion)], t.text_faint, Icon{});
        }
        theme_group(context, "DARK THEMES", true, w);
        theme_group(context, "LIGHT THEMES", false, w);
        if (!context.themes_note.empty()) hint_text(kit, context.themes_note, t.danger, builtin_icon_or_none("alert"));

        section_title(kit, "ICONS", 0.0f);
        if (!context.icon_packs.empty()) {
            IconPackChoices choices = icon_pack_choices(s, context.icon_packs);
            const std::vector<std::string>& labels = choices.labels;
            const std::size_t shown = choices.chosen.value_or(labels.size());
            float option = 96.0f;
            for (const std::string& label : labels) option = std::max(option, text_width(kit, label, 13.0f, 600.0f) + 28.0f);
            const float width = std::min(option * static_cast<float>(labels.size()) + 8.0f, w);
            const ImRect row = allocate_rect(w, 34.0f);
            if (auto chosen = segmented_choice(kit, ImRect(row.Min.x, row.Min.y + 1.0f, row.Min.x + width, row.Min.y + 33.0f),
                                               make_id("icon-pack"), labels, shown)) {
                if (context.icon_packs[*chosen].name != s.icon_pack) {
                    s.icon_pack = context.icon_packs[*chosen].name;
                    context.push(settings_action::Changed{});
                }
            }
        }
        if (!context.icon_packs_note.empty()) hint_text(kit, context.icon_packs_note, t.danger, builtin_icon_or_none("alert"));

        section_title(kit, "CUSTOMIZE", 0.0f);
        const bool studio = button_row(kit, builtin_icon_or_none("rename"), "Theme studio",
                                       "Change any color or icon, see it across the app as you go, and save it as "
                                       "your own.",
                                       "Open studio");
        if (button_row(kit, builtin_icon_or_none("appearance"), "Custom themes", "TOML files; missing colors come from the base theme.",
                       "Open folder")) {
            context.push(settings_action::OpenThemesFolder{});
        }
        if (button_row(kit, builtin_icon_or_none("file"), "Icon packs", "Folders of .svg or .png files named after the icon they replace.",
                       "Copy names")) {
            context.push(settings_action::CopyIconNames{});
        }
        if (studio) context.open_path = "studio";
    }

private:
    static void theme_group(PageContext& context, std::string_view title, bool dark, float w) {
        const KitContext kit = context.kit();
        Settings& s = context.settings;
        section_title(kit, title, 0.0f);
        const int per_row = std::max(1, static_cast<int>(std::floor((w + 12.0f) / 162.0f)));
        int column = 0;
        ImRect row;
        for (const ThemeOffer& theme : context.themes) {
            if (theme.dark != dark) continue;
            if (column == 0) row = allocate_rect(w, 116.0f);
            const bool selected = theme.name == (dark ? s.dark_theme : s.light_theme);
            if (theme_card(kit, theme, {row.Min.x + 162.0f * static_cast<float>(column), row.Min.y}, selected)) {
                set_theme_for_side(s, theme.name, dark);
                context.push(settings_action::Changed{});
            }
            column = (column + 1) % per_row;
        }
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_appearance_page() { return std::make_unique<AppearancePage>(); }

}  // namespace tavrik
