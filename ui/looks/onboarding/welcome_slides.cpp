#include "ui/looks/onboarding/welcome_slides.h"

#include <algorithm>

#include "ui/kit/basics/kit_text.h"
#include "ui/kit/basics/raised.h"
#include "ui/kit/paint/shapes.h"
#include "ui/kit/widgets/key_caps.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"

namespace tavrik {

namespace scene {

void fade_vertices(ImDrawList* dl, int first, float opacity) { fade_painted(dl, first, std::min(opacity, 1.0f)); }

void icon_at(const KitContext& kit, ImDrawList* dl, Icon icon, ImVec2 c, float size, Color32 tint) {
    paint_icon(kit.theme.icons, dl, icon, centred(c, size, size), tint, size, size);
}

GalleyPtr text_at(const KitContext& kit, std::string_view text, float size, float weight, Color32 colour, float wrap) {
    return layout_face_text(kit.face, text, colour, false, size, weight, wrap);
}

float text_centred_on(ImDrawList* dl, const GalleyPtr& g, float x, float y, Color32 colour) {
    draw_text(dl, g, {x, y - height_of(g) / 2.0f}, colour);
    return x + width_of(g);
}

}  // namespace scene

namespace {

GalleyPtr wrapped(const KitContext& kit, std::string_view text, float size, float weight, Color32 colour, float wrap) {
    const TextSpan span{.text = text, .color = colour, .weight = weight};
    return text_galley(kit, std::span(&span, 1), 0, size, wrap);
}

void play_scene(SlideKind kind, const KitContext& kit, ImDrawList* dl, const ImRect& stage, double t) {
    switch (kind) {
        case SlideKind::Writing: return writing_scene(kit, dl, stage, t);
        case SlideKind::Finding: return finding_scene(kit, dl, stage, t);
        case SlideKind::Boards: return boards_scene(kit, dl, stage, t);
        case SlideKind::Drawing: return drawing_scene(kit, dl, stage, t);
        case SlideKind::Together: return together_scene(kit, dl, stage, t);
        case SlideKind::Looks: return looks_scene(kit, dl, stage, t);
    }
}

}  // namespace

double slide_final_time(SlideKind kind) {
    switch (kind) {
        case SlideKind::Writing: return 7.2;
        case SlideKind::Finding: return 7.4;
        case SlideKind::Boards: return 7.0;
        case SlideKind::Drawing: return 9.6;
        case SlideKind::Together: return 6.8;
        case SlideKind::Looks: return 1.0;
    }
    return 0.0;
}

void welcome_slides(const KitContext& kit, const ImRect& content, const WelcomeSlide& slide, const ChordSource& chords,
                    bool still, double t) {
    const Theme& theme = kit.theme;
    ImDrawList* dl = region_painter();
    const ImRect stage(content.Min, ImVec2(content.Max.x, content.Min.y + 210.0f));
    fill_rect(dl, stage, CornerRadii::same(12.0f), theme.chrome);
    stroke_rect_inside(dl, stage, CornerRadii::same(12.0f), 1.0f, theme.border);

    if (still) t = slide_final_time(slide.kind);
    dl->PushClipRect(stage.Min, stage.Max, true);
    play_scene(slide.kind, kit, dl, stage, t);
    dl->PopClipRect();

    GalleyPtr title = wrapped(kit, slide.title, 21.0f, 650.0f, theme.heading, content.GetWidth());
    const float title_top = stage.Max.y + 24.0f;
    draw_text(dl, title, {content.GetCenter().x - width_of(title) / 2.0f, title_top}, theme.heading);

    const float column = content.GetWidth() / static_cast<float>(slide.rows.size());
    const float glyph_y = title_top + height_of(title) + 34.0f;
    const Id rows_id = id_with(make_id("welcome-row"), slide.title);
    for (std::size_t i = 0; i < slide.rows.size(); ++i) {
        const SlideRow& row = slide.rows[i];
        const float cx = content.Min.x + column * (static_cast<float>(i) + 0.5f);
        const Id id = id_with(rows_id, static_cast<std::uint64_t>(i));
        std::optional<std::string> chord;
        if (row.row_kind == SlideRow::Typed) chord = std::string(row.typed);
        if (row.row_kind == SlideRow::Command && chords) chord = chords(row.command);
        if (row.row_kind == SlideRow::IconTile) {
            icon_tile(kit, dl, centred({cx, glyph_y}, 30, 30), row.icon, std::nullopt);
        } else if (chord) {
            keycap_chord(kit, id, *chord, false, false, cx + key_chord_width(kit, *chord) / 2.0f, glyph_y);
        } else {
            GalleyPtr word = face_text(kit, "palette", 12.0f, 450.0f, theme.text_faint, column);
            draw_text(dl, word, {cx - width_of(word) / 2.0f, glyph_y - height_of(word) / 2.0f}, theme.text_faint);
        }
        GalleyPtr label = wrapped(kit, row.label, 13.5f, 500.0f, theme.text_muted, column - 12.0f);
        draw_text(dl, label, {cx - width_of(label) / 2.0f, glyph_y + 22.0f}, theme.text_muted);
    }
}

}  // namespace tavrik
