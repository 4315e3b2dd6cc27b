#include "ui/kit/window/window_hit.h"

#include <array>
#include <cmath>

namespace tavrik {

std::optional<ResizeZone> resize_zone_at(ImVec2 s, ImVec2 p) {
    if (p.x < 0 || p.y < 0 || p.x >= s.x || p.y >= s.y) return std::nullopt;
    const float e = resize_edge_width, c = resize_corner_size;
    struct Zone {
        ImRect rect;
        ResizeZone zone;
    };
    // Later zones win: the corners over the edges.
    const std::array<Zone, 8> zones{{
        {ImRect(0, 0, s.x, e), {ResizeDirection::North, CursorIcon::ResizeVertical}},
        {ImRect(0, s.y - e, s.x, s.y), {ResizeDirection::South, CursorIcon::ResizeVertical}},
        {ImRect(0, 0, e, s.y), {ResizeDirection::West, CursorIcon::ResizeHorizontal}},
        {ImRect(s.x - e, 0, s.x, s.y), {ResizeDirection::East, CursorIcon::ResizeHorizontal}},
        {ImRect(0, 0, c, c), {ResizeDirection::NorthWest, CursorIcon::ResizeNwSe}},
        {ImRect(s.x - c, 0, s.x, c), {ResizeDirection::NorthEast, CursorIcon::ResizeNeSw}},
        {ImRect(0, s.y - c, c, s.y), {ResizeDirection::SouthWest, CursorIcon::ResizeNeSw}},
        {ImRect(s.x - c, s.y - c, s.x, s.y), {ResizeDirection::SouthEast, CursorIcon::ResizeNwSe}},
    }};
    std::optional<ResizeZone> hit;
    for (const Zone& z : zones) {
        if (p.x >= z.rect.Min.x && p.x < z.rect.Max.x && p.y >= z.rect.Min.y && p.y < z.rect.Max.y) hit = z.zone;
    }
    return hit;
}

WindowHit window_hit_at(const HitAreas& areas, ImVec2 point) {
    if (areas.resizable) {
        if (std::optional<ResizeZone> zone = resize_zone_at(areas.size, point))
            return {WindowHit::Kind::Resize, zone->direction};
    }
    constexpr float near = 4.0f;
    if (areas.movable && areas.move_area && areas.move_area->Contains(point) && std::abs(point.x - areas.pointer.x) <= near &&
        std::abs(point.y - areas.pointer.y) <= near)
        return {WindowHit::Kind::Move};
    return {};
}

bool second_bar_press(const BarPress& last, const BarPress& now, std::uint32_t interval_ms, float max_distance) {
    if (last.system_clock != now.system_clock) return false;
    // Unsigned: a clock that wrapped between the presses still gives their distance.
    const std::uint32_t apart = now.ms - last.ms;
    return apart <= interval_ms && std::abs(now.at.x - last.at.x) <= max_distance &&
           std::abs(now.at.y - last.at.y) <= max_distance;
}

}  // namespace tavrik
