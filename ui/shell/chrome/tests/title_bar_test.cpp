#include <gtest/gtest.h>

#include "ui/shell/chrome/title_bar.h"
#include "ui/shell/palette/palette_overlay.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

using Call = FakeWindowChrome::Call;

class TitleBarTest : public KitTest {
protected:
    std::vector<TitleAction> draw(const ImRect& bar, const TitleBarView& view) {
        std::vector<TitleAction> got;
        frame([&] {
            got = title_bar(kit, bar, view, chrome);
            window_resize_edges(chrome);
        });
        return got;
    }
    std::vector<TitleAction> click_at(ImVec2 at, const ImRect& bar, const TitleBarView& view) {
        std::vector<TitleAction> got;
        click(at, [&] {
            auto a = title_bar(kit, bar, view, chrome);
            got.insert(got.end(), a.begin(), a.end());
        });
        return got;
    }
    // The box drawn in the last pass, if any.
    const TitlebarSearchAt* search_at() {
        const auto* at = gui().memory().get<TitlebarSearchAt>(titlebar_search_at_id());
        return at && at->pass == gui().pass() ? at : nullptr;
    }
    bool has(Call call) {
        for (const auto& r : chrome.requests)
            if (r.call == call) return true;
        return false;
    }
    FakeWindowChrome chrome;
    ImRect bar{0, 0, 800, 40};
};

TEST_F(TitleBarTest, SearchBoxWidthAndRecord) {
    draw(ImRect(0, 0, 1000, 40), {});
    ASSERT_TRUE(search_at());
    EXPECT_FLOAT_EQ(search_at()->rect.GetWidth(), 420.0f);
    EXPECT_FLOAT_EQ(search_at()->rect.GetCenter().x, 500.0f);
    TitleBarView narrow;
    narrow.left_items.push_back({std::nullopt, "Left"});
    draw(ImRect(0, 0, 360, 40), narrow);
    EXPECT_FALSE(search_at());
    EXPECT_FALSE(h.painted_rect("Search notes and commands"));
}

TEST_F(TitleBarTest, ButtonsGiveActions) {
    TitleBarView view;
    view.panels = false;
    view.tools.push_back({12u, "Outline"});
    view.tools.push_back({0u, "Links"});
    draw(bar, view);
    EXPECT_TRUE(h.painted_rect("9+"));
    EXPECT_FALSE(h.painted_rect("0"));

    auto got = click_at({21, 20}, bar, view);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<title_action::ToggleSidebar>(got[0]));
    EXPECT_TRUE(chrome.requests.empty());

    got = click_at({400, 20}, bar, view);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<title_action::OpenPalette>(got[0]));

    got = click_at({800 - 128 - 13, 20}, bar, view);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<title_action::TogglePanelPicker>(got[0]));

    got = click_at({800 - 128 - 26 - 2 - 13, 20}, bar, view);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<title_action::RunTool>(got[0]));
    EXPECT_EQ(std::get<title_action::RunTool>(got[0]).index, 1u);
}

TEST_F(TitleBarTest, WindowButtonsAndDoubleClick) {
    click_at({800 - 4 - 20, 20}, bar, {});
    EXPECT_TRUE(has(Call::Close));
    click_at({800 - 124 + 20, 20}, bar, {});
    EXPECT_TRUE(has(Call::Minimize));
    click_at({800 - 84 + 20, 20}, bar, {});
    EXPECT_TRUE(chrome.is_maximized);
    draw(bar, {});
    // Double clicks on the bar restore, then maximise again.
    chrome.requests.clear();
    for (int i = 0; i < 2; ++i) {
        h.advance(1.0);
        h.pointer_move({300, 5});
        h.pointer_press({300, 5});
        draw(bar, {});
        h.pointer_release({300, 5});
        draw(bar, {});
        h.advance(0.05);
        h.pointer_press({300, 5});
        draw(bar, {});
        h.pointer_release({300, 5});
        draw(bar, {});
        EXPECT_EQ(chrome.is_maximized, i == 1) << i;
    }
}

TEST_F(TitleBarTest, DragMovesTheWindowAndHandsThePressOff) {
    h.pointer_move({150, 10});
    draw(bar, {});
    h.pointer_press({150, 10});
    draw(bar, {});
    h.pointer_move({190, 30});
    draw(bar, {});
    ASSERT_EQ(chrome.requests.size(), 1u);
    EXPECT_EQ(chrome.requests[0].call, Call::BeginMove);
    const bool* handed = gui().memory().get<bool>(pointer_handed_off_id());
    ASSERT_TRUE(handed);
    EXPECT_TRUE(*handed);
}

TEST_F(TitleBarTest, TheMoveAreaIsReportedOnlyOverTheEmptySpace) {
    h.pointer_move({150, 20});
    draw(bar, {});
    ASSERT_TRUE(chrome.move_area);
    EXPECT_TRUE(chrome.move_area->Contains(ImVec2(150, 20)));
    // The sidebar toggle and the search box claim the pointer: a press there is the app's.
    for (const ImVec2 at : {ImVec2(21, 20), ImVec2(400, 20)}) {
        h.pointer_move(at);
        draw(bar, {});
        EXPECT_FALSE(chrome.move_area) << at.x;
    }
    h.pointer_move({300, 300});
    draw(bar, {});
    EXPECT_FALSE(chrome.move_area) << "below the bar";
}

TEST_F(TitleBarTest, ResizeZonesOnlyWhileNotZoomed) {
    h.pointer_move({3, 300});
    draw(bar, {});
    const PlatformOutput& out = h.last_output();
    EXPECT_EQ(out.cursor, CursorIcon::ResizeHorizontal);
    h.pointer_press({3, 300});
    draw(bar, {});
    ASSERT_FALSE(chrome.requests.empty());
    EXPECT_EQ(chrome.requests.back(), (FakeWindowChrome::Request{Call::BeginResize, ResizeDirection::West}));
    h.pointer_release({3, 300});
    draw(bar, {});

    h.pointer_move({795, 595});
    h.pointer_press({795, 595});
    draw(bar, {});
    EXPECT_EQ(chrome.requests.back(), (FakeWindowChrome::Request{Call::BeginResize, ResizeDirection::SouthEast}));
    EXPECT_EQ(h.last_output().cursor, CursorIcon::ResizeNwSe);
    h.pointer_release({795, 595});
    draw(bar, {});

    chrome.is_fullscreen = true;
    chrome.requests.clear();
    h.pointer_press({795, 595});
    draw(bar, {});
    EXPECT_TRUE(chrome.requests.empty());
    h.pointer_release({795, 595});
    draw(bar, {});
}

}  // namespace
}  // namespace tavrik
