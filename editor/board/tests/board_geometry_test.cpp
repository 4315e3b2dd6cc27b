#include "editor/board/board_geometry.h"

#include <gtest/gtest.h>

#include "core/board/canvas_read.h"

namespace tavrik {
namespace {

// At zoom 1 and centre (400, 300) in an 800 x 600 screen, world and screen points are equal.
const ImRect kScreen(0, 0, 800, 600);

BoardView geometry_view(const char* text, std::vector<std::string> selection = {}) {
    Result<Board> board = read_canvas(text);
    EXPECT_TRUE(board.ok());
    BoardView view = new_board_view(std::move(*board));
    view.centre = {400, 300};
    view.selection = std::move(selection);
    return view;
}

constexpr const char* kStack = R"({"nodes":[
    {"id":"g","type":"group","x":0,"y":300,"width":700,"height":250},
    {"id":"a","type":"text","text":"","x":100,"y":100,"width":100,"height":100},
    {"id":"b","type":"text","text":"","x":150,"y":150,"width":100,"height":100},
    {"id":"c","type":"text","text":"","x":450,"y":400,"width":100,"height":100},
    {"id":"d","type":"text","text":"","x":50,"y":400,"width":100,"height":100}],
  "edges":[{"id":"dc","fromNode":"d","toNode":"c","fromSide":"right","toSide":"left","styleAttributes":{"pathfindingMethod":"direct"}}]})";

TEST(BoardHitTest, HandlesCardsArrowsAndGroupsInTheirOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> selection;
        ImVec2 at;
        BoardHit hit;
    };
    const Case cases[] = {
        {"3 px outside a selected card's top-left corner", {"c"}, {447, 397}, {BoardHitKind::ResizeHandle, 5, "c"}},
        {"on its left edge away from the corners", {"c"}, {450, 430}, {BoardHitKind::ResizeHandle, 3, "c"}},
        {"7 px outside is no handle: the group under it", {"c"}, {443, 430}, {BoardHitKind::Card, 0, "g"}},
        {"the connection handle wins over the resize handle", {"c"}, {500, 401}, {BoardHitKind::ConnectionHandle, 0, "c"}},
        {"a handle's place just outside a card never hovered nor picked", {}, {556, 450},
         {BoardHitKind::ConnectionHandle, 1, "c"}},
        {"a handle's place inside it", {}, {452, 451}, {BoardHitKind::ConnectionHandle, 3, "c"}},
        {"of two handles in one place, the later card's", {}, {200, 152}, {BoardHitKind::ConnectionHandle, 0, "b"}},
        {"10 px off a handle's place is the card", {}, {540, 450}, {BoardHitKind::Card, 0, "c"}},
        {"the later of stacked cards", {}, {175, 175}, {BoardHitKind::Card, 0, "b"}},
        {"the earlier one where only it lies", {}, {110, 110}, {BoardHitKind::Card, 0, "a"}},
        {"an arrow over a group", {}, {300, 450}, {BoardHitKind::Arrow, 0, "dc"}},
        {"a group away from its cards", {}, {300, 520}, {BoardHitKind::Card, 0, "g"}},
        {"a group's label tab above it", {}, {20, 280}, {BoardHitKind::Card, 0, "g"}},
        {"above the tab's height", {}, {20, 271}, {BoardHitKind::Nothing, 0, ""}},
        {"past the tab's 320 px width", {}, {330, 290}, {BoardHitKind::Nothing, 0, ""}},
    };
    for (const Case& c : cases) {
        const BoardView view = geometry_view(kStack, c.selection);
        EXPECT_EQ(board_hit_test(view, kScreen, c.at), c.hit) << c.name;
    }
}

TEST(BoardGeometry, TheCursorForEachToolDragAndHandle) {
    const BoardHit nothing{};
    const BoardHit resize{BoardHitKind::ResizeHandle, static_cast<std::uint8_t>(ResizeHandle::TopRight), "a"};
    const BoardHit connect{BoardHitKind::ConnectionHandle, 0, "a"};
    struct Case {
        const char* name;
        BoardTool tool;
        std::optional<BoardDrag> drag;
        BoardHit hover;
        bool space;
        std::optional<CursorIcon> want;
    };
    const Case cases[] = {
        {"hand tool", BoardTool::Hand, std::nullopt, nothing, false, CursorIcon::Grab},
        {"space held", BoardTool::Select, std::nullopt, nothing, true, CursorIcon::Grab},
        {"select over a resize handle", BoardTool::Select, std::nullopt, resize, false, CursorIcon::ResizeNeSw},
        {"select over a connection handle", BoardTool::Select, std::nullopt, connect, false, CursorIcon::Crosshair},
        {"select over nothing", BoardTool::Select, std::nullopt, nothing, false, std::nullopt},
        {"text tool", BoardTool::Text, std::nullopt, nothing, false, CursorIcon::Crosshair},
        {"group tool", BoardTool::Group, std::nullopt, nothing, false, CursorIcon::Crosshair},
        {"arrow tool", BoardTool::Arrow, std::nullopt, nothing, false, CursorIcon::Crosshair},
        {"panning", BoardTool::Select, BoardDrag{BoardPanDrag{}}, nothing, false, CursorIcon::Grabbing},
        {"moving cards", BoardTool::Select, BoardDrag{BoardMoveDrag{}}, nothing, false, CursorIcon::Grabbing},
        {"box select", BoardTool::Select, BoardDrag{BoardBoxSelect{}}, nothing, false, std::nullopt},
        {"connecting", BoardTool::Select, BoardDrag{BoardConnectDrag{}}, nothing, false, CursorIcon::Crosshair},
        {"drawing a new card", BoardTool::Text, BoardDrag{BoardNewCardDrag{}}, nothing, false, CursorIcon::Crosshair},
    };
    for (const Case& c : cases) {
        BoardView view;
        view.tool = c.tool;
        view.drag = c.drag;
        EXPECT_EQ(board_cursor(view, c.hover, c.space), c.want) << c.name;
    }
    BoardView resizing;
    BoardResizeDrag drag;
    drag.handle = static_cast<std::uint8_t>(ResizeHandle::Left);
    resizing.drag = drag;
    EXPECT_EQ(board_cursor(resizing, nothing, false), CursorIcon::ResizeHorizontal);
}

TEST(BoardGeometry, ResizingKeepsTheSmallestSizeAndTheOppositeEdge) {
    EXPECT_EQ(resize_rect({0, 0, 100, 100}, ResizeHandle::Left, 80, 0), (BoardRect{40, 0, 60, 100}));
    EXPECT_EQ(resize_rect({0, 0, 100, 100}, ResizeHandle::BottomRight, 20, -90), (BoardRect{0, 0, 120, 40}));
    EXPECT_EQ(resize_rect({0, 0, 100, 100}, ResizeHandle::TopLeft, -10, -10), (BoardRect{-10, -10, 110, 110}));
    EXPECT_EQ(resize_cursor(ResizeHandle::TopRight), CursorIcon::ResizeNeSw);
    EXPECT_EQ(resize_cursor(ResizeHandle::BottomRight), CursorIcon::ResizeNwSe);
    // Ties go to top, then right, then bottom.
    EXPECT_EQ(nearest_side(ImRect(0, 0, 100, 100), ImVec2(0, 0)), BoardSide::Top);
    EXPECT_EQ(nearest_side(ImRect(0, 0, 100, 100), ImVec2(100, 100)), BoardSide::Right);
    EXPECT_EQ(nearest_side(ImRect(0, 0, 100, 100), ImVec2(2, 50)), BoardSide::Left);
}

TEST(BoardGeometry, RoutesChooseFacingSidesAndKeepTheirPointCounts) {
    const ImRect left(0, 0, 100, 100), right(300, 0, 400, 100), below(0, 300, 100, 400);
    RoutedArrow beside = route_arrow(left, std::nullopt, right, std::nullopt, RouteMethod::Direct, 1);
    EXPECT_EQ(beside.from_side, BoardSide::Right);
    EXPECT_EQ(beside.to_side, BoardSide::Left);
    ASSERT_EQ(beside.points.size(), 2u);
    EXPECT_EQ(beside.points[0].x, 100);
    EXPECT_EQ(beside.points[1].x, 300);
    RoutedArrow stacked = route_arrow(left, std::nullopt, below, std::nullopt, RouteMethod::Curve, 1);
    EXPECT_EQ(stacked.from_side, BoardSide::Bottom);
    EXPECT_EQ(stacked.to_side, BoardSide::Top);
    EXPECT_GE(stacked.points.size(), 9u);
    EXPECT_LE(stacked.points.size(), 65u);
    EXPECT_EQ(stacked.points.front().y, 100);
    EXPECT_EQ(stacked.points.back().y, 300);
    // Facing each other at one height, a square route is a straight line.
    RoutedArrow square = route_arrow(left, BoardSide::Right, right, BoardSide::Left, RouteMethod::Square, 1);
    ASSERT_EQ(square.points.size(), 2u);
    EXPECT_EQ(square.points[0].y, square.points[1].y);
    // A bend is rounded: five points replace each corner.
    RoutedArrow bent = route_arrow(left, BoardSide::Right, below, BoardSide::Top, RouteMethod::Square, 1);
    EXPECT_GT(bent.points.size(), 4u);
    EXPECT_EQ(bent.points.back().y, 300);

    BoardEdge edge;
    set_style_attribute(edge, "pathfindingMethod", "a-star");
    set_style_attribute(edge, "path", "long-dashed");
    EXPECT_EQ(edge_style(edge).method, RouteMethod::Square);
    EXPECT_EQ(edge_style(edge).line, LineStyle::Dashed);
    set_style_attribute(edge, "pathfindingMethod", "Direct");  // the words are exact
    EXPECT_EQ(edge_style(edge).method, RouteMethod::Curve);
}

TEST(BoardGeometry, FittingAndBoxSelection) {
    EXPECT_EQ(fit_rect(ImRect(0, 0, 800, 600), {0, 0, 10, 10}, 1.0f).zoom, 1.0f);
    EXPECT_FLOAT_EQ(fit_rect(ImRect(0, 0, 800, 600), {0, 0, 10000, 10}, 1.0f).zoom, 0.1f);
    BoardView view = geometry_view(kStack);
    view.view_rect = ImRect(0, 0, 800, 600);
    fit_all(view);
    EXPECT_EQ(view.centre, (Point{350, 325}));
    BoardView empty = geometry_view(R"({"nodes":[]})");
    empty.centre = {5, 5};
    fit_all(empty);
    EXPECT_EQ(empty.centre, (Point{0, 0}));
    EXPECT_EQ(empty.zoom, 1.0f);
    // A box touching a card's edge takes it; corners in any order.
    const std::vector<std::string> touched = cards_in_box(view.board.nodes, {250, 250}, {200, 200});
    EXPECT_EQ(touched, (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// The cards a frame asks the spatial index for are all those a pass over every card finds on
// screen, for views at the board's edges, far out, at the extreme zooms and over huge cards.
TEST(BoardGeometry, TheCardsNearTheViewAreThoseAFullPassShows) {
    Board board;
    const auto add = [&](float x, float y, float w, float h) {
        BoardNode n;
        n.id = "c" + std::to_string(board.nodes.size());
        n.x = x, n.y = y, n.width = w, n.height = h;
        board.nodes.push_back(std::move(n));
    };
    for (int i = 0; i < 3000; ++i) add(static_cast<float>(i % 60) * 300 - 9000, static_cast<float>(i / 60) * 200 - 5000, 260, 140);
    for (const float far : {1e7f, -1e7f, 3e9f, -3e9f, 1e20f, -1e20f}) {
        for (int i = 0; i < 40; ++i) add(far + static_cast<float>(i) * 300, far + static_cast<float>(i % 7) * 150, 260, 140);
    }
    add(-1e21f, -1e21f, 2e21f, 2e21f);  // covers everything
    add(500, 500, -300, -200);          // a negative size
    BoardView view = new_board_view(std::move(board));
    view.fitted = true;
    struct Case {
        Point centre;
        float zoom;
        ImRect box;
        float grow;
    };
    const ImRect screen(100, 50, 1700, 1050);
    const Case cases[] = {
        {{0, 0}, 1.0f, screen, 0},
        {{0, 0}, 0.1f, screen, 24},
        {{-9000, -5000}, 2.5f, screen, 0},       // the board's top-left corner
        {{8940, 4860}, 0.7f, screen, 45},        // its bottom-right corner
        {{-8870, -4930}, 1.0f, ImRect(470, 470, 470, 470), 0},  // one point on a card's corner
        {{1e7f + 1000, 1e7f + 300}, 1.3f, screen, 0},
        {{-1e7f + 6000, -1e7f + 500}, 0.1f, screen, 20},
        {{3e9f + 4000, 3e9f}, 2.5f, screen, 6},
        {{1e20f, 1e20f}, 1.0f, screen, 0},
        {{-1e20f + 12000, -1e20f + 500}, 0.1f, screen, 0},
        {{350, 350}, 1.0f, ImRect(900, 550, 900, 550), 9},
    };
    std::vector<std::uint32_t> near;
    for (const Case& c : cases) {
        view.centre = c.centre;
        view.zoom = c.zoom;
        ImRect grown = c.box;
        grown.Expand(c.grow);
        const auto on_screen = [&](const BoardNode& card) {
            const ImRect r = card_screen_rect(view, screen, card);
            return std::min(r.Min.x, r.Max.x) <= grown.Max.x && std::max(r.Min.x, r.Max.x) >= grown.Min.x &&
                   std::min(r.Min.y, r.Max.y) <= grown.Max.y && std::max(r.Min.y, r.Max.y) >= grown.Min.y;
        };
        std::vector<std::uint32_t> full, indexed;
        for (std::size_t i = 0; i < view.board.nodes.size(); ++i)
            if (on_screen(view.board.nodes[i])) full.push_back(static_cast<std::uint32_t>(i));
        view_cards_near(view, world_box_under(view, screen, c.box, c.grow), near);
        for (const std::uint32_t i : near)
            if (on_screen(view.board.nodes[i])) indexed.push_back(i);
        EXPECT_EQ(indexed, full) << "centre " << c.centre.x << ", " << c.centre.y << " zoom " << c.zoom;
        if (c.zoom >= 1.0f) {
            EXPECT_LT(near.size(), 200u) << "centre " << c.centre.x << ", " << c.centre.y;
        }
    }
}

// However many groups lie in view, a frame paints a bounded number: one per rectangle on screen
// (the top one), only the top ones filled and labelled, bottom to top.
TEST(BoardGeometry, GroupsInViewPaintABoundedAmount) {
    std::vector<std::pair<std::uint32_t, ImRect>> stack;
    for (std::uint32_t i = 0; i < 100'000; ++i) stack.emplace_back(i, ImRect(10, 10, 410, 410));
    const std::vector<GroupPaint> one = groups_to_paint(stack);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].at, 99'999u);
    EXPECT_TRUE(one[0].fill && one[0].label);

    std::vector<std::pair<std::uint32_t, ImRect>> nest;
    for (std::uint32_t i = 0; i < 10'000; ++i) {
        const float in = static_cast<float>(i) * 0.25f;  // four to a pixel
        nest.emplace_back(i, ImRect(in, in, 6000 - in, 6000 - in));
    }
    const std::vector<GroupPaint> painted = groups_to_paint(nest);
    EXPECT_LE(painted.size(), kMostGroupOutlines);
    EXPECT_GT(painted.size(), kMostGroupLabels);
    EXPECT_EQ(painted.back().at, 9'999u);
    std::size_t fills = 0, labels = 0;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        if (i) {
            EXPECT_LT(painted[i - 1].at, painted[i].at);
        }
        fills += painted[i].fill;
        labels += painted[i].label;
        // The top ones are the ones filled and labelled.
        EXPECT_EQ(painted[i].fill, i + kMostGroupFills >= painted.size());
        EXPECT_EQ(painted[i].label, i + kMostGroupLabels >= painted.size());
    }
    EXPECT_EQ(fills, kMostGroupFills);
    EXPECT_EQ(labels, kMostGroupLabels);

    // A few groups are all painted, whatever their places, far ones included.
    const std::vector<std::pair<std::uint32_t, ImRect>> few = {
        {0, ImRect(0, 0, 10, 10)}, {1, ImRect(5, 5, 30, 30)}, {2, ImRect(-1e30f, -1e30f, 1e30f, 1e30f)}};
    const std::vector<GroupPaint> all = groups_to_paint(few);
    ASSERT_EQ(all.size(), 3u);
    for (const GroupPaint& g : all) EXPECT_TRUE(g.fill && g.label);
}

}  // namespace
}  // namespace tavrik
