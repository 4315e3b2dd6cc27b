#include "ui/views/view_parts/view_charts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "shared/text_case.h"
#include "shared/overloaded.h"
#include "ui/kit/widgets/kit_support.h"
#include "ui/views/lanes/lanes_board.h"
#include "ui/views/view_parts/show_view_part.h"

namespace tavrik {
namespace {


struct TileScroll {
    float offset = 0.0f;
};

constexpr float kTileWidth = 60.0f;
constexpr float kTileStep = 66.0f;
constexpr float kTileHeight = 88.0f;

GalleyPtr text_at(const KitContext& kit, std::string_view text, float size, float weight, Color32 color, float wrap) {
    return layout_face_text(kit.face, text, color, false, size, weight, wrap);
}

void shade_band(ImDrawList* dl, const ImRect& band, Color32 edge, bool from_left) {
    const ImU32 solid = edge.to_imgui();
    const ImU32 clear = Color32::transparent().to_imgui();
    dl->AddRectFilledMultiColor(band.Min, band.Max, from_left ? solid : clear, from_left ? clear : solid,
                                from_left ? clear : solid, from_left ? solid : clear);
}

PlainData lane_event_value(const LaneEvent& event) {
    auto n = [](std::size_t i) { return PlainData(static_cast<std::int64_t>(i)); };
    return std::visit(Overloaded{
                          [&](const lane_event::Move& m) {
                              return PlainData(ValueMap{{"action", "move"},
                                                        {"lane", n(m.lane)},
                                                        {"card", n(m.card)},
                                                        {"to_lane", n(m.to_lane)},
                                                        {"to_card", n(m.to_card)}});
                          },
                          [&](const lane_event::Tick& t) {
                              return PlainData(ValueMap{{"action", "tick"}, {"lane", n(t.lane)}, {"card", n(t.card)}});
                          },
                          [&](const lane_event::Click& c) {
                              return PlainData(ValueMap{{"action", "click"}, {"lane", n(c.lane)}, {"card", n(c.card)}});
                          },
                          [&](const lane_event::Add& a) {
                              return PlainData(ValueMap{{"action", "add"}, {"lane", n(a.lane)}, {"text", a.text}});
                          },
                      },
                      event);
}

}  // namespace

float tiles_overflow(std::size_t count, float visible) {
    const float content = std::max(kTileStep * static_cast<float>(count) - 6.0f, 0.0f);
    return std::max(content - visible, 0.0f);
}

void show_tiles(const KitContext& kit, std::string_view plugin, const view_part::Tiles& tiles, ViewRenderState& state) {
    const Id id = next_auto_id(state);
    Response strip = allocate(available_width(), kTileHeight, id, Sense::hover());
    const ImRect& r = strip.rect;
    TileScroll& scroll = gui().memory().get_or_insert<TileScroll>(id);
    const float overflow = tiles_overflow(tiles.items.size(), r.GetWidth());
    scroll.offset = std::clamp(scroll.offset, 0.0f, overflow);
    ImGuiIO& io = ImGui::GetIO();
    if (overflow > 0.0f && strip.hovered && io.MouseWheel != 0.0f && io.MouseWheelH == 0.0f) {
        const bool back = io.MouseWheel > 0.0f;
        if ((back && scroll.offset > 0.5f) || (!back && scroll.offset < overflow - 0.5f)) {
            scroll.offset = std::clamp(scroll.offset - io.MouseWheel * 40.0f, 0.0f, overflow);
            io.MouseWheel = 0.0f;
        }
    }
    ImDrawList* dl = region_painter();
    dl->PushClipRect(r.Min, r.Max, true);
    for (std::size_t i = 0; i < tiles.items.size(); ++i) {
        const float left = r.Min.x + kTileStep * static_cast<float>(i) - scroll.offset;
        const ImRect tile(left, r.Min.y, left + kTileWidth, r.Max.y);
        if (tile.Max.x < r.Min.x || tile.Min.x > r.Max.x) continue;
        const MetricItem& item = tiles.items[i];
        fill(dl, tile, 9.0f, kit.theme.hover);
        const float mid = tile.GetCenter().x;
        GalleyPtr label = text_at(kit, item.label, 11.0f, 500.0f, kit.theme.text_muted, 54.0f);
        draw_text(dl, label, ImVec2(mid - width_of(label) * 0.5f, tile.Min.y + 8.0f), kit.theme.text_muted);
        if (item.icon)
            kit_icon(kit.theme, dl, resolve_plugin_icon(plugin, *item.icon),
                     centred(ImVec2(mid, tile.Min.y + 38.0f), 20.0f, 20.0f),
                     view_color(kit.theme, plugin, item.color).value_or(kit.theme.text));
        GalleyPtr value = text_at(kit, item.value, 14.0f, 650.0f, kit.theme.heading, 54.0f);
        draw_text(dl, value, ImVec2(mid - width_of(value) * 0.5f, tile.Min.y + 53.0f), kit.theme.heading);
        if (item.detail) {
            GalleyPtr detail = text_at(kit, *item.detail, 10.5f, 500.0f, kit.theme.text_faint, 54.0f);
            draw_text(dl, detail, ImVec2(mid - width_of(detail) * 0.5f, tile.Max.y - 8.0f - height_of(detail)),
                      kit.theme.text_faint);
        }
    }
    if (scroll.offset > 0.5f) shade_band(dl, ImRect(r.Min.x, r.Min.y, r.Min.x + 24.0f, r.Max.y), kit.theme.chrome, true);
    if (scroll.offset < overflow - 0.5f)
        shade_band(dl, ImRect(r.Max.x - 24.0f, r.Min.y, r.Max.x, r.Max.y), kit.theme.chrome, false);
    dl->PopClipRect();
}

void show_range(const KitContext& kit, std::string_view plugin, const view_part::Range& range) {
    const ImRect r = allocate_rect(available_width(), 30.0f);
    ImDrawList* dl = region_painter();
    const float y = r.GetCenter().y;
    auto at_middle = [&](const GalleyPtr& g, float x, Color32 color) {
        draw_text(dl, g, ImVec2(x, y - height_of(g) * 0.5f), color);
    };
    float x = r.Min.x;
    const float column = std::clamp(0.24f * r.GetWidth(), 40.0f, 110.0f);
    at_middle(text_at(kit, range.label, 12.5f, 550.0f, kit.theme.text, column - 4.0f), x, kit.theme.text);
    x += column;
    if (range.hint) {
        at_middle(text_at(kit, *range.hint, 11.0f, 500.0f, kit.theme.text_faint, 38.0f), x, kit.theme.text_faint);
        x += 40.0f;
    }
    if (range.icon) {
        kit_icon(kit.theme, dl, resolve_plugin_icon(plugin, *range.icon), centred(ImVec2(x + 9.0f, y), 18.0f, 18.0f),
                 kit.theme.text_muted);
        x += 26.0f;
    }
    GalleyPtr low = text_at(kit, range_value_text(range.low, range.unit), 12.5f, 500.0f, kit.theme.text_muted, 40.0f);
    at_middle(low, x + 40.0f - width_of(low), kit.theme.text_muted);
    x += 40.0f;
    const float start = x + 8.0f;
    const float end = std::max(r.Max.x - 46.0f, start + 30.0f);
    const float width = end - start;
    const double s = std::max(range.max - range.min, 1e-9);
    auto place = [&](double v) { return start + width * static_cast<float>(std::clamp((v - range.min) / s, 0.0, 1.0)); };
    fill(dl, ImRect(start, y - 2.5f, end, y + 2.5f), 3.0f, kit.theme.hover);
    const float from = place(range.low);
    const float to = std::max(from + 5.0f, place(range.high));
    fill(dl, ImRect(from, y - 2.5f, to, y + 2.5f), 3.0f, view_color(kit.theme, plugin, range.color).value_or(kit.theme.accent));
    if (range.mark) {
        const ImVec2 dot(place(*range.mark), y);
        circle(dl, dot, 4.5f, kit.theme.heading);
        ring(dl, dot, 4.5f, 2.0f, kit.theme.bg);
    }
    GalleyPtr high = text_at(kit, range_value_text(range.high, range.unit), 12.5f, 600.0f, kit.theme.text, 40.0f);
    at_middle(high, r.Max.x - width_of(high), kit.theme.text);
}

std::vector<bool> bar_labels_drawn(std::span<const float> lefts, std::span<const float> widths,
                                   std::span<const std::string> labels) {
    std::vector<bool> drawn(labels.size(), false);
    std::optional<float> last_end;
    for (std::size_t j = 0; j < labels.size() && j < lefts.size() && j < widths.size(); ++j) {
        if (labels[j].empty()) continue;
        if (last_end && lefts[j] < *last_end + 10.0f) continue;
        drawn[j] = true;
        last_end = lefts[j] + widths[j];
    }
    return drawn;
}

std::string bars_readout(const view_part::Bars& bars, std::optional<std::size_t> hovered) {
    if (hovered && *hovered < bars.values.size()) {
        std::string text = format_amount(bars.unit, bars.values[*hovered]);
        if (*hovered < bars.labels.size() && !bars.labels[*hovered].empty()) text += fmt::format(", {}", bars.labels[*hovered]);
        return text;
    }
    double largest = 0.0;
    for (double v : bars.values) largest = std::max(largest, v);
    return fmt::format("up to {}", format_amount(bars.unit, largest));
}

void show_bars(const KitContext& kit, std::string_view plugin, const view_part::Bars& bars) {
    const bool labelled = std::any_of(bars.labels.begin(), bars.labels.end(), [](const std::string& l) { return !l.empty(); });
    const float strip = labelled ? 16.0f : 0.0f;
    Response row = allocate_hover(available_width(), 96.0f + strip);
    const ImRect& r = row.rect;
    ImDrawList* dl = region_painter();
    const float top = r.Min.y + 20.0f;
    const float bottom = r.Max.y - strip - 4.0f;
    const float h = bottom - top;
    double largest = 0.0;
    for (double v : bars.values) largest = std::max(largest, v);
    const double scale = std::max(bars.max.value_or(largest), 1e-9);
    const std::size_t n = std::max<std::size_t>(bars.values.size(), 1);
    const float slot = r.GetWidth() / static_cast<float>(n);
    const float bar_width = std::clamp(0.64f * slot, 1.0f, 18.0f);
    for (float f : {0.5f, 1.0f}) {
        const float gy = std::round(bottom - h * f) + 0.5f;
        line(dl, ImVec2(r.Min.x, gy), ImVec2(r.Max.x, gy), 1.0f, kit.theme.border.scaled(0.45f));
    }
    line(dl, ImVec2(r.Min.x, std::round(bottom) + 0.5f), ImVec2(r.Max.x, std::round(bottom) + 0.5f), 1.0f, kit.theme.border);
    std::optional<std::size_t> hovered;
    if (row.hovered && !bars.values.empty()) {
        const float px = ImGui::GetIO().MousePos.x;
        hovered = std::min(static_cast<std::size_t>(std::max((px - r.Min.x) / slot, 0.0f)), n - 1);
    }
    const Color32 color = view_color(kit.theme, plugin, bars.color).value_or(kit.theme.accent);
    for (std::size_t j = 0; j < bars.values.size(); ++j) {
        const double v = bars.values[j];
        const float height = std::max(h * static_cast<float>(std::clamp(v / scale, 0.0, 1.0)), v > 0 ? 2.0f : 0.0f);
        if (height <= 0.0f) continue;
        const float mid = r.Min.x + slot * (static_cast<float>(j) + 0.5f);
        const Color32 c = hovered && *hovered != j ? color.scaled(0.4f) : color;
        dl->AddRectFilled(ImVec2(mid - bar_width * 0.5f, bottom - height), ImVec2(mid + bar_width * 0.5f, bottom),
                          c.to_imgui(), 2.0f, ImDrawFlags_RoundCornersTop);
    }
    if (labelled) {
        std::vector<GalleyPtr> galleys;
        std::vector<float> lefts, widths;
        for (std::size_t j = 0; j < bars.labels.size() && j < n; ++j) {
            GalleyPtr g = bars.labels[j].empty() ? nullptr
                                                 : text_at(kit, bars.labels[j], 10.5f, 500.0f, kit.theme.text_faint, 80.0f);
            const float mid = r.Min.x + slot * (static_cast<float>(j) + 0.5f);
            const float w = width_of(g);
            lefts.push_back(std::clamp(mid - w * 0.5f, r.Min.x, std::max(r.Max.x - w, r.Min.x)));
            widths.push_back(w);
            galleys.push_back(std::move(g));
        }
        const auto drawn = bar_labels_drawn(lefts, widths, std::span(bars.labels).first(galleys.size()));
        for (std::size_t j = 0; j < galleys.size(); ++j)
            if (drawn[j]) draw_text(dl, galleys[j], ImVec2(lefts[j], r.Max.y - strip), kit.theme.text_faint);
    }
    const std::string readout = bars_readout(bars, hovered);
    if (hovered) {
        draw_text(dl, text_at(kit, readout, 12.0f, 600.0f, kit.theme.text, r.GetWidth()), r.Min, kit.theme.text);
    } else {
        GalleyPtr g = text_at(kit, readout, 11.0f, 500.0f, kit.theme.text_faint, r.GetWidth());
        draw_text(dl, g, ImVec2(r.Max.x - width_of(g), r.Min.y), kit.theme.text_faint);
    }
}

void show_metrics(const KitContext& kit, std::string_view plugin, const view_part::Metrics& metrics) {
    const float available = available_width();
    const std::size_t c = metric_columns(available);
    const std::size_t rows = (metrics.items.size() + c - 1) / c;
    const float height = std::max(static_cast<float>(rows) * 84.0f - 8.0f, 0.0f);
    const ImRect r = allocate_rect(available, height);
    if (metrics.items.empty()) return;
    const float card_width = (available - 8.0f * static_cast<float>(c - 1)) / static_cast<float>(c);
    ImDrawList* dl = region_painter();
    for (std::size_t i = 0; i < metrics.items.size(); ++i) {
        const MetricItem& item = metrics.items[i];
        const float left = r.Min.x + static_cast<float>(i % c) * (card_width + 8.0f);
        const float top = r.Min.y + static_cast<float>(i / c) * 84.0f;
        const ImRect card(left, top, left + card_width, top + 76.0f);
        if (!ImGui::IsRectVisible(card.Min, card.Max)) continue;
        fill(dl, card, 9.0f, kit.theme.hover);
        float x = left + 10.0f;
        if (item.icon) {
            kit_icon(kit.theme, dl, resolve_plugin_icon(plugin, *item.icon), ImRect(x, top + 10.0f, x + 14.0f, top + 24.0f),
                     view_color(kit.theme, plugin, item.color).value_or(kit.theme.text_muted));
            x += 18.0f;
        }
        GalleyPtr label = text_at(kit, upper_text(item.label), 10.0f, 650.0f, kit.theme.text_faint,
                                  std::max(card.Max.x - x - 8.0f, 0.0f));
        draw_text(dl, label, ImVec2(x, top + 16.5f - height_of(label) * 0.5f), kit.theme.text_faint);
        GalleyPtr value = text_at(kit, item.value, 17.0f, 650.0f, kit.theme.heading, card_width - 20.0f);
        draw_text(dl, value, ImVec2(left + 10.0f, top + 29.0f), kit.theme.heading);
        if (item.detail) {
            GalleyPtr detail = text_at(kit, *item.detail, 11.0f, 500.0f, kit.theme.text_muted, card_width - 20.0f);
            draw_text(dl, detail, ImVec2(left + 10.0f, card.Max.y - 10.0f - height_of(detail)), kit.theme.text_muted);
        }
    }
}

void show_lanes(const KitContext& kit, const view_part::Lanes& lanes, ViewRenderState& state) {
    const Id id = lanes.target ? id_with(id_with(state.base_id, "lanes"), *lanes.target) : next_auto_id(state);
    std::optional<std::string_view> adds;
    if (lanes.adds) adds = *lanes.adds;
    const std::vector<LaneEvent> events = lanes_scroll_area(kit, id, lanes.lanes, adds);
    if (!lanes.target) return;
    for (const LaneEvent& event : events) state.values.push_back({*lanes.target, lane_event_value(event)});
}

}  // namespace tavrik
