#include "ui/tools/gallery/gallery.h"

#include <array>
#include <limits>

#include "ui/kit/gui/gui_context.h"
#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/layers.h"
#include "ui/kit/text/galley_paint.h"
#include "ui/kit/widgets/buttons.h"

namespace tavrik {

GalleryMarks draw_gallery(const KitContext& kit) {
    const Theme& t = kit.theme;
    GalleryMarks marks;
    ImVec2 screen = gui().screen_size();
    layer_painter(Layer::Background)->AddRectFilled(ImVec2(0, 0), screen, t.bg.to_imgui());
    ImDrawList* dl = ImGui::GetWindowDrawList();

    GalleyPtr title = layout_face_text(kit.face, "Kit gallery", t.heading, false, 18.0f, 660.0f, 400.0f);
    paint_galley(dl, ImVec2(24, 20), title, t.heading);
    marks.title = ImRect(ImVec2(24, 20) + title->rect.Min, ImVec2(24, 20) + title->rect.Max);

    marks.card = ImRect(24, 64, 384, 224);
    paint_card(t, dl, marks.card, 14.0f, t.bg, 2);
    GalleyPtr body = layout_plain_text(
        "A raised card with a wrapped paragraph. Notes stay plain Markdown files; the editor shows "
        "their formatting while you type.",
        t.text, 13.0f, marks.card.GetWidth() - 32.0f);
    paint_galley(dl, marks.card.Min + ImVec2(16, 16), body, t.text);

    std::array<TextSpan, 4> spans{};
    spans[0].text = "Rich ";
    spans[0].color = t.text;
    spans[1].text = "bold";
    spans[1].color = t.heading;
    spans[1].weight = 700.0f;
    spans[2].text = " code";
    spans[2].color = t.code_text;
    spans[2].monospace = true;
    spans[2].background = t.code_bg;
    spans[3].text = " struck";
    spans[3].color = t.text_muted;
    spans[3].strike = true;
    GalleyPtr rich = text_galley(kit, spans, unlimited_rows, 13.0f, marks.card.GetWidth() - 32.0f);
    paint_galley(dl, ImVec2(marks.card.Min.x + 16, marks.card.Max.y - 40), rich, t.text);

    // Icon tiles, plain and tinted, and icon buttons.
    float x = 24.0f;
    const Icon icons[] = {{icon_plus}, {icon_alert}, {icon_chevron_right}, {icon_bell}};
    const std::optional<Color32> tints[] = {std::nullopt, t.accent, t.danger, t.warning};
    for (int i = 0; i < 4; ++i) {
        icon_tile(kit, dl, ImRect(x, 252, x + 40, 292), icons[i], tints[i]);
        x += 52.0f;
    }
    for (int i = 0; i < 3; ++i) {
        ImRect r(x, 258, x + 28, 286);
        icon_button(t, r, id_with(make_id("gallery-button"), static_cast<std::uint64_t>(i)), icons[i]);
        x += 36.0f;
    }

    marks.swatch = ImRect(420, 64, 520, 124);
    fill_rect(dl, marks.swatch, CornerRadii::same(9.0f), t.accent);
    fill_rect(dl, ImRect(540, 64, 640, 124), CornerRadii{14, 2, 2, 14}, t.danger);
    paint_soft_shadow(dl, ImRect(420, 150, 640, 224), t.shadow, 12.0f);

    // Widgets of the kit, on the same page.
    static bool ticked = true;
    static float amount = 0.4f;
    static std::size_t segment = 1;
    const Id widgets = make_id("gallery-widgets");
    kit_button(kit, ImRect(420, 252, 540, 284), id_with(widgets, "primary"), Icon{icon_plus}, "New note", Tone::Primary);
    tick_box(kit, ImRect(420, 300, 440, 320), id_with(widgets, "tick"), ticked);
    star_toggle(kit, ImRect(452, 298, 476, 322), id_with(widgets, "star"), true);
    slider(kit, ImRect(490, 300, 640, 320), id_with(widgets, "slider"), amount, 0.0f, 1.0f, 0.1f);
    const std::string labels[] = {"Day", "Week", "Month"};
    if (auto picked = segmented_choice(kit, ImRect(420, 336, 640, 366), id_with(widgets, "segments"), labels, segment)) {
        segment = *picked;
    }

    ImGui::SetCursorScreenPos(ImVec2(24, 316));
    card_frame(t, 1, t.raised, 10.0f, 12.0f).show([&] {
        GalleyPtr inside = layout_face_text(kit.face, "Inside a card frame", t.text, false, 13.0f, 500.0f,
                                            std::numeric_limits<float>::infinity());
        ImVec2 at = ImGui::GetCursorScreenPos();
        paint_galley(ImGui::GetWindowDrawList(), at, inside, t.text);
        ImGui::Dummy(inside->size());
        GalleyPtr cut = layout_face_text(kit.face, "A long label cut with an ellipsis at the edge", t.text_muted,
                                         true, 12.0f, 400.0f, 200.0f);
        at = ImGui::GetCursorScreenPos();
        paint_galley(ImGui::GetWindowDrawList(), at, cut, t.text_muted);
        ImGui::Dummy(cut->size());
    });
    return marks;
}

}  // namespace tavrik
