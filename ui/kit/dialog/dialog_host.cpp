#include "ui/kit/dialog/dialog_host.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/kit/dialog/dialog_content.h"
#include "ui/kit/dialog/dialog_layout.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/gui/region.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/overlays.h"

namespace tavrik {
namespace {

constexpr double dialog_opening_seconds = 0.16;

// When this dialog (by title) began showing, and the last pass it showed in.
struct DialogOpening {
    double start = 0.0;
    std::uint64_t last_pass = 0;
};

// Ids of the focusable widgets the dialog's own content registered in its last pass.
struct DialogFocusables {
    std::vector<Id> ids;
};

Tone button_tone(DialogButtonStyle style) {
    switch (style) {
        case DialogButtonStyle::Primary:
            return Tone::Primary;
        case DialogButtonStyle::Danger:
            return Tone::Danger;
        default:
            return Tone::Plain;
    }
}

float opening_value(GuiContext& g, std::string_view title) {
    DialogOpening& o = g.memory().get_or_insert<DialogOpening>(
        id_with(make_id("dialog-open"), title), DialogOpening{g.time(), g.pass()});
    if (o.last_pass + 1 < g.pass()) o.start = g.time();  // shown again after a break
    o.last_pass = g.pass();
    const double v = std::clamp((g.time() - o.start) / dialog_opening_seconds, 0.0, 1.0);
    if (v < 1.0) g.request_repaint();
    return static_cast<float>(v);
}

bool consume_all(GuiContext& g, Key key) {
    bool any = false;
    while (g.consume_key(key, {})) any = true;
    return any;
}

}  // namespace

std::optional<std::size_t> dialog_host(const KitContext& kit, const DialogView& view) {
    if (view.buttons.empty()) return std::nullopt;
    GuiContext& g = gui();
    const Theme& t = kit.theme;
    const std::size_t last = view.buttons.size() - 1;
    const Color32 accent =
        view.buttons.front().style == DialogButtonStyle::Danger ? t.danger : t.accent;

    DialogFocusables& own =
        g.memory().get_or_insert<DialogFocusables>(make_id("dialog-focusables"));
    if (const auto focused = g.focused())
        if (std::find(own.ids.begin(), own.ids.end(), *focused) == own.ids.end())
            g.surrender_focus(*focused);

    const float v = opening_value(g, view.title);
    const float e = 1.0f - std::pow(1.0f - v, 3.0f);

    std::optional<std::size_t> answer;
    const bool enter = consume_all(g, Key::Enter);
    const bool escape = consume_all(g, Key::Escape);
    const bool danger_guard = v < 1.0f && view.buttons.front().style == DialogButtonStyle::Danger;
    if (enter && view.enter_confirms && !danger_guard)
        answer = 0;
    else if (escape)
        answer = last;

    if (modal_backdrop("dialog-backdrop", t, Layer::Foreground, e) && !answer) answer = last;

    // Measure.
    const ImVec2 screen = g.screen_size();
    const bool any_tag = std::any_of(view.items.begin(), view.items.end(),
                                     [](const DialogItem& i) { return !i.tag.empty(); });
    float buttons_width = 0.0f;
    for (const DialogButton& b : view.buttons)
        buttons_width += dialog_button_width(width_of(face_text(kit, b.label, 13.0f, 600.0f, t.text, 400.0f))) + 8.0f;
    const float width = dialog_card_width(screen.x, !view.items.empty(), any_tag, std::max(buttons_width - 8.0f, 0.0f));
    const float inner = width - 2.0f * dialog_margin;
    const float wrap = width - 94.0f;
    GalleyPtr title = dialog_text(kit, view.title, 15.5f, 650.0f, t.heading, wrap);
    GalleyPtr message = dialog_text(kit, view.message, 13.0f, 450.0f, t.text_muted, wrap);
    const float header = std::max(36.0f, height_of(title) + 5.0f + height_of(message));
    DialogBodyParts parts;
    parts.has_items = !view.items.empty();
    parts.has_items_heading = view.items_heading.has_value();
    parts.list_height = dialog_list_height(view.title, view.items);
    if (view.error) {
        parts.has_error = true;
        parts.error_height = height_of(
            face_text(kit, *view.error, 13.0f, 450.0f, t.danger, std::max(60.0f, inner - 44.0f)));
    }
    parts.extra_height = view.extra ? dialog_extra_height(view.title) : 0.0f;
    if (view.footnote) {
        parts.has_footnote = true;
        parts.footnote_height =
            height_of(dialog_text(kit, *view.footnote, 12.0f, 450.0f, t.text_faint, inner));
    }
    const DialogBodyPlan plan = plan_dialog_body(screen.y, header, parts);
    const float height = dialog_card_height(header, plan.height);
    const ImVec2 pos((screen.x - width) / 2.0f, (screen.y - height) / 2.0f + 12.0f * (1.0f - e));

    const ImRect card(pos, ImVec2(pos.x + width, pos.y + height));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    begin_front_window("##dialog", card, ImGuiWindowFlags_NoScrollWithMouse);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first_vertex = dl->VtxBuffer.Size;
    dl->PushClipRectFullScreen();
    paint_card(t, dl, card, 14.0f, t.bg, 2);
    dl->PopClipRect();
    remember_area_rect(make_id("dialog"), card);

    const float left = card.Min.x + dialog_margin;
    const float top = card.Min.y + dialog_margin;
    icon_tile(kit, dl, ImRect(left, top, left + 36.0f, top + 36.0f), view.icon, accent);
    draw_text(dl, title, {left + 36.0f + 14.0f, top + 1.0f}, t.heading);
    draw_text(dl, message, {left + 36.0f + 14.0f, top + 1.0f + height_of(title) + 5.0f},
              t.text_muted);

    const std::size_t registered = g.focusables().size();
    const ImRect body(left, top + header, left + inner, top + header + plan.height);
    dialog_content(kit, view, plan, body);
    own.ids.assign(g.focusables().begin() +
                       static_cast<std::ptrdiff_t>(std::min(registered, g.focusables().size())),
                   g.focusables().end());

    float right = card.Max.x - dialog_margin;
    const float bottom = card.Max.y - dialog_margin;
    for (std::size_t i = 0; i < view.buttons.size(); ++i) {
        const DialogButton& b = view.buttons[i];
        const float w =
            dialog_button_width(width_of(face_text(kit, b.label, 13.0f, 600.0f, t.text, 400.0f)));
        const ImRect rect(right - w, bottom - dialog_button_height, right, bottom);
        if (kit_button(kit, rect, id_with(make_id("dialog-button"), static_cast<std::uint64_t>(i)),
                       Icon{}, b.label, button_tone(b.style))
                .clicked)
            answer = i;
        right -= w + 8.0f;
    }
    fade_painted(dl, first_vertex, e);
    end_front_window();
    ImGui::PopStyleVar();
    return answer;
}

}  // namespace tavrik
