// The Background page: the backdrop picture, the see-through window, and how solid each
// surface is drawn, over a live preview of a small mock window.

#include <algorithm>
#include <filesystem>

#include "core/markdown/unicode_text.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/pages/settings_pages/builtin_pages.h"
#include "ui/pages/settings_pages/page_helpers.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"
#include "ui/kit/widgets/setting_rows.h"

namespace tavrik {
namespace {

struct SurfaceRow {
    std::string_view surface, title, description, icon;
};
constexpr SurfaceRow kSurfaceRows[] = {
    {"page", "Page", "The page's own color, where notes and tabs of their own are. Words stay solid.", "file"},
    {"sidebar", "Sidebar", "The sidebar's color.", "sidebar"},
    {"bars", "Bars", "The window's bar, the tabs' bar, the formatting bar and the status bar.", "panel-right"},
    {"panel", "Side panel", "The panel at the right, while it's open.", "panel-right"},
    {"cards", "Cards", "Cards on boards, lanes and what's raised over the page, on top of the page's own.", "canvas"},
    {"fields", "Fields", "Fields to type in, and what the pointer's over.", "text"},
    {"code", "Code", "Code blocks and inline code.", "code"},
};

void label(ImDrawList* dl, const KitContext& kit, std::string_view text, ImVec2 at, float size, Color32 color) {
    GalleyPtr g = face_text(kit, text, size, 450.0f, color, 400.0f);
    draw_text(dl, g, at, color);
}

void preview(PageContext& context) {
    const KitContext kit = context.kit();
    const Theme& t = context.theme;
    const Settings& s = context.settings;
    const float w = std::min(available_width(), 720.0f);
    const float h = std::clamp(w * 0.5f, 220.0f, 340.0f);
    const ImRect r = allocate_rect(w, h);
    ImDrawList* dl = region_painter();
    const bool picture = !mdtext::trim_white(s.backdrop).empty() && context.backdrop_texture && context.backdrop_texture->width > 0 &&
                         context.backdrop_texture->height > 0;
    if (picture) {
        dl->AddRectFilled(r.Min, r.Max, IM_COL32(0, 0, 0, 255));
        const float tex_aspect = static_cast<float>(context.backdrop_texture->width) / static_cast<float>(context.backdrop_texture->height);
        const float box_aspect = w / h;
        ImVec2 uv0(0, 0), uv1(1, 1);
        if (tex_aspect > box_aspect) {
            const float keep = box_aspect / tex_aspect;
            uv0.x = (1.0f - keep) / 2;
            uv1.x = 1.0f - uv0.x;
        } else {
            const float keep = tex_aspect / box_aspect;
            uv0.y = (1.0f - keep) / 2;
            uv1.y = 1.0f - uv0.y;
        }
        const auto alpha = static_cast<int>(std::lround(std::clamp(s.backdrop_opacity, 0.0f, 1.0f) * 255.0f));
        dl->AddImage(context.backdrop_texture->texture, r.Min, r.Max, uv0, uv1, IM_COL32(255, 255, 255, alpha));
    } else {
        const ImU32 blue = IM_COL32(64, 96, 200, 255), pink = IM_COL32(200, 80, 140, 255);
        dl->AddRectFilledMultiColor(r.Min, r.Max, blue, pink, blue, pink);
    }
    auto surface = [&](std::string_view name, Color32 color) {
        return color.scaled(surface_opacity(s, name, context.theme_surfaces));
    };
    // The mock window, at about a third of the real sizes.
    const ImRect win(r.Min.x + 24.0f, r.Min.y + 20.0f, r.Max.x - 24.0f, r.Max.y - 20.0f);
    const ImRect bar(win.Min.x, win.Min.y, win.Max.x, win.Min.y + 22.0f);
    fill(dl, bar, 0.0f, surface("bars", t.chrome));
    kit_icon(t, dl, builtin_icon_or_none("close"), ImRect(bar.Max.x - 20.0f, bar.Min.y + 3.0f, bar.Max.x - 4.0f, bar.Max.y - 3.0f), t.text);
    const ImRect side(win.Min.x, bar.Max.y, win.Min.x + win.GetWidth() * 0.24f, win.Max.y);
    fill(dl, side, 0.0f, surface("sidebar", t.chrome));
    float y = side.Min.y + 8.0f;
    for (std::string_view item : {"Inbox", "Projects", "Launch plan", "Reading"}) {
        label(dl, kit, item, {side.Min.x + 8.0f, y}, 11.0f, t.text);
        y += 18.0f;
    }
    const ImRect page(side.Max.x, bar.Max.y, win.Max.x, win.Max.y);
    fill(dl, page, 0.0f, surface("page", t.bg));
    const float px = page.Min.x + 14.0f;
    label(dl, kit, "Launch plan", {px, page.Min.y + 8.0f}, 15.0f, t.heading);
    label(dl, kit, "PROPERTIES", {px, page.Min.y + 32.0f}, 9.0f, t.text_faint);
    const ImRect field(px, page.Min.y + 46.0f, px + 150.0f, page.Min.y + 64.0f);
    fill(dl, field, 4.0f, surface("fields", t.hover));
    label(dl, kit, "status   draft", {field.Min.x + 6.0f, field.Min.y + 3.0f}, 10.0f, t.text);
    label(dl, kit, "Words stay solid, whatever's under them.", {px, page.Min.y + 72.0f}, 11.0f, t.text);
    const ImRect card(px, page.Min.y + 94.0f, px + 130.0f, page.Min.y + 134.0f);
    fill(dl, card, 6.0f, surface("cards", t.raised));
    label(dl, kit, "To do", {card.Min.x + 6.0f, card.Min.y + 4.0f}, 10.0f, t.heading);
    label(dl, kit, "\u2610 Write the outline", {card.Min.x + 6.0f, card.Min.y + 20.0f}, 10.0f, t.text);
    const ImRect search(page.Max.x - 150.0f, page.Min.y + 8.0f, page.Max.x - 14.0f, page.Min.y + 26.0f);
    fill(dl, search, 4.0f, surface("fields", t.hover));
    label(dl, kit, "Search notes", {search.Min.x + 6.0f, search.Min.y + 3.0f}, 10.0f, t.text_faint);
    const ImRect code(px + 150.0f, page.Min.y + 94.0f, px + 290.0f, page.Min.y + 112.0f);
    fill(dl, code, 4.0f, surface("code", t.code_bg));
    label(dl, kit, "let ok = true;", {code.Min.x + 6.0f, code.Min.y + 3.0f}, 10.0f, t.code_text);
    const ImRect menu(page.Max.x - 100.0f, page.Max.y - 60.0f, page.Max.x - 20.0f, page.Max.y - 14.0f);
    fill(dl, menu, 6.0f, t.raised);
    label(dl, kit, "Rename", {menu.Min.x + 8.0f, menu.Min.y + 4.0f}, 10.0f, t.text);
    label(dl, kit, "Delete", {menu.Min.x + 8.0f, menu.Min.y + 24.0f}, 10.0f, t.danger);
}

class BackgroundPage final : public SettingsPage {
public:
    std::string id() const override { return "background"; }
    std::string title() const override { return "Background"; }
    Icon icon() const override { return builtin_icon_or_none("image"); }

    void ui(PageContext& context) override {
        const KitContext kit = context.kit();
        const Theme& t = context.theme;
        Settings& s = context.settings;
        bool changed = false;

        preview(context);
        const bool blank = mdtext::trim_white(s.backdrop).empty();
        hint_text(kit,
                  blank && !s.see_through_window
                      ? "Nothing's behind the window yet: pick a picture, or make it see-through, for these to change "
                        "it. Shown here over colors."
                      : "As it'll look: words and icons stay solid, and so do menus and dialogs.",
                  t.text_faint, Icon{});

        section_title(kit, "PICTURE", 0.0f);
        std::string description;
        if (blank) {
            description = "None: the theme's own colors. A picture shows through the page and the bars as far as they "
                          "let it.";
        } else {
            const std::string name = std::filesystem::path(s.backdrop).filename().string();
            std::error_code ec;
            const bool there = std::filesystem::is_regular_file(std::filesystem::path(s.backdrop), ec);
            description = there ? name + ", behind everything, the window covered."
                                : name + " isn't there any more: choose another.";
        }
        const std::string choose_label = blank ? "Choose\u2026" : "Another\u2026";
        const float choose_w = std::max(text_width(kit, choose_label, 13.0f, 600.0f) + 28.0f, 96.0f);
        const float remove_w = blank ? 0.0f : std::max(text_width(kit, "Remove", 13.0f, 600.0f) + 28.0f, 88.0f);
        const float control = choose_w + (blank ? 0.0f : 8.0f + remove_w);
        const ImRect c = setting_row(kit, builtin_icon_or_none("image"), "Picture", description, control);
        const float cy = c.GetCenter().y;
        if (kit_button(kit, ImRect(c.Max.x - choose_w, cy - 15.0f, c.Max.x, cy + 15.0f), make_id("backdrop-choose"),
                       Icon{}, choose_label, Tone::Plain)
                .clicked) {
            context.push(settings_action::PickBackdrop{});
        }
        if (!blank && kit_button(kit, ImRect(c.Min.x, cy - 15.0f, c.Min.x + remove_w, cy + 15.0f),
                                 make_id("backdrop-remove"), Icon{}, "Remove", Tone::Plain)
                          .clicked) {
            s.backdrop.clear();
            changed = true;
        }
        changed |= switch_row(kit, builtin_icon_or_none("eye"), "See through the window",
                              "What's behind tavrik shows where the page lets it through, where the system allows it "
                              "(most desktops do). Takes effect when tavrik starts again.",
                              s.see_through_window);
        if (!mdtext::trim_white(s.backdrop).empty()) {
            const ImRect o = setting_row(kit, builtin_icon_or_none("image"), "Picture opacity",
                                         "How solid the picture is. Under full, what's behind it shows through it too: "
                                         "the desktop, in a see-through window.",
                                         272.0f);
            changed |= percent_slider_row(kit, o, "backdrop-opacity", s.backdrop_opacity);
        }

        section_title(kit, "HOW SOLID", 0.0f);
        for (const SurfaceRow& row : kSurfaceRows) {
            const std::optional<float> own = surface_translucency(s.surfaces, row.surface);
            const std::optional<float> theirs = surface_translucency(context.theme_surfaces, row.surface);
            std::string text(row.description);
            if (own) {
                text += " Yours; the button puts back the theme's.";
            } else if (theirs) {
                text += " As the theme has it.";
            }
            const ImRect area = setting_row(kit, builtin_icon_or_none(row.icon), row.title, text, 272.0f);
            float value = surface_opacity(s, row.surface, context.theme_surfaces);
            if (percent_slider_row(kit, ImRect(area.Min.x, area.Min.y, area.Max.x - 32.0f, area.Max.y),
                                   "opacity-" + std::string(row.surface), value)) {
                set_surface_translucency(s.surfaces, row.surface, value);
                changed = true;
            }
            if (own) {
                const ImRect back = centred({area.Max.x - 13.0f, area.GetCenter().y}, 26.0f, 26.0f);
                Response r = tool_button(kit, back, id_with(make_id("opacity-back"), row.surface), builtin_icon_or_none("reset"), false);
                show_tooltip(kit, r, "Back to the theme's");
                if (r.clicked) {
                    set_surface_translucency(s.surfaces, row.surface, std::nullopt);
                    changed = true;
                }
            }
        }
        if (changed) context.push(settings_action::Changed{});
    }
};

}  // namespace

std::unique_ptr<SettingsPage> make_background_page() { return std::make_unique<BackgroundPage>(); }

}  // namespace tavrik
