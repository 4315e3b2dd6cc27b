#pragma once
// Where things are on a board's screen: the hit test of cards, handles and arrows, resizing by
// a handle, the three arrow routes and the arrowhead, fitting a box into the view and the
// cards a selection box touches. Screen points are the window's; world points the board's.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/board/board.h"
#include "editor/board/board_view.h"
#include "ui/kit/gui/cursor.h"
#include "ui/kit/paint/color32.h"

namespace tavrik {

enum class BoardHitKind : std::uint8_t { ResizeHandle = 0, ConnectionHandle = 1, Card = 2, Arrow = 3, Nothing = 4 };

// `sub` is the resize handle's number or the connection handle's side.
struct BoardHit {
    BoardHitKind kind = BoardHitKind::Nothing;
    std::uint8_t sub = 0;
    std::string id;
    friend bool operator==(const BoardHit&, const BoardHit&) = default;
};

// Resize handles: 0 top, 1 bottom, 2 right, 3 left, 4 top-right, 5 top-left, 6 bottom-right,
// 7 bottom-left.
enum class ResizeHandle : std::uint8_t {
    Top = 0, Bottom = 1, Right = 2, Left = 3, TopRight = 4, TopLeft = 5, BottomRight = 6, BottomLeft = 7
};

enum class RouteMethod : std::uint8_t { Curve = 0, Direct = 1, Square = 2 };
enum class LineStyle : std::uint8_t { Solid = 0, Dashed = 1, Dotted = 2 };

struct EdgeStyle {
    bool from_arrowhead = false, to_arrowhead = true;
    RouteMethod method = RouteMethod::Curve;
    LineStyle line = LineStyle::Solid;
    friend bool operator==(const EdgeStyle&, const EdgeStyle&) = default;
};

struct RoutedArrow {
    std::vector<ImVec2> points;
    BoardSide from_side = BoardSide::Right, to_side = BoardSide::Left;
};


struct ViewFit {
    Point centre;
    float zoom = 1.0f;
};

// screen(p) = centre of the screen rectangle + (p - centre) * zoom, and its inverse.
ImVec2 board_to_screen(const BoardView& view, const ImRect& screen, Point world);
Point board_to_world(const BoardView& view, const ImRect& screen, ImVec2 point);
ImRect card_screen_rect(const BoardView& view, const ImRect& screen, const BoardNode& card);
// The world box under `box` (a screen box) grown by `grow` pixels and `reach` world units, with
// room for the rounding of board_to_screen: every card whose screen rectangle meets the grown
// box has a world rectangle that meets this one.
WorldBox world_box_under(const BoardView& view, const ImRect& screen, const ImRect& box, float grow, float reach = 0);

BoardHit board_hit_test(const BoardView& view, const ImRect& screen, ImVec2 pointer);
// A card is never narrowed below 60 nor lowered below 40; the opposite edge stays put.
// A screen rectangle to the whole pixel: what tells two rectangles apart on screen.
struct PixelRect {
    std::int64_t a = 0, b = 0, c = 0, d = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
struct PixelRectHash {
    std::size_t operator()(const PixelRect& rect) const;
};
PixelRect pixel_rect(const ImRect& rect);

// What a frame paints of the groups in view, given bottom to top with their screen rectangles:
// one group per rectangle on screen (to the pixel; the top one, the others lie beneath it),
// each outlined up to the top kMostGroupOutlines, the top kMostGroupFills of those filled and
// the top kMostGroupLabels labelled; bottom to top. However many groups lie in view, and
// however deeply they nest, a frame paints a bounded amount.
inline constexpr std::size_t kMostGroupFills = 48;
inline constexpr std::size_t kMostGroupLabels = 256;
inline constexpr std::size_t kMostGroupOutlines = 2048;
struct GroupPaint {
    std::uint32_t at = 0;  // the caller's position of the group
    bool fill = false;
    bool label = false;
};
std::vector<GroupPaint> groups_to_paint(const std::vector<std::pair<std::uint32_t, ImRect>>& shown);

BoardRect resize_rect(BoardRect rect, ResizeHandle handle, float dx, float dy);
CursorIcon resize_cursor(ResizeHandle handle);
// The pointer over the board for the tool, the drag under way and what is under the pointer;
// none leaves the cursor as the rest of the frame set it.
std::optional<CursorIcon> board_cursor(const BoardView& view, const BoardHit& hover, bool space_held);
// The side whose edge line is nearest; ties go to top, then right, then bottom.
BoardSide nearest_side(const ImRect& rect, ImVec2 point);
EdgeStyle edge_style(const BoardEdge& arrow);
// The screen box an arrow between the two cards stays inside: their rectangles grown by the
// longest curve handle (160 units) and the first square step (20).
ImRect arrow_reach(const BoardView& view, const ImRect& screen, const BoardNode& from, const BoardNode& to);
// None when either end card is missing.
std::optional<RoutedArrow> route_board_edge(const BoardView& view, const ImRect& screen, const BoardEdge& arrow);
RoutedArrow route_arrow(const ImRect& from, std::optional<BoardSide> from_side, const ImRect& to,
                        std::optional<BoardSide> to_side, RouteMethod method, float zoom);
// The midpoint of a side of the rectangle and the side's outward direction.
ImVec2 side_midpoint(const ImRect& rect, BoardSide side);
ImVec2 side_normal(BoardSide side);
void draw_arrowhead(ImDrawList* painter, Color32 colour, ImVec2 tip, ImVec2 direction, float size);
// The box's centre and the zoom that shows it with 48-pixel margins, within 0.1 and largest.
ViewFit fit_rect(const ImRect& view_rect, const BoardRect& box, float largest_zoom);
// The camera that shows every card in the view rectangle (at most zoom 1); no cards: centre
// (0, 0), zoom 1.
ViewFit whole_board_fit(const BoardView& view);
// Moves the camera there.
void fit_all(BoardView& view);
// The cards whose rectangles meet the box (corners in any order), edges included, card order.
std::vector<std::string> cards_in_box(const std::vector<BoardNode>& cards, Point a, Point b);
// The point halfway along a polyline's length; the last point of a one-point line.
ImVec2 halfway_along(const std::vector<ImVec2>& points);
float route_length(const std::vector<ImVec2>& points);
// Shortens the line at its last point by `by`, dropping whole segments (never below one point).
void trim_route_end(std::vector<ImVec2>& points, float by);

}  // namespace tavrik
