#include "ui/kit/widgets/swatch_strip.h"

#include "ui/kit/widgets/kit_support.h"

namespace tavrik {

namespace {

void paint_line_style(ImDrawList* dl, const ImRect& r, const LineStyle& style, Color32 color) {
    const ImVec2 a(r.Min.x + 8.0f, r.Max.y - 7.5f), b(r.Max.x - 8.0f, r.Min.y + 7.5f);
    LinePath path = line_style_path(style.shape, a, b);
    std::vector<ImVec2> pts = path.points;
    if (style.end_arrow) shorten_path_end(pts, 3.85f);
    if (style.start_arrow) shorten_path_start(pts, 3.85f);
    const ImU32 col = color.to_imgui();
    const float outline_w = color.a == 0 ? 0.0f : 0.8f;
    switch (style.pattern) {
        case LinePattern::Solid:
            if (pts.size() >= 2 && color.a) dl->AddPolyline(pts.data(), static_cast<int>(pts.size()), col, 0, 1.5f);
            break;
        case LinePattern::Dashed:
            for (const auto& dash : dash_path(pts, 4.0f, 3.0f))
                if (color.a) dl->AddPolyline(dash.data(), static_cast<int>(dash.size()), col, 0, 1.5f);
            break;
        case LinePattern::Dotted:
            for (ImVec2 p : dot_path(pts, 3.5f)) circle(dl, p, 0.9f, color);
            break;
    }
    auto head = [&](const Arrowhead& h) {
        dl->AddTriangleFilled(h.tip, h.left, h.right, col);
        if (outline_w > 0.0f) dl->AddTriangle(h.tip, h.left, h.right, col, outline_w);
    };
    if (style.end_arrow) head(arrowhead(b, path.dir_end));
    if (style.start_arrow) head(arrowhead(a, {-path.dir_start.x, -path.dir_start.y}));
}

}  // namespace

std::pair<Response, std::optional<std::size_t>> swatch_strip(const KitContext& kit, std::string_view label,
                                                             std::span<const Swatch> swatches, float indent,
                                                             float label_width) {
    const Theme& t = kit.theme;
    const Id row_id = region_id(label);
    Response row = allocate_hover(available_width(), 34.0f);
    const float cy = row.rect.GetCenter().y;
    ImDrawList* dl = region_painter();
    GalleyPtr text = face_text(kit, label, 13.0f, 450.0f, t.text_muted, label_width);
    draw_text(dl, text, {row.rect.Min.x + indent, cy - height_of(text) / 2}, t.text_muted);
    std::optional<std::size_t> picked;
    float x = row.rect.Min.x + indent + label_width + 12.0f;
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const Swatch& s = swatches[i];
        const float w = s.kind == SwatchKind::LineStyle ? 44.0f : 26.0f;
        const ImRect rect(x, cy - 13.0f, x + w, cy + 13.0f);
        x += w + 4.0f;
        Response r = interact(rect, id_with(row_id, static_cast<std::uint64_t>(i)), Sense::clicks());
        report_widget(r, {.role = AccessRole::RadioButton, .label = s.label, .selected = s.selected});
        point_when_hovered(r);
        if (!s.label.empty()) show_tooltip(kit, r, s.label);
        if (r.clicked) picked = i;
        const ImVec2 c = rect.GetCenter();
        switch (s.kind) {
            case SwatchKind::Color:
                circle(dl, c, r.hovered ? 9.0f : 8.0f, s.color);
                break;
            case SwatchKind::NoColor: {
                const Color32 ink = r.hovered ? t.text_muted : t.text_faint;
                ring(dl, c, 7.5f, 1.2f, ink);
                line(dl, {c.x - 5.0f, c.y + 5.0f}, {c.x + 5.0f, c.y - 5.0f}, 1.2f, ink);
                break;
            }
            case SwatchKind::LineStyle: {
                if (r.hovered)
                    fill(dl, rect, 6.0f, t.active);
                else if (s.selected)
                    fill(dl, rect, 6.0f, t.hover);
                const Color32 ink = s.selected ? t.accent : (r.hovered ? t.heading : t.text_muted);
                paint_line_style(dl, rect, s.line, ink);
                break;
            }
        }
        if (s.selected && s.kind != SwatchKind::LineStyle) ring(dl, c, 11.5f, 1.5f, t.accent);
    }
    return {row, picked};
}

}  // namespace tavrik
