#include "app/frame/overlays/plugin_wizard.h"

#include <algorithm>

#include "ui/shell/chrome/surface.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/gui/response.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/audio_player.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {
namespace {

constexpr double kFadeSeconds = 0.18;

struct Card {
    const KitContext& kit;
    const PluginWizardSpec& spec;
    const WizardContent& content;
    GuiContext& gui;

    void operator()(SlideFrame& f) const {
        const Theme& t = kit.theme;
        const ImRect c = f.card;
        const Id base = make_id(spec.name);
        const std::size_t page = static_cast<std::size_t>(f.state.index);
        const bool last = page >= f.last;

        ImDrawList* dl = region_painter();
        dl->PushClipRect(c.Min - ImVec2(32, 32), c.Max + ImVec2(32, 32));
        card_frame(t, 2, t.bg, 14.0f, 0.0f).paint(dl, c);
        dl->PopClipRect();

        const float opacity = spec.animations_off ? 1.0f : static_cast<float>(std::min(f.state.elapsed / kFadeSeconds, 1.0));

        const Response close = round_icon_button(kit, id_with(base, "close"), builtin_icon_or_none("close"), false,
                                                 {c.Max.x - 24.0f, c.Min.y + 24.0f});
        hover_tip(kit, close, "Close (Esc)");
        if (close.clicked) f.result = deck_closed;

        if (spec.icon) {
            const ImVec2 at(c.Min.x + 24.0f, c.Min.y + 24.0f);
            kit_icon(t, dl, *spec.icon, ImRect(at.x - 7.0f, at.y - 7.0f, at.x + 7.0f, at.y + 7.0f), t.text_faint);
        }
        if (!spec.header.empty()) {
            GalleyPtr header = face_text(kit, spec.header, 12.0f, 500.0f, t.text_faint, c.GetWidth() * 0.6f);
            draw_text(dl, header, {c.Min.x + 36.0f, c.Min.y + 24.0f - height_of(header) * 0.5f}, t.text_faint);
        }

        const ImRect body(c.Min.x + 44.0f, c.Min.y + 44.0f, c.Max.x - 44.0f, c.Max.y - 76.0f);
        ImGui::PushStyleVar(ImGuiStyleVar_Alpha, opacity);
        ImGui::PushClipRect(ImVec2(body.Min.x - 6.0f, body.Min.y), ImVec2(body.Max.x + 6.0f, body.Max.y), true);
        child_region(body, id_with(make_id("plugin-wizard-page"), spec.key), RegionOptions{.scroll_y = true}, [&] {
            if (content) content(body);
        });
        ImGui::PopClipRect();
        ImGui::PopStyleVar();

        if (f.window_active && !spec.animations_off && !f.state.paused) {
            if (f.state.elapsed < kFadeSeconds || f.armed) gui.request_repaint();
            else gui.request_repaint_after(0.25);
        }

        const float row = c.Max.y - 38.0f;
        SlideTimer timer;
        if (f.armed) {
            timer.hint = "Space";
            timer.progress = spec.seconds_per_page > 0.0
                                 ? static_cast<float>(std::min(f.state.elapsed / spec.seconds_per_page, 1.0))
                                 : 1.0f;
            timer.state = f.state.paused ? 1 : 0;
        }
        const auto [action, dot] =
            slide_dots(kit, id_with(base, "dots"), spec.page_count, page, timer, {c.GetCenter().x, row});
        if (action == 0) f.target = dot;
        if (action == 1) f.toggle_pause = true;

        float back_centre = 0.0f;
        if (!last) {
            const ImVec2 next_at(c.Max.x - 53.0f, row);
            const bool clicked = wizard_next_button(kit, id_with(base, "next"), spec.can_advance, next_at);
            if (spec.can_advance && (clicked || f.next)) f.target = page + 1;
            back_centre = next_at.x - 17.0f - 8.0f - 17.0f;
        } else {
            GalleyPtr label = face_text(kit, spec.done_label, 13.0f, 600.0f, t.on_accent, 400.0f);
            const float w = std::max(width_of(label) + 28.0f, 96.0f);
            const ImRect done(c.Max.x - 36.0f - w, row - 17.0f, c.Max.x - 36.0f, row + 17.0f);
            const bool clicked = wizard_done_button(kit, id_with(base, "done"), spec.can_advance, done, spec.done_label);
            if (spec.can_advance && (clicked || f.next)) f.result = deck_done;
            back_centre = done.Min.x - 12.0f - 17.0f;
        }
        if (page > 0) {
            const Response back =
                round_icon_button(kit, id_with(base, "back"), builtin_icon_or_none("arrow-left"), false, {back_centre, row});
            hover_tip(kit, back, "Back (\u2190)");
            if (back.clicked || f.previous) f.target = page - 1;
        }
        if (!last && spec.skip_label) {
            const Response skip = text_link_button(kit, id_with(base, "skip"), *spec.skip_label, c.Min.x + 32.0f, row);
            if (!spec.skip_hint.empty()) hover_tip(kit, skip, spec.skip_hint);
            if (skip.clicked) f.result = deck_closed;
        }
        // The card takes every other click over it, so nothing under it does. Claimed last: the
        // toolkit gives the pointer to the first item that asks, and the controls come first.
        (void)interact(c, id_with(base, "card"), Sense::clicks());
    }
};

}  // namespace

bool wizard_next_button(const KitContext& kit, Id id, bool enabled, ImVec2 centre) {
    const ImRect rect(centre.x - 17.0f, centre.y - 17.0f, centre.x + 17.0f, centre.y + 17.0f);
    const Response r = interact(rect, id, enabled ? Sense::clicks() : Sense::hover());
    report_widget(r, {.role = AccessRole::Button, .label = "Next"});
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    const Color32 fill_colour = !enabled ? t.hover : r.hovered ? t.accent.scaled(0.85f) : t.accent;
    circle(dl, centre, 17.0f, fill_colour);
    kit_icon(t, dl, builtin_icon_or_none("arrow-right"), ImRect(centre.x - 8, centre.y - 8, centre.x + 8, centre.y + 8),
             enabled ? t.on_accent : t.text_faint);
    hover_tip(kit, r, "Next (\u2192)");
    return enabled && r.clicked;
}

bool wizard_done_button(const KitContext& kit, Id id, bool enabled, const ImRect& rect, std::string_view label) {
    const Response r = kit_button(kit, rect, id, kit_icons::none, label, enabled ? Tone::Primary : Tone::Plain);
    return enabled && r.clicked;
}

WizardResult show_plugin_wizard(GuiContext& gui, WizardState& state, const PluginWizardSpec& spec, const KitContext& kit,
                                const WizardContent& content, double now) {
    SlideDeckSpec deck;
    deck.autoplay = spec.autoplay;
    deck.duration = spec.seconds_per_page;
    deck.name = spec.name;
    deck.count = spec.page_count;
    deck.advance = spec.can_advance;
    deck.hold = spec.animations_off;
    const std::uint8_t result = play_slide_deck(state, gui, deck, kit.theme, now, Card{kit, spec, content, gui});
    return static_cast<WizardResult>(result);
}

}  // namespace tavrik
