#include "app/frame/overlays/frame_timings.h"

#include <fmt/format.h>

#include "app/notes/dialogs/dialog_spec.h"
#include "app/commands/item_lists/short_texts.h"
#include "app/process/record/app.h"
#include "ui/kit/gui/gui_context.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/widgets/charts.h"
#include "ui/kit/widgets/dropdown.h"
#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

FrameTimingsBody frame_timings_body(const FrameRecord& last, std::span<const FramePoint> times, double now) {
    FrameTimingsBody body;
    std::size_t fps = 0;
    for (const FramePoint& p : times) {
        if (now - p.time <= 1.0) ++fps;
        body.durations.push_back(p.ms);
    }
    body.rows.push_back({"clock", fmt::format("{} frames a second", fps),
                         fmt::format("the last {:.2f} ms, {} allocations", last.ms, last.allocations)});
    TimingRow paint{"image", fmt::format("{} shapes, {} draw calls", last.shapes, last.draw_calls), std::nullopt};
    if (last.texture_bytes != 0) paint.detail = dialog_size_text(last.texture_bytes) + " of textures sent";
    body.rows.push_back(std::move(paint));
    if (!last.samples.empty()) {
        std::string spans;
        for (std::size_t i = 0; i < last.samples.size() && i < 3; ++i) {
            if (i > 0) spans += ", ";
            spans += fmt::format("{} {:.2f}", last.samples[i].name, last.samples[i].ms);
        }
        body.rows.push_back({"list", std::move(spans), std::nullopt});
    }
    if (!last.causes.empty()) {
        std::string causes;
        for (const std::string& text : repaint_cause_texts(last.causes)) {
            if (!causes.empty()) causes += ", ";
            causes += text;
        }
        body.rows.push_back({"restore", "Asked by " + causes, std::nullopt});
    }
    return body;
}

namespace {

void row(const KitContext& kit, const TimingRow& r) {
    const Theme& t = kit.theme;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImDrawList* dl = region_painter();
    kit_icon(t, dl, builtin_icon(r.icon).value_or(kit_icons::none), ImRect(at.x, at.y + 3, at.x + 14, at.y + 17), t.text_muted);
    GalleyPtr text = face_text(kit, r.text, 12.5f, 500.0f, t.text_muted, 250.0f);
    draw_text(dl, text, {at.x + 22, at.y + 2}, t.text_muted);
    float h = height_of(text) + 6.0f;
    if (r.detail) {
        GalleyPtr detail = face_text(kit, *r.detail, 11.5f, 400.0f, t.text_faint, 250.0f);
        draw_text(dl, detail, {at.x + 22, at.y + h}, t.text_faint);
        h += height_of(detail) + 4.0f;
    }
    allocate_rect(268.0f, h);
}

}  // namespace

void frame_timings_window(const App& app, const KitContext& kit, double now) {
    if (!app.dev_mode || !app.frame_timings_shown) return;
    const std::optional<FrameRecord> last = frame_spans_snapshot();
    if (!last) return;
    const std::vector<FramePoint> times = frame_times_since(now, 60.0);
    const FrameTimingsBody body = frame_timings_body(*last, times, now);
    GuiContext& g = gui();
    const ImVec2 screen = g.screen_size();
    floating_card({make_id("frame-timings"), {screen.x - 300.0f - 16.0f, 52.0f}, std::nullopt}, kit, 10.0f, 16.0f, [&] {
        row(kit, body.rows[0]);
        sparkline(kit, body.durations, "ms", 70.0f);
        for (std::size_t i = 1; i < body.rows.size(); ++i) row(kit, body.rows[i]);
    });
    g.request_repaint();
}

}  // namespace tavrik
