#include "editor/queries/board_queries.h"
#include "editor/queries/drawing_queries.h"
#include "core/board/board.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

namespace tavrik {
namespace {

struct Card {
    std::string id, kind;
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Card&, const Card&) = default;
};
// The listed cards, in board order, by reference.
template <typename Card>
std::vector<const Card*> card_refs_with_ids(const std::vector<Card>& cards, const std::vector<std::string>& ids) {
    std::vector<const Card*> out;
    for (const Card& c : cards) {
        if (board_detail::listed(ids, c.id)) out.push_back(&c);
    }
    return out;
}

struct Arrow {
    std::string id, from_node, to_node;
    friend bool operator==(const Arrow&, const Arrow&) = default;
};

using Ids = std::vector<std::string>;

const std::vector<Card> kCards{{"a", "text", 0, 0, 10, 10},
                               {"b", "file", 20, 0, 10, 10},
                               {"c", "text", 0, 30, 10, 10}};
const std::vector<Arrow> kArrows{{"e1", "a", "b"}, {"e2", "b", "c"}};

Ids ids_of(const std::vector<const Card*>& cards) {
    Ids out;
    for (const Card* c : cards) out.push_back(c->id);
    return out;
}

TEST(BoardQueries, SelectionRectangle) {
    // Touching the left edge of b counts; either drag direction gives the same cards.
    EXPECT_EQ(ids_of(cards_in_rect(kCards, drag_rect({5, 5}, {20, 8}))), (Ids{"a", "b"}));
    EXPECT_EQ(ids_of(cards_in_rect(kCards, drag_rect({20, 8}, {5, 5}))), (Ids{"a", "b"}));
    EXPECT_TRUE(cards_in_rect(kCards, drag_rect({11, 11}, {19, 29})).empty());
}

TEST(BoardQueries, IdsCopiesAndExports) {
    EXPECT_EQ(text_card_ids_where<Card>(kCards, [](const Card& c) { return c.x == 0; }), (Ids{"a", "c"}));
    EXPECT_EQ(copy_cards_with_ids(kCards, {"c", "a"}), (std::vector<Card>{kCards[0], kCards[2]}));
    EXPECT_TRUE(copy_cards_with_ids(kCards, {}).empty());
    const auto picked = copy_cards_with_ids(kCards, {"a", "b"});
    EXPECT_EQ(copy_arrows_between(kArrows, picked), (std::vector<Arrow>{kArrows[0]}));
    EXPECT_EQ(ids_of(card_refs_with_ids(kCards, {"b"})), (Ids{"b"}));
    EXPECT_EQ(ids_of(export_cards(kCards, {})), (Ids{"a", "b", "c"}));
    EXPECT_EQ(export_arrows(kArrows, {}).size(), 2u);
    EXPECT_EQ(export_arrows(kArrows, {"b", "c"}).size(), 1u);
    EXPECT_EQ(all_item_ids(kCards, kArrows), (Ids{"a", "b", "c", "e1", "e2"}));
}

TEST(BoardQueries, CardEditorCacheKeepsTheNewest96) {
    struct Entry {
        double last_used;
    };
    std::map<std::string, Entry> cache;
    for (int i = 0; i < 96; ++i) cache["k" + std::to_string(i)] = {double(i)};
    EXPECT_EQ(card_editor_stamps(cache).size(), 96u);
    EXPECT_FALSE(card_editor_keep_threshold(card_editor_stamps(cache)));
    cache["new"] = {500};
    auto threshold = card_editor_keep_threshold(card_editor_stamps(cache));
    ASSERT_TRUE(threshold);
    EXPECT_EQ(*threshold, 1.0);  // only stamp 0 is below it
}

TEST(BoardQueries, SampleCubic) {
    const Point p0{0, 0}, p1{10, 0}, p2{10, 10}, p3{20, 10};
    auto points = sample_cubic(p0, p1, p2, p3, 8, 0, 8);
    ASSERT_EQ(points.size(), 9u);
    EXPECT_EQ(points.front(), p0);
    EXPECT_EQ(points.back(), p3);
    EXPECT_EQ(sample_cubic(p0, p1, p2, p3, 8, 3, 4).size(), 2u);
    EXPECT_TRUE(sample_cubic(p0, p1, p2, p3, 8, 5, 4).empty());
    // n = 0 gives no points rather than NaN ones.
    EXPECT_TRUE(sample_cubic(p0, p1, p2, p3, 0, 0, 0).empty());
    EXPECT_TRUE(sample_cubic(p0, p1, p2, p3, 0, 0, 5).empty());
    EXPECT_EQ(cubic_sample_count(p0, p0, p0, p0), 8u);
    EXPECT_EQ(cubic_sample_count(p0, p1, p2, p3), 8u);
    EXPECT_EQ(cubic_sample_count({0, 0}, {1000, 0}, {0, 0}, {0, 0}), 64u);
    EXPECT_EQ(cubic_sample_count({0, 0}, {100, 0}, {200, 0}, {300, 0}), 37u);
    EXPECT_EQ(point_texts({{12.5f, 3}, {-0.04f, 1e6f}}), (Ids{"12.5,3.0", "-0.0,1000000.0"}));
}

TEST(BoardQueries, ABoardsTextCardsAreKnownByTheirKind) {
    std::vector<BoardNode> nodes(4);
    nodes[0].id = "t";
    nodes[0].kind = TextCard{"plain"};
    nodes[1].id = "g";
    nodes[1].kind = GroupCard{};
    nodes[2].id = "p";
    nodes[2].kind = TextCard{"drawn by a plugin"};
    nodes[3].id = "o";
    nodes[3].kind = OtherCard{"note"};
    const auto all = [](const BoardNode&) { return true; };
    EXPECT_EQ(text_card_ids_where<BoardNode>(nodes, all), (Ids{"t", "p"}));
    EXPECT_EQ(text_card_ids_where<BoardNode>(nodes, [](const BoardNode& n) { return n.id == "p"; }), (Ids{"p"}));
}

struct Pt {
    float x = 0, y = 0;
};
struct Element {
    std::string id, type;
    float x = 0, y = 0, width = 0, height = 0;
    std::vector<Pt> points;
    std::optional<std::string> containerId;
    bool isDeleted = false;
};

TEST(DrawingQueries, SelectionAndCopies) {
    const std::vector<Element> elements{
        {"r", "rectangle", 0, 0, 10, 10, {}, std::nullopt, false},
        {"t", "text", 1, 1, 5, 5, {}, std::string("r"), false},
        {"gone", "ellipse", 0, 0, 1, 1, {}, std::nullopt, true},
        {"r", "diamond", 9, 9, 1, 1, {}, std::nullopt, false},
    };
    EXPECT_EQ(live_element_ids(elements), (Ids{"r", "r"}));
    EXPECT_EQ(top_level_element_ids(elements), (Ids{"r", "gone", "r"}));
    EXPECT_EQ(existing_element_ids({"gone", "t", "x"}, elements), (Ids{"t"}));
    auto copies = copy_selected_elements(elements, {"r", "gone"});
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[1].id, "t");
    EXPECT_EQ(top_level_element_ids(std::vector<Element>{copies[0], copies[1]}), (Ids{"r"}));
    EXPECT_EQ(selected_element_indices({"gone", "r", "nope"}, elements), (std::vector<std::size_t>{2, 0}));
    EXPECT_EQ(selected_element_starts({"t"}, elements), (std::vector<ElementStart>{{1, 1, 1}}));
}

TEST(DrawingQueries, Bounds) {
    const std::vector<Element> elements{
        {"n", "rectangle", 100, 0, -40, 5, {}, std::nullopt, false},
        {"s", "freedraw", 10, 10, 999, 999, {{0, 0}, {5, -3}}, std::nullopt, false},
        {"l", "line", 0, 0, 7, 7, {}, std::nullopt, false},  // no points: its rectangle
    };
    EXPECT_EQ(elements_bounds(std::vector<Element>{elements[0]}, {100, 0, 100, 0}), (CornerRect{60, 0, 100, 5}));
    EXPECT_EQ(elements_bounds(std::vector<Element>{elements[1]}, {10, 10, 10, 10}), (CornerRect{10, 7, 15, 10}));
    EXPECT_EQ(elements_bounds(elements, {50, 50, 50, 50}), (CornerRect{0, 0, 100, 50}));
    const float nan = std::nanf("");
    Element odd{"q", "rectangle", nan, 1, 2, 2, {}, std::nullopt, false};
    EXPECT_EQ(elements_bounds(std::vector<Element>{odd}, {0, 0, 0, 0}), (CornerRect{0, 0, 0, 3}));
}

}  // namespace
}  // namespace tavrik
