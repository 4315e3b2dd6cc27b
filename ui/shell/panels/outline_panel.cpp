#include "ui/shell/panels/outline_panel.h"

#include <algorithm>

#include <fmt/format.h>

#include "ui/shell/panels/panel_column.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/kit/widgets/labels.h"

namespace tavrik {

namespace {

struct DepthLook {
    float size;
    float weight;
};

DepthLook depth_look(std::size_t depth) {
    if (depth == 0) return {13.5f, 620.0f};
    if (depth == 1) return {13.0f, 520.0f};
    return {12.5f, 460.0f};
}

bool heading_row(const KitContext& kit, const OutlineHeading& h, std::size_t index, std::size_t depth, bool current) {
    const Theme& t = kit.theme;
    const std::string_view text = h.title.empty() ? std::string_view("Untitled heading") : std::string_view(h.title);
    Response r = allocate(available_width(), 28.0f, id_with(make_id("outline-heading"), index), Sense::clicks());
    report_widget(r, {.role = AccessRole::ListItem, .label = std::string(text), .selected = current});
    ImDrawList* dl = region_painter();
    const float x = r.rect.Min.x, right = r.rect.Max.x;
    for (std::size_t k = 0; k < depth; ++k) {
        const float gx = x + 8.0f + 14.0f * static_cast<float>(k);
        line(dl, {gx, r.rect.Min.y}, {gx, r.rect.Max.y}, 1.0f, t.border);
    }
    const float p = x + 14.0f * static_cast<float>(depth);
    const ImRect back(p, r.rect.Min.y + 2.0f, right, r.rect.Max.y - 2.0f);
    if (current) {
        fill(dl, back, 6.0f, t.accent.scaled(0.12f));
        fill(dl, ImRect(p, back.Min.y, p + 2.5f, back.Max.y), 1.0f, t.accent);
    } else if (r.hovered) {
        fill(dl, back, 6.0f, t.hover);
    }
    point_when_hovered(r);
    const DepthLook look = depth_look(depth);
    const Color32 ink = current ? t.accent : depth == 0 ? t.heading : t.text_muted;
    GalleyPtr g = face_text(kit, text, look.size, look.weight, ink, std::max(right - p - 20.0f, 1.0f));
    draw_text(dl, g, {p + 10.0f, r.rect.GetCenter().y - height_of(g) / 2}, ink);
    return r.clicked;
}

}  // namespace

void outline_panel(const KitContext& kit, std::span<const OutlineHeading> headings,
                   std::optional<std::size_t> current, std::optional<std::size_t>& result) {
    in_panel_column([&] {
        section_title(kit, fmt::format("HEADINGS  \u00b7  {}", headings.size()), 0.0f);
        if (headings.empty()) {
            hint_text(kit, "No headings yet. Start a line with # and it shows up here.", kit.theme.text_faint, Icon{});
            panel_space(16.0f);
            return;
        }
        std::uint8_t shallowest = headings.front().level;
        for (const OutlineHeading& h : headings) shallowest = std::min(shallowest, h.level);
        for (std::size_t i = 0; i < headings.size(); ++i) {
            const OutlineHeading& h = headings[i];
            const std::size_t depth = h.level > shallowest ? h.level - shallowest : 0;
            if (heading_row(kit, h, i, depth, current && *current == i)) result = h.line;
        }
        panel_space(16.0f);
    });
}

}  // namespace tavrik
