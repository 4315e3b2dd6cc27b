#include "core/board/board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/board/board_id.h"
#include "core/board/card_index.h"
#include "core/board/move_set.h"

namespace tavrik {
namespace {

// The ids a move of the selection takes along, found as the board editor finds them: through
// the board's card table.
std::vector<std::string> carried_ids(const std::vector<BoardNode>& nodes,
                                                  const std::vector<std::string>& selection) {
    Board board;
    board.nodes = nodes;
    CardIndex index;
    std::vector<std::uint32_t> chosen;
    for (const std::string& id : selection)
        if (const BoardNode* card = find_indexed_card(index, board, id))
            chosen.push_back(static_cast<std::uint32_t>(card - board.nodes.data()));
    std::vector<std::string> ids;
    for (const std::uint32_t at : grow_selection_at(board.nodes, first_cards_like(index, board), chosen))
        ids.push_back(board.nodes[at].id);
    return ids;
}

BoardNode card(std::string id, float x, float y, float w, float h, bool group = false) {
    BoardNode n;
    n.id = std::move(id);
    n.x = x;
    n.y = y;
    n.width = w;
    n.height = h;
    if (group) n.kind = GroupCard{};
    return n;
}

std::string ids_of(const std::vector<BoardNode>& nodes) {
    std::string out;
    for (const BoardNode& n : nodes) out += n.id;
    return out;
}

TEST(BoardIds, SixteenHexDigitsAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        std::string id = new_board_id();
        ASSERT_EQ(id.size(), 16u);
        ASSERT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        seen.insert(std::move(id));
    }
    EXPECT_EQ(seen.size(), 2000u);
    BoardEdge e = new_board_edge("a", BoardSide::Right, "b", std::nullopt);
    EXPECT_EQ(e.id.size(), 16u);
    EXPECT_TRUE(!e.from_arrowhead && e.to_arrowhead && !e.color && !e.label && e.extra.empty());
    EXPECT_EQ(e.from_side, BoardSide::Right);
}

TEST(BoardPath, CanvasExtensionIgnoringAsciiCase) {
    struct Case {
        const char* path;
        bool board;
    };
    const Case cases[] = {
        {"a.canvas", true},
        {"notes/Plan.CANVAS", true},
        {"x.y.Canvas", true},
        {"..canvas", true},
        {".canvas", false},
        {"canvas", false},
        {"notes\\Plan.canvas", true},
        {"a.canvas.md", false},
        {"dir.canvas/a", false},
        {"a.canvasx", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_board_path(c.path), c.board) << c.path;
}

TEST(BoardLists, FindDropAndReorder) {
    std::vector<BoardNode> nodes = {card("a", 0, 0, 1, 1), card("b", 0, 0, 1, 1),
                                    card("c", 0, 0, 1, 1), card("d", 0, 0, 1, 1)};
    send_nodes_to_back(nodes, {"c", "d"});
    EXPECT_EQ(ids_of(nodes), "cdab");
    bring_nodes_to_front(nodes, {"d", "c"});
    EXPECT_EQ(ids_of(nodes), "abcd");
    EXPECT_EQ(find_canvas_node(nodes, "x"), nullptr);

    std::vector<BoardEdge> edges = {
        new_board_edge("a", {}, "b", {}), new_board_edge("b", {}, "c", {}),
        new_board_edge("c", {}, "d", {}), new_board_edge("a", {}, "d", {})};
    edges[0].id = "ab";
    edges[1].id = "bc";
    edges[2].id = "cd";
    edges[3].id = "ad";
    drop_board_nodes(nodes, {"b"});
    EXPECT_EQ(ids_of(nodes), "acd");
    // "ab" and "bc" lost their end card; "cd" is listed itself.
    drop_board_edges(edges, {"cd"}, nodes);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].id, "ad");
}

TEST(BoardStyles, OtherKeysSurviveAndTheLastRemovalRemovesTheObject) {
    BoardEdge e = new_board_edge("a", {}, "b", {});
    e.extra["styleAttributes"] = 5;  // not an object: replaced
    set_style_attribute(e, "path", "dotted");
    EXPECT_EQ(style_attribute(e, "path"), "dotted");
    e.extra["styleAttributes"]["custom"] = {{"nested", 1}};
    set_style_attribute(e, "path", std::nullopt);
    EXPECT_EQ(e.extra["styleAttributes"], JsonValue::parse(R"({"custom":{"nested":1}})"));
    EXPECT_EQ(style_attribute(e, "custom"), std::nullopt);  // not a text
    e.extra["styleAttributes"].erase("custom");
    set_style_attribute(e, "pathfindingMethod", "square");
    set_style_attribute(e, "pathfindingMethod", std::nullopt);
    EXPECT_EQ(e.extra.count("styleAttributes"), 0u);
}

TEST(GrowSelectionByGroups, GroupsCarryTheCardsWhollyInside) {
    const std::vector<BoardNode> nodes = {
        card("g", 0, 0, 100, 100, true),   card("same", 0, 0, 100, 100),
        card("wider", 0, 0, 101, 100),     card("in", 10, 10, 20, 20),
        card("h", 50, 50, 100, 100, true), card("both", 60, 60, 10, 10),
        card("neg", 0, 0, -10, 100, true), card("n1", 0, 0, 1, 1),
        card("out", 500, 500, 1, 1),
    };
    struct Case {
        std::vector<std::string> selection;
        std::vector<std::string> moved;
        const char* name;
    };
    const Case cases[] = {
        {{"g"},
         {"g", "same", "in", "both", "neg", "n1"},
         "touching edges count, one unit wider does not"},
        {{"g", "h"},
         {"g", "h", "same", "in", "both", "neg", "n1"},
         "a card inside both groups listed once"},
        {{"h", "g"}, {"h", "g", "both", "same", "in", "neg", "n1"}, "groups in selection order"},
        {{"neg"}, {"neg"}, "a group of negative width holds nothing"},
        {{"ghost", "in", "out"}, {"in", "out"}, "ids of no card and plain cards add nothing"},
        {{"in", "g"},
         {"in", "g", "same", "both", "neg", "n1"},
         "a selected card is not listed again"},
    };
    for (const Case& c : cases) EXPECT_EQ(carried_ids(nodes, c.selection), c.moved) << c.name;
}

// The grown selection is the one the plain rule gives (each selected group, in selection order,
// walking every card in board order) on boards of nests, stacks and scattered groups, with ids
// used twice, sizes below zero and coordinates that are infinite or NaN, whichever way the
// selection runs: board order and back, innermost group first and outermost first, shuffled, and
// every card selected.
TEST(GrowSelectionByGroups, NestsAndStacksGiveWhatTheWholeWalkGives) {
    const auto plain = [](const std::vector<BoardNode>& nodes, const std::vector<std::string>& selection) {
        std::vector<std::string> ids;
        std::set<std::string> listed;
        const auto add = [&](const std::string& id) {
            if (listed.insert(id).second) ids.push_back(id);
        };
        const auto find = [&](const std::string& id) -> const BoardNode* {
            for (const BoardNode& n : nodes)
                if (n.id == id) return &n;
            return nullptr;
        };
        for (const std::string& id : selection)
            if (find(id)) add(id);
        for (const std::string& id : selection) {
            const BoardNode* g = find(id);
            if (!g || !std::holds_alternative<GroupCard>(g->kind)) continue;
            for (const BoardNode& n : nodes)
                if (n.id != g->id && lies_inside(n, *g)) add(n.id);
        }
        return ids;
    };
    std::uint32_t seed = 7;
    const auto next = [&](std::uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    const float odd[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), -50.0f, 0.0f};
    for (int round = 0; round < 60; ++round) {
        std::vector<BoardNode> nodes;
        const int count = 20 + static_cast<int>(next(120));
        for (int i = 0; i < count; ++i) {
            // About one card in twelve takes the id of an earlier one.
            const std::string id = "n" + std::to_string(i > 0 && next(12) == 0 ? next(static_cast<std::uint32_t>(i)) : i);
            const bool group = next(5) != 0;
            switch (next(6)) {
                case 0: {  // a nest, from either end
                    const float step = static_cast<float>(i % 7);
                    nodes.push_back(card(id, step * 5, step * 5, 400 - step * 10, 400 - step * 10, true));
                    break;
                }
                case 1: nodes.push_back(card(id, 0, 0, 100, 100, true)); break;  // a stack
                case 2:
                    nodes.push_back(card(id, static_cast<float>(next(500)), static_cast<float>(next(500)),
                                         static_cast<float>(next(300)), static_cast<float>(next(300)), true));
                    break;
                case 3: {  // one field odd: infinite, NaN, below zero or none
                    BoardNode n = card(id, static_cast<float>(next(400)), static_cast<float>(next(400)),
                                       static_cast<float>(next(200)), static_cast<float>(next(200)), group);
                    float* fields[] = {&n.x, &n.y, &n.width, &n.height};
                    *fields[next(4)] = odd[next(5)];
                    nodes.push_back(std::move(n));
                    break;
                }
                default:
                    nodes.push_back(card(id, static_cast<float>(next(500)), static_cast<float>(next(500)),
                                         static_cast<float>(next(60)), static_cast<float>(next(60))));
            }
        }
        std::vector<std::string> some;
        for (int i = 0; i < count; ++i)
            if (next(3) == 0) some.push_back("n" + std::to_string(i));
        some.push_back("ghost");
        const auto area = [&](const std::string& id) {
            for (const BoardNode& n : nodes)
                if (n.id == id) return std::isnan(n.width * n.height) ? 0.0f : n.width * n.height;
            return 0.0f;
        };
        const auto innermost_first = [&](std::vector<std::string> s) {
            std::stable_sort(s.begin(), s.end(), [&](const std::string& a, const std::string& b) { return area(a) < area(b); });
            return s;
        };
        std::vector<std::string> all;
        for (const BoardNode& n : nodes) all.push_back(n.id);
        std::vector<std::vector<std::string>> orders = {some, innermost_first(some), innermost_first(all)};
        orders.push_back(some);
        std::reverse(orders.back().begin(), orders.back().end());
        for (std::size_t from : {std::size_t{1}, std::size_t{2}}) {
            orders.push_back(orders[from]);
            std::reverse(orders.back().begin(), orders.back().end());  // outermost first
        }
        orders.push_back(some);
        for (std::size_t i = orders.back().size(); i > 1; --i)
            std::swap(orders.back()[i - 1], orders.back()[next(static_cast<std::uint32_t>(i))]);
        // A few picked: each group passes over the cards itself.
        const std::vector<std::string> shuffled = orders.back();
        for (const std::size_t few : {std::size_t{1}, std::size_t{3}, std::size_t{6}})
            orders.emplace_back(shuffled.begin(), shuffled.begin() + static_cast<std::ptrdiff_t>(std::min(few, shuffled.size())));
        for (std::size_t o = 0; o < orders.size(); ++o)
            EXPECT_EQ(carried_ids(nodes, orders[o]), plain(nodes, orders[o])) << "round " << round << ", order " << o;
    }
}

}  // namespace
}  // namespace tavrik
