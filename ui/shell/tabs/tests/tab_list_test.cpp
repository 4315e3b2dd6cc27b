#include <gtest/gtest.h>

#include "ui/shell/tabs/tab_list.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class TabListTest : public KitTest {
protected:
    TabListTest() {
        for (std::uint64_t i = 0; i < 4; ++i) rows.push_back({i + 1, "Tab " + std::to_string(i)});
        rows[2].current = true;
        rows[1].detail = "work/plans";
        state = *toggle_tab_list(std::nullopt, 7, ImVec2(100, 60), 0.0);
    }
    TabListOutcome draw(double now = 1.0) {
        TabListOutcome out;
        frame([&] { out = show_tab_list(state, kit, rows, now); });
        return out;
    }
    // The popup sizes itself in its first frame and shows from the second.
    void show() {
        draw();
        draw();
    }
    std::vector<TabView> rows;
    TabListState state;
};

TEST_F(TabListTest, OpensOnTheCurrentTabAndTogglesClosed) {
    EXPECT_FALSE(toggle_tab_list(state, 7, ImVec2(0, 0), 1.0));
    std::optional<TabListState> other = toggle_tab_list(state, 8, ImVec2(5, 5), 1.0);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->group, 8u);
    EXPECT_TRUE(other->find.empty());
    show();
    EXPECT_EQ(state.selected, 2u);
    EXPECT_TRUE(h.painted_rect("4 TABS"));
}

TEST_F(TabListTest, KeysMoveAndEnterActivates) {
    draw();
    h.key(Key::ArrowDown);
    draw();
    EXPECT_EQ(state.selected, 3u);
    h.key(Key::ArrowDown);
    draw();
    EXPECT_EQ(state.selected, 3u);
    h.key(Key::Enter);
    TabListOutcome out = draw();
    ASSERT_TRUE(std::holds_alternative<tab_list_outcome::Activate>(out));
    EXPECT_EQ(std::get<tab_list_outcome::Activate>(out).tab_id, 4u);
    h.key(Key::Escape);
    EXPECT_TRUE(std::holds_alternative<tab_list_outcome::ClosePopup>(draw()));
}

TEST_F(TabListTest, FindFiltersAndEmptyListIgnoresEnter) {
    show();
    h.type("work");
    show();
    EXPECT_EQ(state.find, "work");
    EXPECT_TRUE(h.painted_rect("1 OF 4 TABS"));
    // Typing moved the selection back to the first listed row.
    EXPECT_EQ(state.selected, 0u);
    h.type(" nothing");
    show();
    EXPECT_TRUE(h.painted_rect("No tab by that name."));
    h.key(Key::Enter);
    EXPECT_TRUE(std::holds_alternative<tab_list_outcome::StayOpen>(draw()));
}

TEST_F(TabListTest, ClickOutsideClosesOnlyAfterTheOpeningClick) {
    draw(0.1);
    h.pointer_move({700, 550});
    h.pointer_press({700, 550});
    EXPECT_TRUE(std::holds_alternative<tab_list_outcome::StayOpen>(draw(0.1)));
    h.pointer_release({700, 550});
    draw(0.1);
    h.pointer_press({700, 550});
    EXPECT_TRUE(std::holds_alternative<tab_list_outcome::ClosePopup>(draw(1.0)));
}

}  // namespace
}  // namespace tavrik
