#include "editor/board/board_geometry.h"

#include <type_traits>
#include <variant>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "editor/queries/board_queries.h"

namespace tavrik {
namespace {

float length_of(ImVec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

float distance_to_segment(ImVec2 p, ImVec2 a, ImVec2 b) {
    const ImVec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 == 0.0f ? 0.0f : ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2;
    t = std::clamp(t, 0.0f, 1.0f);
    return length_of(p - (a + ab * t));
}

bool inside(const ImRect& r, ImVec2 p) { return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y; }

bool is_group(const BoardNode& card) { return std::holds_alternative<GroupCard>(card.kind); }

// A missing side: the side of `from` facing `to`.
BoardSide facing_side(const ImRect& from, const ImRect& to) {
    const ImVec2 d = to.GetCenter() - from.GetCenter();
    const float w = from.GetWidth(), h = from.GetHeight();
    if (h * std::fabs(d.x) > w * std::fabs(d.y)) return d.x > 0 ? BoardSide::Right : BoardSide::Left;
    return d.y > 0 ? BoardSide::Bottom : BoardSide::Top;
}

bool vertical(BoardSide side) { return side == BoardSide::Top || side == BoardSide::Bottom; }

ImVec2 unit_towards(ImVec2 from, ImVec2 to) {
    const ImVec2 d = to - from;
    const float len = length_of(d);
    return len == 0.0f ? ImVec2(0, 0) : d / len;
}

std::vector<ImVec2> clean_path(const std::vector<ImVec2>& raw) {
    std::vector<ImVec2> kept;
    for (ImVec2 p : raw) {
        if (!kept.empty() && length_of(p - kept.back()) < 0.5f) continue;
        kept.push_back(p);
        if (kept.size() >= 3) {
            const ImVec2 a = kept[kept.size() - 3], b = kept[kept.size() - 2], c = kept.back();
            const ImVec2 s1 = b - a, s2 = c - b;
            const float cross = s1.x * s2.y - s1.y * s2.x;
            const float dot = s1.x * s2.x + s1.y * s2.y;
            if (std::fabs(cross) < 0.01f && dot > 0) kept.erase(kept.end() - 2);
        }
    }
    return kept;
}

std::vector<ImVec2> round_corners(const std::vector<ImVec2>& path, float zoom) {
    if (path.size() < 2) return path;
    std::vector<ImVec2> out{path.front()};
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        const ImVec2 a = path[i - 1], p = path[i], c = path[i + 1];
        const float r = std::min({10.0f * zoom, length_of(a - p) / 2, length_of(c - p) / 2});
        const ImVec2 q0 = p + unit_towards(p, a) * r, q2 = p + unit_towards(p, c) * r;
        for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            const float u = 1 - t;
            out.push_back(q0 * (u * u) + p * (2 * u * t) + q2 * (t * t));
        }
    }
    out.push_back(path.back());
    return out;
}

}  // namespace

ImVec2 board_to_screen(const BoardView& view, const ImRect& screen, Point world) {
    const ImVec2 vc = screen.GetCenter();
    return ImVec2(vc.x + (world.x - view.centre.x) * view.zoom, vc.y + (world.y - view.centre.y) * view.zoom);
}

Point board_to_world(const BoardView& view, const ImRect& screen, ImVec2 point) {
    const ImVec2 vc = screen.GetCenter();
    return {view.centre.x + (point.x - vc.x) / view.zoom, view.centre.y + (point.y - vc.y) / view.zoom};
}

ImRect card_screen_rect(const BoardView& view, const ImRect& screen, const BoardNode& card) {
    return ImRect(board_to_screen(view, screen, {card.x, card.y}),
                  board_to_screen(view, screen, {card.x + card.width, card.y + card.height}));
}

WorldBox world_box_under(const BoardView& view, const ImRect& screen, const ImRect& box, float grow, float reach) {
    const Point a = board_to_world(view, screen, box.Min), b = board_to_world(view, screen, box.Max);
    // Float steps lose about one part in 2^24 of the larger of a coordinate and the camera's.
    const float scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y),
                                  std::fabs(view.centre.x), std::fabs(view.centre.y)});
    const float slack = scale * 1e-5f + (grow + 2.0f) / view.zoom + reach * 1.001f;
    return {std::min(a.x, b.x) - slack, std::min(a.y, b.y) - slack, std::max(a.x, b.x) + slack,
            std::max(a.y, b.y) + slack};
}

ImVec2 side_midpoint(const ImRect& r, BoardSide side) {
    switch (side) {
        case BoardSide::Top: return ImVec2((r.Min.x + r.Max.x) / 2, r.Min.y);
        case BoardSide::Right: return ImVec2(r.Max.x, (r.Min.y + r.Max.y) / 2);
        case BoardSide::Bottom: return ImVec2((r.Min.x + r.Max.x) / 2, r.Max.y);
        case BoardSide::Left: return ImVec2(r.Min.x, (r.Min.y + r.Max.y) / 2);
    }
    return r.GetCenter();
}

ImVec2 side_normal(BoardSide side) {
    switch (side) {
        case BoardSide::Top: return ImVec2(0, -1);
        case BoardSide::Right: return ImVec2(1, 0);
        case BoardSide::Bottom: return ImVec2(0, 1);
        case BoardSide::Left: return ImVec2(-1, 0);
    }
    return ImVec2(0, 0);
}

BoardHit board_hit_test(const BoardView& view, const ImRect& screen, ImVec2 p) {
    const std::vector<BoardNode>& cards = view.board.nodes;
    // 1: connection handles of the hovered card, then of the selected ones.
    std::vector<const BoardNode*> candidates;
    if (view.hovered_card) candidates.push_back(view_card(view, *view.hovered_card));
    for (const std::size_t at : view_selected_cards(view)) candidates.push_back(at == kNoCard ? nullptr : &cards[at]);
    const auto handle_at = [&](const BoardNode& card) -> std::optional<std::uint8_t> {
        const ImRect r = card_screen_rect(view, screen, card);
        for (std::uint8_t s = 0; s < 4; ++s)
            if (length_of(side_midpoint(r, static_cast<BoardSide>(s)) - p) <= 9.0f) return s;
        return std::nullopt;
    };
    for (const BoardNode* card : candidates) {
        if (!card) continue;
        if (const std::optional<std::uint8_t> s = handle_at(*card))
            return {BoardHitKind::ConnectionHandle, *s, card->id};
    }
    // Then of the cards near it, topmost first, so a press that comes straight to a handle's
    // place (the card never hovered) starts the connection; a card above the point covers those
    // below it.
    const ImRect at_pointer(p, p);
    std::vector<std::uint32_t> near;
    view_plain_cards_near(view, world_box_under(view, screen, at_pointer, 9.0f), near);
    for (auto i = near.rbegin(); i != near.rend(); ++i) {
        const BoardNode& card = cards[*i];
        if (is_group(card)) continue;
        if (const std::optional<std::uint8_t> s = handle_at(card)) return {BoardHitKind::ConnectionHandle, *s, card.id};
        if (inside(card_screen_rect(view, screen, card), p)) break;
    }
    // 2: resize handles of a card selected alone.
    if (view.selection.size() == 1) {
        if (const BoardNode* card = view_card(view, view.selection.front())) {
            const ImRect r = card_screen_rect(view, screen, *card);
            if (p.x >= r.Min.x - 6 && p.x <= r.Max.x + 6 && p.y >= r.Min.y - 6 && p.y <= r.Max.y + 6) {
                std::optional<ResizeHandle> h;
                const bool near_top = std::fabs(p.y - r.Min.y) <= 6, near_bottom = std::fabs(p.y - r.Max.y) <= 6;
                if (std::fabs(p.x - r.Min.x) <= 6) {
                    h = near_top ? ResizeHandle::TopLeft : near_bottom ? ResizeHandle::BottomLeft : ResizeHandle::Left;
                } else if (std::fabs(p.x - r.Max.x) <= 6) {
                    h = near_top ? ResizeHandle::TopRight : near_bottom ? ResizeHandle::BottomRight : ResizeHandle::Right;
                } else if (near_top) {
                    h = ResizeHandle::Top;
                } else if (near_bottom) {
                    h = ResizeHandle::Bottom;
                }
                if (h) return {BoardHitKind::ResizeHandle, static_cast<std::uint8_t>(*h), card->id};
            }
        }
    }
    // 3: cards, topmost first.
    view_plain_cards_near(view, world_box_under(view, screen, at_pointer, 0.0f), near);
    for (auto i = near.rbegin(); i != near.rend(); ++i) {
        const BoardNode& card = cards[*i];
        if (!is_group(card) && inside(card_screen_rect(view, screen, card), p)) return {BoardHitKind::Card, 0, card.id};
    }
    // 4: arrows, last first.
    view_arrows_near(view, world_box_under(view, screen, at_pointer, 7.0f, 180.0f), near);
    for (auto i = near.rbegin(); i != near.rend(); ++i) {
        const std::size_t at = *i;
        const auto it = view.board.edges.begin() + static_cast<std::ptrdiff_t>(at);
        const auto [from, to] = view_edge_cards(view, at);
        if (!from || !to) continue;
        ImRect reach = arrow_reach(view, screen, *from, *to);
        reach.Expand(6.0f);
        if (!inside(reach, p)) continue;
        const std::optional<RoutedArrow> route = route_board_edge(view, screen, *it);
        if (!route || route->points.size() < 2) continue;
        for (std::size_t i = 0; i + 1 < route->points.size(); ++i) {
            if (distance_to_segment(p, route->points[i], route->points[i + 1]) <= 6.0f) {
                return {BoardHitKind::Arrow, 0, it->id};
            }
        }
    }
    // 5: groups and their label tabs.
    const float band = 28.0f * std::clamp(view.zoom, 0.6f, 1.6f);
    view_groups_near(view, world_box_under(view, screen, at_pointer, band), near);
    for (auto i = near.rbegin(); i != near.rend(); ++i) {
        const BoardNode& card = cards[*i];
        if (!is_group(card)) continue;
        const ImRect r = card_screen_rect(view, screen, card);
        const ImRect tab(ImVec2(r.Min.x, r.Min.y - band),
                         ImVec2(r.Min.x + std::min(r.GetWidth(), 320.0f * std::max(view.zoom, 0.5f)), r.Min.y));
        if (inside(r, p) || inside(tab, p)) return {BoardHitKind::Card, 0, card.id};
    }
    return {};
}

PixelRect pixel_rect(const ImRect& r) {
    // Whole pixels, held within a range an integer takes (a far card's screen place is huge).
    const auto pixel = [](float v) -> std::int64_t {
        if (!std::isfinite(v)) return v > 0 ? INT32_MAX : INT32_MIN;
        return std::llround(std::clamp(v, -1e9f, 1e9f));
    };
    return {pixel(r.Min.x), pixel(r.Min.y), pixel(r.Max.x), pixel(r.Max.y)};
}

std::size_t PixelRectHash::operator()(const PixelRect& k) const {
    std::uint64_t h = 1469598103934665603ull;
    for (std::int64_t v : {k.a, k.b, k.c, k.d}) h = (h ^ static_cast<std::uint64_t>(v)) * 1099511628211ull;
    return static_cast<std::size_t>(h);
}

std::vector<GroupPaint> groups_to_paint(const std::vector<std::pair<std::uint32_t, ImRect>>& shown) {
    std::unordered_set<PixelRect, PixelRectHash> seen;
    std::vector<GroupPaint> top_down;
    for (auto it = shown.rbegin(); it != shown.rend() && top_down.size() < kMostGroupOutlines; ++it) {
        const ImRect& r = it->second;
        if (!seen.insert(pixel_rect(r)).second) continue;
        top_down.push_back({it->first, top_down.size() < kMostGroupFills, top_down.size() < kMostGroupLabels});
    }
    return {top_down.rbegin(), top_down.rend()};
}

BoardRect resize_rect(BoardRect rect, ResizeHandle handle, float dx, float dy) {
    float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
    const bool moves_top = handle == ResizeHandle::Top || handle == ResizeHandle::TopRight || handle == ResizeHandle::TopLeft;
    const bool moves_bottom =
        handle == ResizeHandle::Bottom || handle == ResizeHandle::BottomRight || handle == ResizeHandle::BottomLeft;
    const bool moves_right =
        handle == ResizeHandle::Right || handle == ResizeHandle::TopRight || handle == ResizeHandle::BottomRight;
    const bool moves_left =
        handle == ResizeHandle::Left || handle == ResizeHandle::TopLeft || handle == ResizeHandle::BottomLeft;
    if (moves_left) left = std::min(left + dx, right - 60);
    if (moves_right) right = std::max(right + dx, left + 60);
    if (moves_top) top = std::min(top + dy, bottom - 40);
    if (moves_bottom) bottom = std::max(bottom + dy, top + 40);
    return {left, top, right - left, bottom - top};
}

CursorIcon resize_cursor(ResizeHandle handle) {
    switch (handle) {
        case ResizeHandle::Top:
        case ResizeHandle::Bottom: return CursorIcon::ResizeVertical;
        case ResizeHandle::Right:
        case ResizeHandle::Left: return CursorIcon::ResizeHorizontal;
        case ResizeHandle::TopRight:
        case ResizeHandle::BottomLeft: return CursorIcon::ResizeNeSw;
        case ResizeHandle::TopLeft:
        case ResizeHandle::BottomRight: return CursorIcon::ResizeNwSe;
    }
    return CursorIcon::Default;
}

BoardSide nearest_side(const ImRect& r, ImVec2 p) {
    BoardSide best = BoardSide::Top;
    float best_distance = std::fabs(p.y - r.Min.y);
    const std::pair<BoardSide, float> others[] = {{BoardSide::Right, std::fabs(p.x - r.Max.x)},
                                                  {BoardSide::Bottom, std::fabs(p.y - r.Max.y)},
                                                  {BoardSide::Left, std::fabs(p.x - r.Min.x)}};
    for (const auto& [side, distance] : others) {
        if (distance < best_distance) {
            best = side;
            best_distance = distance;
        }
    }
    return best;
}

EdgeStyle edge_style(const BoardEdge& arrow) {
    EdgeStyle style;
    style.from_arrowhead = arrow.from_arrowhead;
    style.to_arrowhead = arrow.to_arrowhead;
    const std::optional<std::string> method = style_attribute(arrow, "pathfindingMethod");
    if (method == "direct") style.method = RouteMethod::Direct;
    else if (method == "square" || method == "a-star") style.method = RouteMethod::Square;
    const std::optional<std::string> path = style_attribute(arrow, "path");
    if (path == "short-dashed" || path == "long-dashed") style.line = LineStyle::Dashed;
    else if (path == "dotted") style.line = LineStyle::Dotted;
    return style;
}

ImRect arrow_reach(const BoardView& view, const ImRect& screen, const BoardNode& from, const BoardNode& to) {
    ImRect reach = card_screen_rect(view, screen, from);
    reach.Add(card_screen_rect(view, screen, to));
    reach.Expand(180.0f * view.zoom + 1.0f);
    return reach;
}

std::optional<RoutedArrow> route_board_edge(const BoardView& view, const ImRect& screen, const BoardEdge& arrow) {
    const BoardNode* from = view_card(view, arrow.from_node);
    const BoardNode* to = view_card(view, arrow.to_node);
    if (!from || !to) return std::nullopt;
    return route_arrow(card_screen_rect(view, screen, *from), arrow.from_side, card_screen_rect(view, screen, *to),
                       arrow.to_side, edge_style(arrow).method, view.zoom);
}

RoutedArrow route_arrow(const ImRect& from, std::optional<BoardSide> from_side, const ImRect& to,
                        std::optional<BoardSide> to_side, RouteMethod method, float zoom) {
    RoutedArrow routed;
    routed.from_side = from_side.value_or(facing_side(from, to));
    routed.to_side = to_side.value_or(facing_side(to, from));
    const ImVec2 a = side_midpoint(from, routed.from_side), b = side_midpoint(to, routed.to_side);
    const ImVec2 da = side_normal(routed.from_side), db = side_normal(routed.to_side);
    switch (method) {
        case RouteMethod::Direct: routed.points = {a, b}; break;
        case RouteMethod::Curve: {
            const float l = std::clamp(0.4f * length_of(a - b), 24.0f * zoom, 160.0f * zoom);
            const ImVec2 c1 = a + da * l, c2 = b + db * l;
            const Point p0{a.x, a.y}, p1{c1.x, c1.y}, p2{c2.x, c2.y}, p3{b.x, b.y};
            const std::uint64_t n = cubic_sample_count(p0, p1, p2, p3);
            const std::vector<Point> samples = sample_cubic(p0, p1, p2, p3, n, 0, n);
            routed.points.reserve(samples.size());
            for (const Point& p : samples) routed.points.emplace_back(p.x, p.y);
            break;
        }
        case RouteMethod::Square: {
            const ImVec2 p1 = a + da * (20.0f * zoom), p2 = b + db * (20.0f * zoom);
            // At most six points, pushed one by one into room made first (GCC 12 misreads
            // inserts of initializer lists here as overflows).
            std::vector<ImVec2> raw;
            raw.reserve(6);
            raw.push_back(a);
            raw.push_back(p1);
            const bool v1 = vertical(routed.from_side), v2 = vertical(routed.to_side);
            if (v1 && v2) {
                const float m = (p1.y + p2.y) / 2;
                raw.push_back(ImVec2(p1.x, m));
                raw.push_back(ImVec2(p2.x, m));
            } else if (!v1 && !v2) {
                const float m = (p1.x + p2.x) / 2;
                raw.push_back(ImVec2(m, p1.y));
                raw.push_back(ImVec2(m, p2.y));
            } else if (v1) {
                raw.push_back(ImVec2(p1.x, p2.y));
            } else {
                raw.push_back(ImVec2(p2.x, p1.y));
            }
            raw.push_back(p2);
            raw.push_back(b);
            routed.points = round_corners(clean_path(raw), zoom);
            break;
        }
    }
    return routed;
}

void draw_arrowhead(ImDrawList* painter, Color32 colour, ImVec2 tip, ImVec2 direction, float size) {
    const float len = length_of(direction);
    const ImVec2 u = len == 0.0f ? direction : direction / len;
    const ImVec2 base = tip - u * size;
    const ImVec2 n = ImVec2(u.y, -u.x) * (0.42f * size);
    // Filled half a pixel past its edges, where a 1-pixel outline would reach: one shape in
    // place of two.
    const ImVec2 corners[3] = {tip, base + n, base - n};
    const float sides[3] = {length_of(corners[1] - corners[2]), length_of(corners[2] - corners[0]),
                            length_of(corners[0] - corners[1])};
    const float perimeter = sides[0] + sides[1] + sides[2];
    const ImVec2 e1 = corners[1] - corners[0], e2 = corners[2] - corners[0];
    const float inradius = perimeter > 0.0f ? std::abs(e1.x * e2.y - e1.y * e2.x) / perimeter : 0.0f;
    if (!(inradius > 0.0f)) return;
    const ImVec2 centre = (corners[0] * sides[0] + corners[1] * sides[1] + corners[2] * sides[2]) / perimeter;
    const float grow = (inradius + 0.5f) / inradius;
    painter->AddTriangleFilled(centre + (corners[0] - centre) * grow, centre + (corners[1] - centre) * grow,
                               centre + (corners[2] - centre) * grow, colour.to_imgui());
}

ViewFit fit_rect(const ImRect& v, const BoardRect& box, float largest_zoom) {
    float zoom = std::min(std::max(v.GetWidth() - 96, 40.0f) / std::max(box.width, 1.0f),
                          std::max(v.GetHeight() - 96, 40.0f) / std::max(box.height, 1.0f));
    zoom = std::min(std::max(zoom, 0.1f), largest_zoom);
    return {{box.x + box.width / 2, box.y + box.height / 2}, zoom};
}

ViewFit whole_board_fit(const BoardView& view) {
    // The bounds are kept with the board's spatial index: the zoom control asks every frame.
    const std::optional<WorldBox> box = space_bounds(view.card_space, view.card_index, view.board);
    if (!box) return ViewFit{{}, 1.0f};
    return fit_rect(view.view_rect, BoardRect{box->min_x, box->min_y, box->max_x - box->min_x, box->max_y - box->min_y}, 1.0f);
}

void fit_all(BoardView& view) {
    const ViewFit fit = whole_board_fit(view);
    view.centre = fit.centre;
    view.zoom = fit.zoom;
}

std::vector<std::string> cards_in_box(const std::vector<BoardNode>& cards, Point a, Point b) {
    std::vector<std::string> ids;
    for (const BoardNode* c : cards_in_rect(cards, drag_rect(a, b))) ids.push_back(c->id);
    return ids;
}

float route_length(const std::vector<ImVec2>& points) {
    float total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) total += length_of(points[i + 1] - points[i]);
    return total;
}

void trim_route_end(std::vector<ImVec2>& points, float by) {
    while (points.size() > 1) {
        const ImVec2 a = points[points.size() - 2];
        const float len = length_of(points.back() - a);
        if (len > by) {
            points.back() = points.back() + (a - points.back()) * (by / len);
            return;
        }
        by -= len;
        points.pop_back();
    }
}

ImVec2 halfway_along(const std::vector<ImVec2>& points) {
    if (points.empty()) return ImVec2(0, 0);
    float total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) total += length_of(points[i + 1] - points[i]);
    float left = total / 2;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const float step = length_of(points[i + 1] - points[i]);
        if (step >= left && step > 0) return points[i] + (points[i + 1] - points[i]) * (left / step);
        left -= step;
    }
    return points.back();
}

std::optional<CursorIcon> board_cursor(const BoardView& view, const BoardHit& hover, bool space_held) {
    if (view.drag) {
        return std::visit(
            [&](const auto& d) -> std::optional<CursorIcon> {
                using D = std::decay_t<decltype(d)>;
                if constexpr (std::is_same_v<D, BoardPanDrag> || std::is_same_v<D, BoardMoveDrag>) return CursorIcon::Grabbing;
                else if constexpr (std::is_same_v<D, BoardResizeDrag>) return resize_cursor(static_cast<ResizeHandle>(d.handle));
                else if constexpr (std::is_same_v<D, BoardConnectDrag> || std::is_same_v<D, BoardNewCardDrag>)
                    return CursorIcon::Crosshair;
                else return std::nullopt;
            },
            *view.drag);
    }
    if (view.tool == BoardTool::Hand || space_held) return CursorIcon::Grab;
    if (view.tool == BoardTool::Select) {
        if (hover.kind == BoardHitKind::ResizeHandle) return resize_cursor(static_cast<ResizeHandle>(hover.sub));
        if (hover.kind == BoardHitKind::ConnectionHandle) return CursorIcon::Crosshair;
        return std::nullopt;
    }
    return CursorIcon::Crosshair;
}

}  // namespace tavrik
