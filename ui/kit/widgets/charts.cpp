#include "ui/kit/widgets/charts.h"

#include "ui/kit/widgets/kit_support.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui_internal.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tavrik {

namespace {

double peak(std::span<const double> values) {
    double m = 0.0;
    for (double v : values)
        if (!std::isnan(v) && v > m) m = v;
    return m;
}

}  // namespace

bool starts_with_letter_or_digit(std::string_view text) {
    if (text.empty()) return false;
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), i, static_cast<int32_t>(text.size()), c);
    return c >= 0 && u_isalnum(c);
}

std::vector<double> downsample_peaks(std::span<const double> samples, std::size_t buckets) {
    std::vector<double> out;
    const std::size_t n = samples.size();
    if (buckets == 0 || n == 0) return out;
    out.reserve(buckets);
    for (std::size_t i = 0; i < buckets; ++i) {
        std::size_t start = i * n / buckets;
        std::size_t end = std::max(start + 1, (i + 1) * n / buckets);
        start = std::min(start, n);
        end = std::min(end, n);
        out.push_back(peak(samples.subspan(start, end - start)));
    }
    return out;
}

std::string sparkline_label(std::span<const double> samples, std::string_view unit) {
    const double m = peak(samples);
    const bool fractional = std::any_of(samples.begin(), samples.end(), [](double v) {
        return std::isfinite(v) && v != std::trunc(v);
    });
    std::string text = fractional ? fmt::format("{:.2f}", m) : fmt::format("{:.0f}", m);
    if (!unit.empty()) {
        if (starts_with_letter_or_digit(unit)) text += ' ';
        text += unit;
    }
    return text;
}

std::vector<ImVec2> sparkline_points(std::span<const double> samples, float x0, float x1, float top,
                                     float bottom) {
    const float plot = x1 - x0;
    const auto budget = static_cast<std::size_t>(std::max(plot, 2.0f));
    std::vector<double> reduced;
    std::span<const double> values = samples;
    if (samples.size() > budget) {
        reduced = downsample_peaks(samples, budget);
        values = reduced;
    }
    std::vector<ImVec2> points;
    const double m = peak(samples);
    if (values.size() < 2 || !(m > 0.0)) return points;
    points.reserve(values.size());
    const float n1 = static_cast<float>(values.size() - 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double v = std::isnan(values[i]) ? 0.0 : values[i];
        points.emplace_back(x0 + static_cast<float>(i) * plot / n1,
                            bottom - (bottom - top) * static_cast<float>(v / m));
    }
    return points;
}

void sparkline(const KitContext& kit, std::span<const double> samples, std::string_view unit,
               float height) {
    const Theme& t = kit.theme;
    Response r = allocate_hover(available_width(), height);
    const ImRect& rect = r.rect;
    ImDrawList* dl = region_painter();
    const float x0 = rect.Min.x + 14.0f, x1 = rect.Max.x - 14.0f;
    const float bottom = rect.Max.y - 12.0f, top = rect.Min.y + 24.0f;
    line(dl, {x0, bottom}, {x1, bottom}, 1.0f, t.border);
    const std::vector<ImVec2> points = sparkline_points(samples, x0, x1, top, bottom);
    if (points.size() >= 2)
        dl->AddPolyline(points.data(), static_cast<int>(points.size()), t.accent.to_imgui(), ImDrawFlags_None,
                        1.25f);
    GalleyPtr label = face_text(kit, sparkline_label(samples, unit), 11.0f, 500.0f, t.text_faint, 160.0f);
    draw_text(dl, label, {rect.Max.x - 14.0f - width_of(label), rect.Min.y + 7.0f}, t.text_faint);
}

void stat_tiles(const KitContext& kit, std::span<const StatTile> tiles) {
    if (tiles.empty()) return;
    const Theme& t = kit.theme;
    const float n = static_cast<float>(tiles.size());
    const float w = (available_width() - 6.0f * (n - 1.0f)) / n;
    Response r = allocate_hover(available_width(), 48.0f);
    ImDrawList* dl = region_painter();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const float x = r.rect.Min.x + static_cast<float>(i) * (w + 6.0f);
        const ImRect tile(x, r.rect.Min.y, x + w, r.rect.Min.y + 48.0f);
        fill(dl, tile, 9.0f, t.hover);
        GalleyPtr value = face_text(kit, tiles[i].value, 15.0f, 680.0f, t.heading, w - 16.0f);
        draw_text(dl, value, {x + 10.0f, tile.Min.y + 7.0f}, t.heading);
        GalleyPtr label = face_text(kit, tiles[i].label, 11.0f, 500.0f, t.text_faint, w - 16.0f);
        draw_text(dl, label, {x + 10.0f, tile.Min.y + 41.0f - height_of(label)}, t.text_faint);
    }
}

void progress_bar(const KitContext& kit, float fraction, Color32 color) {
    Response r = allocate_hover(available_width(), 14.0f);
    const float mid = r.rect.GetCenter().y;
    ImDrawList* dl = region_painter();
    const ImRect track(r.rect.Min.x, mid - 3.0f, r.rect.Max.x, mid + 3.0f);
    fill(dl, track, 3.0f, kit.theme.hover);
    const float f = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    if (f > 0.0f)
        fill(dl, ImRect(track.Min.x, track.Min.y, track.Min.x + std::max(6.0f, f * track.GetWidth()), track.Max.y),
             3.0f, color);
}

}  // namespace tavrik
