#include <gtest/gtest.h>

#include "ui/kit/fonts/font_face.h"
#include "ui/kit/harness/harness.h"
#include "ui/views/lanes/lanes_board.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

using lane_event::Move;

TEST(LaneMove, IndicesCountAfterTheCardIsTakenOut) {
    const struct {
        const char* name;
        HeldCard held;
        LaneDrop drop;
        std::optional<Move> move;
    } cases[] = {
        {"second card below the third", {0, 1}, {0, 3}, Move{0, 1, 0, 2}},
        {"back between first and third", {0, 1}, {0, 2}, std::nullopt},
        {"onto its own place", {0, 1}, {0, 1}, std::nullopt},
        {"up to the top", {0, 2}, {0, 0}, Move{0, 2, 0, 0}},
        {"into an empty lane", {0, 4}, {1, 0}, Move{0, 4, 1, 0}},
        {"to the end of another lane", {1, 0}, {0, 5}, Move{1, 0, 0, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(lane_move(c.held, c.drop), c.move) << c.name;
}

TEST(LaneDropTarget, BandsAndMiddles) {
    LanesLayout layout;
    layout.board = ImRect(0, 0, 600, 400);
    layout.lane_width = 280;
    layout.lane_lefts = {0, 294};
    layout.cards = {{ImRect(10, 40, 270, 90), ImRect(10, 98, 270, 148)}, {}};
    const struct {
        ImVec2 pointer;
        std::optional<LaneDrop> drop;
    } cases[] = {
        {{100, 50}, LaneDrop{0, 0}},  {{100, 64}, LaneDrop{0, 0}},  {{100, 66}, LaneDrop{0, 1}},
        {{100, 124}, LaneDrop{0, 2}}, {{100, 122}, LaneDrop{0, 1}}, {{100, 20}, LaneDrop{0, 0}},
        {{100, 300}, LaneDrop{0, 2}}, {{287, 100}, LaneDrop{0, 1}}, {{288, 100}, LaneDrop{1, 0}},
        {{-8, 100}, std::nullopt},    {{100, -1}, std::nullopt},    {{100, 401}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lane_drop_target(layout, c.pointer), c.drop) << c.pointer.x << "," << c.pointer.y;
}

class LanesBoardTest : public ::testing::Test {
protected:
    LanesBoardTest() : kit{theme, face} { h.gui().log_painted_text = true; }

    std::vector<LaneEvent> frame() {
        std::vector<LaneEvent> events;
        h.frame([&] { events = lanes_scroll_area(kit, make_id("lanes"), lanes, adds); });
        return events;
    }
    // Presses at `from`, drags through `to` and lets go there; every event on the way.
    std::vector<LaneEvent> drag(ImVec2 from, ImVec2 to) {
        std::vector<LaneEvent> all;
        const auto take = [&] {
            for (auto& e : frame()) all.push_back(e);
        };
        h.pointer_move(from);
        take();
        h.pointer_press(from);
        take();
        h.pointer_move(from + ImVec2(0, 12));
        take();
        h.pointer_move(to);
        take();
        take();
        h.pointer_release(to);
        take();
        take();
        return all;
    }
    ImRect painted(std::string_view text) {
        auto r = h.painted_rect(text);
        EXPECT_TRUE(r) << text;
        return r.value_or(ImRect());
    }

    Harness h{HarnessOptions{.screen_size = {900, 700}}};
    Theme theme = Theme::base_dark();
    FontFace face = default_ui_face();
    KitContext kit;
    std::vector<Lane> lanes;
    std::optional<std::string_view> adds;
};

TEST_F(LanesBoardTest, DraggingTheSecondCardBelowTheThird) {
    lanes = {{"To do", {{"first"}, {"second"}, {"third"}}}, {"Done", {}}};
    frame();
    EXPECT_TRUE(h.painted_rect("No cards"));
    EXPECT_TRUE(h.painted_rect("0"));
    const ImRect second = painted("second"), third = painted("third");
    const auto moved = drag(second.GetCenter(), {third.GetCenter().x, third.GetCenter().y + 20});
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], LaneEvent(Move{0, 1, 0, 2}));
    // Nothing moved on screen: the card is back in its slot.
    frame();
    EXPECT_NEAR(painted("second").Min.y, second.Min.y, 0.5f);

    const ImRect first = painted("first");
    EXPECT_TRUE(drag(second.GetCenter(), {first.GetCenter().x, (first.Max.y + third.Min.y) / 2}).empty())
        << "dropped back between the first and the third";
    EXPECT_TRUE(drag(second.GetCenter(), {second.GetCenter().x, -5}).empty()) << "released above the board";
}

TEST_F(LanesBoardTest, DraggingIntoAnEmptyLane) {
    lanes = {{"To do", {{"only"}}}, {"Done", {}}};
    frame();
    const ImRect empty = painted("No cards");
    const auto moved = drag(painted("only").GetCenter(), empty.GetCenter());
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], LaneEvent(Move{0, 0, 1, 0}));
}

TEST_F(LanesBoardTest, ClickOnACard) {
    lanes = {{"L", {{"card", std::string("a detail"), false}}}};
    frame();
    const ImRect card = painted("card");
    EXPECT_TRUE(h.painted_rect("a detail"));
    std::vector<LaneEvent> events;
    h.pointer_move(card.GetCenter());
    frame();
    h.pointer_press(card.GetCenter());
    for (auto& e : frame()) events.push_back(e);
    h.pointer_release(card.GetCenter());
    for (auto& e : frame()) events.push_back(e);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], LaneEvent(lane_event::Click{0, 0}));

}

TEST_F(LanesBoardTest, AddRowOpensTheField) {
    lanes = {{"L", {}}};
    adds = "New card";
    frame();
    const ImRect add = painted("Add a card");
    EXPECT_GT(add.Min.y, painted("No cards").Max.y);
    h.pointer_move(add.GetCenter());
    frame();
    h.pointer_press(add.GetCenter());
    frame();
    h.pointer_release(add.GetCenter());
    frame();
    frame();
    EXPECT_FALSE(h.painted_rect("Add a card"));
    EXPECT_TRUE(h.painted_rect("New card"));
}

TEST_F(LanesBoardTest, OnlyTwelveLanesAndFiveHundredCards) {
    for (int i = 0; i < 15; ++i) lanes.push_back({"lane " + std::to_string(i), {}});
    for (int i = 0; i < 600; ++i) lanes[0].cards.push_back({"c" + std::to_string(i)});
    frame();
    EXPECT_TRUE(h.painted_rect("500"));
    EXPECT_TRUE(h.painted_rect("lane 11"));
    EXPECT_FALSE(h.painted_rect("lane 12"));
    lanes.clear();
    EXPECT_TRUE(frame().empty());
}

}  // namespace
}  // namespace tavrik
