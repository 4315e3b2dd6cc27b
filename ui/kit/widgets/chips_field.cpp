#include "ui/kit/widgets/chips_field.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/widget_geometry.h"

namespace tavrik {

float chip_width(const Chip& chip, float label_width, float detail_width, float label_limit) {
    const float left = chip.icon.present() ? 26.0f : 10.0f;
    const float right = chip.removable ? 26.0f : 10.0f;
    const float detail = chip.detail ? std::min(detail_width, 60.0f) + 5.0f : 0.0f;
    return left + std::min(label_width, label_limit) + detail + right;
}

namespace {

float label_limit(float row_w) { return std::max(row_w - 40.0f, 0.0f); }

// Measures up to `most` more chips and flows the measured ones into rows.
void measure_more(const KitContext& kit, std::span<const Chip> chips, float row_w, ChipsLayout& layout,
                  std::size_t most) {
    if (layout.row_width != row_w || layout.widths.size() > chips.size()) {
        layout.row_width = row_w;
        layout.widths.clear();
        layout.row_starts.clear();
    }
    const std::size_t from = layout.widths.size();
    const std::size_t to = from + std::min(chips.size() - from, most);
    if (from == to) return;
    const float limit = label_limit(row_w);
    layout.widths.reserve(chips.size());
    for (std::size_t i = from; i < to; ++i) {
        const Chip& c = chips[i];
        layout.widths.push_back(chip_width(c, text_width(kit, c.label, 12.5f, 500.0f),
                                           c.detail ? text_width(kit, *c.detail, 11.0f, 500.0f) : 0.0f, limit));
    }
    // The last row may take more chips now: it is flowed again from its start.
    const std::size_t start = layout.row_starts.empty() ? 0 : layout.row_starts.back();
    if (!layout.row_starts.empty()) layout.row_starts.pop_back();
    const std::vector<std::size_t> rows =
        flow_rows(std::span<const float>(layout.widths).subspan(start), row_w, 6.0f);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i] != rows[i - 1]) layout.row_starts.push_back(start + i);
}

// One row's chips, from `first` to `last` (exclusive), in the band.
void draw_row(const KitContext& kit, Id id, std::span<const Chip> chips, const ChipsLayout& layout, std::size_t first,
              std::size_t last, const ImRect& band, float inset, ChipsResponse& out) {
    const Theme& t = kit.theme;
    const float limit = label_limit(layout.row_width);
    ImDrawList* dl = region_painter();
    float x = band.Min.x + inset;
    for (std::size_t i = first; i < last; ++i) {
        const Chip& c = chips[i];
        const ImRect rect(x, band.Min.y + 2.0f, x + layout.widths[i], band.Min.y + 26.0f);
        x = rect.Max.x + 6.0f;
        const float cy = rect.GetCenter().y;
        if (c.removable) ImGui::SetNextItemAllowOverlap();
        Response r = interact(rect, id_with(id, static_cast<std::uint64_t>(i)), Sense::clicks());
        report_widget(r, {.role = AccessRole::Button, .label = c.label});
        Color32 bg, ink;
        if (!c.plain) {
            bg = r.hovered && !c.removable ? t.accent_soft : t.tag_bg;
            ink = t.tag;
        } else {
            const bool lit = r.hovered && !c.removable;
            bg = lit ? t.active : t.hover;
            ink = lit ? t.heading : t.text_muted;
        }
        fill(dl, rect, 12.0f, bg);
        float text_x = rect.Min.x + 10.0f;
        if (c.icon.present()) {
            kit_icon(t, dl, c.icon, ImRect(rect.Min.x + 10.0f, cy - 6.0f, rect.Min.x + 22.0f, cy + 6.0f), ink);
            text_x = rect.Min.x + 26.0f;
        }
        GalleyPtr label = face_text(kit, c.label, 12.5f, 500.0f, ink, limit);
        draw_text(dl, label, {text_x, cy - height_of(label) / 2}, ink);
        if (c.detail) {
            GalleyPtr detail = face_text(kit, *c.detail, 11.0f, 500.0f, t.text_faint, 60.0f);
            draw_text(dl, detail, {text_x + width_of(label) + 5.0f, cy - height_of(detail) / 2}, t.text_faint);
        }
        if (c.removable) {
            const ImRect remove(rect.Max.x - 3.0f - 18.0f, cy - 9.0f, rect.Max.x - 3.0f, cy + 9.0f);
            const Id remove_id = id_with(id_with(id, "remove"), static_cast<std::uint64_t>(i));
            if (icon_button(t, remove, remove_id, kit_icons::close).clicked) out.removed = i;
        } else if (r.clicked) {
            out.clicked = i;
        }
        if (r.secondary_clicked) {
            const auto p = pointer_position();
            out.menu = ChipMenu{i, p ? *p : ImVec2(rect.Min.x, rect.Max.y)};
        }
    }
}

}  // namespace

ChipsResponse chips_field(const KitContext& kit, Id id, std::span<const Chip> chips, float inset) {
    // Measured whole: nothing keeps the layout for the next frame.
    ChipsLayout layout;
    measure_more(kit, chips, available_width() - 2.0f * inset, layout, chips.size());
    return chips_field(kit, id, chips, inset, layout);
}

ChipsResponse chips_field(const KitContext& kit, Id id, std::span<const Chip> chips, float inset, ChipsLayout& layout) {
    ChipsResponse out;
    if (chips.empty()) return out;
    const float a = available_width();
    const float row_w = a - 2.0f * inset;
    if (layout.row_width != row_w || layout.widths.size() != chips.size())
        measure_more(kit, chips, row_w, layout, kChipsMeasuredPerFrame);
    const std::size_t measured = layout.widths.size();
    const std::size_t rows = layout.row_starts.size();
    // Rows of the chips not yet measured, as many as the measured ones take for their number.
    std::size_t reckoned = rows;
    if (measured < chips.size()) {
        reckoned = static_cast<std::size_t>(std::ceil(static_cast<double>(rows) * static_cast<double>(chips.size()) /
                                                      static_cast<double>(measured)));
        gui().request_repaint();
    }
    // Each row is a band of 28 points with the item spacing between, as one item each would be.
    constexpr float band_h = 28.0f;
    const float pitch = band_h + ImGui::GetStyle().ItemSpacing.y;
    const ImRect whole = allocate_rect(a, pitch * static_cast<float>(reckoned) - (pitch - band_h));
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return out;
    const ImRect clip = window->ClipRect;
    if (whole.Max.y < clip.Min.y || whole.Min.y > clip.Max.y) return out;
    const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor((clip.Min.y - whole.Min.y) / pitch)));
    for (std::size_t row = first; row < rows; ++row) {
        const float top = whole.Min.y + pitch * static_cast<float>(row);
        if (top > clip.Max.y) break;
        const ImRect band(whole.Min.x, top, whole.Min.x + a, top + band_h);
        const std::size_t last = row + 1 < rows ? layout.row_starts[row + 1] : measured;
        draw_row(kit, id, chips, layout, layout.row_starts[row], last, band, inset, out);
    }
    return out;
}

}  // namespace tavrik
