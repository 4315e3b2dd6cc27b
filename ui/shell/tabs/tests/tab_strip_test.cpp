#include <gtest/gtest.h>

#include "ui/shell/tabs/tab_layout.h"
#include "ui/shell/tabs/tab_strip.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class TabStripTest : public KitTest {
protected:
    std::vector<TabView> make_tabs(std::size_t n) {
        std::vector<TabView> tabs;
        for (std::size_t i = 0; i < n; ++i) tabs.push_back({100 + i, "Note " + std::to_string(i)});
        return tabs;
    }
    std::vector<TabAction> strip(const ImRect& rect, const std::vector<TabView>& tabs, std::optional<std::size_t> current,
                                 std::uint64_t group = 1) {
        return tab_strip(kit, rect, tabs, current, {group, true, false});
    }
    std::vector<TabAction> got;
};

template <typename T>
const T* find(const std::vector<TabAction>& actions) {
    for (const TabAction& a : actions)
        if (const T* found = std::get_if<T>(&a)) return found;
    return nullptr;
}

TEST_F(TabStripTest, EmptyGroupShowsOnlyTheNewNoteButton) {
    const ImRect rect(0, 0, 600, 40);
    frame([&] { got = strip(rect, {}, std::nullopt); });
    EXPECT_TRUE(got.empty());
    // The new-note button stands at left + 8.
    click({8 + 15, 20}, [&] { got = strip(rect, {}, std::nullopt); });
    EXPECT_TRUE(find<tab_action::NewNoteHere>(got));
}

TEST_F(TabStripTest, ClicksActivateCloseAndOpenTheMenu) {
    const ImRect rect(0, 0, 800, 40);
    std::vector<TabView> tabs = make_tabs(3);
    tabs[1].preview = true;
    click({60, 20}, [&] { got = strip(rect, tabs, 0); });
    ASSERT_TRUE(find<tab_action::Activate>(got));
    EXPECT_EQ(find<tab_action::Activate>(got)->index, 0u);

    // A click on the current preview tab keeps it.
    std::vector<TabAction> all;
    click({200, 20}, [&] {
        auto a = strip(rect, tabs, 1);
        all.insert(all.end(), a.begin(), a.end());
    });
    ASSERT_TRUE(find<tab_action::Keep>(all));
    EXPECT_EQ(find<tab_action::Keep>(all)->index, 1u);

    h.pointer_move({60, 20});
    h.pointer_press({60, 20}, PointerButton::Middle);
    frame([&] { got = strip(rect, tabs, 0); });
    ASSERT_TRUE(find<tab_action::Close>(got));
    EXPECT_EQ(find<tab_action::Close>(got)->index, 0u);
    h.pointer_release({60, 20}, PointerButton::Middle);
    frame([&] { strip(rect, tabs, 0); });

    h.pointer_press({60, 20}, PointerButton::Secondary);
    frame([&] { got = strip(rect, tabs, 0); });
    h.pointer_release({60, 20}, PointerButton::Secondary);
    frame([&] {
        auto a = strip(rect, tabs, 0);
        got.insert(got.end(), a.begin(), a.end());
    });
    ASSERT_TRUE(find<tab_action::Menu>(got));
    EXPECT_EQ(find<tab_action::Menu>(got)->x, 60.0f);
}

TEST_F(TabStripTest, OverflowButtonShowsHiddenCountAndTogglesTheList) {
    // Room 548: three of nine tabs shown, six hidden.
    const ImRect rect(0, 0, 600, 40);
    std::vector<TabView> tabs = make_tabs(9);
    for (TabView& t : tabs) t.title = std::string(30, 'w');
    frame([&] { got = strip(rect, tabs, 0); });
    std::optional<ImRect> plus = h.painted_rect("+6");
    ASSERT_TRUE(plus);
    click({plus->GetCenter().x, 20}, [&] { got = strip(rect, tabs, 0); });
    ASSERT_TRUE(find<tab_action::ToggleList>(got));
    EXPECT_EQ(find<tab_action::ToggleList>(got)->y, 41.0f);
    // While the list is open the strip keeps its corner up to date.
    frame([&] { got = tab_strip(kit, rect, tabs, 0, {1, true, true}); });
    EXPECT_TRUE(find<tab_action::AnchorList>(got));
}

TEST_F(TabStripTest, WheelScrollsAnOverflowingGroup) {
    const ImRect rect(0, 0, 600, 40);
    std::vector<TabView> tabs = make_tabs(12);
    for (TabView& t : tabs) t.title = std::string(30, 'w');
    h.pointer_move({300, 20});
    frame([&] { strip(rect, tabs, 11); });
    EXPECT_EQ(gui().memory().get<TabStripScroll>(id_with(make_id("tabs-window"), 1))->first, 9u);
    h.push(InputEvent::scroll({0, 100}));
    frame([&] { strip(rect, tabs, 11); });
    const TabStripScroll* s = gui().memory().get<TabStripScroll>(id_with(make_id("tabs-window"), 1));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, 7u);
    EXPECT_FLOAT_EQ(s->wheel, 20.0f);
}

TEST_F(TabStripTest, TabDraggedToAnotherGroupIsReceived) {
    const ImRect top(0, 0, 800, 40), bottom(0, 300, 800, 340);
    std::vector<TabView> a = make_tabs(2), b = make_tabs(2);
    b[0].id = 500;
    b[1].id = 501;
    std::vector<TabAction> got_a, got_b;
    auto both = [&] {
        got_a = strip(top, a, 0, 1);
        got_b = strip(bottom, b, 0, 2);
    };
    h.pointer_move({60, 20});
    frame(both);
    h.pointer_press({60, 20});
    frame(both);
    for (float y : {40.0f, 120.0f, 250.0f, 320.0f}) {
        h.pointer_move({60, y});
        frame(both);
    }
    ASSERT_TRUE(tab_drag_payload());
    h.pointer_release({60, 320});
    frame(both);
    ASSERT_TRUE(find<tab_action::Receive>(got_b));
    EXPECT_EQ(find<tab_action::Receive>(got_b)->tab_id, 100u);
    EXPECT_EQ(find<tab_action::Receive>(got_b)->slot, 0u);
    EXPECT_FALSE(find<tab_action::Receive>(got_a));
    frame(both);
    EXPECT_FALSE(tab_drag_payload());
}

}  // namespace
}  // namespace tavrik
