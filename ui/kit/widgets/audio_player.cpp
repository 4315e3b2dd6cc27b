#include "ui/kit/widgets/audio_player.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "ui/kit/widgets/buttons.h"
#include "ui/kit/widgets/hover_card.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/play_time.h"

namespace tavrik {

std::pair<int, float> audio_player(const KitContext& kit, const ImRect& rect, Id id,
                                   const AudioPlayerView& v) {
    const Theme& t = kit.theme;
    ImDrawList* dl = region_painter();
    const float x0 = rect.Min.x, y0 = rect.Min.y, x1 = rect.Max.x, y1 = rect.Max.y;
    const float mid = (y0 + y1) / 2;
    const float l = x0 + 62.0f, r = x1 - 16.0f, w = r - l;
    const float top_row = y0 + 21.0f, bottom_row = y1 - 21.0f;
    std::pair<int, float> result{-1, 0.0f};

    fill(dl, rect, 9.0f, t.code_bg);
    outline(dl, rect, 9.0f, 1.0f, t.border);

    if (v.available) {
        Response play = round_icon_button(kit, id_with(id, "play"), v.playing ? kit_icons::pause : kit_icons::play,
                                          true, {x0 + 32.0f, mid});
        if (AccessNode* n = gui().access_tree().find(play.id)) n->label = v.playing ? "Pause" : "Play";
        if (play.clicked) result = {0, 0.0f};
    } else {
        const ImRect tile = centred({x0 + 32.0f, mid}, 32, 32);
        fill(dl, tile, 9.0f, t.hover);
        kit_icon(t, dl, kit_icons::music, centred(tile.GetCenter(), 16, 16), t.text_muted);
    }

    std::string time_text;
    Color32 time_ink = t.text_muted;
    if (v.status) {
        time_text = *v.status;
        time_ink = t.text_faint;
    } else if (v.has_position) {
        time_text = format_play_time(v.position);
        if (v.has_duration) time_text += " / " + format_play_time(v.duration);
    }
    GalleyPtr time = time_text.empty() ? nullptr : face_text(kit, time_text, 12.0f, 500.0f, time_ink, 0.6f * w);
    if (time) draw_text(dl, time, {r - width_of(time), top_row - height_of(time) / 2}, time_ink);
    if (!v.title.empty()) {
        GalleyPtr title = face_text(kit, v.title, 13.5f, 600.0f, t.text,
                                    std::max(20.0f, w - width_of(time) - 12.0f));
        draw_text(dl, title, {l, top_row - height_of(title) / 2}, t.text);
    }

    if (v.duration > 0.0f && v.has_duration && v.has_position && v.available) {
        float value = std::clamp(v.position, 0.0f, v.duration);
        if (slider(kit, ImRect(l - 8.0f, bottom_row - 10.0f, r + 8.0f, bottom_row + 10.0f), id_with(id, "seek"),
                   value, 0.0f, v.duration, 0.05f))
            result = {1, value};
    } else {
        const bool restart = !v.status && v.available && v.has_position;
        fill(dl, ImRect(l, bottom_row - 2.0f, restart ? r - 28.0f : r, bottom_row + 2.0f), 2.0f, t.active);
        if (restart) {
            Response back = icon_button(t, centred({r - 10.0f, bottom_row}, 24, 24), id_with(id, "restart"),
                                        kit_icons::reset);
            if (AccessNode* n = gui().access_tree().find(back.id)) n->label = "Back to the start";
            if (back.clicked) result = {2, 0.0f};
        }
    }
    return result;
}

std::vector<float> dot_widths(Id id, std::size_t count, std::size_t current) {
    std::vector<float> widths;
    widths.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        widths.push_back(gui().animate_value(id_with(id_with(id, "width"), static_cast<std::uint64_t>(i)),
                                             i == current ? 30.0f : 6.0f, 0.22f));
    return widths;
}

std::pair<int, std::size_t> slide_dots(const KitContext& kit, Id id, std::size_t count, std::size_t current,
                                       const SlideTimer& timer, ImVec2 centre) {
    const Theme& t = kit.theme;
    std::pair<int, std::size_t> result{2, 0};
    if (count == 0) return result;
    const std::vector<float> widths = dot_widths(id, count, current);
    float total = 8.0f * static_cast<float>(count - 1);
    for (float w : widths) total += w;
    float x = centre.x - total / 2;
    ImDrawList* dl = region_painter();
    const float progress = std::clamp(timer.progress, 0.0f, 1.0f);
    for (std::size_t i = 0; i < count; ++i) {
        const float w = widths[i];
        const ImRect pill(x, centre.y - 3.0f, x + w, centre.y + 3.0f);
        const ImRect hit(pill.Min.x - 4.0f, pill.Min.y - 8.0f, pill.Max.x + 4.0f, pill.Max.y + 8.0f);
        Response r = interact(hit, id_with(id_with(id, "dot"), static_cast<std::uint64_t>(i)), Sense::clicks());
        report_widget(r, {.role = AccessRole::RadioButton,
                          .label = fmt::format("Page {} of {}", i + 1, count),
                          .selected = i == current});
        if (i == current && timer.state == 2) {
            fill(dl, pill, 3.0f, t.accent);
        } else if (i == current) {
            fill(dl, pill, 3.0f, r.hovered ? t.text_faint : t.border);
            fill(dl, ImRect(pill.Min.x, pill.Min.y, pill.Min.x + std::max(6.0f, progress * w), pill.Max.y), 3.0f,
                 timer.state == 0 ? t.accent : t.text_muted);
            const std::string label = timer.state == 0 ? "Pause" : "Play";
            hover_tip(kit, r, timer.hint ? label + " (" + *timer.hint + ")" : label);
            if (r.clicked) result = {1, i};
        } else {
            fill(dl, pill, 3.0f, r.hovered ? t.text_muted : t.border);
            if (r.clicked) result = {0, i};
        }
        x += w + 8.0f;
    }
    return result;
}

}  // namespace tavrik
